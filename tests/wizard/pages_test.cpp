// The language, mode, folder, shortcut and end pages, each on its own,
// driven through their control ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <boost/filesystem.hpp>

#include "app/languages.h"
#include "app/product.h"
#include "app/strings.h"
#include "platform/dialog_controls.h"
#include "wizard/dlg_end.h"
#include "wizard/dlg_mode.h"
#include "wizard/dlg_path.h"
#include "wizard/dlg_shortcut.h"
#include "wizard/dlg_start.h"
#include "wizard/gui_fixture.h"
#include "wizard/wizard_ids.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;
using PageTest = GuiTest;

TEST_F(PageTest, LanguageListHoldsTheProductLanguagesWithTheirFlags) {
  // German is current, so the selection at index 2 shows that the current language is selected
  // rather than the first entry. Here each item's value and image index both equal its position.
  SetCurrentLanguage(kGerman);
  CDlgStart page;
  ASSERT_TRUE(page.Create(nullptr));
  platform::ComboBoxExControl box(page, ctl::LanguageBox);
  ASSERT_EQ(box.GetCount(), 4);
  const wchar_t* names[] = {L"Français", L"English", L"Deutsch", L"Español"};
  int widest = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(box.GetItemText(i), std::optional<std::wstring>(names[i]));
    EXPECT_EQ(box.GetItemValue(i), std::optional<std::intptr_t>(i)) << "the item value is the language code";
    EXPECT_EQ(box.GetItemImage(i), std::optional<int>(i)) << "one flag each, in order";
    widest = std::max(widest, page.TextWidth(names[i]));
  }
  EXPECT_EQ(box.GetCurSel(), 2) << "the current language is selected";
  // The drop-down must fit the widest name plus kDropDownExtra, and it must be no narrower than
  // the closed box.
  EXPECT_GE(box.GetDroppedWidth(), widest + CDlgStart::kDropDownExtra);
  EXPECT_GE(box.GetDroppedWidth(), page.ItemRect(ctl::LanguageBox).Width());
  EXPECT_EQ(CDlgStart::FlagIcon(kFrench), 144);
  EXPECT_EQ(CDlgStart::FlagIcon(kEnglish), 145);
  EXPECT_EQ(CDlgStart::FlagIcon(kGerman), 141);
  EXPECT_EQ(CDlgStart::FlagIcon(kSpanish), 143);
  EXPECT_EQ(CDlgStart::FlagIcon(18), 160) << "there is no icon 159";
}

struct WelcomeCase {
  const char* name;
  PreviousInstallState state;
  const wchar_t* welcome;
  const wchar_t* status;
};

class WelcomeTest : public GuiTest, public ::testing::WithParamInterface<WelcomeCase> {};

TEST_P(WelcomeTest, DependsOnWhatIsInstalled) {
  settings().PreviousInstallState = GetParam().state;
  settings().PreviousVersionText = L"Tessorand 5.00";
  CDlgStart page;
  ASSERT_TRUE(page.Create(nullptr));
  // Texts are set only by UpdateTexts, so the test calls it after Create.
  page.UpdateTexts();
  EXPECT_EQ(page.GetItemText(ctl::Welcome), GetParam().welcome);
  EXPECT_EQ(page.GetItemText(ctl::Status), GetParam().status);
  EXPECT_EQ(page.GetItemText(ctl::LanguageLabel), L"Select Installation Langage");
  EXPECT_EQ(page.GetItemText(ctl::Copyright), LoadLocalizedString(str::Copyright, {L"Tessorand 5.01a"}));
  EXPECT_NE(page.GetItemText(ctl::Copyright).find(L"Tessorand 5.01a"), std::wstring::npos);
}

// Only Older puts the previous version in the welcome line, as the 'from' part. Newer shows it in
// parentheses and points only to Cancel.
INSTANTIATE_TEST_SUITE_P(
    States, WelcomeTest,
    ::testing::Values(
        WelcomeCase{"None", PreviousInstallState::None, L"'Tessorand 5.01a' Installation.",
                    L"Click on 'Next' to continue."},
        WelcomeCase{"Same", PreviousInstallState::Same,
                    L"'Tessorand 5.01a' is already installed.\r\nDo you confirm Reinstallation ?",
                    L"Click on 'Next' to continue or on 'Cancel' to exit Installation."},
        WelcomeCase{"Older", PreviousInstallState::Older, L"Update from 'Tessorand 5.00' to 'Tessorand 5.01a'.",
                    L"Click on 'Next' to continue."},
        WelcomeCase{"Newer", PreviousInstallState::Newer,
                    L"'Tessorand 5.01a' Installation.\r\nA more recent Version (Tessorand 5.00) is already installed.",
                    L"Click on 'Cancel' to exit Installation."}),
    [](const ::testing::TestParamInfo<WelcomeCase>& param) { return std::string(param.param.name); });

