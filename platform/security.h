#pragma once
// The rights of the user who runs the program.

namespace platform {

// True when the process runs with administrator rights: membership of the
// Administrators group on Windows, the effective user id 0 on Linux.
bool IsUserAdministrator();

}  // namespace platform
