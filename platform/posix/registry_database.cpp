// Linux: the registry database file, its folder and its tables.
#include "platform/posix/registry_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::registry {
namespace {

namespace fs = boost::filesystem;

// Marks the file as ours ("QVRG"); a SQLite file without it is refused.
constexpr std::int64_t kApplicationId = 0x51565247;
constexpr std::int64_t kSchemaVersion = 1;
// Writers queue behind each other's transactions for this long.
constexpr int kBusyTimeoutMs = 60000;

constexpr const char* kSchema =
    "CREATE TABLE registry_keys ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"  // never reused: a stale handle finds nothing
    "  parent INTEGER REFERENCES registry_keys(id),"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  UNIQUE (parent, folded));"
    "CREATE TABLE registry_values ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  key INTEGER NOT NULL REFERENCES registry_keys(id),"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE (key, folded));"
    "INSERT INTO registry_keys (id, parent, name, folded) VALUES (1, NULL, '', '');"
    "PRAGMA application_id = 1364611655;"
    "PRAGMA user_version = 1;";

std::error_code LastError() { return {errno, std::generic_category()}; }

bool QueryNumber(sqlite3* db, const char* sql, std::int64_t& number, std::error_code& ec) {
  Statement query(db, sql, ec);
  if (!query || query.Step(ec) != SQLITE_ROW) return false;
  number = query.Int(0);
  return true;
}

// A file of no pages is one that a writer has created and not yet filled.
bool IsEmptyFile(sqlite3* db, bool& empty, std::error_code& ec) {
  std::int64_t pages = 0;
  if (!QueryNumber(db, "PRAGMA page_count", pages, ec)) return false;
  empty = pages == 0;
  return true;
}

bool IsOurs(sqlite3* db, std::error_code& ec) {
  std::int64_t id = 0;
  std::int64_t version = 0;
  if (!QueryNumber(db, "PRAGMA application_id", id, ec) || !QueryNumber(db, "PRAGMA user_version", version, ec))
    return false;
  if (id != kApplicationId || version != kSchemaVersion) {
    ec = std::make_error_code(std::errc::io_error);
    return false;
  }
  return true;
}

bool Connect(const fs::path& file, int flags, Connection& connection, std::error_code& ec) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  Connection opened(db);
  if (rc != SQLITE_OK) {
    ec = SqliteError(db, rc);
    return false;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  connection = std::move(opened);
  return true;
}

// Creates the missing folders of `folder`, each 0755 whatever the umask, so
// that every user can reach the database to read it.
bool MakeFolders(const fs::path& folder, std::error_code& ec) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  if (errno != ENOENT) {
    ec = LastError();
    return false;
  }
  if (folder.has_parent_path() && folder.parent_path() != folder && !MakeFolders(folder.parent_path(), ec))
    return false;
  if (::mkdir(folder.c_str(), 0755) != 0) {
    if (errno == EEXIST) return MakeFolders(folder, ec);  // made by another process meanwhile
    ec = LastError();
    return false;
  }
  if (::chmod(folder.c_str(), 0755) != 0) {
    ec = LastError();
    return false;
  }
  return true;
}

// Creates the empty database file 0644 whatever the umask; one that exists
// (made by another process meanwhile) is left as it is. SQLite gives its
// journal the same mode and owner.
bool MakeFile(const fs::path& file, std::error_code& ec) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return true;
    ec = LastError();
    return false;
  }
  const bool ok = ::fchmod(fd, 0644) == 0;
  if (!ok) ec = LastError();
  ::close(fd);
  return ok;
}

bool OpenExisting(const fs::path& file, Access access, Connection& connection, std::error_code& ec) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    ec = LastError();
    return false;
  }
  Connection opened;
  bool empty = false;
  const int flags = access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (!Connect(file, flags, opened, ec) || !IsEmptyFile(opened.get(), empty, ec)) return false;
  if (empty) return true;
  if (!IsOurs(opened.get(), ec)) return false;
  if (access != Access::Read && !Execute(opened.get(), "PRAGMA foreign_keys = ON", ec)) return false;
  connection = std::move(opened);
  return true;
}

bool OpenCreating(const fs::path& file, Connection& connection, std::error_code& ec) {
  if (!MakeFolders(file.parent_path(), ec) || !MakeFile(file, ec)) return false;
  Connection opened;
  bool empty = false;
  if (!Connect(file, SQLITE_OPEN_READWRITE, opened, ec) || !IsEmptyFile(opened.get(), empty, ec)) return false;
  sqlite3* db = opened.get();
  if (empty) {
    // Several processes may find the new file empty; the write lock lets
    // exactly one of them lay out the tables.
    // (Inside a write transaction SQLite counts the first page as present,
    // so the tables themselves tell whether another process was first.)
    Transaction transaction(db, Transaction::Kind::Write, ec);
    std::int64_t tables = 0;
    if (!transaction || !QueryNumber(db, "SELECT count(*) FROM sqlite_master", tables, ec)) return false;
    if (tables == 0 && !Execute(db, kSchema, ec)) return false;
    if (!transaction.Commit(ec)) return false;
  }
  if (!IsOurs(db, ec) || !Execute(db, "PRAGMA foreign_keys = ON", ec)) return false;
  connection = std::move(opened);
  return true;
}

}  // namespace

bool OpenDatabase(const fs::path& file, Access access, Connection& connection, std::error_code& ec) {
  ec.clear();
  connection = Connection();
  return access == Access::Create ? OpenCreating(file, connection, ec) : OpenExisting(file, access, connection, ec);
}

}  // namespace platform::registry
