#pragma once
// Access of the group of all users to files and folders. On Windows an entry
// of the built-in Users group in the discretionary access list; on Linux a
// POSIX ACL entry of the group "users".

#include <cstdint>
#include <optional>
#include <system_error>

#include <boost/filesystem/path.hpp>

namespace platform {

// Access masks and entry flags, with their Windows values.
namespace access {
inline constexpr std::uint32_t FileAllAccess = 0x1F01FF;
inline constexpr std::uint32_t FileGenericRead = 0x120089;
inline constexpr std::uint32_t FileGenericWrite = 0x120116;
inline constexpr std::uint32_t ObjectInherit = 0x1;     // files created below inherit the entry
inline constexpr std::uint32_t ContainerInherit = 0x2;  // folders created below inherit the entry
}  // namespace access

// Gives the users group exactly one entry of its own on `path`, allowing
// `accessMask`. On Linux the mask's read and write rights become r and w; a
// folder also gets x (to be entered), a file never does. With an inherit
// flag, a folder also gets the same entry as a default entry, so that what is
// created below it later inherits the access. The ACL mask is recomputed so
// that the entry takes effect. A symbolic link is not followed: only a real
// file or folder is changed. Returns false with `ec` set when the file system
// keeps no access lists, the group does not exist, `path` is a link or no
// file or folder, or the change is not permitted; `path` is then unchanged.
bool GrantUsersAccess(const boost::filesystem::path& path, std::uint32_t accessMask, std::uint32_t aceFlags,
                      std::error_code& ec);

// What the users group's own entry on `path` allows, as limited by the ACL mask.
struct UsersAccess {
  bool read = false;
  bool write = false;
  bool execute = false;
  bool inherited = false;  // a folder passes the entry on to what is created below it
};
// Nothing, with `ec` clear, when the group has no entry of its own.
std::optional<UsersAccess> ReadUsersAccess(const boost::filesystem::path& path, std::error_code& ec);

}  // namespace platform
