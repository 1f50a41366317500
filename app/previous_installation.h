#pragma once
// Detection of an earlier installation of the product: the path of its main
// program, which every installation records in the registry, the version
// found in that program's version resource, and the previous uninstall log.
//
//   HKLM "Software\Quorvane", value "Tessorand 5 Path"   the installed program
//   HKLM "...\Uninstall\Tessorand 5", "UninstallString"   the uninstaller
//   "Uninstall.ulog"                                        the log's file name

#include <cstdint>
#include <string>

#include <boost/filesystem/path.hpp>

#include "app/install_settings.h"
#include "app/startup_environment.h"

// Key of the installed program path value, below HKEY_LOCAL_MACHINE.
inline constexpr wchar_t InstalledProgramKeyPath[] = L"Software\\Quorvane";
// File name of an installation's uninstall log, beside its uninstaller.
inline constexpr wchar_t UninstallLogName[] = L"Uninstall.ulog";

// Name of the installed program path value: the product's registry name
// followed by " Path" ("Tessorand 5 Path").
std::wstring InstalledProgramValueName();

// The registry path of the product's Uninstall subkey, below HKLM.
std::wstring ProductUninstallKeyPath();

// The path of the installed product's main program, read from the registry
// now: a REG_SZ or REG_EXPAND_SZ value (not expanded) of even length that
// ends in a NUL unless empty, naming something that exists. Empty for a
// missing key or value, a value of another form, any registry error, a path
// that no longer exists or whose existence cannot be tested.
std::wstring ReadInstalledProgramPath();

// ReadInstalledProgramPath of the first call, kept for the life of the
// process (for each machine root, which only test programs change).
std::wstring InstalledProgramPath();

// Records `path` as the installed program path value (REG_SZ, its NUL
// included), creating the key when needed. False when the key cannot be
// created or the value not set (no rights to write the registry): a later
// run then finds no previous installation.
bool RecordInstalledProgramPath(const std::wstring& path);

// The state of the installation whose main program is `programPath`
// (empty: none): None without a path; Same when the program has no
// readable version resource (a folder, an unreadable file) or has this
// product's version 5.0.1.6; Older with its version text and version below
// it; Newer with its version text above it.
PreviousInstallation DetectPreviousInstallation(const std::wstring& programPath);

// DetectPreviousInstallation of InstalledProgramPath().
PreviousInstallation DetectPreviousInstallation();

// The previous installation's uninstall log, first found of:
//   1. the folder part of the Uninstall key's "UninstallString" (taken as a
//      path as it stands: quotes or arguments make this place fail);
//   2. `setupFolder`, the folder of the running setup program;
//   3. the folder part of `programPath`;
// each followed by "Uninstall.ulog" and kept when something exists there.
// A place that gives no absolute folder, and a registry error while reading
// the Uninstall key, count as not found in that place. Empty when none
// holds a log.
boost::filesystem::path FindPreviousUninstallLog(const std::wstring& programPath,
                                                 const boost::filesystem::path& setupFolder);

// FindPreviousUninstallLog for InstalledProgramPath() and the folder of the
// running program.
boost::filesystem::path FindPreviousUninstallLog();

// The state start-up detected; when `text` is given and the state is Older
// or Newer, it also receives the installed version's text.
PreviousInstallState GetPreviousInstallState(std::wstring* text = nullptr);