// UpdateData(true) copies the radio choice into the settings, and UpdateData(false) copies the
// settings back to the radios. Captions stay the template's until UpdateTexts runs.
TEST_F(PageTest, ModePageShowsAndStoresTheChoice) {
  CDlgMode page;
  ASSERT_TRUE(page.Create(nullptr));
  EXPECT_EQ(page.IsItemChecked(ctl::FastRadio), 1) << "quick installation by default";
  EXPECT_EQ(page.IsItemChecked(ctl::CustomRadio), 0);
  ASSERT_TRUE(page.ClickItem(ctl::CustomRadio));
  EXPECT_EQ(page.IsItemChecked(ctl::FastRadio), 0) << "one group";
  ASSERT_TRUE(page.UpdateData(true));
  EXPECT_TRUE(settings().CustomMode);
  settings().CustomMode = false;
  ASSERT_TRUE(page.UpdateData(false));
  EXPECT_EQ(page.IsItemChecked(ctl::FastRadio), 1);
  EXPECT_EQ(page.GetItemText(ctl::ModeGroup), L"Mode") << "texts come only from UpdateTexts";
  page.UpdateTexts();
  EXPECT_EQ(page.GetItemText(ctl::ModeGroup), L"Installation Method");
  EXPECT_EQ(page.GetItemText(ctl::CustomRadio), L"Advanced Installation");
}

struct FolderLockCase {
  PreviousInstallState state;
  bool locked;
};

class FolderPageLockTest : public GuiTest, public ::testing::WithParamInterface<FolderLockCase> {};

