#pragma once
// Linux: named objects (mutexes, semaphores) stand as files in one shared
// folder, <machine root>/run/qv/, so that the processes of every user meet
// on the same names.

#include <string>
#include <string_view>

namespace platform::posix {

// The full name of an object: "Global\" + name in the machine-wide
// namespace, else the name as given (it then belongs to the current user).
std::wstring NamedObjectFullName(std::wstring_view name, bool global);

// The file name that stands for an object in the shared folder. Letters,
// digits and ".{}_-" are kept, every other byte of the UTF-8 full name
// becomes %XX, so that "\", "/" and control characters never reach the file
// system. A per-user name starts with "Local.<effective uid>." so that
// users are kept apart.
std::string NamedObjectFileName(std::wstring_view name, bool global);

// Opens the shared folder, creating it world-writable and sticky (as /tmp:
// every user may add files, none may remove another's). Returns a
// descriptor opened O_DIRECTORY | O_CLOEXEC that the caller closes, or -1
// with errno set.
int OpenNamedObjectFolder();

}  // namespace platform::posix
