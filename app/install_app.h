#pragma once
// The application object: exactly one per process, alive from the process
// start to its end. It owns the install settings (made current for
// Settings()) and runs start-up: the checks, the detections, the defaults
// and the wizard.

#include "app/install_settings.h"
#include "app/startup_environment.h"

class CInstallApp {
 public:
  // Creates the settings (InstallerMutex created, not owned) and makes them
  // current. `environment` must outlive the object.
  explicit CInstallApp(StartupEnvironment& environment);
  // Releases InstallerMutex if owned and closes it, with the other settings.
  ~CInstallApp() = default;
  CInstallApp(const CInstallApp&) = delete;
  CInstallApp& operator=(const CInstallApp&) = delete;

  // The start-up sequence, ending with the modal wizard. Each step that ends
  // the program returns at once; the answer is always false, so that the
  // process ends when the wizard has closed.
  bool InitInstance();

  InstallSettings& Settings() { return settings_; }
  // True when InitInstance reached the wizard; false when a check refused
  // the start (or InitInstance has not run).
  bool WizardRan() const { return wizardRan_; }

 private:
  void FillPreviousFolders();
  void FillDefaultFolders();

  StartupEnvironment& environment_;
  InstallSettings settings_;
  ScopedSettings current_{settings_};
  bool wizardRan_ = false;
};

// The "QvLanguage" value as start-up accepts it: a REG_DWORD of exactly four
// bytes whose number is one of the product's languages (0 to 3).
std::optional<LanguageCode> RememberedLanguage(const std::optional<platform::RegValue>& value);
