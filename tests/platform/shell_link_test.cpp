// Shell links as desktop entries: exact content, escaping of every
// character that could change what the entry starts, atomic replacement.
#include "platform/shell_link.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using platform::SaveShellLink;

class ShellLinkTest : public qvtest::MachineRootTest {
 protected:
  void SetUp() override {
    MachineRootTest::SetUp();
    folder_ = InRoot("/usr/local/share/applications/Quorvane/Tessorand 5");
    fs::create_directories(folder_);
  }
  fs::path folder_;
};

// The Name line comes from the link's file name without its extension: "Tessorand 5.01a.desktop"
// gives "Name=Tessorand 5.01a". Exec is quoted, so the space in the target stays inside one
// argument. Path is written bare.
TEST_F(ShellLinkTest, AnEntryHoldsTheNameTheQuotedTargetAndTheWorkingFolder) {
  EXPECT_STREQ(platform::ShellLinkExtension(), L".desktop");
  const fs::path link = folder_ / "Tessorand 5.01a.desktop";
  std::error_code ec;
  ASSERT_TRUE(SaveShellLink(link, L"/opt/Quorvane/Tessorand 5/Tessorand", L"/opt/Quorvane/Tessorand 5", ec))
      << ec.message();
  EXPECT_EQ(ReadFile(link),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tessorand 5.01a\n"
            "Exec=\"/opt/Quorvane/Tessorand 5/Tessorand\"\n"
            "Path=/opt/Quorvane/Tessorand 5\n");
  // Masking with 07777 keeps the permission bits together with the setuid, setgid and sticky bits.
  // Any of those extra bits, or any missing execute bit, fails the 0755 comparison.
  struct stat status {};
  ASSERT_EQ(::stat(link.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}

// Inside the quotes of Exec, '"', '`', '$' and '\' take a backslash and '%'
// is doubled; then every value's backslashes are doubled again and line
// breaks and tabs written as escapes, so that a reader gets the path back.
TEST_F(ShellLinkTest, EveryCharacterThatCouldChangeTheCommandIsEscaped) {
  struct Row {
    std::wstring target;
    std::string exec;
  };
  // Worked example for the backslash row: inside Exec the one backslash becomes two, and
  // value-level doubling turns those into four. That is why the literal holds eight escaped
  // backslashes. A quote becomes \" and then \\". A percent sign is only doubled. The accented
  // letters come out as plain UTF-8.
  const Row rows[] = {
      {L"/opt/a\"b/p", "\"/opt/a\\\\\"b/p\""},
      {L"/opt/$HOME/`id`/p", "\"/opt/\\\\$HOME/\\\\`id\\\\`/p\""},
      {L"/opt/100%/%f", "\"/opt/100%%/%%f\""},
      {L"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {L"/opt/line\nbreak\ttab", "\"/opt/line\\nbreak\\ttab\""},
      {L"/opt/\u00e9t\u00e9/p", "\"/opt/\xC3\xA9t\xC3\xA9/p\""},
  };
  for (const Row& row : rows) {
    // The same link path is used for every row, so each save must replace the file written for the
    // row before.
    const fs::path link = folder_ / "p.desktop";
    std::error_code ec;
    // The working folder starts with a space and holds a backslash. Path is not quoted, so the
    // Exec rules do not apply to it. Only value escaping does: the leading space becomes \s and
    // the backslash is doubled.
    ASSERT_TRUE(SaveShellLink(link, row.target, L" /opt/x\\y", ec)) << ec.message();
    const std::string content = ReadFile(link);
    // Searching with a line feed on both sides makes the whole Exec line match, not just a prefix
    // of it.
    EXPECT_NE(content.find("\nExec=" + row.exec + "\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\nPath=\\s/opt/x\\\\y\n"), std::string::npos) << content;
  }
}

TEST_F(ShellLinkTest, AnExistingLinkIsReplacedInOneStep) {
  const fs::path link = folder_ / "Tessorand 5.01a.desktop";
  WriteFile(link, "old content");
  // A dangling symbolic link stands where the second entry goes. If saving followed it, a file
  // named "elsewhere" would appear.
  fs::create_symlink(folder_ / "elsewhere", folder_ / "Uninstall Tessorand.desktop");
  std::error_code ec;
  ASSERT_TRUE(SaveShellLink(link, L"/opt/p", L"/opt", ec)) << ec.message();
  ASSERT_TRUE(SaveShellLink(folder_ / "Uninstall Tessorand.desktop", L"/opt/u", L"/opt", ec)) << ec.message();
  EXPECT_NE(ReadFile(link).find("Exec=\"/opt/p\""), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere")) << "a link in the way is replaced, never followed";
  // symlink_status does not follow links, so this proves the link itself was replaced by a regular
  // file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / "Uninstall Tessorand.desktop")));
  std::size_t files = 0;
  // Exactly the two entries must remain. A temporary file left beside them would raise the count.
  for (fs::directory_iterator it(folder_), end; it != end; ++it) ++files;
  EXPECT_EQ(files, 2u) << "no temporary file is left behind";
}

TEST_F(ShellLinkTest, LinksThatCannotBeMadeAreRefused) {
  struct Row {
    fs::path link;
    std::wstring target;
    std::wstring folder;
    std::errc error;
  };
  const Row rows[] = {
      {"", L"relative/p", L"/opt", std::errc::invalid_argument},
      {"", L"", L"/opt", std::errc::invalid_argument},
      {"", L"/opt/bell\a", L"/opt", std::errc::invalid_argument},
      {"", L"/opt/p", L"/opt/\x1b[31m", std::errc::invalid_argument},
      {InRoot("/missing/folder/p.desktop"), L"/opt/p", L"/opt", std::errc::no_such_file_or_directory},
  };
  for (const Row& row : rows) {
    // An empty link in a row means the default file in the prepared folder. Only the last row
    // names a file whose parent folder does not exist.
    const fs::path link = row.link.empty() ? folder_ / "p.desktop" : row.link;
    std::error_code ec;
    EXPECT_FALSE(SaveShellLink(link, row.target, row.folder, ec)) << link;
    EXPECT_EQ(ec, std::make_error_code(row.error)) << ec.message();
    // No refusal may leave a file behind, not even an empty or partial one.
    EXPECT_FALSE(fs::exists(link));
  }
}

}  // namespace
