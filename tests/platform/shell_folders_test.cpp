/*
 * Tests how special folder ids map to paths under the machine root. The fixture clears HOME and
 * the XDG variables, sets HOME to /home/tester, and puts the caller's environment back afterwards.
 * Each test then changes variables or writes a user-dirs.dirs file and checks what SpecialFolder
 * returns. Further tests cover the create option, paths that reach MaxPath, and AppendPath, which
 * counts characters as UTF-16 units.
 */
#include "platform/shell_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <boost/filesystem.hpp>

#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using platform::SpecialFolder;
namespace csidl = platform::csidl;

// A machine root with HOME=/home/tester (outside the root, so it is mapped
// into it) and no XDG variables; the test's own environment comes back after.
class ShellFoldersTest : public qvtest::MachineRootTest {
 protected:
  // Each variable is saved before it is unset. saved_ is filled in the order of kVariables,
  // because TearDown restores the values by index.
  void SetUp() override {
    MachineRootTest::SetUp();
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", "/home/tester", 1);
  }
  // Variables that were unset before the test are unset again, not set to an empty value.
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i])
        ::setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kVariables[i]);
    }
    MachineRootTest::TearDown();
  }

  fs::path Folder(int id) {
    const std::optional<fs::path> folder = SpecialFolder(id, false);
    return folder ? *folder : fs::path("<none>");
  }
  // This is the default place for the file while XDG_CONFIG_HOME is unset.
  void WriteUserDirs(const std::string& content) { WriteFile(InRoot("/home/tester/.config/user-dirs.dirs"), content); }

  static constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(ShellFoldersTest, EveryFolderLiesUnderTheMachineRoot) {
  const struct {
    int id;
    const char* folder;
  } rows[] = {
      {csidl::ProgramFiles, "/opt"},
      {csidl::ProgramFilesCommon, "/opt/common"},
      {csidl::CommonAppData, "/var/lib"},
      {csidl::AppData, "/home/tester/.local/share"},
      {csidl::Personal, "/home/tester/Documents"},
      {csidl::DesktopDirectory, "/home/tester/Desktop"},
      {csidl::Desktop, "/home/tester/Desktop"},
      {csidl::CommonPrograms, "/usr/local/share/applications"},
      {csidl::CommonStartMenu, "/usr/local/share"},
      {csidl::Programs, "/home/tester/.local/share/applications"},
      {csidl::StartMenu, "/home/tester/.local/share"},
      {csidl::Windows, "/"},
      {csidl::System, "/usr/lib"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    // Every expected folder is given as an absolute path and mapped into the root. HOME is outside
    // the root here, so it is mapped too.
    EXPECT_EQ(Folder(row.id), InRoot(row.folder));
  }
  EXPECT_FALSE(fs::exists(InRoot("/opt"))) << "a lookup without create creates nothing";
}

TEST_F(ShellFoldersTest, FoldersWithoutAnAllUsersFormYieldNothing) {
  for (int id : {csidl::CommonDesktopDirectory, csidl::CommonDocuments, 0x00FF}) {
    // The ids yield nothing even when asked to create the folder.
    EXPECT_FALSE(SpecialFolder(id, false)) << id;
    EXPECT_FALSE(SpecialFolder(id, true)) << id;
  }
}

TEST_F(ShellFoldersTest, HomeInsideTheRootIsTakenAsItIs) {
  const fs::path home = Root() / "users" / "anna";
  ::setenv("HOME", home.c_str(), 1);
  // HOME is already under the root, so it is used without being mapped a second time.
  EXPECT_EQ(Folder(csidl::Personal), home / "Documents");
  EXPECT_EQ(Folder(csidl::AppData), home / ".local" / "share");
}

TEST_F(ShellFoldersTest, WithoutHomeThePasswdEntryIsMapped) {
  ::unsetenv("HOME");
  const std::optional<fs::path> documents = SpecialFolder(csidl::Personal, false);
  ASSERT_TRUE(documents);
  EXPECT_EQ(documents->filename(), "Documents");
  const std::string inside = documents->string();
  // The path must start with the root's string, so the passwd home is mapped into the root.
  EXPECT_EQ(inside.rfind(Root().string(), 0), 0u) << inside;
  // A relative HOME counts as unset.
  ::setenv("HOME", "relative/home", 1);
  // A relative HOME is ignored, so the result is the same as when HOME is unset.
  EXPECT_EQ(SpecialFolder(csidl::Personal, false), documents);
}

TEST_F(ShellFoldersTest, XdgDataHomeMovesTheUserDataFolders) {
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(Folder(csidl::AppData), InRoot("/srv/data"));
  EXPECT_EQ(Folder(csidl::StartMenu), InRoot("/srv/data"));
  EXPECT_EQ(Folder(csidl::Programs), InRoot("/srv/data/applications"));
}

TEST_F(ShellFoldersTest, UserDirsFileNamesDocumentsAndDesktop) {
  const struct {
    const char* content;
    const char* documents;
    const char* desktop;
  } rows[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
       "/home/tester/Dokumente", "/home/tester/Schreibtisch"},
      // Comments, blanks, other keys and a key that only starts the same are skipped.
      {"# written by xdg-user-dirs-update\n\n  XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIRX=\"$HOME/no\"\n"
       "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
       "/home/tester/Docs", "/home/tester/Desktop"},
      // Absolute values are mapped into the root; "$HOME/" is the home folder.
      {"XDG_DOCUMENTS_DIR=\"/data/shared docs/\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n", "/data/shared docs", "/home/tester"},
      // The last valid assignment wins; values that are neither form are ignored.
      {"XDG_DOCUMENTS_DIR=\"$HOME/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/second\"\nXDG_DOCUMENTS_DIR=\"relative\"\n"
       "XDG_DESKTOP_DIR=\"$HOMEX/desk\"\n",
       "/home/tester/second", "/home/tester/Desktop"},
      // Shell escapes inside quotes, bare words, non-ASCII names.
      {"XDG_DOCUMENTS_DIR=\"$HOME/a \\\"quoted\\\" name\"\nXDG_DESKTOP_DIR=$HOME/Bureau # comment\n",
       "/home/tester/a \"quoted\" name", "/home/tester/Bureau"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n", "/home/tester/Документы", "/home/tester/Desktop"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.content);
    WriteUserDirs(row.content);
    EXPECT_EQ(Folder(csidl::Personal), InRoot(row.documents));
    EXPECT_EQ(Folder(csidl::DesktopDirectory), InRoot(row.desktop));
  }
}

TEST_F(ShellFoldersTest, XdgConfigHomeHoldsTheUserDirsFile) {
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/not-this\"\n");
  ::setenv("XDG_CONFIG_HOME", "/etc/tester-config", 1);
  WriteFile(InRoot("/etc/tester-config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/this\"\n");
  // When XDG_CONFIG_HOME is set, its file is the one read. It is mapped into the root, and the
  // file in the default location is ignored.
  EXPECT_EQ(Folder(csidl::Personal), InRoot("/home/tester/this"));
}

TEST_F(ShellFoldersTest, CreateMakesTheMissingFolder) {
  const std::optional<fs::path> desktop = SpecialFolder(csidl::DesktopDirectory, true);
  ASSERT_TRUE(desktop);
  EXPECT_TRUE(fs::is_directory(*desktop));
  // FlagCreate combined into the id acts like passing true for create.
  const std::optional<fs::path> programs = SpecialFolder(csidl::Programs | csidl::FlagCreate, false);
  ASSERT_TRUE(programs);
  EXPECT_TRUE(fs::is_directory(*programs));

  // A file where the folder should be: nothing, and the file stays.
  WriteFile(InRoot("/opt"), "not a folder");
  // Creation fails when a file is in the way, and the file is left unchanged.
  EXPECT_FALSE(SpecialFolder(csidl::ProgramFiles, true));
  EXPECT_EQ(ReadFile(InRoot("/opt")), "not a folder");
}

// The shell works in buffers of 260 characters, the NUL included.
TEST_F(ShellFoldersTest, PathsThatDoNotFitMaxPathFail) {
  // fixed is the length of the path with an empty user name. A name of length - fixed characters
  // makes the Documents path exactly `length` characters long.
  const std::size_t fixed = InRoot("/home/").string().size() + std::string("/Documents").size();
  ASSERT_LT(fixed, 200u);
  for (const std::size_t length : {std::size_t{259}, std::size_t{260}, std::size_t{300}}) {
    SCOPED_TRACE(length);
    const std::string user(length - fixed, 'u');
    ::setenv("HOME", ("/home/" + user).c_str(), 1);
    const std::optional<fs::path> documents = SpecialFolder(csidl::Personal, false);
    // Lengths below MaxPath must give a path of exactly that length. The other lengths must give
    // nothing.
    if (length < platform::MaxPath) {
      ASSERT_TRUE(documents);
      EXPECT_EQ(documents->string().size(), length);
    } else {
      EXPECT_FALSE(documents);
    }
  }
}

TEST(AppendPathTest, JoinsWithinMaxPath) {
  EXPECT_EQ(platform::AppendPath("/opt", "Quorvane"), fs::path("/opt/Quorvane"));
  const fs::path base("/" + std::string(250, 'b'));
  // base has 251 characters. The slash and 7 more characters make 259, which is accepted.
  EXPECT_EQ(platform::AppendPath(base, "1234567"), base / "1234567");  // 259 characters
  EXPECT_FALSE(platform::AppendPath(base, "12345678"));                 // 260
  // Characters count as UTF-16 units, as in the shell's buffers.
  EXPECT_FALSE(platform::AppendPath(base, "123456\xF0\x9F\x98\x80"));  // one emoji: 2 units
  EXPECT_TRUE(platform::AppendPath(base, "12345\xC3\xA9"));           // "é": 1 unit
}

}  // namespace
