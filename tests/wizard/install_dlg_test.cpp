// The wizard frame driven through its buttons: page flow, button states,
// the installation, the confirmation on Cancel, the language switch, the
// layout of the pages and the About box.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/apply_language.h"
#include "app/application_name.h"
#include "app/product.h"
#include "app/strings.h"
#include "platform/dialog_controls.h"
#include "wizard/gui_fixture.h"
#include "wizard/install_dlg.h"
#include "wizard/wizard_ids.h"

namespace qvtest {
namespace {

using platform::Rect;

// Each test builds its frame over the fixture's FakeWorker. Tests that need a previous
// installation state or a failing worker set it before calling Open.
class FrameTest : public GuiTest {
 protected:
  // Tests call this only after they have adjusted the settings. The frame shows their effect from
  // the start: with a newer version installed, Next is already disabled on the first page.
  void Open() {
    frame = std::make_unique<CInstallDlg>(worker);
    ASSERT_TRUE(frame->Create(nullptr));
    SetMainWindow(frame.get());
  }
  // This mirrors Open in reverse. The main window is cleared first, then the frame is destroyed,
  // and only then does GuiTest drop the settings and message box scopes.
  void TearDown() override {
    SetMainWindow(nullptr);
    frame.reset();
    GuiTest::TearDown();
  }

  // Each returns what ClickItem returns. The tests expect false when the button is disabled, as
  // with Back on the first page.
  bool Next() { return frame->ClickItem(IDOK); }
  bool Back() { return frame->ClickItem(ctl::Back); }
  bool Cancel() { return frame->ClickItem(IDCANCEL); }
  // The pages that show now (exactly one when the frame is sound).
  std::vector<int> VisiblePages() const {
    // Indexes follow Pages(), the same numbering as CurrentPage: 0 start, 1 mode, 2 folder, 3
    // shortcut, 4 progress, 5 end.
    std::vector<int> visible;
    for (int i = 0; i < CInstallDlg::kPageCount; ++i)
      if (frame->Pages()[i]->IsWindowVisible()) visible.push_back(i);
    return visible;
  }

  struct Buttons {
    bool back, next, cancel;
    std::wstring nextText, cancelText;
    int defaultId;
  };
  // This is a snapshot of the three buttons' enabled flags, the Next and Cancel captions, and the
  // default id. Tests compare it before and after a step.
  Buttons State() const {
    return {frame->IsItemEnabled(ctl::Back), frame->IsItemEnabled(IDOK), frame->IsItemEnabled(IDCANCEL),
            frame->GetItemText(IDOK),        frame->GetItemText(IDCANCEL), frame->DefaultId()};
  }

