#pragma once
// The setup program's command line. Without arguments it runs the wizard.
// "--unattended" runs the same start-up and the same installation without
// windows, reporting on the console, with these options:
//   --language fr|en|de|es    the interface language (also recorded with the
//                             product's registration)
//   --folder PATH             the installation folder (absolute)
//   --menu-folder PATH        the Start-menu folder (absolute)
//   --no-menu-shortcut        no Start-menu shortcuts
//   --no-desktop-shortcut     no desktop shortcut
// An option's value follows it as the next argument or after "=".

#include <optional>
#include <string>
#include <vector>

#include "app/languages.h"

struct CommandLine {
  bool Unattended = false;
  std::optional<LanguageCode> Language;
  std::optional<std::wstring> InstallFolder;
  std::optional<std::wstring> ShortcutFolder;
  bool NoMenuShortcut = false;
  bool NoDesktopShortcut = false;
};

// Exit codes of the unattended mode: the product is installed; the
// installation failed and was undone; the start was refused (another setup
// program runs, no administrator rights, the product runs, a newer version
// is installed, unusable arguments).
inline constexpr int InstalledExitCode = 0;
inline constexpr int InstallFailedExitCode = 1;
inline constexpr int RefusedStartExitCode = 2;

// The synopsis shown with a refused command line.
inline constexpr char CommandLineUsage[] =
    "usage: InstallTessorand5.01a [--unattended [--language fr|en|de|es] [--folder PATH]\n"
    "                             [--menu-folder PATH] [--no-menu-shortcut] [--no-desktop-shortcut]]";

// The options of `arguments` (main's, without the program name, UTF-8);
// nothing, with a message for the user in `error`, when one cannot be used:
// an unknown argument, a missing or unusable value, an option given twice
// with a value, or an option without "--unattended".
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);
