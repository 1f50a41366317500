#pragma once
// The shortcut step of an installation: up to three links, each journalled
// before it is made, in this order:
//   - in the Start-menu folder (settings.ShortcutFolder), when
//     settings.CreateMenuShortcut: "Tessorand 5.01a" to the main program,
//     then "Uninstall Tessorand" (string 1013, in the current language) to
//     the uninstaller;
//   - on the desktop, when settings.CreateDesktopShortcut: "Tessorand 5.01a"
//     to the main program. The all-users desktop when the system has one,
//     else the user's.
// Links are desktop entries on Linux (platform/shell_link.h). Journalling a
// link creates its folder and moves the previous installation's link of
// the same role out of the way, wherever it was.

#include <optional>
#include <string>

#include "app/install_settings.h"

// Makes a link to `target` in `folder` named `name` (when not given, the
// target's file name without its extension), with the target's folder as
// working folder, replacing a link of that name. `linkPath`, when given,
// receives the link file's path on success. False when the target has no
// folder part or is not absolute, the folder is not absolute, the name is
// empty or holds a "/", the link path does not fit a path buffer, or the
// file cannot be written (the folder must exist).
bool CreateShortcut(const std::wstring& target, const std::wstring& folder, const std::optional<std::wstring>& name,
                    std::wstring* linkPath = nullptr);

// The shortcut step. Each link gets its journal record first and its
// outcome after (true with the link path, or false); a failed link does not
// stop the next. When a desktop link is asked for but the system has no
// desktop folder at all, no record is made and the step fails. True when
// every link asked for was made.
bool CreateShortcuts(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                     InstallSettings& settings);
