// Shortcuts: single links made by CreateShortcut, and the shortcut step with
// its journal records, the desktop choice and a reinstallation elsewhere.
#include "engine/shortcuts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "app/languages.h"
#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::ElementsAre;

// One shortcut record of the journal, as the test compares it.
struct Link {
  JournalRecordKind kind;
  std::wstring path;
  bool done;
  bool operator==(const Link&) const = default;
};

void PrintTo(const Link& link, std::ostream* out) {
  *out << static_cast<int>(link.kind) << " " << platform::ToUtf8(link.path) << (link.done ? " done" : " failed");
}

class ShortcutsTest : public qvtest::MachineRootTest {
 protected:
  void SetUp() override {
    MachineRootTest::SetUp();
    // Backups of the journal go to the temporary directory of the machine.
    fs::create_directories(InRoot("/tmp"));
    fs::permissions(InRoot("/tmp"), fs::perms(01777));
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    ::setenv("HOME", "/home/tester", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    SetCurrentLanguage(kEnglish);
    program_ = InRoot("/opt/Quorvane/Tessorand 5/Tessorand");
    uninstaller_ = InRoot("/opt/Quorvane/Tessorand 5/Uninstall");
    menu_ = InRoot("/usr/local/share/applications/Quorvane/Tessorand 5");
    desktop_ = InRoot("/home/tester/Desktop");
    settings_.ShortcutFolder = menu_.wstring();
  }
  void TearDown() override {
    SetCurrentLanguage(kFrench);
    ::setenv("HOME", savedHome_.c_str(), 1);
    MachineRootTest::TearDown();
  }

  // The shortcut records of a journal's records, in order.
  static std::vector<Link> Links(const std::vector<JournalRecord>& records) {
    std::vector<Link> links;
    for (const JournalRecord& r : records)
      if (r.RecordKind() != JournalRecordKind::DirectoryCreated) links.push_back({r.RecordKind(), r.Path, r.Done});
    return links;
  }
  std::vector<Link> Links() const { return Links(settings_.Journal.Records); }

  std::string savedHome_;
  fs::path program_;
  fs::path uninstaller_;
  fs::path menu_;
  fs::path desktop_;
  InstallSettings settings_;
};

TEST_F(ShortcutsTest, ALinkIsNamedAfterTheTargetOrAsToldAndStartsInTheTargetsFolder) {
  fs::create_directories(menu_);
  std::wstring link;
  ASSERT_TRUE(CreateShortcut(program_.wstring() + L".bin", menu_.wstring(), std::nullopt, &link));
  EXPECT_EQ(link, (menu_ / "Tessorand.desktop").wstring());
  ASSERT_TRUE(CreateShortcut(program_.wstring(), menu_.wstring(), L"Tessorand 5.01a", &link));
  EXPECT_EQ(link, (menu_ / "Tessorand 5.01a.desktop").wstring());
  EXPECT_EQ(ReadFile(menu_ / "Tessorand 5.01a.desktop"),
            "[Desktop Entry]\nType=Application\nName=Tessorand 5.01a\nExec=\"" + program_.string() + "\"\nPath=" +
                program_.parent_path().string() + "\n");
  // An existing link of that name is overwritten.
  ASSERT_TRUE(CreateShortcut(uninstaller_.wstring(), menu_.wstring(), L"Tessorand 5.01a", nullptr));
  EXPECT_NE(ReadFile(menu_ / "Tessorand 5.01a.desktop").find("/Uninstall\""), std::string::npos);
}

TEST_F(ShortcutsTest, LinksThatCannotBeMadeFailWithoutAFile) {
  fs::create_directories(menu_);
  struct Row {
    const char* what;
    std::wstring target;
    std::wstring folder;
    std::optional<std::wstring> name;
  };
  const Row rows[] = {
      {"empty target", L"", menu_.wstring(), L"Tessorand 5.01a"},
      {"relative target", L"Tessorand", menu_.wstring(), L"Tessorand 5.01a"},
      {"missing folder", program_.wstring(), (menu_ / "missing").wstring(), L"Tessorand 5.01a"},
      {"relative folder", program_.wstring(), L"applications", L"Tessorand 5.01a"},
      {"empty name", program_.wstring(), menu_.wstring(), L""},
      {"a name that is a path", program_.wstring(), menu_.wstring(), L"../../escaped"},
      {"too long for a path buffer", program_.wstring(), menu_.wstring(), std::wstring(255, L'n')},
  };
  for (const Row& row : rows) {
    std::wstring link = L"unchanged";
    EXPECT_FALSE(CreateShortcut(row.target, row.folder, row.name, &link)) << row.what;
    EXPECT_EQ(link, L"unchanged") << row.what;
  }
  EXPECT_TRUE(fs::is_empty(menu_));
}

// Three links, each journalled before it is made (its folders first), with
// its path as outcome; the desktop is the user's, since Linux has no
// all-users desktop folder.
TEST_F(ShortcutsTest, TheStepMakesTheMenuAndDesktopLinksInOrder) {
  SetCurrentLanguage(kFrench);
  ASSERT_TRUE(CreateShortcuts(program_.wstring(), uninstaller_.wstring(), settings_));
  const fs::path programLink = menu_ / "Tessorand 5.01a.desktop";
  const fs::path uninstallLink = menu_ / "D\u00e9sinstaller Tessorand.desktop";
  const fs::path desktopLink = desktop_ / "Tessorand 5.01a.desktop";
  EXPECT_THAT(Links(), ElementsAre(Link{JournalRecordKind::MenuProgramShortcut, programLink.wstring(), true},
                                   Link{JournalRecordKind::MenuUninstallShortcut, uninstallLink.wstring(), true},
                                   Link{JournalRecordKind::DesktopShortcut, desktopLink.wstring(), true}));
  EXPECT_NE(ReadFile(uninstallLink).find("Exec=\"" + uninstaller_.string() + "\"\n"), std::string::npos);
  EXPECT_NE(ReadFile(desktopLink).find("Exec=\"" + program_.string() + "\"\n"), std::string::npos);
  // The menu folder was created and journalled before the first link.
  ASSERT_GE(settings_.Journal.Records.size(), 4u);
  EXPECT_EQ(settings_.Journal.Records[0].RecordKind(), JournalRecordKind::DirectoryCreated);
  EXPECT_TRUE(std::any_of(settings_.Journal.Records.begin(), settings_.Journal.Records.end(),
                          [&](const JournalRecord& r) { return r.Path == menu_.wstring(); }));
}

TEST_F(ShortcutsTest, OnlyTheChosenLinksAreMade) {
  struct Row {
    bool menu;
    bool desktop;
    std::vector<JournalRecordKind> kinds;
  };
  const Row rows[] = {
      {true, false, {JournalRecordKind::MenuProgramShortcut, JournalRecordKind::MenuUninstallShortcut}},
      {false, true, {JournalRecordKind::DesktopShortcut}},
      {false, false, {}},
  };
  for (const Row& row : rows) {
    InstallSettings settings;
    settings.ShortcutFolder = menu_.wstring();
    settings.CreateMenuShortcut = row.menu;
    settings.CreateDesktopShortcut = row.desktop;
    EXPECT_TRUE(CreateShortcuts(program_.wstring(), uninstaller_.wstring(), settings));
    std::vector<JournalRecordKind> kinds;
    for (const Link& link : Links(settings.Journal.Records)) kinds.push_back(link.kind);
    EXPECT_EQ(kinds, row.kinds);
  }
}

// A failed link fails the step but not the next link: without a main
// program both of its links fail while the uninstall link is made.
TEST_F(ShortcutsTest, AFailedLinkDoesNotStopTheNext) {
  EXPECT_FALSE(CreateShortcuts(L"", uninstaller_.wstring(), settings_));
  EXPECT_THAT(Links(), ElementsAre(Link{JournalRecordKind::MenuProgramShortcut, L"", false},
                                   Link{JournalRecordKind::MenuUninstallShortcut,
                                        (menu_ / "Uninstall Tessorand.desktop").wstring(), true},
                                   Link{JournalRecordKind::DesktopShortcut, L"", false}));
  EXPECT_FALSE(settings_.Journal.PendingOutcome);
}

// Without any desktop folder (the user's does not fit a path buffer) the
// desktop link is not journalled and the step reports a failure; the menu
// links are made.
TEST_F(ShortcutsTest, WithoutADesktopFolderTheDesktopLinkFails) {
  ::setenv("HOME", ("/home/" + std::string(250, 'h')).c_str(), 1);
  EXPECT_FALSE(CreateShortcuts(program_.wstring(), uninstaller_.wstring(), settings_));
  const auto links = Links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].kind, JournalRecordKind::MenuProgramShortcut);
  EXPECT_EQ(links[1].kind, JournalRecordKind::MenuUninstallShortcut);
  EXPECT_TRUE(links[0].done && links[1].done);
}