  FakeWorker worker;
  std::unique_ptr<CInstallDlg> frame;
};

// Quick mode is the default. Next from the mode page (1) jumps straight to the progress page (4),
// and Back from 4 lands on 1, so pages 2 and 3 are skipped in both directions.
TEST_F(FrameTest, QuickInstallationPassesOverFolderAndShortcutPagesBothWays) {
  Open();
  EXPECT_EQ(VisiblePages(), std::vector<int>{0});
  ASSERT_TRUE(Next());
  EXPECT_EQ(frame->CurrentPage, 1);
  ASSERT_TRUE(Next());
  EXPECT_EQ(frame->CurrentPage, 4);
  EXPECT_EQ(VisiblePages(), std::vector<int>{4});
  ASSERT_TRUE(Back());
  EXPECT_EQ(frame->CurrentPage, 1);
  ASSERT_TRUE(Back());
  EXPECT_EQ(frame->CurrentPage, 0);
  EXPECT_EQ(VisiblePages(), std::vector<int>{0});
  EXPECT_FALSE(Back()) << "Back is disabled on the first page";
}

// CustomMode takes the radio choice only when page 1 is left by Next. The folder typed on page 2
// is stored when that page is left, and it survives a later switch back to quick mode.
TEST_F(FrameTest, CustomInstallationShowsFolderAndShortcutPagesUntilQuickIsChosenAgain) {
  Open();
  ASSERT_TRUE(Next());
  ASSERT_TRUE(frame->ModePage().ClickItem(ctl::CustomRadio));
  ASSERT_TRUE(Next());
  EXPECT_EQ(frame->CurrentPage, 2);
  EXPECT_TRUE(settings().CustomMode);
  frame->PathPage().SetItemText(ctl::FolderEdit, L"/srv/tessorand");
  ASSERT_TRUE(Next());
  EXPECT_EQ(frame->CurrentPage, 3);
  ASSERT_TRUE(Next());
  EXPECT_EQ(frame->CurrentPage, 4);
  // The three steps back are 4 to 3, 3 to 2 and 2 to 1.
  ASSERT_TRUE(Back());
  ASSERT_TRUE(Back());
  ASSERT_TRUE(Back());
  EXPECT_EQ(frame->CurrentPage, 1);
  ASSERT_TRUE(frame->ModePage().ClickItem(ctl::FastRadio));
  ASSERT_TRUE(Next());
  EXPECT_EQ(frame->CurrentPage, 4);
  EXPECT_FALSE(settings().CustomMode);
  EXPECT_EQ(settings().InstallFolder, L"/srv/tessorand") << "the folder chosen meanwhile is kept";
}

// Walks the whole quick flow. On page 4, Next reads Install until a successful run. After that,
// Next reads 'Next  >' again, Cancel becomes Exit and Back is gone. On the end page, Next is
// disabled, and Cancel takes both the default and the focus.
TEST_F(FrameTest, ButtonsFollowThePageAndTheInstallation) {
  Open();
  const std::wstring next = L"Next  >";
  Buttons s = State();
  EXPECT_FALSE(s.back);
  EXPECT_TRUE(s.next);
  EXPECT_TRUE(s.cancel);
  EXPECT_EQ(s.nextText, next);
  EXPECT_EQ(s.cancelText, L"Cancel");
  EXPECT_EQ(s.defaultId, IDOK);
  EXPECT_EQ(frame->GetItemText(ctl::Back), L"<  Back");

  ASSERT_TRUE(Next());
  s = State();
  EXPECT_TRUE(s.back);
  EXPECT_EQ(s.nextText, next);

  ASSERT_TRUE(Next());  // the progress page
  s = State();
  EXPECT_TRUE(s.back);
  EXPECT_TRUE(s.next);
  EXPECT_EQ(s.nextText, L"Install");
  EXPECT_EQ(s.cancelText, L"Cancel");

  // The click returns only after the worker has run once. The page stays at 4; only the buttons
  // change.
  ASSERT_TRUE(Next());  // installs
  EXPECT_EQ(worker.runs, 1);
  EXPECT_TRUE(settings().InstallSucceeded);
  EXPECT_EQ(frame->CurrentPage, 4);
  s = State();
  EXPECT_FALSE(s.back) << "no way back once installed";
  EXPECT_TRUE(s.next);
  EXPECT_EQ(s.nextText, next);
  EXPECT_EQ(s.cancelText, L"Exit");

  ASSERT_TRUE(Next());  // the end page
  EXPECT_EQ(frame->CurrentPage, 5);
  s = State();
  EXPECT_TRUE(s.back);
  EXPECT_FALSE(s.next);
  EXPECT_EQ(s.nextText, next);
  EXPECT_EQ(s.cancelText, L"Exit");
  EXPECT_EQ(s.defaultId, IDCANCEL);
  EXPECT_EQ(frame->FocusItem(), IDCANCEL);

  // Back from the end page shows the progress page again. The run count still reads 1, so nothing
  // is installed a second time.
  ASSERT_TRUE(Back());
  EXPECT_EQ(frame->CurrentPage, 4);
  EXPECT_EQ(worker.runs, 1) << "going back does not install again";
}

// With a newer version installed, Cancel is the only working button. It closes the frame with
// IDCANCEL at once, without asking.
TEST_F(FrameTest, NewerVersionInstalledLeavesOnlyTheWayOut) {
  settings().PreviousInstallState = PreviousInstallState::Newer;
  settings().PreviousVersionText = L"Tessorand 5.02";
  Open();
  const Buttons s = State();
  EXPECT_FALSE(s.next);
  EXPECT_FALSE(s.back);
  EXPECT_TRUE(s.cancel);
  EXPECT_EQ(s.defaultId, IDCANCEL) << "Enter presses the button that works";
  EXPECT_FALSE(Next());
  ASSERT_TRUE(Cancel());
  EXPECT_TRUE(boxes.shown.empty()) << "no question with a newer version";
  EXPECT_EQ(frame->Result(), std::optional<int>(IDCANCEL));
}

// page is where Cancel is pressed. asks tells whether the exit question is expected.
struct CancelCase {
  const char* name;
  PreviousInstallState state;
  int page;  // 0 or 1
  bool asks;
};

class CancelQuestionTest : public FrameTest, public ::testing::WithParamInterface<CancelCase> {};

// A No answer leaves the wizard open on the same page. A second Cancel, answered Yes, ends it with
// IDCANCEL.
TEST_P(CancelQuestionTest, AsksUnlessNothingIsLost) {
  const CancelCase& c = GetParam();
  settings().PreviousInstallState = c.state;
  Open();
  if (c.page == 1) {
    ASSERT_TRUE(Next());
  }
  // Scripted before Cancel so that the question, if it appears, is answered No.
  boxes.answers = {IDNO};
  ASSERT_TRUE(Cancel());
  if (!c.asks) {
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(frame->Result(), std::optional<int>(IDCANCEL));
    return;
  }
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, L"Installation is not complete.\r\n\r\nDo you still confirm exit Installation ?");
  EXPECT_EQ(boxes.shown[0].caption, ApplicationName());
  EXPECT_EQ(boxes.shown[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_FALSE(frame->Result().has_value()) << "No keeps the wizard";
  EXPECT_EQ(frame->CurrentPage, c.page);

  boxes.answers = {IDYES};
  ASSERT_TRUE(Cancel());
  EXPECT_EQ(frame->Result(), std::optional<int>(IDCANCEL));
}

// Only two cases close without asking: a newer version, and the same version while still on the
// start page. The same version one page further on asks.
INSTANTIATE_TEST_SUITE_P(
    States, CancelQuestionTest,
    ::testing::Values(CancelCase{"NothingInstalledPage0", PreviousInstallState::None, 0, true},
                      CancelCase{"NothingInstalledPage1", PreviousInstallState::None, 1, true},
                      CancelCase{"SameVersionPage0", PreviousInstallState::Same, 0, false},
                      CancelCase{"SameVersionPage1", PreviousInstallState::Same, 1, true},
                      CancelCase{"OlderVersionPage0", PreviousInstallState::Older, 0, true},
                      CancelCase{"NewerVersionPage0", PreviousInstallState::Newer, 0, false}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return std::string(param.param.name); });

// A failed run leaves page 4 as it was before installing, with Back, Install and Cancel all
// available. After the worker's result is switched, a second Install click runs it again and
// succeeds.
TEST_F(FrameTest, FailedInstallationCanBeRetriedAndCancelStillAsks) {
  worker.result = false;
  Open();
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Next());
  EXPECT_EQ(worker.runs, 1);
  EXPECT_FALSE(settings().InstallSucceeded);
  EXPECT_EQ(frame->CurrentPage, 4);
  const Buttons s = State();
  EXPECT_TRUE(s.back);
  EXPECT_TRUE(s.next);
  EXPECT_TRUE(s.cancel);
  EXPECT_EQ(s.nextText, L"Install");
  EXPECT_EQ(s.cancelText, L"Cancel");

  worker.result = true;
  ASSERT_TRUE(Next());
  EXPECT_EQ(worker.runs, 2) << "Install pressed again runs the worker again";
  EXPECT_TRUE(settings().InstallSucceeded);
}

// The during callback runs inside the worker's run, while the frame reports Installing. Every
// route to closing is tried there: the button, a sent IDCANCEL, the system Close and OnCancel
// called directly, plus a second IDOK. None of them ends the dialog, shows a box or starts another
// run.
TEST_F(FrameTest, NothingClosesTheWizardWhileTheWorkerRuns) {
  Open();
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Next());
  bool checked = false;
  worker.during = [&](ProgressView&) {
    EXPECT_TRUE(frame->Installing());
    EXPECT_FALSE(frame->IsItemEnabled(ctl::Back));
    EXPECT_FALSE(frame->IsItemEnabled(IDOK));
    EXPECT_FALSE(frame->IsItemEnabled(IDCANCEL));
    EXPECT_FALSE(Cancel());
    frame->SendCommand(IDCANCEL);
    frame->OnSysCommand(platform::kSysClose);
    frame->OnCancel();
    frame->SendCommand(IDOK);
    EXPECT_FALSE(frame->Result().has_value());
    EXPECT_TRUE(boxes.shown.empty());
    checked = true;
  };
  ASSERT_TRUE(Next());
  EXPECT_TRUE(checked);
  EXPECT_EQ(worker.runs, 1) << "a second Install during the first is ignored";
  EXPECT_FALSE(frame->Installing());
  EXPECT_TRUE(frame->IsItemEnabled(IDCANCEL));
}

// Each case runs a real modal loop. The posted task runs once DoModal has made the dialog the
// active modal one, and then it clicks through. On success, a fourth Next reaches the end page,
// where Exit ends with IDOK and no question. On failure, Cancel asks once, the Yes answer closes,
// and the result is IDCANCEL.
TEST_F(FrameTest, ModalRunEndsWithIdOkAfterSuccessAndIdCancelOtherwise) {
  struct Case {
    bool succeeds;
    int code;
    std::size_t questions;
  };
  for (const Case c : {Case{true, IDOK, 0}, Case{false, IDCANCEL, 1}}) {
    SCOPED_TRACE(c.succeeds ? "succeeds" : "fails");
    worker.result = c.succeeds;
    boxes.shown.clear();
    boxes.answers = {IDYES};
    // Each case gets a fresh dialog. The settings are shared across rounds, so InstallSucceeded is
    // reset at the end of each one.
    CInstallDlg modal(worker);
    platform::PostTask([&] {
      ASSERT_EQ(platform::DialogWindow::ActiveModal(), &modal);
      modal.ClickItem(IDOK);
      modal.ClickItem(IDOK);
      modal.ClickItem(IDOK);  // Install
      if (c.succeeds) {
        modal.ClickItem(IDOK);
      }
      modal.ClickItem(IDCANCEL);
    });
    EXPECT_EQ(modal.DoModal(), c.code);
    EXPECT_EQ(boxes.shown.size(), c.questions);
    settings().InstallSucceeded = false;
  }
}

TEST_F(FrameTest, PageThatRefusesItsDataIsNotLeft) {
  Open();
  settings().CustomMode = true;
  ASSERT_TRUE(Next());
  ASSERT_TRUE(frame->ModePage().ClickItem(ctl::CustomRadio));
  ASSERT_TRUE(Next());
  ASSERT_EQ(frame->CurrentPage, 2);
  const std::wstring before = settings().InstallFolder;
  // A slash plus 260 characters is 261, one over the limit. Next stays on page 2, shows the single
  // warning, keeps the stored folder and returns focus to the edit.
  frame->PathPage().SetItemText(ctl::FolderEdit, L"/" + std::wstring(260, L'x'));
  ASSERT_TRUE(Next());
  EXPECT_EQ(frame->CurrentPage, 2);
  EXPECT_EQ(VisiblePages(), std::vector<int>{2});
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, L"Enter no more than 260 characters.");
  EXPECT_EQ(settings().InstallFolder, before);
  EXPECT_EQ(frame->PathPage().FocusItem(), ctl::FolderEdit);
}

