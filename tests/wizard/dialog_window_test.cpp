// The dialog layer on its own: a dialog made from a test template, its
// controls by id, data exchange, the modal loop and the close requests.
#include <gtest/gtest.h>

#include <string>

#include "app/application_name.h"
#include "platform/data_exchange.h"
#include "platform/dialog_controls.h"
#include "platform/dialog_window.h"
#include "wizard/gui_fixture.h"
#include "wizard/limited_text_exchange.h"

namespace qvtest {
namespace {

using platform::Rect;

// This id matches the "dialog 9001" line of kTemplate. The fixture's ScopedDialogTemplate makes
// DialogWindow find that template under this id.
constexpr int kTestDialog = 9001;
// The "group" style starts a radio group: 10, 11 and 12 form one group, and 13 starts another.
// Control 32 is created disabled, for the modal test.
constexpr char kTemplate[] =
    "dialog 9001\n"
    "size 200 100\n"
    "font \"MS Shell Dlg\" 8\n"
    "caption \"Layer test\"\n"
    "style popup caption sysmenu modalframe\n"
    "control 1 defpushbutton \"OK\" 10 80 50 14 tabstop\n"
    "control 2 pushbutton \"Cancel\" 70 80 50 14 tabstop\n"
    "control 10 radiobutton \"A\" 10 10 60 8 group\n"
    "control 11 radiobutton \"B\" 10 20 60 8\n"
    "control 12 radiobutton \"C\" 10 30 60 8\n"
    "control 13 radiobutton \"Other group\" 10 40 60 8 group\n"
    "control 20 checkbox \"Check\" 100 10 60 8 tabstop\n"
    "control 30 edit \"\" 100 30 90 12 border tabstop autohscroll\n"
    "control 31 text \"Status\" 10 60 80 8 noprefix\n"
    "control 32 pushbutton \"Off\" 130 80 50 14 disabled\n";

platform::DialogTemplate TestTemplate() {
  std::string error;
  return *platform::ParseDialogTemplate(kTemplate, error);
}

// Counts the framework's calls and exchanges its variables.
class TestDialog : public platform::DialogWindow {
 public:
  TestDialog() : DialogWindow(kTestDialog) {}
  // ExchangeRadio addresses the group by its first button (10). The value is the 0-based index of
  // the checked button, so radio = 1 checks button 11 and -1 means none is checked.
  void DoDataExchange(platform::DataExchange& dx) override {
    platform::ExchangeRadio(dx, 10, radio);
    platform::ExchangeCheck(dx, 20, check);
    // The edit's limit comes from kMaxPathChars; the tests expect it to be 260.
    ExchangeLimitedText(dx, 30, text, kMaxPathChars);
    ++exchanges;
  }
  // Counts the call, then lets the base class end the dialog; Result() then reads IDCANCEL.
  void OnCancel() override {
    ++cancels;
    DialogWindow::OnCancel();
  }

