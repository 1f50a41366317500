/*
 * Connects SystemInstallSteps to the real installation steps. Each member forwards its arguments
 * unchanged to the global function of the same name and returns that function's result. The `::`
 * qualifier is needed because, without it, the call inside a member would name the member itself
 * and recurse forever.
 */
#include "engine/install_steps.h"

#include "app/previous_installation.h"
#include "engine/registration_run.h"
#include "engine/shortcuts.h"
#include "engine/temporary_folder.h"
#include "engine/uninstall_registration.h"

// Any error text comes from the global function, which fills `errorText` only when it returns
// false.
bool SystemInstallSteps::CreateTemporaryFolderName(InstallSettings& settings, std::wstring& errorText) {
  return ::CreateTemporaryFolderName(settings, errorText);
}

void SystemInstallSteps::DeleteTemporaryFiles(const std::wstring& folder, const std::vector<std::wstring>& files) {
  ::DeleteTemporaryFiles(folder, files);
}

bool SystemInstallSteps::CreateShortcuts(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                                         InstallSettings& settings) {
  return ::CreateShortcuts(mainProgramPath, uninstallerPath, settings);
}

bool SystemInstallSteps::WriteUninstallRegistration(const std::wstring& mainProgramPath,
                                                    const std::wstring& uninstallerPath, InstallSettings& settings) {
  return ::WriteUninstallRegistration(mainProgramPath, uninstallerPath, settings);
}

// A path that cannot be recorded only costs the next run its detection of
// this installation; the installation itself stands.
void SystemInstallSteps::RecordInstalledProgramPath(const std::wstring& mainProgramPath) {
  ::RecordInstalledProgramPath(mainProgramPath);
}

// Registration runs through the same global function, which also journals the run and sets its
// outcome.
bool SystemInstallSteps::RunProductRegistration(const std::wstring& mainProgramPath, InstallSettings& settings) {
  return ::RunProductRegistration(mainProgramPath, settings);
}
