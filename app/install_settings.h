#pragma once
// The install settings: the user's choices and what start-up detected. They
// belong to the one application object (CInstallApp); pages and the engine
// reach them through Settings() and change them in place.

#include <cstdint>
#include <string>

#include "engine/install_journal.h"
#include "platform/named_mutex.h"

// State of an earlier installation of the product, decided once at start-up.
enum class PreviousInstallState : std::int32_t {
  None = 0,    // no installed product program was found
  Same = 1,    // the installed program is this version, or its version is unreadable
  Older = 2,   // an older version is installed: this installation is an update
  Newer = -1,  // a newer version is installed; it is not replaced
};

// Name of the mutex that admits one setup program at a time on the machine;
// it lives in the global namespace ("Global\" + this name).
inline constexpr wchar_t InstallerMutexName[] = L".{5ead623c-dfcd-474d-8e3c-e6978cac039e}";

struct InstallSettings {
  // Creates InstallerMutex (not owned); every other member as listed.
  InstallSettings();
  InstallSettings(const InstallSettings&) = delete;
  InstallSettings& operator=(const InstallSettings&) = delete;

  ::PreviousInstallState PreviousInstallState = PreviousInstallState::None;
  // Display text of the installed version; set for Older and Newer only.
  std::wstring PreviousVersionText;
  platform::NamedMutex InstallerMutex;
  std::wstring InstallFolder;    // absolute path of the installation folder
  std::wstring ShortcutFolder;   // absolute path of the Start-menu folder
  std::wstring TemporaryFolder;  // set by the install worker, never by start-up
  // The three choices; InitInstance sets them on every start.
  bool CreateMenuShortcut = true;
  bool CreateDesktopShortcut = true;
  bool CustomMode = false;  // false: fast installation
  InstallJournal Journal;
  bool InstallSucceeded = false;  // stored by the wizard frame after the worker ran
  // File version of the installed product (high 32 bits: the most significant
  // pair); set for Older only.
  std::uint64_t PreviousVersion = 0;
};

// The settings of the running program. Exactly one InstallSettings is current
// at a time: the application object's, or one a test installed. Asking when
// none is current is a programming error (std::logic_error).
InstallSettings& Settings();

// Makes `settings` current for its scope (the application object, tests).
class ScopedSettings {
 public:
  explicit ScopedSettings(InstallSettings& settings);
  ~ScopedSettings();
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  InstallSettings* previous_;
};