  int radio = 1;
  int check = 1;
  std::wstring text = L"start";
  int exchanges = 0;
  int cancels = 0;
};

class DialogLayerTest : public GuiTest {
 protected:
  // A member of the fixture, so the test template is installed before each test body runs and
  // removed after it.
  platform::ScopedDialogTemplate scope_{TestTemplate()};
};

// The client area must be exactly the template's 200 by 100 units converted with the dialog's own
// base units, and so must each control's rect. The checks only require y units to exceed x units,
// not fixed values.
TEST_F(DialogLayerTest, ControlsSitWhereTheirDialogUnitsSay) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  const platform::DialogBaseUnits units = dialog.BaseUnits();
  EXPECT_GT(units.x, 3);
  EXPECT_GT(units.y, units.x);
  EXPECT_EQ(dialog.ClientRect(), platform::DialogUnitsToPixels(Rect::FromSize(0, 0, 200, 100), units));
  for (const platform::ControlTemplate& c : dialog.Template()->controls) {
    if (c.kind == platform::ControlKind::ComboBoxEx) continue;
    EXPECT_EQ(dialog.ItemRect(c.id), platform::DialogUnitsToPixels(c.bounds, units)) << c.id;
  }
  EXPECT_EQ(dialog.GetWindowText(), L"Layer test");
  EXPECT_EQ(dialog.DefaultId(), 1);
  EXPECT_FALSE(dialog.HasItem(99));
  EXPECT_EQ(dialog.GetItemText(99), L"") << "a missing control reads as empty";
}

// Create loads the variables once. Clicking 12 unchecks 10 and 11 but not 13 in the other group,
// and the click toggles check 20 from 1 to 0. Saving then reads index 2. Loading radio = -1 clears
// the whole group, and saving again reads -1.
TEST_F(DialogLayerTest, ExchangeLoadsAndSavesRadiosChecksAndText) {
  TestDialog dialog;
  dialog.radio = 1;
  ASSERT_TRUE(dialog.Create(nullptr));
  EXPECT_EQ(dialog.exchanges, 1) << "initialisation loads once";
  EXPECT_EQ(dialog.IsItemChecked(10), 0);
  EXPECT_EQ(dialog.IsItemChecked(11), 1);
  EXPECT_EQ(dialog.IsItemChecked(20), 1);
  EXPECT_EQ(dialog.GetItemText(30), L"start");

  dialog.CheckItem(13, 1);
  ASSERT_TRUE(dialog.ClickItem(12));
  EXPECT_EQ(dialog.IsItemChecked(13), 1) << "another group is left alone";
  ASSERT_TRUE(dialog.ClickItem(20));
  dialog.SetItemText(30, L"typed");
  ASSERT_TRUE(dialog.UpdateData(true));
  EXPECT_EQ(dialog.radio, 2);
  EXPECT_EQ(dialog.check, 0);
  EXPECT_EQ(dialog.text, L"typed");

  dialog.radio = -1;
  ASSERT_TRUE(dialog.UpdateData(false));
  EXPECT_EQ(dialog.IsItemChecked(10) + dialog.IsItemChecked(11) + dialog.IsItemChecked(12), 0);
  ASSERT_TRUE(dialog.UpdateData(true));
  EXPECT_EQ(dialog.radio, -1) << "no button checked";
}

// A text set by code may exceed the 260 limit, but saving then fails. It shows one exclamation box
// whose caption is the application name, leaves `text` unchanged and moves focus to the edit.
TEST_F(DialogLayerTest, TooLongTextIsRefusedWithTheFrameworkMessage) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  platform::EditControl edit(dialog, 30);
  EXPECT_EQ(edit.GetLimitText(), 260);
  const std::wstring tooLong(300, L'q');
  edit.SetText(tooLong);
  EXPECT_EQ(edit.GetText(), tooLong) << "a text set by code is not cut by the limit";
  EXPECT_FALSE(dialog.UpdateData(true));
  EXPECT_EQ(dialog.text, L"start") << "nothing stored";
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, L"Enter no more than 260 characters.");
  EXPECT_EQ(boxes.shown[0].caption, ApplicationName());
  EXPECT_EQ(boxes.shown[0].flags, MB_ICONEXCLAMATION | MB_OK);
  EXPECT_EQ(dialog.FocusItem(), 30);
}

// The posted task runs only once DoModal's loop is pumping, so ActiveModal is the dialog by then.
// Clicking disabled button 32 returns false. Clicking OK or Cancel ends the loop with that same
// id, and afterwards the window is destroyed and no modal is active.
TEST_F(DialogLayerTest, ModalLoopEndsWithTheCodeOfTheButton) {
  struct Case {
    int button;
    int code;
  };
  for (const Case c : {Case{IDOK, IDOK}, Case{IDCANCEL, IDCANCEL}}) {
    TestDialog dialog;
    bool disabledClicked = true;
    platform::PostTask([&] {
      ASSERT_EQ(platform::DialogWindow::ActiveModal(), &dialog);
      disabledClicked = dialog.ClickItem(32);
      dialog.ClickItem(c.button);
    });
    EXPECT_EQ(dialog.DoModal(), c.code);
    EXPECT_FALSE(disabledClicked) << "a disabled button cannot be clicked";
    EXPECT_EQ(platform::DialogWindow::ActiveModal(), nullptr);
    EXPECT_FALSE(dialog.IsCreated()) << "the window is gone after the loop";
  }
}