// Next and Back come first, so the state being compared is the start page after a round trip.
// Choosing French and sending the selection-changed notification switches the language. Every text
// changes, hidden pages included, while the page and the button states stay as they were.
TEST_F(FrameTest, LanguageChangeRewritesEveryTextAtOnce) {
  Open();
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Back());
  const Buttons before = State();
  // The French entry is found by its item value, the language code, not by its position.
  platform::ComboBoxExControl box(frame->StartPage(), ctl::LanguageBox);
  int french = -1;
  for (int i = 0; i < box.GetCount(); ++i)
    if (box.GetItemValue(i) == std::optional<std::intptr_t>(kFrench)) french = i;
  ASSERT_GE(french, 0);
  box.SetCurSel(french);
  frame->StartPage().SendCommand(ctl::LanguageBox, platform::kSelectionChanged);

  EXPECT_EQ(CurrentLanguage().Code(), kFrench);
  EXPECT_EQ(frame->GetWindowText(), L"Installeur – Tessorand 5.01a");
  // ApplicationName follows the language. It is the caption the exit question uses, so later boxes
  // carry the French title too.
  EXPECT_EQ(ApplicationName(), L"Installeur – Tessorand 5.01a");
  ASSERT_NE(frame->GetSystemMenu()->Find(IDM_ABOUTBOX), nullptr);
  EXPECT_EQ(frame->GetSystemMenu()->Find(IDM_ABOUTBOX)->text, L"&À propos de 'Installeur'...");
  EXPECT_EQ(frame->GetItemText(IDOK), L"Suivant  >");
  EXPECT_EQ(frame->GetItemText(ctl::Back), L"<  Précédent");
  EXPECT_EQ(frame->GetItemText(IDCANCEL), L"Annuler");
  // Every page, the hidden ones included.
  EXPECT_EQ(frame->StartPage().GetItemText(ctl::LanguageLabel), L"Sélectionnez la langue d'installation");
  EXPECT_EQ(frame->StartPage().GetItemText(ctl::Status), L"Cliquez sur 'Suivant' pour continuer.");
  EXPECT_EQ(frame->ModePage().GetItemText(ctl::FastRadio), L"Installation rapide (recommandée)");
  EXPECT_EQ(frame->PathPage().GetItemText(ctl::FolderGroup), L"Sélection du dossier d'installation");
  EXPECT_EQ(frame->PathPage().GetItemText(ctl::Browse), L"Parcourir...");
  EXPECT_EQ(frame->ShortcutPage().GetItemText(ctl::DesktopCheck), L"Créer un raccourci sur le bureau.");
  EXPECT_EQ(frame->InstallPage().GetItemText(ctl::Status), L"Cliquez sur 'Installer' pour démarrer l'installation.");
  EXPECT_EQ(frame->EndPage().GetItemText(ctl::Status), L"Cliquez sur 'Quitter' pour quitter l'installeur.");

  const Buttons after = State();
  EXPECT_EQ(after.back, before.back);
  EXPECT_EQ(after.next, before.next);
  EXPECT_EQ(after.cancel, before.cancel);
  EXPECT_EQ(frame->CurrentPage, 0);
  // The names in the list stay in their own languages and order.
  EXPECT_EQ(box.GetItemText(0), std::optional<std::wstring>(L"Français"));
  EXPECT_EQ(box.GetItemText(1), std::optional<std::wstring>(L"English"));
  EXPECT_EQ(box.GetCurSel(), french);
}

