/*
 * Walks the log's records newest first and hands each to a removal routine, collecting every
 * outcome in one report whose Failed list decides whether the log may go. The product registration
 * hands back folders still in use, which are retried after all records, once the installation's
 * files are gone. The log is removed either while passing the folder that holds it or at the end,
 * at most once, and only while nothing has failed. Finally the publisher key is dropped when
 * empty, and the shell is told of changed associations when a registration was removed.
 */
#include "demo/uninstaller.h"

#include <boost/filesystem/operations.hpp>

#include "app/previous_installation.h"
#include "demo/product_registration.h"
#include "payload/payload_archive.h"
#include "payload/uninstall_log.h"
#include "platform/registry.h"
#include "platform/shell_notify.h"
#include "platform/text.h"

namespace fs = boost::filesystem;

namespace {

constexpr wchar_t kHklm[] = L"HKEY_LOCAL_MACHINE\\";

std::wstring WithReason(const std::wstring& what, const std::string& reason) {
  return what + L" (" + platform::FromUtf8(reason) + L")";
}

std::wstring WithReason(const std::wstring& what, const boost::system::error_code& ec) {
  return WithReason(what, ec.message());
}

// The path of the newest done file record of payload entry kind `kind`.
std::wstring InstalledFile(const InstallationLog& log, EntryKind kind) {
  // Scanned from the newest record, so a file installed again later wins. Only done records count,
  // and the path is empty when none matches.
  for (auto r = log.Records.rbegin(); r != log.Records.rend(); ++r)
    if (r->RecordKind() == JournalRecordKind::FileInstalled && r->Done &&
        r->EntryKind == static_cast<std::int32_t>(kind))
      return r->Path;
  return {};
}

class Undo {
 public:
  // The main program comes from the log, so the registration check and the program path check
  // compare against the same path. logPath_ is normalized for comparison with other normalized
  // paths.
  explicit Undo(const InstallationLog& log)
      : log_(log),
        mainProgram_(InstalledFile(log, EntryKind::MainProgram)),
        logPath_(log.Path.lexically_normal()) {}

  UninstallReport Run() {
    // Newest first, so files go before the folders created for them earlier, and those folders can
    // be empty by then.
    for (auto r = log_.Records.rbegin(); r != log_.Records.rend(); ++r) UndoRecord(*r);
    // The registration's folders that the installation's own files still
    // kept busy when it was undone.
    for (const std::wstring& folder : registrationFolders_) RemoveFolder(fs::path(folder));
    // Removes the log here when no folder record contained it.
    RemoveLogIfDone();
    RemovePublisherKeyIfEmpty();
    if (registrationRemoved_) platform::NotifyAssociationsChanged();
    return std::move(report_);
  }

 private:
  void UndoRecord(const JournalRecord& record) {
    switch (record.RecordKind()) {
      case JournalRecordKind::ProductRegistration:
        // Attempted whatever its outcome: a failed run may have registered a part.
        UnregisterProductOfThisInstallation();
        return;
      case JournalRecordKind::UninstallKey:
        RemoveUninstallKey();
        RemoveInstalledProgramPath();
        return;
      case JournalRecordKind::DirectoryCreated:
        if (record.Done) RemoveFolder(fs::path(record.Path));
        return;
      case JournalRecordKind::FileInstalled:
      case JournalRecordKind::MenuProgramShortcut:
      case JournalRecordKind::MenuUninstallShortcut:
      case JournalRecordKind::DesktopShortcut:
        if (record.Done && !record.Path.empty()) RemoveFile(fs::path(record.Path));
        return;
    }
  }

  void UnregisterProductOfThisInstallation() {
    std::string error;
    // Folders still in use are appended to registrationFolders_ for Run's later pass, and removed
    // items go straight into the report.
    switch (UnregisterProduct(mainProgram_, report_.Removed, registrationFolders_, error)) {
      case UnregisterOutcome::Removed:
        registrationRemoved_ = true;
        break;
      case UnregisterOutcome::NotFound:
        break;
      case UnregisterOutcome::OtherProgram:
        report_.Kept.push_back(kHklm + ProductKeyPath() + L" (the registration of another installation)");
        break;
      case UnregisterOutcome::Failed:
        report_.Failed.push_back(WithReason(L"the registration of the product", error));
        break;
    }
  }

  // The subkey goes when its "UninstallString" names the uninstaller beside
  // this log, the way the setup program finds a previous log.
  void RemoveUninstallKey() {
    const std::wstring path = ProductUninstallKeyPath();
    std::error_code ec;
    const std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(path, false, ec);
    if (!key) {
      if (ec != std::errc::no_such_file_or_directory) report_.Failed.push_back(WithReason(kHklm + path, ec.message()));
      return;
    }
    const std::optional<platform::RegValue> value = key->QueryValue(L"UninstallString", ec);
    const std::optional<std::wstring> uninstaller = value ? value->ToText() : std::nullopt;
    // Builds the log path the named uninstaller would use and compares it with this log. A missing
    // or non-text value counts as naming another uninstaller.
    if (!uninstaller ||
        (fs::path(*uninstaller).parent_path() / UninstallLogName).lexically_normal() != logPath_) {
      report_.Kept.push_back(kHklm + path + L" (it does not name this uninstaller)");
      return;
    }
    if (platform::RegistryKey::DeleteTree(path, ec) || ec == std::errc::no_such_file_or_directory)
      report_.Removed.push_back(kHklm + path);
    else
      report_.Failed.push_back(WithReason(kHklm + path, ec.message()));
  }

