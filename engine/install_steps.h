#pragma once
// The steps of an installation around the payload that the install worker
// calls but does not perform itself: the private temporary folder, the
// shortcuts, the uninstall registration, the record of the installed
// program's path and the product's registration run. Each journals its
// changes in the settings' Journal.

#include <string>
#include <vector>

#include "app/install_settings.h"

class InstallSteps {
 public:
  virtual ~InstallSteps() = default;

  // Names settings.TemporaryFolder: a new folder name in the user's
  // temporary directory (the folder is not created). False, with the text
  // that string 1121 shows in `errorText`, when there is no usable
  // temporary directory.
  virtual bool CreateTemporaryFolderName(InstallSettings& settings, std::wstring& errorText) = 0;
  // Deletes `files` (failures ignored), then `folder` when it is empty.
  virtual void DeleteTemporaryFiles(const std::wstring& folder, const std::vector<std::wstring>& files) = 0;
  // Creates the Start-menu and desktop shortcuts the settings ask for; true
  // when every one of them was made.
  virtual bool CreateShortcuts(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                               InstallSettings& settings) = 0;
  // Writes the product's Uninstall subkey; true when its display name and
  // uninstall command were written.
  virtual bool WriteUninstallRegistration(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                                          InstallSettings& settings) = 0;
  // Records where the installed main program lies, for later runs.
  virtual void RecordInstalledProgramPath(const std::wstring& mainProgramPath) = 0;
  // Runs the installed product once with its registration switches; true
  // when it reported success.
  virtual bool RunProductRegistration(const std::wstring& mainProgramPath, InstallSettings& settings) = 0;
};

// The steps of this machine: engine/temporary_folder.h, engine/shortcuts.h,
// engine/uninstall_registration.h, app/previous_installation.h and
// engine/registration_run.h.
class SystemInstallSteps : public InstallSteps {
 public:
  bool CreateTemporaryFolderName(InstallSettings& settings, std::wstring& errorText) override;
  void DeleteTemporaryFiles(const std::wstring& folder, const std::vector<std::wstring>& files) override;
  bool CreateShortcuts(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                       InstallSettings& settings) override;
  bool WriteUninstallRegistration(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                                  InstallSettings& settings) override;
  void RecordInstalledProgramPath(const std::wstring& mainProgramPath) override;
  bool RunProductRegistration(const std::wstring& mainProgramPath, InstallSettings& settings) override;
};
