/*
 * Keeps one process-wide pointer to the current settings. ScopedSettings installs one and restores
 * the previous pointer when destroyed, so scopes must nest.
 */
#include "app/install_settings.h"

#include <stdexcept>

namespace {
InstallSettings* current = nullptr;
}  // namespace

InstallSettings::InstallSettings() : InstallerMutex(InstallerMutexName) {}

InstallSettings& Settings() {
  if (current == nullptr) throw std::logic_error("no install settings are current");
  return *current;
}

ScopedSettings::ScopedSettings(InstallSettings& settings) : previous_(current) { current = &settings; }

ScopedSettings::~ScopedSettings() { current = previous_; }
