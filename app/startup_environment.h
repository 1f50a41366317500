#pragma once
// The services InitInstance calls, one method per service, so that start-up
// runs the same steps against the machine (SystemStartupEnvironment) and
// against a test's fake.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/filesystem/path.hpp>

#include "app/install_settings.h"
#include "app/languages.h"
#include "platform/registry.h"

// What the detection of a previous installation found.
struct PreviousInstallation {
  PreviousInstallState State = PreviousInstallState::None;
  std::wstring VersionText;    // Older and Newer only
  std::uint64_t Version = 0;   // Older only
};

class StartupEnvironment {
 public:
  virtual ~StartupEnvironment() = default;

  // Whether the processor check of the process start passed.
  virtual bool ProcessorCheckPassed() = 0;
  // Takes the installer mutex without waiting; false when another holds it.
  virtual bool TakeInstallerMutex(platform::NamedMutex& mutex) = 0;
  // The language of the user's default locale among the product's languages.
  virtual LanguageCode DetectLanguage() = 0;
  // The raw "QvLanguage" value of the product's Uninstall key; nothing when
  // the key or the value is missing or cannot be read.
  virtual std::optional<platform::RegValue> ReadRememberedLanguage() = 0;
  virtual bool IsUserAdministrator() = 0;
  // How many processes hold a count of the product-instance semaphore,
  // this one included.
  virtual std::uint32_t CountRunningInstances() = 0;
  virtual PreviousInstallation DetectPreviousInstallation() = 0;
  // The previous installation's uninstall log, or nothing.
  virtual std::optional<boost::filesystem::path> FindPreviousUninstallLog() = 0;
  // Loads `log` into the journal; with no log, empties its previous folders.
  virtual void ReadUninstallLog(const std::optional<boost::filesystem::path>& log, InstallJournal& journal) = 0;
  // Runs the wizard modally; returns when it has closed.
  virtual void RunWizard() = 0;
  virtual void ShowFatalError(std::uint32_t code) = 0;
  // The framework message box; returns the button pressed (IDOK...).
  virtual int MessageBox(std::wstring_view text, unsigned flags) = 0;
  // A shell folder (platform::csidl), not created; nothing when the lookup fails.
  virtual std::optional<boost::filesystem::path> SpecialFolder(int csidl) = 0;
};

// The machine's services: the product-instance counter
// (app/environment_checks.h), the detection of a previous installation and
// its log (app/previous_installation.h), the log reader
// (payload/uninstall_log.h), and the wizard (wizard/run_wizard.h), whose
// progress page installs through ProductInstallWorker (engine/install_worker.h).
class SystemStartupEnvironment : public StartupEnvironment {
 public:
  bool ProcessorCheckPassed() override;
  bool TakeInstallerMutex(platform::NamedMutex& mutex) override;
  LanguageCode DetectLanguage() override;
  std::optional<platform::RegValue> ReadRememberedLanguage() override;
  bool IsUserAdministrator() override;
  std::uint32_t CountRunningInstances() override;
  PreviousInstallation DetectPreviousInstallation() override;
  std::optional<boost::filesystem::path> FindPreviousUninstallLog() override;
  void ReadUninstallLog(const std::optional<boost::filesystem::path>& log, InstallJournal& journal) override;
  void RunWizard() override;
  void ShowFatalError(std::uint32_t code) override;
  int MessageBox(std::wstring_view text, unsigned flags) override;
  std::optional<boost::filesystem::path> SpecialFolder(int csidl) override;
};
