/*
 * Records this installation's changes and undoes them. RecordFile and RecordShortcut create
 * missing parent folders, then append a record and set PendingOutcome so the next SetOutcome fills
 * in its Done flag; backups are made before their record is kept. Rollback walks Records newest
 * first, sends each record by kind to folder removal, UndoFile or UndoUninstallKey, and returns
 * the backups it could not put back.
 */
#include "engine/install_journal.h"

#include <algorithm>

#include <boost/filesystem/operations.hpp>

#include "app/product.h"
#include "platform/backup_files.h"
#include "platform/privileges.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"

namespace fs = boost::filesystem;

namespace {

// Something is at `path`: a file, a folder or a link (even a dangling one).
bool Exists(const fs::path& path) {
  boost::system::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// ProductRegistration matches no Rollback branch, so its records are left as they are.
bool IsFileKind(JournalRecordKind kind) {
  return kind == JournalRecordKind::FileInstalled || kind == JournalRecordKind::MenuProgramShortcut ||
         kind == JournalRecordKind::MenuUninstallShortcut || kind == JournalRecordKind::DesktopShortcut;
}

// A save that meets a name someone took in the meantime tries another one.
constexpr int kKeySaveAttempts = 8;

std::wstring ProductKeyPath() { return std::wstring(UninstallKeyPath) + L"\\" + ProductRegistryName(); }

}  // namespace

JournalRecord& InstallJournal::AddRecord(JournalRecordKind kind, std::int32_t entryKind) {
  PendingOutcome = true;
  JournalRecord record;
  record.Kind = static_cast<std::int32_t>(kind);
  record.EntryKind = entryKind;
  Records.push_back(std::move(record));
  return Records.back();
}

void InstallJournal::CreateDirectories(const std::wstring& folder) {
  const fs::path path(folder);
  if (path.empty() || !platform::FitsMaxPath(path)) return;
  // Each prefix after the root (or, for a relative path, after its first
  // element), the whole path last.
  fs::path prefix = path.root_path();
  const fs::path relative = path.relative_path();
  auto element = relative.begin();
  // A relative path has no root: its first element is assumed and never created, so for "a/b/c"
  // the loop tries "a/b" then "a/b/c".
  if (prefix.empty()) {
    if (element == relative.end()) return;
    prefix = *element++;
  }
  for (; element != relative.end(); ++element) {
    prefix /= *element;
    boost::system::error_code ec;
    // Folders already there get no record, so a rollback never removes one this installation did
    // not make.
    if (fs::is_directory(fs::status(prefix, ec))) continue;
    // A false return means another process made the folder first; the chain then stops and that
    // folder stays unrecorded.
    if (!fs::create_directory(prefix, ec) || ec) return;
    JournalRecord record;
    record.Kind = static_cast<std::int32_t>(JournalRecordKind::DirectoryCreated);
    record.Path = prefix.wstring();
    record.Done = true;
    Records.push_back(std::move(record));
  }
}

bool InstallJournal::MakeBackup(const std::optional<std::wstring>& source, bool byCopy, JournalRecord& record,
                                std::error_code& ec) {
  const std::optional<fs::path> folder = platform::TemporaryDirectory();
  if (!folder) {
    ec = std::make_error_code(std::errc::filename_too_long);
    return false;
  }
  // Without a source only a free name is chosen; the caller fills that file itself.
  if (!source) {
    const std::optional<fs::path> name = platform::FreeBackupName(*folder, ec);
    if (!name) return false;
    record.BackupPath = name->wstring();
    return true;
  }
  const std::optional<platform::Backup> backup =
      byCopy ? platform::CopyToBackup(*source, *folder, ec) : platform::MoveToBackup(*source, *folder, ec);
  if (!backup) return false;
  record.BackupPath = backup->Path.wstring();
  record.BackupMode = backup->Mode;
  record.BackupOrigin = *source;
  return true;
}

bool InstallJournal::RecordFile(const std::wstring& path, std::int32_t entryKind, bool backupByCopy,
                                std::error_code& ec) {
  ec.clear();
  PendingOutcome = true;
  // Folders first, so their records are older than the file's and a rollback deletes the file
  // before trying to remove them.
  CreateDirectories(fs::path(path).parent_path().wstring());
  JournalRecord record;
  record.Kind = static_cast<std::int32_t>(JournalRecordKind::FileInstalled);
  record.Path = path;
  record.EntryKind = entryKind;
  // The backup is made before the record is kept: a record without a backup
  // would make a rollback delete a file that was there before.
  if (Exists(path) && !MakeBackup(path, backupByCopy, record, ec)) {
    // No record was pushed, so Records.back() is a folder or an older record; clearing the flag
    // keeps a later SetOutcome from marking it.
    PendingOutcome = false;
    return false;
  }
  Records.push_back(std::move(record));
  return true;
}

void InstallJournal::RecordShortcut(JournalRecordKind role, const std::wstring& folder) {
  PendingOutcome = true;
  CreateDirectories(folder);
  // Added after CreateDirectories, whose pushes would otherwise invalidate this reference and
  // leave the shortcut record not the newest.
  JournalRecord& record = AddRecord(role, -1);
  // Only the previous log's first record of this role counts, and only when its link still exists;
  // otherwise the record keeps no backup.
  const auto previous = std::find_if(PreviousRecords.begin(), PreviousRecords.end(),
                                     [&](const JournalRecord& r) { return r.RecordKind() == role; });
  if (previous != PreviousRecords.end() && !previous->Path.empty() && Exists(previous->Path)) {
    // A link that cannot be moved away stays where it is.
    std::error_code ec;
    MakeBackup(previous->Path, false, record, ec);
  }
}

void InstallJournal::RecordUninstallKey(const platform::RegistryKey* existing) {
  JournalRecord& record = AddRecord(JournalRecordKind::UninstallKey, -1);
  record.KeyExisted = existing != nullptr;
  if (existing == nullptr) return;
  platform::ScopedPrivilege privilege(platform::BackupPrivilege);
  for (int attempt = 0; attempt < kKeySaveAttempts; ++attempt) {
    std::error_code ec;
    // Each attempt picks a free name; a save meeting file_exists retries, and any other failure
    // ends with no backup, so a rollback then neither restores nor deletes the existing key.
    if (!MakeBackup(std::nullopt, false, record, ec)) break;
    if (existing->SaveToFile(fs::path(record.BackupPath), ec)) return;
    // A failed save leaves no file behind.
    record.BackupPath.clear();
    if (ec != std::errc::file_exists) break;
  }
}

void InstallJournal::RecordRegistration() { AddRecord(JournalRecordKind::ProductRegistration, -1); }

void InstallJournal::SetOutcome(bool done, const std::optional<std::wstring>& path) {
  if (!PendingOutcome || Records.empty()) return;
  PendingOutcome = false;
  // Records.back() is the pending one because each recording call pushes its record last.
  Records.back().Done = done;
  if (path) Records.back().Path = *path;
}

bool InstallJournal::WasInstalledBefore(const std::wstring& path) const {
  return std::any_of(PreviousRecords.begin(), PreviousRecords.end(), [&](const JournalRecord& r) {
    return r.RecordKind() == JournalRecordKind::FileInstalled && r.Done && r.Path == path;
  });
}

std::vector<std::wstring> InstallJournal::Rollback() {
  std::vector<std::wstring> kept;
  for (auto it = Records.rbegin(); it != Records.rend(); ++it) {
    const JournalRecordKind kind = it->RecordKind();
    if (kind == JournalRecordKind::DirectoryCreated) {
      // Only an empty folder goes; whatever someone put into it stays.
      boost::system::error_code ec;
      // symlink_status keeps a link in the folder's place from being followed; remove fails on a
      // non-empty folder and the error is dropped.
      if (fs::is_directory(fs::symlink_status(it->Path, ec))) fs::remove(it->Path, ec);
    } else if (kind == JournalRecordKind::UninstallKey) {
      UndoUninstallKey(*it, kept);
    } else if (IsFileKind(kind)) {
      UndoFile(*it, kept);
    }
  }
  Records.clear();
  PendingOutcome = false;
  return kept;
}

void InstallJournal::UndoFile(JournalRecord& record, std::vector<std::wstring>& kept) {
  std::error_code ec;
  // The installed file or link goes first to free its path; a failed removal is ignored and the
  // restore is still tried.
  if (!record.Path.empty()) platform::RemoveFile(record.Path, ec);
  if (record.BackupPath.empty()) return;
  // A shortcut's backup returns to the previous link's path, a file's to Path; with neither, the
  // backup is kept.
  const std::wstring& target = record.BackupOrigin.empty() ? record.Path : record.BackupOrigin;
  if (target.empty() || !platform::RestoreBackup(record.BackupPath, target, record.BackupMode, ec))
    kept.push_back(record.BackupPath);
}

void InstallJournal::UndoUninstallKey(JournalRecord& record, std::vector<std::wstring>& kept) {
  platform::ScopedPrivilege privilege(platform::RestorePrivilege);
  std::error_code ec;
  // When the Uninstall key cannot be opened, nothing is changed and any saved content is reported
  // as kept.
  if (!platform::RegistryKey::Open(UninstallKeyPath, true, ec)) {
    if (!record.BackupPath.empty()) kept.push_back(record.BackupPath);
    return;
  }
  if (!record.BackupPath.empty()) {
    // The saved content comes back even if someone deleted the key since.
    std::optional<platform::RegistryKey> key = platform::RegistryKey::Create(ProductKeyPath(), nullptr, ec);
    if (key && key->RestoreFromFile(fs::path(record.BackupPath), ec))
      platform::RemoveFile(record.BackupPath, ec);
    else
      kept.push_back(record.BackupPath);
  } else if (!record.KeyExisted) {
    platform::RegistryKey::DeleteTree(ProductKeyPath(), ec);
  }
}
