#pragma once
// The uninstall log, "Uninstall.ulog": the installation's account of every
// change it made, read by the uninstaller and by the next installation.
//
// The file is UTF-16LE text with a byte-order mark; every line ends with
// "\r\n". Six header lines ("// " and a text), then one line per journal
// record:
//   // Uninstall Log File v1
//   // ############ WARNING: Do not delete or modify this file. ############
//   // Install Tessorand 5.01a[ -- Update (<previous product>)]
//   // Install Path : <installation folder>
//   // Shortcut Path : <Start-menu folder>
//   // ------------------------   (as many dashes as line 5 has characters after "// ")
//   0000:00ff:1 -- <path>      (index, Kind * 256 + low byte of EntryKind, done, path)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "engine/install_journal.h"

inline constexpr wchar_t UninstallLogFileName[] = L"Uninstall.ulog";

// The reader's line buffer: a line's bytes, its line feed and a terminating
// zero (two bytes in a UTF-16 log) must fit. A longer line ends the reading.
inline constexpr std::size_t LogLineBuffer = 1024;

// Commits `journal` into the log at `path`. First the previous installation's
// records join Records at the oldest end, unless this installation
// superseded them: a folder or file record by one of the same kind naming the
// same path (SamePath), any other record by one of the same kind at all; of
// duplicates within the previous log the later survives. Then the log is
// written in one piece (a new file renamed over the old one, so a failure
// leaves the former log untouched) and marked read-only. Last, every backup
// of the journal is deleted, also when the log could not be written. True
// when the log was written.
bool WriteUninstallLog(InstallJournal& journal, const boost::filesystem::path& path,
                       const std::wstring& installFolder, const std::wstring& shortcutFolder);

// The commit alone: deletes every backup of `journal` and empties its
// BackupPath. The installation stands; nothing can be rolled back any more.
void CommitJournal(InstallJournal& journal);

// The text of the whole log WriteUninstallLog writes for `journal` as it
// stands (no merge), as UTF-16LE bytes.
std::vector<std::uint8_t> UninstallLogBytes(const InstallJournal& journal, const std::wstring& installFolder,
                                            const std::wstring& shortcutFolder);

// Loads the previous installation's log into `journal`: PreviousProduct, the
// records (appended to PreviousRecords) and the two folders, each kept only
// when it names an existing folder. The two folders are emptied first; with
// no log, or one that cannot be opened, that is all. Logs in UTF-16 (with
// the byte-order mark) and in 8-bit text (UTF-8) are read alike. Reading
// stops, keeping what came before, at a header line without its marker, a
// version other than 1, a record line that does not parse (a kind outside
// 0 to 6, a blank line...) or a line longer than LogLineBuffer allows.
void ReadUninstallLog(InstallJournal& journal, const std::optional<boost::filesystem::path>& path);