// The pixel size of `du` dialog units along x (or y) in the frame's font.
int PixelsX(const CInstallDlg& frame, int du) {
  // A rectangle anchored at the origin makes its right edge the length itself, converted with the
  // frame's own base units.
  return platform::DialogUnitsToPixels(Rect{0, 0, du, 0}, frame.BaseUnits()).right;
}
int PixelsY(const CInstallDlg& frame, int du) {
  return platform::DialogUnitsToPixels(Rect{0, 0, 0, du}, frame.BaseUnits()).bottom;
}

// The width and height are in dialog units. They are applied to a copy of that page's template,
// which the test installs before creating the frame.
struct LayoutCase {
  const char* name;
  int templateId;  // 0: the built-in pages
  int width, height;
};

class FrameLayoutTest : public FrameTest, public ::testing::WithParamInterface<LayoutCase> {};

// The expected size is worked out from the templates. The page area is the 273 x 139 frame less
// the 64-unit panel width and the 27 units below the separator at 112. The frame grows by however
// much the widest and tallest page exceed that area, and it never shrinks.
TEST_P(FrameLayoutTest, FrameGrowsByExactlyWhatTheLargestPageNeeds) {
  const LayoutCase& c = GetParam();
  std::optional<platform::ScopedDialogTemplate> larger;
  if (c.templateId != 0) {
    platform::DialogTemplate page = *platform::FindDialogTemplate(c.templateId);
    page.width = c.width;
    page.height = c.height;
    // larger keeps the enlarged template in place for the rest of the test, including Open.
    larger.emplace(page);
  }
  Open();
  const CInstallDlg& f = *frame;
  // Without enlargement: 273 x 139; the page area starts at the panel's
  // right edge (64) and ends at the separator (112).
  const int areaWidth = PixelsX(f, 273) - PixelsX(f, 64);
  const int areaHeight = PixelsY(f, 112);
  int widest = 0, tallest = 0;
  for (const WizardPage* page : f.Pages()) {
    const platform::DialogTemplate* t = page->Template();
    widest = std::max(widest, PixelsX(f, t->width));
    tallest = std::max(tallest, PixelsY(f, t->height));
  }
  const int dx = std::max(0, widest - areaWidth);
  const int dy = std::max(0, tallest - areaHeight);
  EXPECT_EQ(f.ClientRect().Width(), PixelsX(f, 273) + dx);
  EXPECT_EQ(f.ClientRect().Height(), PixelsY(f, 139) + dy);

  // Every page shares page 0's rectangle. They are stacked in one place, and only their visibility
  // differs.
  const Rect common = f.Pages()[0]->WindowRect();
  EXPECT_EQ(common.left, PixelsX(f, 64));
  EXPECT_EQ(common.top, 0);
  EXPECT_EQ(common.Width(), areaWidth + dx);
  EXPECT_EQ(common.Height(), areaHeight + dy);
  for (const WizardPage* page : f.Pages()) EXPECT_EQ(page->WindowRect(), common) << page->TemplateId();

  // Buttons and separator follow; the picture panel grows down.
  EXPECT_EQ(f.ItemRect(IDCANCEL).left, PixelsX(f, 216) + dx);
  EXPECT_EQ(f.ItemRect(IDCANCEL).top, PixelsY(f, 118) + dy);
  EXPECT_EQ(f.ItemRect(ctl::Separator).right, PixelsX(f, 273) + dx);
  EXPECT_EQ(f.ItemRect(ctl::Separator).top, PixelsY(f, 112) + dy);
  EXPECT_EQ(f.ItemRect(ctl::PicturePanel).bottom, PixelsY(f, 112) + dy);
  // Each page moved its Status line down by its own extra height.
  for (const WizardPage* page : f.Pages()) {
    const platform::ControlTemplate* status = page->Template()->Find(ctl::Status);
    ASSERT_NE(status, nullptr);
    const int extra = common.Height() - PixelsY(f, page->Template()->height);
    const Rect original = platform::DialogUnitsToPixels(status->bounds, f.BaseUnits());
    EXPECT_EQ(page->ItemRect(ctl::Status).top, original.top + extra) << page->TemplateId();
    EXPECT_EQ(page->ItemRect(ctl::Status).right, original.right + common.Width() - PixelsX(f, page->Template()->width));
  }
}

