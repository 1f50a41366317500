// qv-setversion run as a child process on real files in a temporary root.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <string>
#include <vector>

#include "app/file_version_info.h"
#include "app/version_resource.h"
#include "platform/resources.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

class SetVersionTest : public qvtest::MachineRootTest {
 protected:
  static std::string Tool() { return qvtest::BuiltProgram("qv-setversion"); }

  // Runs the built qv-setversion and returns its exit status. The collected text is copied out
  // only when output is given.
  int Run(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string collected;
    const int status = qvtest::RunProgram(Tool(), args, &collected);
    if (output) *output = collected;
    return status;
  }

  // A program file carrying a payload, an icon and an old version resource.
  fs::path ProgramWithResources() {
    // The file sits under opt, so the refusal test's root holds just opt, damaged and bare.
    const fs::path file = Root() / "opt" / "program";
    WriteFile(file, std::string("\x7f" "ELF program bytes"));
    VersionResource old;
    old.fixed = FixedFileInfo{};
    // A fixed version packs four 16-bit fields, highest first, so this is 1.0.0.0.
    old.fixed->fileVersion = 0x0001000000000000ULL;
    // 1200 is 0x04b0, so the table key "040704b0" is the language followed by the code page, four
    // hex digits each.
    old.translations = {{0x0407, 1200}};
    old.stringTables = {{L"040704b0", {{L"ProductName", L"Alt"}}}};
    std::error_code ec;
    EXPECT_TRUE(platform::WriteResources(
        file,
        {{platform::restype::Payload, platform::resname::Payload, 0x0400, {'B', 'Z', 'h', '9'}},
         {platform::restype::Version, platform::resname::Version, 0x0407, *BuildVersionResource(old)},
         {platform::restype::Icon, 128, 0, std::vector<std::uint8_t>(100, 0xAB)}},
        ec))
        << ec.message();
    return file;
  }
};

TEST_F(SetVersionTest, StampsAVersionAndPrintsItBack) {
  const fs::path file = ProgramWithResources();
  std::string output;
  ASSERT_EQ(Run({file.string(), "--file-version", "5.0.1.6", "--product-version", "5.1.0.0", "--flags", "0x0A",
                 "--translation", "040904b0", "--translation", "040C04B0", "--string", "ProductName=Tessorand",
                 "--string", "ProductVersion=5.01a", "--string", "Comments=a=b \\ c\nd", "--string",
                 "LegalCopyright=\u00A9 Quorvane", "--string", "Empty="},
                &output),
            0)
      << output;
  // Stamping prints nothing; only a run with the file alone prints.
  EXPECT_EQ(output, "");

  ASSERT_EQ(Run({file.string()}, &output), 0) << output;
  // Hex in flags and translations is printed lowercase, and flags are padded to eight digits.
  // Backslash and newline in values are escaped, so each string stays on one line.
  EXPECT_EQ(output,
            "FileVersion: 5.0.1.6\n"
            "ProductVersion: 5.1.0.0\n"
            "FileFlags: 0x0000000a\n"
            "Translation: 040904b0\n"
            "Translation: 040c04b0\n"
            "String 040904b0 ProductName: Tessorand\n"
            "String 040904b0 ProductVersion: 5.01a\n"
            "String 040904b0 Comments: a=b \\\\ c\\nd\n"
            "String 040904b0 LegalCopyright: \u00A9 Quorvane\n"
            "String 040904b0 Empty: \n"
            "String 040c04b0 ProductName: Tessorand\n"
            "String 040c04b0 ProductVersion: 5.01a\n"
            "String 040c04b0 Comments: a=b \\\\ c\\nd\n"
            "String 040c04b0 LegalCopyright: \u00A9 Quorvane\n"
            "String 040c04b0 Empty: \n");

  // The reader of the program sees the same resource.
  const FileVersionInfo info(file);
  EXPECT_EQ(info.FixedFileVersion(), 0x0005000000010006ULL);
  // The test expects flags 0x0A to equal these two flag constants combined.
  EXPECT_EQ(info.FileFlags(), kFileFlagPrerelease | kFileFlagPrivateBuild);
  // The reader gets the value unescaped, with a real backslash and newline.
  EXPECT_EQ(info.StringValue(L"Comments"), L"a=b \\ c\nd");
}

