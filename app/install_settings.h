#pragma once
// The install settings: the user's choices and what start-up detected. They
// belong to the one application object; pages and the engine reach them
// through Settings() and change them in place.

#include <cstdint>
#include <string>

#include "engine/install_journal.h"
#include "platform/named_mutex.h"

// State of an earlier installation of the product.
enum PreviousInstallState : std::int32_t {
  None = 0,
  Same = 1,
  Older = 2,
  Newer = -1,
};

struct InstallSettings {
  InstallSettings();

  std::int32_t PreviousInstallState = None;
  std::wstring PreviousVersionText;
  NamedMutex InstallerMutex;
  std::wstring InstallFolder;
  std::wstring ShortcutFolder;
  std::wstring TemporaryFolder;
  bool CreateMenuShortcut = true;
  bool CreateDesktopShortcut = true;
  bool CustomMode = false;
  InstallJournal Journal;
  bool InstallSucceeded = false;
  std::uint64_t PreviousVersion = 0;
};

// The settings of the running program. Exactly one InstallSettings is current
// at a time: the application object's, or one a test installed.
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
