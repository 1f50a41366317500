// The installation folder page.
#include "wizard/dlg_path.h"

#include "app/install_settings.h"
#include "app/product.h"
#include "app/strings.h"
#include "platform/dialog_controls.h"
#include "wizard/folder_browser.h"
#include "wizard/limited_text_exchange.h"
#include "wizard/wizard_ids.h"

CDlgPath::CDlgPath() : WizardPage(dlg::Path) {}

// With a previous installation, the box becomes read-only: the folder still shows, but neither
// typing nor Browse can change it.
bool CDlgPath::OnInitDialog() {
  WizardPage::OnInitDialog();
  if (Settings().PreviousInstallState != PreviousInstallState::None) {
    EnableItem(ctl::FolderLabel, false);
    EnableItem(ctl::Browse, false);
    platform::EditControl(*this, ctl::FolderEdit).SetReadOnly(true);
  }
  return true;
}

void CDlgPath::DoDataExchange(platform::DataExchange& dx) {
  if (!dx.SaveAndValidate()) FolderText = Settings().InstallFolder;
  // The box is limited to kMaxPathChars. A failed exchange leaves InstallFolder as it was.
  ExchangeLimitedText(dx, ctl::FolderEdit, FolderText, kMaxPathChars);
  if (dx.SaveAndValidate() && !dx.Failed()) Settings().InstallFolder = FolderText;
}

bool CDlgPath::OnCommand(int id, int code) {
  if (id == ctl::Browse && code == platform::kButtonClicked) {
    OnBrowse();
    return true;
  }
  return WizardPage::OnCommand(id, code);
}

// Stores the typed text first, so the browser starts from the folder currently in the box. A
// cancelled browse (empty result) changes nothing; otherwise the chosen folder is stored and
// loaded back into the box.
void CDlgPath::OnBrowse() {
  UpdateData(true);
  const std::wstring title = LoadLocalizedString(str::SelectFolder, {ProductDisplayName(false)});
  std::wstring initial = Settings().InstallFolder;
  FolderBrowser browser;
  const std::wstring result = browser.BrowseForFolder(initial, ProductRegistryName(), title);
  if (result.empty()) return;
  Settings().InstallFolder = result;
  UpdateData(false);
}

void CDlgPath::UpdateTexts() {
  SetItemText(ctl::FolderGroup, LoadLocalizedString(str::FolderSelection));
  SetItemText(ctl::FolderLabel, LoadLocalizedString(str::SelectFolder, {ProductDisplayName(false)}));
  SetItemText(ctl::Browse, LoadLocalizedString(str::Browse));
  SetItemText(ctl::Status, LoadLocalizedString(str::ClickToContinue, {LoadLocalizedString(str::Next)}));
}

// Browse keeps its size and moves right, while the other controls widen.
void CDlgPath::ShiftLayout(int dw, int dh) {
  GrowItem(ctl::FolderGroup, dw, 0);
  GrowItem(ctl::FolderLabel, dw, 0);
  GrowItem(ctl::FolderEdit, dw, 0);
  MoveItemBy(ctl::Browse, dw, 0);
  ShiftStatusLine(dw, dh);
}
