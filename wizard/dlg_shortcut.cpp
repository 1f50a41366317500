// The shortcut page.
#include "wizard/dlg_shortcut.h"

#include "app/install_settings.h"
#include "app/product.h"
#include "app/strings.h"
#include "platform/data_exchange.h"
#include "platform/shell_folders.h"
#include "wizard/folder_browser.h"
#include "wizard/folder_path.h"
#include "wizard/limited_text_exchange.h"
#include "wizard/wizard_ids.h"

CDlgShortcut::CDlgShortcut() : WizardPage(dlg::Shortcut) {}

// StartMenuRoot is set before the base initialisation, so it is ready for any data exchange that
// runs there. It is empty when neither Start Menu folder is found.
bool CDlgShortcut::OnInitDialog() {
  std::optional<boost::filesystem::path> root = platform::SpecialFolder(platform::csidl::CommonStartMenu, false);
  if (!root) root = platform::SpecialFolder(platform::csidl::StartMenu, false);
  StartMenuRoot = root ? root->wstring() : std::wstring();
  WizardPage::OnInitDialog();
  // Runs after the base initialisation so the folder controls follow the check state just loaded.
  OnMenuCheck();
  return true;
}

void CDlgShortcut::DoDataExchange(platform::DataExchange& dx) {
  InstallSettings& settings = Settings();
  if (!dx.SaveAndValidate()) {
    DesktopCheck = settings.CreateDesktopShortcut ? 1 : 0;
    MenuCheck = settings.CreateMenuShortcut ? 1 : 0;
    // For example, with root "/m" the folder "/m/Maker/App" shows as "Maker/App", and a folder
    // equal to the root gives "." and an empty box.
    const std::optional<std::wstring> relative = RelativePath(StartMenuRoot, settings.ShortcutFolder);
    // A folder with no path from the Start Menu is kept whole, so that
    // storing the page gives it back unchanged.
    if (!relative)
      MenuFolderText = settings.ShortcutFolder;
    else
      MenuFolderText = *relative == L"." ? std::wstring() : *relative;
  }
  platform::ExchangeCheck(dx, ctl::DesktopCheck, DesktopCheck);
  platform::ExchangeCheck(dx, ctl::MenuCheck, MenuCheck);
  ExchangeLimitedText(dx, ctl::FolderEdit, MenuFolderText, kMaxPathChars);
  // Nothing is stored when a control failed validation, so the settings keep their earlier values.
  if (dx.SaveAndValidate() && !dx.Failed()) {
    settings.CreateDesktopShortcut = DesktopCheck != 0;
    settings.CreateMenuShortcut = MenuCheck != 0;
    // Stored even when the menu shortcut is off; a folder that does not fit
    // a path buffer leaves the setting as it was.
    if (std::optional<std::wstring> folder = CombinePath(StartMenuRoot, MenuFolderText))
      settings.ShortcutFolder = std::move(*folder);
  }
}

bool CDlgShortcut::OnCommand(int id, int code) {
  // A click on the menu check updates the enabled controls at once, without a data exchange.
  if (code == platform::kButtonClicked && id == ctl::MenuCheck) {
    OnMenuCheck();
    return true;
  }
  if (code == platform::kButtonClicked && id == ctl::Browse) {
    OnBrowse();
    return true;
  }
  return WizardPage::OnCommand(id, code);
}

// Reads the control itself, not MenuCheck, so it follows a click that no exchange has stored yet.
void CDlgShortcut::OnMenuCheck() {
  const bool menu = IsItemChecked(ctl::MenuCheck) != 0;
  EnableItem(ctl::FolderEdit, menu);
  EnableItem(ctl::Browse, menu);
}

// Stores the page first, so the browser starts from the folder built from the box. A cancel keeps
// the settings. A chosen folder is stored whole, and UpdateData(false) shows it relative to
// StartMenuRoot.
void CDlgShortcut::OnBrowse() {
  UpdateData(true);
  std::wstring initial = Settings().ShortcutFolder;
  FolderBrowser browser;
  const std::wstring result =
      browser.BrowseForStartMenuFolder(initial, ProductRegistryName(), LoadLocalizedString(str::MenuShortcut));
  if (result.empty()) return;
  Settings().ShortcutFolder = result;
  UpdateData(false);
}

void CDlgShortcut::UpdateTexts() {
  SetItemText(ctl::MenuGroup, LoadLocalizedString(str::StartMenu));
  SetItemText(ctl::MenuCheck, LoadLocalizedString(str::MenuShortcut));
  SetItemText(ctl::Browse, LoadLocalizedString(str::Browse));
  SetItemText(ctl::DesktopCheck, LoadLocalizedString(str::DesktopShortcut));
  SetItemText(ctl::Status, LoadLocalizedString(str::ClickToContinue, {LoadLocalizedString(str::Next)}));
}

// Browse moves right instead of growing, and the other controls widen.
void CDlgShortcut::ShiftLayout(int dw, int dh) {
  GrowItem(ctl::MenuGroup, dw, 0);
  GrowItem(ctl::MenuCheck, dw, 0);
  GrowItem(ctl::FolderEdit, dw, 0);
  GrowItem(ctl::DesktopCheck, dw, 0);
  MoveItemBy(ctl::Browse, dw, 0);
  ShiftStatusLine(dw, dh);
}
