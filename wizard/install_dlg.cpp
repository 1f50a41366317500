// The wizard frame.
#include "wizard/install_dlg.h"

#include "app/framework_message_box.h"
#include "app/install_settings.h"
#include "app/languages.h"
#include "app/product.h"
#include "app/strings.h"
#include "wizard/about_dlg.h"
#include "wizard/wizard_ids.h"

namespace {

// The pages' indexes.
constexpr int kStartPage = 0;
constexpr int kFolderPage = 2;
constexpr int kShortcutPage = 3;
constexpr int kInstallPage = 4;
constexpr int kEndPage = 5;

// Clears a flag when the scope ends, also by an exception.
class FlagScope {
 public:
  // The flag is set on construction and cleared by the destructor, so installing_ drops back to
  // false even if Install throws.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

CInstallDlg::CInstallDlg(InstallWorker& worker)
    : DialogWindow(dlg::Frame), install_(worker), pages_{&start_, &mode_, &path_, &shortcut_, &install_, &end_} {}

CInstallDlg::~CInstallDlg() {
  if (MainWindow() == this) SetMainWindow(nullptr);
}

std::wstring CInstallDlg::AboutItemText() {
  const std::wstring text = LoadLocalizedString(str::AboutItem, {InstallerTitle(false)});
  // Right-to-left languages get the dots in front and no & access-key mark.
  if (CurrentLanguage().RightToLeft()) return L"..." + text;
  return L"&" + text + L"...";
}

bool CInstallDlg::OnInitDialog() {
  DialogWindow::OnInitDialog();
  SetWindowText(InstallerTitle(true));
  const std::wstring about = AboutItemText();
  if (platform::SystemMenu* menu = GetSystemMenu()) {
    if (!about.empty()) {
      menu->AppendSeparator();
      menu->AppendItem(IDM_ABOUTBOX, about);
    }
    menu->DeleteItem(platform::kSysMaximize);
    menu->DeleteItem(platform::kSysSize);
  }
  SetIcon(kProgramIcon);
  for (WizardPage* page : pages_) page->Create(this);
  Layout();
  RefreshTexts();
  ShowPage(kStartPage);
  return true;
}

void CInstallDlg::Layout() {
  using platform::Rect;
  Rect area = ClientRect();
  area.left = ItemRect(ctl::PicturePanel).right;
  area.bottom = ItemRect(ctl::Separator).top;

  Rect common = area;
  // Each page is placed at the area's top-left at its own size, and common grows to the union of
  // all of them.
  for (WizardPage* page : pages_) {
    const Rect r = page->WindowRect();
    page->MoveWindow(Rect::FromSize(common.left, common.top, r.Width(), r.Height()), false);
    common = platform::Union(common, page->WindowRect());
  }
  // Example: a 300 by 200 area and pages reaching 320 by 210 give dx 20 and dy 10, and the frame
  // grows by that.
  const int dx = common.Width() - area.Width();
  const int dy = common.Height() - area.Height();
  const Rect frame = WindowRect();
  SetWindowSize(frame.Width() + dx, frame.Height() + dy);

  // Each page is then stretched to common and told its own growth, measured from its size before
  // the stretch.
  for (WizardPage* page : pages_) {
    const Rect r = page->WindowRect();
    page->MoveWindow(common, false);
    page->ShiftLayout(common.Width() - r.Width(), common.Height() - r.Height());
  }
  // The panel gets taller, the separator wider and lower, and the Back, OK and Cancel buttons move
  // by dx and dy.
  Rect panel = ItemRect(ctl::PicturePanel);
  panel.bottom += dy;
  MoveItem(ctl::PicturePanel, panel, false);
  Rect separator = ItemRect(ctl::Separator);
  separator.right += dx;
  MoveItem(ctl::Separator, separator.Offset(0, dy), false);
  for (const int button : {ctl::Back, IDOK, IDCANCEL}) MoveItem(button, ItemRect(button).Offset(dx, dy), false);
}

void CInstallDlg::RefreshTexts() {
  SetWindowText(InstallerTitle(true));
  if (platform::SystemMenu* menu = GetSystemMenu()) menu->ModifyItem(IDM_ABOUTBOX, AboutItemText());
  UpdateButtonTexts();
  for (WizardPage* page : pages_) page->UpdateTexts();
}

void CInstallDlg::UpdateButtonTexts() {
  // On the install page before success OK reads Install; after success Cancel reads Exit.
  const bool installPrompt = CurrentPage == kInstallPage && !Settings().InstallSucceeded;
  SetItemText(IDOK, installPrompt ? LoadLocalizedString(str::Install) : LoadLocalizedString(str::Next) + L"  >");
  SetItemText(ctl::Back, L"<  " + LoadLocalizedString(str::Back));
  SetItemText(IDCANCEL, LoadLocalizedString(Settings().InstallSucceeded ? str::Exit : str::Cancel));
}

void CInstallDlg::ApplyButtonStates() {
  const InstallSettings& settings = Settings();
  UpdateButtonTexts();
  // A newer installed version can only be left.
  const bool back = !installing_ && ((CurrentPage > kStartPage && !settings.InstallSucceeded) || CurrentPage > kInstallPage);
  // Next is off on the end page and whenever a newer version is installed.
  const bool next = !installing_ && CurrentPage < kEndPage && settings.PreviousInstallState != PreviousInstallState::Newer;
  EnableItem(ctl::Back, back);
  EnableItem(IDOK, next);
  EnableItem(IDCANCEL, !installing_);
  if (installing_) return;
  const int focus = next ? IDOK : IDCANCEL;
  SetFocusItem(focus);
  SetDefaultId(focus);
}

void CInstallDlg::ShowPage(int target) {
  if (target < 0 || target >= kPageCount) return;
  if (CurrentPage != -1) {
    // A page whose UpdateData(true) fails keeps the wizard where it is.
    if (!pages_[CurrentPage]->UpdateData(true)) return;
    pages_[CurrentPage]->ShowWindow(false);
  }
  // Outside custom mode the folder and shortcut pages are skipped in the direction of travel: Next
  // from page 1 lands on 4, Back from 4 on 1.
  if (!Settings().CustomMode && target != CurrentPage) {
    const int step = target > CurrentPage ? 1 : -1;
    while (target == kFolderPage || target == kShortcutPage) target += step;
  }
  // The new page is filled from the settings only when the page changes; re-showing the current
  // page, as OnOK does, keeps its controls.
  if (target != CurrentPage) pages_[target]->UpdateData(false);
  CurrentPage = target;
  pages_[target]->ShowWindow(true);
  ApplyButtonStates();
}

void CInstallDlg::OnBack() { ShowPage(CurrentPage - 1); }

void CInstallDlg::OnOK() {
  if (installing_) return;
  if (CurrentPage != kInstallPage || Settings().InstallSucceeded) {
    ShowPage(CurrentPage + 1);
    return;
  }
  bool succeeded = false;
  {
    FlagScope running(installing_);
    ApplyButtonStates();
    succeeded = install_.Install();
  }
  Settings().InstallSucceeded = succeeded;
  // The install page is shown again so its buttons read Next and Exit after a success.
  ShowPage(kInstallPage);
}

void CInstallDlg::OnCancel() {
  // Nothing closes the wizard while the worker runs.
  if (installing_) return;
  const InstallSettings& settings = Settings();
  // No confirmation is asked after success, when a newer version is installed, or on the start
  // page when the same version is already there.
  const bool quiet = settings.InstallSucceeded || settings.PreviousInstallState == PreviousInstallState::Newer ||
                     (settings.PreviousInstallState == PreviousInstallState::Same && CurrentPage == kStartPage);
  if (!quiet && FrameworkMessageBox(LoadLocalizedString(str::ConfirmExit), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  EndDialog(settings.InstallSucceeded ? IDOK : IDCANCEL);
}

bool CInstallDlg::OnCommand(int id, int code) {
  if (id == ctl::Back && code == platform::kButtonClicked) {
    OnBack();
    return true;
  }
  return DialogWindow::OnCommand(id, code);
}

void CInstallDlg::OnSysCommand(unsigned command) {
  // Windows reserves the low four bits of a system command, so the id is compared with them masked
  // off.
  if ((command & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal(this);
    return;
  }
  DialogWindow::OnSysCommand(command);
}
