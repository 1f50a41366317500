#pragma once
// Undoing an installation from its uninstall log ("Uninstall.ulog" beside the
// uninstaller, payload/uninstall_log.h). The records are undone newest first:
//   - product registration: the document type and the product's key
//     (demo/product_registration.h), when they belong to this installation;
//     the folders the registration created go when empty, at once or, when
//     the installation's own files still fill them, after everything else;
//   - Uninstall key: the product's subkey of the Uninstall key when its
//     "UninstallString" names this installation's uninstaller, and the
//     installed program path value ("Software\Quorvane", "Tessorand 5 Path")
//     when it names this installation's main program;
//   - files and links (desktop entries): deleted, also when marked read-only;
//   - folders the installation created: removed when empty, kept otherwise.
// A record whose change was never carried out (not done) names nothing of the
// installation's and is passed over. Things already gone count as removed.
// The log itself goes last (before its own folder), and only when everything
// else could be removed: otherwise it stays, so that the uninstaller can be
// run again. The key "Software\Quorvane" goes when nothing is left in it.
//
// Kept on purpose, and said so: folders that still hold something the
// installation did not put there, registry entries and registrations that
// name another installation, and the system's own Uninstall key.

#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "engine/install_journal.h"

// An installation as its uninstall log describes it.
struct InstallationLog {
  boost::filesystem::path Path;        // the log file
  std::wstring Product;                // "Tessorand 5.01a"
  std::vector<JournalRecord> Records;  // oldest first
};

// Reads the log at `path`. Nothing, with a message for the user in `error`,
// when there is no log there or it holds neither a product nor a record.
std::optional<InstallationLog> ReadInstallationLog(const boost::filesystem::path& path, std::string& error);

// What an uninstallation did, one line per thing, for the user.
struct UninstallReport {
  std::vector<std::wstring> Removed;
  std::vector<std::wstring> Kept;    // "path (reason)"
  std::vector<std::wstring> Failed;  // "path (reason)"

  bool Complete() const { return Failed.empty(); }
};

// Undoes the installation of `log`.
UninstallReport Uninstall(const InstallationLog& log);
