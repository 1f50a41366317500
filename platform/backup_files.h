#pragma once
// Backups of replaced files in the user's temporary directory. That directory
// is shared with every other user of the machine, so a backup name is always
// created exclusively by this process (never opened if it exists, never
// followed through a symbolic link) and a backup is readable by its owner
// only, whatever the file allowed where it lay. Moving a file to a backup and
// back never leaves a moment in which the file exists nowhere: across file
// systems the copy is complete and flushed before the original is removed.
//
// Errors are std::error_code values in the generic category (errno).

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include <boost/filesystem/path.hpp>

namespace platform {

// The user's temporary directory: TMPDIR when it names an absolute folder,
// else /tmp, both inside the machine root. Nothing when the path is longer
// than MaxTemporaryDirectoryLength characters: a temporary file name must
// still fit a path buffer after it.
std::optional<boost::filesystem::path> TemporaryDirectory();
inline constexpr std::size_t MaxTemporaryDirectoryLength = 246;

// Prefix of every backup name; a hexadecimal number and ".tmp" follow it.
inline constexpr char BackupPrefix[] = "qv";

// A backup and what it keeps of the file besides its content: the
// permission bits the file had (0 for a symbolic link, which has none).
struct Backup {
  boost::filesystem::path Path;
  std::uint32_t Mode = 0;
};

// Moves the regular file or symbolic link `source` to a new backup in
// `folder`. Afterwards nothing is at `source`. Fails, leaving `source` as it
// was, for a folder or any other kind of file.
std::optional<Backup> MoveToBackup(const boost::filesystem::path& source, const boost::filesystem::path& folder,
                                   std::error_code& ec);

// Copies the regular file or symbolic link `source` to a new backup in
// `folder`; `source` stays as it is.
std::optional<Backup> CopyToBackup(const boost::filesystem::path& source, const boost::filesystem::path& folder,
                                   std::error_code& ec);

// A name in `folder` at which nothing exists at the time of the call, for a
// backup that its writer creates exclusively itself (a registry key save).
std::optional<boost::filesystem::path> FreeBackupName(const boost::filesystem::path& folder, std::error_code& ec);

// Puts `backup` back at `target`, replacing whatever file is there, and gives
// it `mode` (ignored for a symbolic link). The file appears at `target` in
// one step; the backup is removed only once it is there. On failure the
// backup stays where it is and `target` is unchanged.
bool RestoreBackup(const boost::filesystem::path& backup, const boost::filesystem::path& target,
                   std::uint32_t mode, std::error_code& ec);

// Removes a file or symbolic link (never a folder); a missing file is not
// an error.
bool RemoveFile(const boost::filesystem::path& path, std::error_code& ec);

}  // namespace platform
