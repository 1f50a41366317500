#pragma once
// The product's registration run: once the payload, the shortcuts and the
// Uninstall key are in place, the installed main program is started once
// with " /Register /Background" (and " /update=" with the previous version
// on an update), and the installer waits for it to end. Exit code -10 means
// that the product registered itself.

#include <cstdint>
#include <optional>
#include <string>

#include "app/install_settings.h"

// The exit code by which the product reports a successful registration.
inline constexpr std::int32_t RegistrationSucceededExitCode = -10;

// The command line of the run: `mainProgramPath` in double quotes when it
// holds a blank (and the quoted text still fits a path buffer), then
// " /Register /Background", then, when `previousVersion` is not 0,
// " /update=" and the version as 16 lower-case hex digits.
std::wstring RegistrationCommandLine(const std::wstring& mainProgramPath, std::uint64_t previousVersion);

// Runs the registration, journalled as a ProductRegistration record whose
// outcome is the result:
//   - the command line above and the program's folder as working folder;
//   - the installer mutex released while the product runs (so that the
//     product may start a setup program of its own) and taken again after;
//   - raised priority, no inherited descriptors, no time limit.
// True only when the product ended with exit code -10. A command line that
// would not start exactly `mainProgramPath` with the switches (a path with
// a double quote, an empty or relative path) is not run: false.
// On success the desktop is told that file associations changed.
bool RunProductRegistration(const std::wstring& mainProgramPath, InstallSettings& settings);
