#pragma once
// Special folders of the shell, named by their Windows CSIDL numbers. On
// Linux each maps to a folder under the machine root (see the table in the
// implementation); a folder that Linux has no form of yields nothing.

#include <optional>

#include <boost/filesystem/path.hpp>

namespace platform {

namespace csidl {
inline constexpr int Desktop = 0x0000;
inline constexpr int Programs = 0x0002;
inline constexpr int Personal = 0x0005;  // Documents
inline constexpr int DesktopDirectory = 0x0010;
inline constexpr int CommonStartMenu = 0x0016;
inline constexpr int CommonPrograms = 0x0017;
inline constexpr int CommonDesktopDirectory = 0x0019;
inline constexpr int AppData = 0x001A;
inline constexpr int Windows = 0x0024;
inline constexpr int System = 0x0025;
inline constexpr int ProgramFiles = 0x0026;
inline constexpr int ProgramFilesCommon = 0x002B;
inline constexpr int CommonAppData = 0x0023;
inline constexpr int CommonDocuments = 0x002E;
inline constexpr int StartMenu = 0x000B;
}  // namespace csidl

// The folder of `csidl`, or nothing when the platform has none or the lookup
// fails. With `create`, a missing folder is created (with its parents).
std::optional<boost::filesystem::path> SpecialFolder(int csidl, bool create);

}  // namespace platform
