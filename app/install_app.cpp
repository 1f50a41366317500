#include "app/install_app.h"

#include "app/application_name.h"
#include "app/languages.h"
#include "app/product.h"
#include "app/strings.h"
#include "platform/dialog.h"
#include "platform/shell_folders.h"
#include "platform/system_message.h"

namespace {

constexpr int kAdministratorRightsText = 1126;
constexpr int kCloseProductText = 1127;

// `folder` joined with the maker's folder and `name`, when it fits MaxPath.
std::wstring FolderBelow(const std::optional<boost::filesystem::path>& folder, const std::wstring& name) {
  if (!folder) return {};
  std::optional<boost::filesystem::path> path = platform::AppendPath(*folder, MakerName);
  if (path) path = platform::AppendPath(*path, name);
  return path ? path->wstring() : std::wstring();
}

}  // namespace

std::optional<LanguageCode> RememberedLanguage(const std::optional<platform::RegValue>& value) {
  if (!value || value->type != static_cast<std::uint32_t>(platform::RegType::Dword) || value->data.size() != 4)
    return std::nullopt;
  const std::uint32_t number = value->data[0] | (value->data[1] << 8) | (value->data[2] << 16) |
                               (static_cast<std::uint32_t>(value->data[3]) << 24);
  if (number >= 32 || (ProductLanguages & (1u << number)) == 0) return std::nullopt;
  return static_cast<LanguageCode>(number);
}

CInstallApp::CInstallApp(StartupEnvironment& environment) : environment_(environment) {}

bool CInstallApp::InitInstance() {
  // 1. Processor check made at the process start.
  if (!environment_.ProcessorCheckPassed()) {
    environment_.ShowFatalError(platform::EUnexpected);
    return false;
  }
  // 2. One setup program at a time.
  if (!environment_.TakeInstallerMutex(settings_.InstallerMutex)) {
    environment_.ShowFatalError(platform::ErrorBusy);
    return false;
  }
  // 3. The framework's own initialisation has nothing to do here.
  // 4. to 6. Interface language: the user's, else the remembered one, and
  // always one the wizard can show.
  SetCurrentLanguage(environment_.DetectLanguage());
  if (std::optional<LanguageCode> remembered = RememberedLanguage(environment_.ReadRememberedLanguage()))
    SetCurrentLanguage(*remembered);
  if (!IsWizardLanguage(CurrentLanguage().Code())) SetCurrentLanguage(kEnglish);
  // 7. Caption of every framework message box from now on.
  SetApplicationName(InstallerTitle(true));
  // 8. Administrator rights.
  if (!environment_.IsUserAdministrator()) {
    environment_.MessageBox(LoadLocalizedString(kAdministratorRightsText), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // 9. The product must not run; any answer but Retry ends.
  while (environment_.CountRunningInstances() > 1) {
    const std::wstring text = LoadLocalizedString(kCloseProductText, {ProductDisplayName(false)});
    if (environment_.MessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) return false;
  }
  // 10. Previous installation.
  const PreviousInstallation previous = environment_.DetectPreviousInstallation();
  settings_.PreviousInstallState = previous.State;
  settings_.PreviousVersionText = previous.VersionText;
  settings_.PreviousVersion = previous.Version;
  // 11. to 13. Folders: the previous installation's, else the defaults.
  FillPreviousFolders();
  FillDefaultFolders();
  // 14. The choices start from their defaults on every start.
  settings_.CreateMenuShortcut = true;
  settings_.CreateDesktopShortcut = true;
  settings_.CustomMode = false;
  // 15. The wizard.
  wizardRan_ = true;
  environment_.RunWizard();
  // 16.
  return false;
}

void CInstallApp::FillPreviousFolders() {
  const PreviousInstallState state = settings_.PreviousInstallState;
  if (state != PreviousInstallState::Same && state != PreviousInstallState::Older) {
    environment_.ReadUninstallLog(std::nullopt, settings_.Journal);
    return;
  }
  const std::optional<boost::filesystem::path> log = environment_.FindPreviousUninstallLog();
  if (!log) return;
  environment_.ReadUninstallLog(log, settings_.Journal);
  settings_.InstallFolder = settings_.Journal.PreviousInstallFolder;
  settings_.ShortcutFolder = settings_.Journal.PreviousShortcutFolder;
}

// A lookup that fails, or a result that does not fit MaxPath, leaves the
// folder empty rather than a path relative to whatever the current folder
// is: the folder page then asks for one and the worker refuses to install
// to an empty folder.
void CInstallApp::FillDefaultFolders() {
  if (settings_.InstallFolder.empty())
    settings_.InstallFolder = FolderBelow(environment_.SpecialFolder(platform::csidl::ProgramFiles),
                                          ProductRegistryName());
  if (settings_.ShortcutFolder.empty()) {
    std::optional<boost::filesystem::path> menu = environment_.SpecialFolder(platform::csidl::CommonPrograms);
    if (!menu) menu = environment_.SpecialFolder(platform::csidl::Programs);
    settings_.ShortcutFolder = FolderBelow(menu, ProductRegistryName());
  }
}
