/*
 * Implements each start-up service by forwarding to the machine's own function, mostly a global
 * namesake reached with ::, so InitInstance can run against a fake instead. Only three methods add
 * work of their own. RunWizard builds install steps and a worker over the shared settings before
 * showing the wizard. FindPreviousUninstallLog turns the empty-path result into an empty optional.
 * ReadRememberedLanguage opens the product's Uninstall key itself.
 */
#include "app/startup_environment.h"

#include "app/environment_checks.h"
#include "app/fatal_error.h"
#include "app/framework_message_box.h"
#include "app/previous_installation.h"
#include "app/product.h"
#include "app/static_init.h"
#include "engine/install_steps.h"
#include "engine/install_worker.h"
#include "payload/payload_archive.h"
#include "payload/uninstall_log.h"
#include "platform/security.h"
#include "platform/shell_folders.h"
#include "wizard/run_wizard.h"

bool SystemStartupEnvironment::ProcessorCheckPassed() { return ::ProcessorCheckPassed(); }

bool SystemStartupEnvironment::TakeInstallerMutex(platform::NamedMutex& mutex) { return mutex.TryTake(); }

LanguageCode SystemStartupEnvironment::DetectLanguage() { return ::DetectLanguage(ProductLanguages); }

std::optional<platform::RegValue> SystemStartupEnvironment::ReadRememberedLanguage() {
  std::error_code ec;
  // Errors in ec are dropped: a missing key and a failed read both give nothing. The value comes
  // back unchecked, so the caller must test its type.
  std::optional<platform::RegistryKey> uninstall = platform::RegistryKey::Open(ProductUninstallKeyPath(), false, ec);
  if (!uninstall) return std::nullopt;
  return uninstall->QueryValue(L"QvLanguage", ec);
}

bool SystemStartupEnvironment::IsUserAdministrator() { return platform::IsUserAdministrator(); }

std::uint32_t SystemStartupEnvironment::CountRunningInstances() { return ::CountRunningInstances(); }

PreviousInstallation SystemStartupEnvironment::DetectPreviousInstallation() {
  return ::DetectPreviousInstallation();
}

std::optional<boost::filesystem::path> SystemStartupEnvironment::FindPreviousUninstallLog() {
  boost::filesystem::path log = ::FindPreviousUninstallLog();
  if (log.empty()) return std::nullopt;
  return log;
}

void SystemStartupEnvironment::ReadUninstallLog(const std::optional<boost::filesystem::path>& log,
                                                InstallJournal& journal) {
  ::ReadUninstallLog(journal, log);
}

void SystemStartupEnvironment::RunWizard() {
  SystemInstallSteps steps;
  // The steps and the worker live only until ::RunWizard returns, which happens once the modal
  // wizard has closed.
  ProductInstallWorker worker(Settings(), steps, OpenPayload);
  ::RunWizard(worker);
}

void SystemStartupEnvironment::ShowFatalError(std::uint32_t code) { ::ShowFatalError(code); }

int SystemStartupEnvironment::MessageBox(std::wstring_view text, unsigned flags) {
  return FrameworkMessageBox(text, flags);
}

std::optional<boost::filesystem::path> SystemStartupEnvironment::SpecialFolder(int csidl) {
  // The false flag leaves a missing folder uncreated.
  return platform::SpecialFolder(csidl, false);
}