// A close request goes through OnCancel only while IDCANCEL is enabled. While it is disabled the
// request is dropped, and clicking it returns false.
TEST_F(DialogLayerTest, CloseRequestsStopWhileCancelIsDisabled) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  dialog.EnableItem(IDCANCEL, false);
  dialog.OnSysCommand(platform::kSysClose);
  EXPECT_EQ(dialog.cancels, 0);
  EXPECT_FALSE(dialog.ClickItem(IDCANCEL));
  dialog.EnableItem(IDCANCEL, true);
  dialog.OnSysCommand(platform::kSysClose);
  EXPECT_EQ(dialog.cancels, 1);
  EXPECT_EQ(dialog.Result(), std::optional<int>(IDCANCEL));
}

// Plain text keeps its CR LF. SetItemPath shortens a path with "..." until it fits the control's
// pixel width, yet keeps the last element "/file.dat" whole.
TEST_F(DialogLayerTest, StaticTextKeepsItsLineBreaksAndPathsAreShortened) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  dialog.SetItemText(31, L"one\r\ntwo");
  EXPECT_EQ(dialog.GetItemText(31), L"one\r\ntwo");
  const std::wstring path = L"/opt/Quorvane/Tessorand 5/a/very/deep/folder/of/the/product/file.dat";
  dialog.SetItemPath(31, path);
  const std::wstring shown = dialog.GetItemText(31);
  EXPECT_LE(dialog.TextWidth(shown), dialog.ItemRect(31).Width());
  EXPECT_NE(shown.find(L"..."), std::wstring::npos);
  EXPECT_EQ(shown.substr(shown.size() - 9), L"/file.dat");
}

// Items are addressed by command id. A separator has no command, so id 0 matches nothing. After
// Maximize is deleted, the separator and the About item remain.
TEST(SystemMenuModel, ItemsAreFoundChangedAndDeletedByCommand) {
  platform::SystemMenu menu;
  EXPECT_TRUE(menu.Items().empty());
  menu.AppendSeparator();
  menu.AppendItem(0x10, L"&About...");
  menu.AppendItem(platform::kSysMaximize, L"Maximize");
  EXPECT_TRUE(menu.ModifyItem(0x10, L"&À propos..."));
  EXPECT_FALSE(menu.ModifyItem(0x20, L"x"));
  EXPECT_FALSE(menu.ModifyItem(0, L"x")) << "separators have no command";
  EXPECT_TRUE(menu.EnableItem(0x10, false));
  EXPECT_TRUE(menu.DeleteItem(platform::kSysMaximize));
  EXPECT_FALSE(menu.DeleteItem(platform::kSysSize));
  ASSERT_EQ(menu.Items().size(), 2u);
  ASSERT_NE(menu.Find(0x10), nullptr);
  EXPECT_EQ(menu.Find(0x10)->text, L"&À propos...");
  EXPECT_FALSE(menu.Find(0x10)->enabled);
}

// Indices follow successful adds only: the failed add of 159 returns -1 and uses no index, so 145
// gets 1.
TEST_F(DialogLayerTest, ImageListsTakeExistingIconsOnly) {
  platform::ImageList flags(18, 12);
  EXPECT_EQ(flags.AddIcon(144), 0);
  EXPECT_EQ(flags.AddIcon(159), -1) << "there is no icon 159";
  EXPECT_EQ(flags.AddIcon(145), 1);
  EXPECT_EQ(flags.Count(), 2);
}

}  // namespace
}  // namespace qvtest
