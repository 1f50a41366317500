/*
 * Turns main's UTF-8 arguments into a CommandLine in one pass. Each argument starting with "--" is
 * split at its first '=', checked against the six known names, and given its value from the same
 * or the next argument. Only then is it applied. Options other than --unattended are accepted only
 * when --unattended appears somewhere, which is checked after the loop.
 */
#include "app/command_line.h"

#include <boost/filesystem/path.hpp>

#include "platform/shell_folders.h"
#include "platform/text.h"

namespace {

// The interface languages an administrator can choose: the product's own.
std::optional<LanguageCode> LanguageNamed(const std::string& name) {
  // Only these four exact lowercase names are accepted; any other value, "EN" included, gives no
  // language.
  if (name == "fr") return kFrench;
  if (name == "en") return kEnglish;
  if (name == "de") return kGerman;
  if (name == "es") return kSpanish;
  return std::nullopt;
}

// A folder given on the command line: absolute, without control characters,
// and short enough for the shell's path buffers. The command line is read
// before the process has its locale, so nothing here converts through it.
bool UsableFolder(const std::string& value, std::string& reason) {
  // The control-character check runs on the decoded wide string, so any code unit below 0x20, such
  // as a tab or line feed, refuses the folder.
  const std::wstring folder = platform::FromUtf8(value);
  for (const wchar_t c : folder)
    if (c < 0x20) {
      reason = "holds a control character";
      return false;
    }
  if (!boost::filesystem::path(value).is_absolute()) {
    reason = "is not an absolute path";
    return false;
  }
  // Length is counted in UTF-16 code units; a folder of MaxPath units or more is refused.
  if (platform::ToUtf16(folder).size() >= platform::MaxPath) {
    reason = "is too long";
    return false;
  }
  return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  CommandLine options;
  std::string needsUnattended;  // the first option that only the unattended mode takes
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    std::optional<std::string> value;
    // Example: "--folder=C:\Tools" becomes "--folder" with value "C:\Tools", while a bare
    // "--folder" takes the next argument instead. An argument without the "--" prefix is never
    // split.
    if (const std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.erase(equals);
    }
    const bool takesValue = argument == "--language" || argument == "--folder" || argument == "--menu-folder";
    const bool isSwitch =
        argument == "--unattended" || argument == "--no-menu-shortcut" || argument == "--no-desktop-shortcut";
    if (!takesValue && !isSwitch) {
      error = "unknown argument '" + arguments[i] + "'";
      return std::nullopt;
    }
    if (isSwitch && value) {
      error = "'" + argument + "' takes no value";
      return std::nullopt;
    }
    if (takesValue && !value) {
      if (i + 1 >= arguments.size()) {
        error = "'" + argument + "' needs a value";
        return std::nullopt;
      }
      value = arguments[++i];
    }
    // Keeps the first option other than --unattended so that the check after the loop can name it.
    // Order does not matter: "--folder X --unattended" is accepted.
    if (argument != "--unattended" && needsUnattended.empty()) needsUnattended = argument;

    // Switches may repeat without error; only the options taking a value refuse a second
    // occurrence.
    if (argument == "--unattended") {
      options.Unattended = true;
    } else if (argument == "--no-menu-shortcut") {
      options.NoMenuShortcut = true;
    } else if (argument == "--no-desktop-shortcut") {
      options.NoDesktopShortcut = true;
    } else if (argument == "--language") {
      if (options.Language) {
        error = "'--language' is given twice";
        return std::nullopt;
      }
      options.Language = LanguageNamed(*value);
      if (!options.Language) {
        error = "'--language' takes fr, en, de or es, not '" + *value + "'";
        return std::nullopt;
      }
    } else {
      std::optional<std::wstring>& folder = argument == "--folder" ? options.InstallFolder : options.ShortcutFolder;
      if (folder) {
        error = "'" + argument + "' is given twice";
        return std::nullopt;
      }
      // The folder is stored before it is validated; a failed check returns nothing, so the stored
      // value is discarded with the options.
      folder = platform::FromUtf8(*value);
      std::string reason;
      if (!UsableFolder(*value, reason)) {
        error = "the folder of '" + argument + "' (" + *value + ") " + reason;
        return std::nullopt;
      }
    }
  }
  if (!options.Unattended && !needsUnattended.empty()) {
    error = "'" + needsUnattended + "' can only be used with --unattended";
    return std::nullopt;
  }
  return options;
}
