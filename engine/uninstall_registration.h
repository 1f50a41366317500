#pragma once
// The product's entry in the list of installed programs: the subkey
// "Tessorand 5" of HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall"
// with twelve values, in this order:
//
//   DisplayName     REG_SZ     "Tessorand 5.01a"
//   UninstallString REG_SZ     the uninstaller's path, no quotes, no arguments
//   DisplayIcon     REG_SZ     the main program's path + ",0"
//   DisplayVersion  REG_SZ     "5.0.1.6"
//   Publisher       REG_SZ     "Quorvane"
//   URLInfoAbout    REG_SZ     the publisher's web address (app/publisher.h)
//   HelpLink        REG_SZ     the same
//   URLUpdateInfo   REG_SZ     the same
//   HelpTelephone   REG_SZ     the publisher's support telephone number
//   NoModify        REG_DWORD  1
//   NoRepair        REG_DWORD  1
//   QvLanguage      REG_DWORD  the current interface language, read back by
//                              the next run of the installer
//
// Texts are UTF-16LE with their NUL ((characters + 1) * 2 bytes), numbers
// 4 bytes little-endian. Other values of the subkey are left in place.

#include <string>

#include "app/install_settings.h"

// Writes the entry, journalled in settings.Journal before the first write
// (with the subkey when it existed, so that its content is saved, without
// when it was just created) and given its outcome after the last. Returns
// true when "DisplayName" and "UninstallString" were written; the other
// values' results are not looked at. Without the right to write the
// registry nothing is created, not even the journal record: false.
//
// The Uninstall key itself is created when it is missing: the system has it
// on Windows, a fresh machine on Linux has not.
bool WriteUninstallRegistration(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                                InstallSettings& settings);
