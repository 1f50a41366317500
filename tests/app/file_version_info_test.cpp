// FileVersionInfo read from real files in a temporary machine root: fixed
// information, Unicode translations, string values, the display text, the
// empty result for anything unreadable, and the program's own resource.
#include "app/file_version_info.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/languages.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

// Builds a resource with one Unicode English translation and a string table that matches it. The
// table key is the language and the code page in hex: 0x0409 and 1200 (0x04B0) give 040904b0,
// which lets StringValue find both strings. The mask defaults to kFileFlagsMask, so every flag
// passed in is reported.
VersionResource Resource(std::wstring productName, std::wstring productVersion, std::uint32_t flags,
                         std::uint32_t mask = kFileFlagsMask) {
  VersionResource r;
  FixedFileInfo f;
  f.fileVersion = 0x0005000000010006ULL;
  f.productVersion = f.fileVersion;
  f.fileFlags = flags;
  f.fileFlagsMask = mask;
  r.fixed = f;
  r.translations = {{0x0409, 1200}};
  r.stringTables = {{L"040904b0", {{L"ProductName", std::move(productName)},
                                   {L"ProductVersion", std::move(productVersion)}}}};
  return r;
}

// Makes a language current for one scope and returns to French, the
// language every test starts with.
class LanguageScope {
 public:
  explicit LanguageScope(LanguageCode code) { SetCurrentLanguage(code); }
  ~LanguageScope() { SetCurrentLanguage(kFrench); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

class FileVersionInfoTest : public qvtest::MachineRootTest {
 protected:
  // A program file whose resource block holds `block` as its version resource.
  fs::path Stamped(const std::vector<std::uint8_t>& block, const std::string& name = "program") {
    const fs::path file = Root() / name;
    WriteFile(file, "program bytes");
    std::error_code ec;
    // A payload resource sits beside the version resource, so the reader must pick the version
    // entry out of several. EXPECT is used here because gtest's ASSERT macros can only be used in
    // functions returning void.
    EXPECT_TRUE(platform::WriteResources(
        file, {{platform::restype::Payload, platform::resname::Payload, 0, {1, 2, 3}},
               {platform::restype::Version, platform::resname::Version, 0x0409, block}},
        ec))
        << ec.message();
    return file;
  }
  fs::path Stamped(const VersionResource& resource, const std::string& name = "program") {
    // Dereferences the result of BuildVersionResource, so the resource passed in must be one that
    // it can build.
    return Stamped(*BuildVersionResource(resource), name);
  }
};

TEST_F(FileVersionInfoTest, ReadsFixedInformationAndStringsOfAFile) {
  // The mask keeps only the debug flag, so FileFlags reports the flags ANDed with the mask.
  VersionResource r = Resource(L"Tessorand", L"5.01a", kFileFlagPrerelease | kFileFlagDebug, kFileFlagDebug);
  r.stringTables[0].strings.push_back({L"LegalCopyright", L"\u00A9 Quorvane"});
  const FileVersionInfo info(Stamped(r));
  EXPECT_FALSE(info.Block().empty());
  EXPECT_TRUE(info.HasFixedInfo());
  EXPECT_EQ(info.FixedFileVersion(), 0x0005000000010006ULL);
  EXPECT_EQ(info.FileFlags(), kFileFlagDebug);  // the prerelease flag is masked out
  EXPECT_EQ(info.Translations(), std::vector<std::wstring>{L"040904b0"});
  EXPECT_EQ(info.StringValue(L"ProductName"), L"Tessorand");
  // Value names are looked up without regard to case: "productversion" finds ProductVersion.
  EXPECT_EQ(info.StringValue(L"productversion"), L"5.01a");
  EXPECT_EQ(info.StringValue(L"LegalCopyright"), L"\u00A9 Quorvane");
  // A name that is not in the table gives an empty string, not an error.
  EXPECT_EQ(info.StringValue(L"CompanyName"), L"");
}

TEST_F(FileVersionInfoTest, OnlyUnicodeTranslationsCountAndTheFirstOneIsRead) {
  VersionResource r;
  // Only the two translations with code page 1200 are kept, in their listed order. StringValue
  // reads the first kept one, French, even though an English Unicode table is listed earlier in
  // stringTables.
  r.translations = {{0x0409, 1252}, {0x040C, 1200}, {0x0409, 1200}};
  r.stringTables = {{L"040904e4", {{L"ProductName", L"ANSI English"}}},
                    {L"040904b0", {{L"ProductName", L"English"}}},
                    {L"040c04b0", {{L"ProductName", L"Fran\u00E7ais"}}}};
  const FileVersionInfo info(Stamped(r));
  EXPECT_EQ(info.Translations(), (std::vector<std::wstring>{L"040c04b0", L"040904b0"}));
  EXPECT_EQ(info.StringValue(L"ProductName"), L"Fran\u00E7ais");
  // r.fixed is never set here, so the fixed part is absent and both of its getters fall back to 0.
  EXPECT_FALSE(info.HasFixedInfo());
  EXPECT_EQ(info.FixedFileVersion(), 0u);
  EXPECT_EQ(info.FileFlags(), 0u);
}

TEST_F(FileVersionInfoTest, WithoutAUnicodeTranslationEveryStringIsEmpty) {
  VersionResource r = Resource(L"Tessorand", L"5.01a", 0);
  // Only an ANSI translation is left. Translations is therefore empty, and the string values and
  // VersionText are empty too, while the fixed version is still read.
  r.translations = {{0x0409, 1252}};
  r.stringTables[0].key = L"040904e4";
  const FileVersionInfo info(Stamped(r));
  EXPECT_TRUE(info.Translations().empty());
  EXPECT_EQ(info.StringValue(L"ProductName"), L"");
  EXPECT_EQ(info.VersionText(), L"");
  EXPECT_EQ(info.FixedFileVersion(), 0x0005000000010006ULL);

  // A table for the Unicode translation is missing: empty as well.
  r.translations = {{0x0409, 1200}};
  // The file is stamped under a second name, so the first stamped file stays as it was.
  EXPECT_EQ(FileVersionInfo(Stamped(r, "second")).StringValue(L"ProductName"), L"");
}

TEST_F(FileVersionInfoTest, UnreadableOrDamagedResourcesReadAsEmpty) {
  // Each entry below fails at a different stage: a plain file without resources, a directory, a
  // three-byte block, a root length beyond the data, an unknown block format and an empty block.
  // "missing" is never created at all.
  WriteFile(Root() / "plain", "no resources at all");
  fs::create_directories(Root() / "folder");
  Stamped(std::vector<std::uint8_t>{0x10, 0x00, 0x00}, "short-version");
  {
    auto block = *BuildVersionResource(Resource(L"X", L"1", kFileFlagDebug));
    block[0] = 0xFF;  // root length past the end
    Stamped(block, "damaged-version");
  }
  {
    const fs::path file = Stamped(Resource(L"X", L"1", kFileFlagDebug), "damaged-block");
    std::string content = ReadFile(file);
    content[content.size() - 12] = 7;  // an unknown format version of the block
    WriteFile(file, content);
  }
  Stamped(std::vector<std::uint8_t>{}, "empty-version");

  for (const char* name : {"missing", "plain", "folder", "short-version", "damaged-version", "damaged-block",
                           "empty-version"}) {
    // Every accessor must give its empty value, whatever stage the read failed at.
    const FileVersionInfo info(Root() / name);
    EXPECT_TRUE(info.Block().empty()) << name;
    EXPECT_FALSE(info.HasFixedInfo()) << name;
    EXPECT_EQ(info.FixedFileVersion(), 0u) << name;
    EXPECT_EQ(info.FileFlags(), 0u) << name;
    EXPECT_TRUE(info.Translations().empty()) << name;
    EXPECT_EQ(info.StringValue(L"ProductName"), L"") << name;
    EXPECT_EQ(info.VersionText(), L"") << name;
  }
}

TEST_F(FileVersionInfoTest, VersionTextFollowsFlagsAndLanguage) {
  struct Case {
    const wchar_t* name;
    const wchar_t* version;
    std::uint32_t flags;
    std::uint32_t mask;
    LanguageCode language;
    const wchar_t* expected;
  };
  // Name and version are joined by a space, and an empty version leaves the name alone. When the
  // prerelease flag survives the mask and the language is not French, the last "bêta" becomes
  // "beta". The private flag and then the debug flag each add an en dash and a word. A mask of 0
  // hides every flag.
  const std::vector<Case> cases = {
      {L"Install", L"2.04a", 0, kFileFlagsMask, kEnglish, L"Install 2.04a"},
      {L"Install", L"", 0, kFileFlagsMask, kEnglish, L"Install"},
      {L"Tessorand", L"5.01 b\u00EAta", kFileFlagPrerelease, kFileFlagsMask, kEnglish, L"Tessorand 5.01 beta"},
      // Only the last occurrence changes.
      {L"b\u00EAta", L"b\u00EAta b\u00EAta", kFileFlagPrerelease, kFileFlagsMask, kGerman,
       L"b\u00EAta b\u00EAta beta"},
      {L"Tessorand", L"5.01 b\u00EAta", kFileFlagPrerelease, kFileFlagsMask, kFrench, L"Tessorand 5.01 b\u00EAta"},
      {L"Tessorand", L"5.01 b\u00EAta", 0, kFileFlagsMask, kEnglish, L"Tessorand 5.01 b\u00EAta"},
      {L"Tessorand", L"5.01 b\u00EAta", kFileFlagPrerelease, kFileFlagDebug, kEnglish, L"Tessorand 5.01 b\u00EAta"},
      {L"Tessorand", L"5.01", kFileFlagPrivateBuild, kFileFlagsMask, kEnglish, L"Tessorand 5.01 \u2013 Private"},
      {L"Tessorand", L"5.01", kFileFlagDebug, kFileFlagsMask, kFrench, L"Tessorand 5.01 \u2013 Debug"},
      {L"Tessorand", L"5.01 b\u00EAta", kFileFlagsMask, kFileFlagsMask, kSpanish,
       L"Tessorand 5.01 beta \u2013 Private \u2013 Debug"},
      {L"Tessorand", L"5.01", kFileFlagDebug | kFileFlagPrivateBuild, 0, kEnglish, L"Tessorand 5.01"},
  };
  for (const auto& c : cases) {
    // FromBlock parses the bytes directly, with no file involved.
    const FileVersionInfo info = FileVersionInfo::FromBlock(*BuildVersionResource(
        Resource(c.name, c.version, c.flags, c.mask)));
    // The language is set after the info is built, so the expected text shows that VersionText
    // uses the language current when it is called.
    LanguageScope language(c.language);
    EXPECT_EQ(info.VersionText(), c.expected) << platform::ToUtf8(c.expected);
  }
}

// A copy of this test program carrying a version resource is started and
// reads its own resource through Self().
TEST_F(FileVersionInfoTest, TheRunningProgramReadsItsOwnVersionOnce) {
  const fs::path copy = Root() / "self-copy";
  // The stamped copy gets language 0x0400 and only the private flag, the values the child test
  // expects.
  fs::copy_file(platform::SelfExecutablePath(), copy);
  std::error_code ec;
  ASSERT_TRUE(platform::WriteResources(
      copy, {{platform::restype::Version, platform::resname::Version, 0x0400,
              *BuildVersionResource(Resource(L"Self", L"7.5", kFileFlagPrivateBuild))}},
      ec))
      << ec.message();
  ::setenv("QV_VERSION_SELF_CHILD", "1", 1);
  std::string output;
  // The filter limits the copy to the child test. The parent then needs both a zero exit status
  // and gtest's line for one passed test.
  const int status = qvtest::RunProgram(copy.string(), {"--gtest_filter=FileVersionInfoSelfChild.*"}, &output);
  ::unsetenv("QV_VERSION_SELF_CHILD");
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(FileVersionInfoSelfChild, ReadsTheVersionWrittenIntoItsCopy) {
  // In an ordinary test run the variable is unset, so this test skips itself.
  if (std::getenv("QV_VERSION_SELF_CHILD") == nullptr) GTEST_SKIP() << "runs inside a stamped copy only";
  const FileVersionInfo& self = FileVersionInfo::Self();
  // Self returns the same object on every call, which the address comparison checks.
  EXPECT_EQ(&self, &FileVersionInfo::Self());
  EXPECT_EQ(self.FixedFileVersion(), 0x0005000000010006ULL);
  EXPECT_EQ(self.VersionText(), L"Self 7.5 \u2013 Private");
}

}  // namespace