// Any previous installation makes the folder read-only and disables Browse and its label. Only
// None leaves them editable.
TEST_P(FolderPageLockTest, PreviousInstallationFixesTheFolder) {
  settings().PreviousInstallState = GetParam().state;
  settings().InstallFolder = L"/opt/Quorvane/Tessorand 5";
  CDlgPath page;
  ASSERT_TRUE(page.Create(nullptr));
  EXPECT_EQ(page.GetItemText(ctl::FolderEdit), L"/opt/Quorvane/Tessorand 5");
  EXPECT_EQ(platform::EditControl(page, ctl::FolderEdit).IsReadOnly(), GetParam().locked);
  EXPECT_EQ(page.IsItemEnabled(ctl::Browse), !GetParam().locked);
  EXPECT_EQ(page.IsItemEnabled(ctl::FolderLabel), !GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(States, FolderPageLockTest,
                         ::testing::Values(FolderLockCase{PreviousInstallState::None, false},
                                           FolderLockCase{PreviousInstallState::Same, true},
                                           FolderLockCase{PreviousInstallState::Older, true},
                                           FolderLockCase{PreviousInstallState::Newer, true}));

// The control's limit is 260, but text set by code bypasses it. So UpdateData(true) is what
// rejects 261 characters: it returns false, shows the exclamation box and keeps the stored folder.
// Empty and relative folders pass.
TEST_F(PageTest, FolderPageTakesAnyFolderUpTo260Characters) {
  settings().InstallFolder = L"/opt/Quorvane/Tessorand 5";
  CDlgPath page;
  ASSERT_TRUE(page.Create(nullptr));
  EXPECT_EQ(platform::EditControl(page, ctl::FolderEdit).GetLimitText(), 260);
  struct Case {
    std::wstring text;
    bool accepted;
  };
  for (const Case& c : {Case{L"", true}, Case{L"relative/folder", true}, Case{std::wstring(260, L'a'), true},
                        Case{std::wstring(261, L'a'), false}}) {
    SCOPED_TRACE(c.text.size());
    boxes.shown.clear();
    const std::wstring before = settings().InstallFolder;
    page.SetItemText(ctl::FolderEdit, c.text);
    EXPECT_EQ(page.UpdateData(true), c.accepted);
    EXPECT_EQ(settings().InstallFolder, c.accepted ? c.text : before);
    EXPECT_EQ(page.GetItemText(ctl::FolderEdit), c.text) << "a text set by code is never cut";
    if (!c.accepted) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, L"Enter no more than 260 characters.");
      EXPECT_EQ(boxes.shown[0].flags, MB_ICONEXCLAMATION | MB_OK);
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
}

// Drops one trailing slash unless the path is the slash alone. For example, 'a/' becomes 'a' and
// '/' stays.
std::wstring WithoutTrailing(std::wstring path) {
  if (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

class ShortcutPageTest : public GuiTest {
 protected:
  // The start menu root is placed under the fixture's machine root.
  std::wstring StartMenu() const { return InRoot("/usr/local/share").wstring(); }
};

// The edit shows the folder relative to the start menu root. The root itself, with or without a
// slash, shows as empty. A folder outside the root climbs out of usr/local/share, three levels up.
// UpdateData(true) stores the full path without a trailing slash.
TEST_F(ShortcutPageTest, FolderIsShownRelativeToTheStartMenuAndStoredWhole) {
  struct Case {
    std::wstring folder;
    std::wstring shown;
  };
  for (const Case& c : {Case{StartMenu() + L"/applications/Quorvane/Tessorand 5", L"applications/Quorvane/Tessorand 5"},
                        Case{StartMenu(), L""}, Case{StartMenu() + L"/", L""},
                        Case{InRoot("/opt/menu").wstring(), L"../../../opt/menu"}}) {
    SCOPED_TRACE(c.folder);
    settings().ShortcutFolder = c.folder;
    CDlgShortcut page;
    ASSERT_TRUE(page.Create(nullptr));
    EXPECT_EQ(page.StartMenuRoot, StartMenu());
    EXPECT_EQ(page.GetItemText(ctl::FolderEdit), c.shown);
    EXPECT_TRUE(platform::EditControl(page, ctl::FolderEdit).IsReadOnly()) << "only Browse changes it";
    ASSERT_TRUE(page.UpdateData(true));
    EXPECT_EQ(settings().ShortcutFolder, WithoutTrailing(c.folder));
  }
}

// Unchecking the menu box disables the folder and Browse, yet the folder is still written back.
// UpdateData(false) then rechecks the box from the settings.
TEST_F(ShortcutPageTest, MenuCheckBoxEnablesTheFolderAndTheChoicesAreStored) {
  settings().ShortcutFolder = StartMenu() + L"/applications/Quorvane/Tessorand 5";
  CDlgShortcut page;
  ASSERT_TRUE(page.Create(nullptr));
  EXPECT_EQ(page.IsItemChecked(ctl::MenuCheck), 1);
  EXPECT_EQ(page.IsItemChecked(ctl::DesktopCheck), 1);
  EXPECT_TRUE(page.IsItemEnabled(ctl::FolderEdit));
  EXPECT_TRUE(page.IsItemEnabled(ctl::Browse));

  ASSERT_TRUE(page.ClickItem(ctl::MenuCheck));
  EXPECT_FALSE(page.IsItemEnabled(ctl::FolderEdit));
  EXPECT_FALSE(page.IsItemEnabled(ctl::Browse));
  ASSERT_TRUE(page.ClickItem(ctl::DesktopCheck));
  ASSERT_TRUE(page.UpdateData(true));
  EXPECT_FALSE(settings().CreateMenuShortcut);
  EXPECT_FALSE(settings().CreateDesktopShortcut);
  EXPECT_EQ(settings().ShortcutFolder, StartMenu() + L"/applications/Quorvane/Tessorand 5")
      << "the folder stays and is still stored";

  settings().CreateMenuShortcut = true;
  ASSERT_TRUE(page.UpdateData(false));
  EXPECT_EQ(page.IsItemChecked(ctl::MenuCheck), 1);
  page.UpdateTexts();
  EXPECT_EQ(page.GetItemText(ctl::MenuCheck), L"Create a Shortcut in the following Menu:");
  EXPECT_EQ(page.GetItemText(ctl::MenuGroup), L"Start menu");
}

// EndText is filled by UpdateData(false), and only once InstallSucceeded is true. UpdateTexts
// alone leaves it empty.
TEST_F(PageTest, EndPageTellsTheInstallationIsComplete) {
  CDlgEnd page;
  ASSERT_TRUE(page.Create(nullptr));
  page.UpdateTexts();
  EXPECT_EQ(page.GetItemText(ctl::EndText), L"");
  EXPECT_EQ(page.GetItemText(ctl::Status), L"Click on 'Exit' to exit Installation.");
  ASSERT_TRUE(page.UpdateData(false));
  EXPECT_EQ(page.GetItemText(ctl::EndText), L"") << "nothing before a successful installation";
  settings().InstallSucceeded = true;
  ASSERT_TRUE(page.UpdateData(false));
  EXPECT_EQ(page.GetItemText(ctl::EndText), L"Installation is complete.");
}

}  // namespace
}  // namespace qvtest
