#pragma once
// Telling the desktop that something it caches has changed.

namespace platform {

// File associations may have changed (a program registered its file
// types). On Windows the shell is notified; on Linux the desktop entry
// databases of the all-users and the user's application menus are
// rebuilt with update-desktop-database when that tool is installed, and
// nothing happens otherwise. Returns when done; failures are ignored.
void NotifyAssociationsChanged();

}  // namespace platform