TEST_F(SetVersionTest, KeepsTheOtherResourcesAndReplacesTheOldVersion) {
  const fs::path file = ProgramWithResources();
  std::error_code ec;
  // The entries are captured before stamping, to compare order, names and data afterwards.
  const auto before = platform::ResourceFile::Open(file, ec)->Entries();
  ASSERT_EQ(Run({file.string(), "--file-version", "2.4.1.1"}), 0);

  const auto resources = platform::ResourceFile::Open(file, ec);
  ASSERT_TRUE(resources) << ec.message();
  const auto after = resources->Entries();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].type, before[i].type);
    EXPECT_EQ(after[i].name, before[i].name);
    // Only the version entry's data and language may change; every other entry must be identical.
    if (after[i].type != platform::restype::Version) {
      EXPECT_EQ(after[i].language, before[i].language);
      EXPECT_EQ(after[i].data, before[i].data);
    }
  }
  EXPECT_EQ(ReadFile(file).substr(0, 18), std::string("\x7f" "ELF program bytes"));

  // Product version and translation take their defaults; no strings.
  std::string output;
  ASSERT_EQ(Run({file.string()}, &output), 0) << output;
  // With only --file-version, the product version copies the file version, flags are 0 and the
  // translation is 040904b0. The old resource's "Alt" string and its translation are not kept.
  EXPECT_EQ(output,
            "FileVersion: 2.4.1.1\n"
            "ProductVersion: 2.4.1.1\n"
            "FileFlags: 0x00000000\n"
            "Translation: 040904b0\n");
}

TEST_F(SetVersionTest, StampsAFileWithoutResources) {
  const fs::path file = Root() / "bare";
  WriteFile(file, "bare program");
  // A file without a resource block gets one added after its own bytes.
  ASSERT_EQ(Run({file.string(), "--file-version", "1.2.3.4", "--string", "ProductName=Bare"}), 0);
  EXPECT_EQ(ReadFile(file).substr(0, 12), "bare program");
  // With only ProductName set, the version text is the name alone.
  EXPECT_EQ(FileVersionInfo(file).VersionText(), L"Bare");
}

TEST_F(SetVersionTest, BadInputIsRefusedAndTheFileIsUnchanged) {
  const fs::path file = ProgramWithResources();
  const fs::path damaged = Root() / "damaged";
  {
    std::string content = ReadFile(file);
    // Apart from this one trailer byte, the damaged copy is identical to the good file.
    content[content.size() - 12] = 9;  // unknown block format version
    WriteFile(damaged, content);
  }
  const fs::path bare = Root() / "bare";
  WriteFile(bare, "no resources");
  const std::string f = file.string();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 1 means a bad value or an unreadable file; status 2 means bad usage. A version field
  // above 65535 cannot be packed, so 70000 is malformed. Flags must be non-negative and fit 32
  // bits, and a translation needs all eight hex digits. A repeated translation is caught whatever
  // its case, and a string longer than 65535 characters is refused with that limit in the message.
  const std::vector<Case> cases = {
      {{(Root() / "missing").string(), "--file-version", "1.2.3.4"}, 1, "No such file"},
      {{(Root() / "missing").string()}, 1, "No such file"},
      {{f, "--file-version", "1.2.3"}, 1, "malformed version '1.2.3'"},
      {{f, "--file-version", "1.2.3.70000"}, 1, "malformed version"},
      {{f, "--file-version", "1.2.3.4", "--product-version", "x"}, 1, "malformed version 'x'"},
      {{f, "--file-version", "1.2.3.4", "--flags", "12x"}, 1, "bad flag number '12x'"},
      {{f, "--file-version", "1.2.3.4", "--flags", "0x100000000"}, 1, "bad flag number"},
      {{f, "--file-version", "1.2.3.4", "--flags", "-1"}, 1, "bad flag number"},
      {{f, "--file-version", "1.2.3.4", "--string", "NoEquals"}, 1, "has no '='"},
      {{f, "--file-version", "1.2.3.4", "--string", "=value"}, 1, "empty name"},
      {{f, "--file-version", "1.2.3.4", "--string", "A=1", "--string", "A=2"}, 1, "given twice"},
      {{f, "--file-version", "1.2.3.4", "--translation", "0409"}, 1, "bad translation '0409'"},
      {{f, "--file-version", "1.2.3.4", "--translation", "040904b0", "--translation", "040904B0"}, 1,
       "given twice"},
      {{f, "--file-version", "1.2.3.4", "--string", "Big=" + std::string(70000, 'x')}, 1, "65535"},
      {{damaged.string(), "--file-version", "1.2.3.4"}, 1, "damaged resource block"},
      {{damaged.string()}, 1, "damaged resource block"},
      {{bare.string()}, 1, "no version resource"},
      {{f, "--string", "A=1"}, 2, "--file-version is required"},
      {{f, "--bogus"}, 2, "unknown option --bogus"},
      {{f, "--file-version"}, 2, "needs a value"},
      {{f, f}, 2, "more than one file"},
      {{}, 2, "no file given"},
  };
  // The contents are saved before the loop so each case can be checked for leaving all three files
  // untouched.
  const std::string fileBefore = ReadFile(file);
  const std::string damagedBefore = ReadFile(damaged);
  for (const auto& c : cases) {
    std::string output;
    std::string what;
    // Cutting each argument to 40 characters keeps the 70000-character case readable in failure
    // messages.
    for (const auto& a : c.args) what += a.substr(0, 40) + " ";
    EXPECT_EQ(Run(c.args, &output), c.status) << what << "\n" << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << what << "\n" << output;
    EXPECT_EQ(ReadFile(file), fileBefore) << what;
    EXPECT_EQ(ReadFile(damaged), damagedBefore) << what;
    EXPECT_EQ(ReadFile(bare), "no resources") << what;
  }
  // A missing file is not created, even when a version was given.
  EXPECT_FALSE(fs::exists(Root() / "missing"));
  std::size_t count = 0;
  for (auto it = fs::directory_iterator(Root()); it != fs::directory_iterator(); ++it) ++count;
  EXPECT_EQ(count, 3u);  // opt, damaged, bare: no temporary file left behind
}