  void RemoveInstalledProgramPath() {
    const std::wstring shown = kHklm + std::wstring(InstalledProgramKeyPath) + L"\\" + InstalledProgramValueName();
    std::error_code ec;
    std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(InstalledProgramKeyPath, true, ec);
    if (!key) {
      if (ec != std::errc::no_such_file_or_directory) report_.Failed.push_back(WithReason(shown, ec.message()));
      return;
    }
    const std::optional<platform::RegValue> value = key->QueryValue(InstalledProgramValueName(), ec);
    // A missing value means there is nothing to remove, and nothing is reported.
    if (!value) return;
    // When the log recorded no main program, the value is kept as another program's.
    if (mainProgram_.empty() || value->ToText() != mainProgram_) {
      report_.Kept.push_back(shown + L" (it names another program)");
      return;
    }
    if (key->DeleteValue(InstalledProgramValueName(), ec) || ec == std::errc::no_such_file_or_directory)
      report_.Removed.push_back(shown);
    else
      report_.Failed.push_back(WithReason(shown, ec.message()));
  }

  void RemoveFile(const fs::path& file) {
    boost::system::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    // A file already gone is neither removed nor reported.
    if (status.type() == fs::file_not_found) return;
    if (ec) {
      report_.Failed.push_back(WithReason(file.wstring(), ec));
      return;
    }
    // A folder at the path is kept rather than deleted recursively.
    if (status.type() == fs::directory_file) {
      report_.Kept.push_back(file.wstring() + L" (a folder now stands in the file's place)");
      return;
    }
    // A link is removed itself, never what it points to.
    if (fs::remove(file, ec) || !ec)
      report_.Removed.push_back(file.wstring());
    else
      report_.Failed.push_back(WithReason(file.wstring(), ec));
  }

  void RemoveFolder(const fs::path& folder) {
    // The log goes with the folder that holds it, once nothing else failed.
    if (IsInside(logPath_, folder)) RemoveLogIfDone();
    boost::system::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (status.type() == fs::file_not_found) return;
    if (status.type() != fs::directory_file) {
      report_.Kept.push_back(folder.wstring() + L" (no longer a folder)");
      return;
    }
    if (!fs::is_empty(folder, ec)) {
      // When the emptiness check itself fails, the folder is kept with the error as its reason
      // rather than counted as a failure.
      report_.Kept.push_back(folder.wstring() + (ec ? WithReason(L"", ec) : L" (not empty)"));
      return;
    }
    // remove returning false without an error means the folder vanished meanwhile, which counts as
    // removed.
    if (fs::remove(folder, ec) || !ec)
      report_.Removed.push_back(folder.wstring());
    else
      report_.Failed.push_back(WithReason(folder.wstring(), ec));
  }

  static bool IsInside(const fs::path& file, const fs::path& folder) {
    const fs::path base = folder.lexically_normal();
    // Climbs the file's parent folders until the root. "/opt/p/Uninstall.ulog" in folder "/opt/p"
    // matches at once; for folder "/opt/q" it tries "/opt/p" and "/opt", then stops at "/".
    for (fs::path p = file.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
      if (p == base) return true;
    return false;
  }

  void RemoveLogIfDone() {
    // logRemoved_ allows one attempt only. A call made after a failure leaves it false, so Run's
    // final call can still try.
    if (logRemoved_ || !report_.Complete()) return;
    logRemoved_ = true;
    boost::system::error_code ec;
    // A log already gone, false with no error, is neither listed nor a failure.
    if (fs::remove(logPath_, ec))
      report_.Removed.push_back(logPath_.wstring());
    else if (ec)
      report_.Failed.push_back(WithReason(logPath_.wstring(), ec));
  }

  // "Software\Quorvane" holds the publisher's products; it goes with the last.
  void RemovePublisherKeyIfEmpty() {
    std::error_code ec;
    const std::optional<platform::RegistryKey> key =
        platform::RegistryKey::Open(InstalledProgramKeyPath, false, ec);
    if (!key) return;
    // Any read error counts as not empty, so the key is left.
    const bool empty = key->ValueNames(ec).empty() && !ec && key->SubkeyNames(ec).empty() && !ec;
    if (!empty) return;
    // A failed deletion of the publisher key is not reported.
    if (platform::RegistryKey::DeleteTree(InstalledProgramKeyPath, ec))
      report_.Removed.push_back(kHklm + std::wstring(InstalledProgramKeyPath));
  }

  const InstallationLog& log_;
  const std::wstring mainProgram_;
  const fs::path logPath_;
  UninstallReport report_;
  std::vector<std::wstring> registrationFolders_;
  bool logRemoved_ = false;
  bool registrationRemoved_ = false;
};

}  // namespace

std::optional<InstallationLog> ReadInstallationLog(const fs::path& path, std::string& error) {
  boost::system::error_code ec;
  // Anything but a regular file is refused, including a missing path or an error.
  if (!fs::is_regular_file(path, ec)) {
    error = "there is no uninstall log at " + path.string();
    return std::nullopt;
  }
  InstallJournal journal;
  ReadUninstallLog(journal, path);
  // A log that yields neither a product nor records is treated as unreadable.
  if (journal.PreviousProduct.empty() && journal.PreviousRecords.empty()) {
    error = path.string() + " is not an uninstall log, or it cannot be read";
    return std::nullopt;
  }
  // Made absolute so Undo's comparisons match full paths, such as the uninstaller's path in the
  // Uninstall key.
  return InstallationLog{fs::absolute(path), journal.PreviousProduct, std::move(journal.PreviousRecords)};
}

// A fresh Undo for each call, so the report and the flags never carry over.
UninstallReport Uninstall(const InstallationLog& log) { return Undo(log).Run(); }