// Reinstalling into another Start-menu folder: the previous links of each
// role made again are moved away, wherever they were; the desktop link,
// not wanted this time, stays.
TEST_F(ShortcutsTest, AReinstallationElsewhereReplacesThePreviousLinksOfEachRole) {
  ASSERT_TRUE(CreateShortcuts(program_.wstring(), uninstaller_.wstring(), settings_));
  const fs::path oldProgramLink = menu_ / "Tessorand 5.01a.desktop";
  const fs::path oldUninstallLink = menu_ / "Uninstall Tessorand.desktop";
  const fs::path desktopLink = desktop_ / "Tessorand 5.01a.desktop";
  ASSERT_TRUE(fs::exists(oldProgramLink) && fs::exists(oldUninstallLink) && fs::exists(desktopLink));

  // The next run knows the previous installation's records from its log.
  InstallSettings next;
  next.Journal.PreviousRecords = settings_.Journal.Records;
  const fs::path newMenu = InRoot("/usr/local/share/applications/Other Folder");
  next.ShortcutFolder = newMenu.wstring();
  next.CreateDesktopShortcut = false;
  SetCurrentLanguage(kGerman);
  ASSERT_TRUE(CreateShortcuts(program_.wstring(), uninstaller_.wstring(), next));

  EXPECT_FALSE(fs::exists(oldProgramLink));
  EXPECT_FALSE(fs::exists(oldUninstallLink));
  EXPECT_TRUE(fs::exists(desktopLink));
  EXPECT_TRUE(fs::exists(newMenu / "Tessorand 5.01a.desktop"));
  EXPECT_TRUE(fs::exists(newMenu / "Tessorand deinstallieren.desktop"));
  // The old links are kept as backups until the installation is committed.
  const auto links = next.Journal.Records;
  std::size_t backups = 0;
  for (const JournalRecord& r : links)
    if (!r.BackupPath.empty() && fs::exists(fs::path(r.BackupPath))) ++backups;
  EXPECT_EQ(backups, 2u);
}

}  // namespace