// The 320 x 130 end page is wider than the area and taller than 112, so the frame grows both ways.
// The 278-wide shortcut page is still narrower than the 279-unit mode page, so there only its 150
// height adds anything.
INSTANTIATE_TEST_SUITE_P(Pages, FrameLayoutTest,
                         ::testing::Values(LayoutCase{"BuiltIn", 0, 0, 0},
                                           LayoutCase{"TallerShortcutPage", dlg::Shortcut, 278, 150},
                                           LayoutCase{"WiderAndTallerEndPage", dlg::End, 320, 130}),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });

TEST_F(FrameTest, TheBuiltInModePageWidensTheFrame) {
  Open();
  // The mode page (279 units) is wider than the page area (209 units).
  EXPECT_EQ(frame->ClientRect().Width(), PixelsX(*frame, 279) + PixelsX(*frame, 64));
  // Only the width changes. No built-in page is taller than the 112-unit area, so the client
  // height stays at 139.
  EXPECT_EQ(frame->ClientRect().Height(), PixelsY(*frame, 139));
}

TEST_F(FrameTest, AboutItemOpensTheAboutBoxInTheCurrentLanguage) {
  struct Case {
    LanguageCode language;
    std::wstring item;
  };
  // An empty expected text means the item is built from the localized AboutItem string. German has
  // no literal here.
  for (const Case& c : {Case{kEnglish, L"&About 'Installer'..."}, Case{kGerman, L""}}) {
    SCOPED_TRACE(c.language);
    SetCurrentLanguage(c.language);
    Open();
    platform::SystemMenu* menu = frame->GetSystemMenu();
    ASSERT_NE(menu, nullptr);
    const platform::SystemMenu::Item* item = menu->Find(IDM_ABOUTBOX);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, c.item.empty() ? L"&" + LoadLocalizedString(str::AboutItem, {InstallerTitle(false)}) + L"..."
                                         : c.item);
    ASSERT_GE(menu->Items().size(), 2u);
    // Command 0 marks a separator. It sits second from last, just before the last entry of the
    // menu.
    EXPECT_EQ(menu->Items()[menu->Items().size() - 2].command, 0u) << "a separator before the item";
    EXPECT_EQ(menu->Find(platform::kSysMaximize), nullptr);
    EXPECT_EQ(menu->Find(platform::kSysSize), nullptr);

    std::wstring caption, okText, version;
    // OnSysCommand opens the About box modally and returns only after it closes. The posted task
    // therefore reads the box and then presses OK.
    platform::PostTask([&] {
      platform::DialogWindow* about = platform::DialogWindow::ActiveModal();
      ASSERT_NE(about, nullptr);
      ASSERT_NE(about, frame.get());
      caption = about->GetWindowText();
      okText = about->GetItemText(IDOK);
      version = about->GetItemText(ctl::AboutVersion);
      about->ClickItem(IDOK);
    });
    frame->OnSysCommand(IDM_ABOUTBOX);
    EXPECT_EQ(caption, LoadLocalizedString(str::AboutItem, {InstallerTitle(false)}));
    EXPECT_EQ(okText, LoadLocalizedString(str::Ok));
    // This test program carries no version resource: the template's text stays.
    EXPECT_EQ(version, L"Install");
    // The frame is closed here because the next round calls Open again.
    SetMainWindow(nullptr);
    frame.reset();
  }
}

TEST_F(FrameTest, AboutItemOfARightToLeftLanguageLeadsWithTheEllipsis) {
  SetCurrentLanguage(16);  // Hebrew
  ASSERT_TRUE(CurrentLanguage().RightToLeft());
  // In a right-to-left language the ellipsis moves to the front, and no '&' precedes the text.
  EXPECT_EQ(CInstallDlg::AboutItemText(), L"..." + LoadLocalizedString(str::AboutItem, {InstallerTitle(false)}));
  SetCurrentLanguage(kEnglish);
  EXPECT_EQ(CInstallDlg::AboutItemText(), L"&About 'Installer'...");
}

TEST_F(FrameTest, MaximisingKeepsSizeAndPosition) {
  Open();
  const Rect before = frame->WindowRect();
  frame->OnSysCommand(platform::kSysMaximize);
  // Pending messages are processed so that a delayed resize would show before the rectangle is
  // compared.
  platform::ProcessPendingMessages();
  EXPECT_EQ(frame->WindowRect(), before);
  EXPECT_TRUE(frame->IsWindowVisible());
}

}  // namespace
}  // namespace qvtest
