#pragma once
// Special folders of the shell, named by their Windows CSIDL numbers, and
// the path-length limit of the shell's path operations.
//
// On Linux every folder lies under the machine root (platform/machine_root.h):
//   ProgramFiles            /opt
//   ProgramFilesCommon      /opt/common
//   CommonAppData           /var/lib
//   AppData                 $XDG_DATA_HOME, else ~/.local/share
//   Personal, DesktopDirectory (and Desktop)
//                           the XDG user dirs XDG_DOCUMENTS_DIR and
//                           XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
//                           (else ~/.config/user-dirs.dirs), "$HOME/..." or
//                           absolute; ~/Documents and ~/Desktop when unset
//   CommonPrograms          /usr/local/share/applications
//   CommonStartMenu         /usr/local/share
//   Programs                the user's data folder (as AppData) + /applications
//   StartMenu               the user's data folder (as AppData)
//   Windows                 /
//   System                  /usr/lib
//   CommonDesktopDirectory, CommonDocuments: nothing (Linux has no
//                           all-users form; callers fall back to the user's)
// "~" is $HOME (mapped into the root unless it already lies inside), else the
// home folder of the user's passwd entry, mapped likewise.

#include <cstddef>
#include <optional>

#include <boost/filesystem/path.hpp>

namespace platform {

namespace csidl {
inline constexpr int Desktop = 0x0000;
inline constexpr int Programs = 0x0002;
inline constexpr int Personal = 0x0005;  // Documents
inline constexpr int StartMenu = 0x000B;
inline constexpr int DesktopDirectory = 0x0010;
inline constexpr int CommonStartMenu = 0x0016;
inline constexpr int CommonPrograms = 0x0017;
inline constexpr int CommonDesktopDirectory = 0x0019;
inline constexpr int AppData = 0x001A;
inline constexpr int CommonAppData = 0x0023;
inline constexpr int Windows = 0x0024;
inline constexpr int System = 0x0025;
inline constexpr int ProgramFiles = 0x0026;
inline constexpr int ProgramFilesCommon = 0x002B;
inline constexpr int CommonDocuments = 0x002E;
// Added to a CSIDL: create the folder when it is missing.
inline constexpr int FlagCreate = 0x8000;
}  // namespace csidl

// The shell's path operations work in buffers of MaxPath characters, the
// terminating NUL included.
inline constexpr std::size_t MaxPath = 260;

// True when `path` fits such a buffer: fewer than MaxPath UTF-16 units.
bool FitsMaxPath(const boost::filesystem::path& path);

// `base` joined with `name` (one separator between them), or nothing when the
// result does not fit MaxPath, as the shell's PathAppend fails.
std::optional<boost::filesystem::path> AppendPath(const boost::filesystem::path& base,
                                                  const boost::filesystem::path& name);

// The absolute path of the folder of `csidl`, or nothing when the platform
// has no such folder, the lookup fails or the path does not fit MaxPath. The
// folder need not exist; with `create` (or csidl::FlagCreate) a missing
// folder is created with its parents, and a path that cannot be created or
// is not a folder gives nothing.
std::optional<boost::filesystem::path> SpecialFolder(int csidl, bool create);

}  // namespace platform