TEST_F(SetVersionTest, HelpDocumentsThePrintedFormat) {
  std::string output;
  ASSERT_EQ(Run({"--help"}, &output), 0);
  // The help text must describe the format of each printed String line.
  EXPECT_NE(output.find("String LLLLCCCC NAME: VALUE"), std::string::npos) << output;
}

TEST_F(SetVersionTest, TheBuiltSetupProgramIsStamped) {
  std::string output;
  // The built setup program must already carry this stamp; the next test reads the same values
  // through FileVersionInfo.
  ASSERT_EQ(Run({qvtest::BuiltProgram("InstallTessorand5.01a")}, &output), 0) << output;
  EXPECT_EQ(output,
            "FileVersion: 2.4.1.1\n"
            "ProductVersion: 2.4.1.1\n"
            "FileFlags: 0x00000000\n"
            "Translation: 040004b0\n"
            "String 040004b0 ProductName: Install\n"
            "String 040004b0 ProductVersion: 2.04a\n"
            "String 040004b0 FileVersion: 2.4.1.1\n"
            "String 040004b0 FileDescription: Installeur Tessorand 5.01a\n"
            "String 040004b0 CompanyName: Quorvane\n"
            "String 040004b0 InternalName: Install\n"
            "String 040004b0 OriginalFilename: InstallTessorand5.01a.exe\n"
            "String 040004b0 ApplicationId: Tessorand5\n"
            "String 040004b0 LegalCopyright: Copyright \u00A9 2026 Quorvane\n");
}

// The reader used by the About box and the error caption sees the stamp.
TEST_F(SetVersionTest, TheBuiltSetupProgramReadsAsInstall204a) {
  // 0x0002000400010001 unpacks as the fields 2, 4, 1 and 1, matching FileVersion 2.4.1.1.
  const FileVersionInfo info(qvtest::BuiltProgram("InstallTessorand5.01a"));
  EXPECT_EQ(info.FixedFileVersion(), 0x0002000400010001ULL);
  EXPECT_EQ(info.FileFlags(), 0u);
  EXPECT_EQ(info.Translations(), std::vector<std::wstring>{L"040004b0"});
  // The version text joins ProductName and ProductVersion with a space.
  EXPECT_EQ(info.VersionText(), L"Install 2.04a");
  EXPECT_EQ(info.StringValue(L"FileVersion"), L"2.4.1.1");
  EXPECT_EQ(info.StringValue(L"FileDescription"), L"Installeur Tessorand 5.01a");
  EXPECT_EQ(info.StringValue(L"CompanyName"), L"Quorvane");
  EXPECT_EQ(info.StringValue(L"InternalName"), L"Install");
  EXPECT_EQ(info.StringValue(L"OriginalFilename"), L"InstallTessorand5.01a.exe");
  EXPECT_EQ(info.StringValue(L"ApplicationId"), L"Tessorand5");
  EXPECT_EQ(info.StringValue(L"LegalCopyright"), L"Copyright \u00A9 2026 Quorvane");
}

}  // namespace
