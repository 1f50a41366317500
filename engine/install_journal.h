#pragma once
// The installation journal: every change an installation makes to the
// machine, recorded just before it happens, so that a failure can be undone
// newest first, and what the previous installation's uninstall log said.
//
// Backups of replaced files lie in the user's temporary directory until the
// uninstall log commits the journal (payload/uninstall_log.h deletes them)
// or a rollback puts them back. Used on the user-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {
class RegistryKey;
}

// What a record changed. The values are stored in the uninstall log.
enum class JournalRecordKind : std::int32_t {
  DirectoryCreated = 0,       // Path: the folder
  FileInstalled = 1,          // Path: the destination file; backup: the replaced file
  MenuProgramShortcut = 2,    // Path: the link, once made; backup: the previous installation's link
  MenuUninstallShortcut = 3,  // as above
  DesktopShortcut = 4,        // as above
  UninstallKey = 5,           // no path; backup: a save of the product's Uninstall subkey
  ProductRegistration = 6,    // no path, no backup
};

// One change to the machine.
struct JournalRecord {
  std::int32_t Kind = 0;  // a JournalRecordKind value
  std::wstring Path;
  std::wstring BackupPath;      // empty when there is no backup
  bool Done = false;            // whether the change was carried out
  std::int32_t EntryKind = -1;  // the payload entry kind for FileInstalled, else -1

  // Kept in memory only, for the rollback:
  // where the backup goes back to (Path for a file; the previous
  // installation's link for a shortcut, which may lie elsewhere);
  std::wstring BackupOrigin;
  // the permission bits of the backed-up file, which the backup itself does
  // not carry (it is readable by its owner only);
  std::uint32_t BackupMode = 0;
  // for UninstallKey: the subkey existed before this installation. A rollback
  // never deletes such a key, even when its content could not be saved.
  bool KeyExisted = false;

  JournalRecordKind RecordKind() const { return static_cast<JournalRecordKind>(Kind); }
};

class InstallJournal {
 public:
  InstallJournal() = default;
  // The journal owns its backup files: it is moved, never copied.
  InstallJournal(const InstallJournal&) = delete;
  InstallJournal& operator=(const InstallJournal&) = delete;
  InstallJournal(InstallJournal&&) = default;
  InstallJournal& operator=(InstallJournal&&) = default;

  // Journals the file `path` before the extraction writes it: creates its
  // missing parent folders (each one journalled, older than the file's
  // record), adds a FileInstalled record awaiting its outcome and, when
  // something exists at `path`, backs it up (moved away, or copied when
  // `backupByCopy`). A file that exists but cannot be backed up is never
  // overwritten unrecorded: the call then adds no file record and returns
  // false with the reason in `ec`, and the caller must not write the file.
  bool RecordFile(const std::wstring& path, std::int32_t entryKind, bool backupByCopy, std::error_code& ec);

  // Journals a shortcut of `role` (a shortcut kind) before it is made in
  // `folder`: creates the folder chain (journalled), adds the role's record
  // (its Path comes with SetOutcome) and moves the previous installation's
  // link of the same role to a backup. A link that cannot be moved stays.
  void RecordShortcut(JournalRecordKind role, const std::wstring& folder);

  // Journals the product's Uninstall subkey before it is written: `existing`
  // is the open subkey when it existed before (its content is saved to a
  // backup), nullptr when this installation has just created it.
  void RecordUninstallKey(const platform::RegistryKey* existing);

  // Journals the product's registration run.
  void RecordRegistration();

  // Stores the outcome of the record that awaits one (the newest), and its
  // path when `path` is given. Nothing happens when no record awaits one.
  void SetOutcome(bool done, const std::optional<std::wstring>& path = std::nullopt);

  // Whether the previous installation installed the file `path`: a done
  // FileInstalled record of the previous log with exactly this path
  // (letter case counts).
  bool WasInstalledBefore(const std::wstring& path) const;

  // Undoes every record, newest first, and empties Records: files and links
  // are deleted and their backups put back, created folders are removed
  // when empty, the Uninstall subkey gets its saved content back or is
  // deleted when this installation created it. Every step is attempted
  // whatever the previous one did. A backup that cannot be put back is kept
  // where it is rather than lost; their paths are returned.
  std::vector<std::wstring> Rollback();

  // Creates every missing folder of `folder`, parents first, journalling
  // each one as a done DirectoryCreated record; stops at the first folder
  // that cannot be created. A path that does not fit a shell path buffer
  // creates nothing.
  void CreateDirectories(const std::wstring& folder);

  // A backup of `source` in the user's temporary directory (moved away, or
  // copied when `byCopy`), recorded in `record`; without a source, a free
  // backup name. False with `ec` set when no backup could be made.
  bool MakeBackup(const std::optional<std::wstring>& source, bool byCopy, JournalRecord& record,
                  std::error_code& ec);

  // The folders, product text and records of the previous installation's
  // log (payload/uninstall_log.h reads them at start-up). The two folders
  // are kept only when they still name existing folders.
  std::wstring PreviousInstallFolder;
  std::wstring PreviousShortcutFolder;
  std::wstring PreviousProduct;
  std::vector<JournalRecord> PreviousRecords;  // in log order
  // This installation's records, oldest first.
  std::vector<JournalRecord> Records;
  // A record awaits its outcome (always the newest).
  bool PendingOutcome = false;

 private:
  JournalRecord& AddRecord(JournalRecordKind kind, std::int32_t entryKind);
  void UndoUninstallKey(JournalRecord& record, std::vector<std::wstring>& kept);
  void UndoFile(JournalRecord& record, std::vector<std::wstring>& kept);
};

// Registry path of the Uninstall key, below HKEY_LOCAL_MACHINE.
inline constexpr wchar_t UninstallKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
