// Linux: SQLite wrappers for the registry database.
#include "platform/posix/registry_sqlite.h"

#include <cerrno>

namespace platform::registry {

// The mask keeps only the primary code from an extended result, so SQLITE_IOERR_READ (266, that is
// 10 plus 1<<8) maps through SQLITE_IOERR (10) to io_error. The three success codes give an empty
// error_code, so any result from a step may be passed in.
std::error_code SqliteError(sqlite3* db, int result) {
  switch (result & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return {};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return std::make_error_code(std::errc::device_or_resource_busy);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return std::make_error_code(std::errc::permission_denied);
    case SQLITE_NOMEM:
      return std::make_error_code(std::errc::not_enough_memory);
    case SQLITE_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case SQLITE_TOOBIG:
      return std::make_error_code(std::errc::value_too_large);
    case SQLITE_CANTOPEN: {
      // Only CANTOPEN carries a system errno. Without a connection, or when no system call failed,
      // it falls back to io_error.
      const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
      if (err != 0) return {err, std::generic_category()};
      return std::make_error_code(std::errc::io_error);
    }
    default:  // SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_IOERR, SQLITE_FORMAT, ...
      return std::make_error_code(std::errc::io_error);
  }
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Connection& Connection::operator=(Connection&& other) noexcept {
  // Without the self check, the handle would be closed and then kept as the new value.
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

// `ec` is written only on failure. On failure the statement stays null, so operator bool is false.
// SQL holding only whitespace or comments also prepares to a null statement, without an error.
Statement::Statement(sqlite3* db, std::string_view sql, std::error_code& ec) : db_(db) {
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    ec = SqliteError(db, rc);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::Bind(int index, std::string_view text) {
  // A null pointer would bind NULL instead of the empty text.
  const char* data = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive this call.
  sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::BindBlob(int index, const std::vector<std::uint8_t>& data) {
  // An empty vector has no data pointer, and a null pointer would bind NULL
  // instead of an empty blob.
  if (data.empty())
    sqlite3_bind_zeroblob(stmt_, index, 0);
  else
    sqlite3_bind_blob64(stmt_, index, data.data(), data.size(), SQLITE_TRANSIENT);
}

int Statement::Step(std::error_code& ec) {
  const int rc = sqlite3_step(stmt_);
  // ROW and DONE leave `ec` untouched; every other result is translated.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) ec = SqliteError(db_, rc);
  return rc;
}

bool Statement::Run(std::error_code& ec) {
  int rc;
  // Rows are stepped past and dropped. The loop stops at the first result that is not SQLITE_ROW.
  while ((rc = Step(ec)) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

void Statement::Reset() {
  // Clearing the bindings after the reset means the next run sees every parameter as NULL unless
  // it is bound again.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  // The text is fetched before its byte count, since a type conversion done by sqlite3_column_text
  // can change that count. A NULL column gives the empty string, the same as empty text.
  const auto* text = sqlite3_column_text(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> Statement::Blob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // A NULL column and a zero-length blob both give a null pointer, and so an empty vector.
  if (data == nullptr) return {};
  return std::vector<std::uint8_t>(data, data + size);
}

Transaction::Transaction(sqlite3* db, Kind kind, std::error_code& ec) : db_(db) {
  // A plain BEGIN takes no lock until the first statement runs. `open_` stays false when BEGIN
  // fails.
  open_ = Execute(db, kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN", ec);
}

Transaction::~Transaction() {
  // Errors from the rollback are ignored, since a destructor cannot report them.
  if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Transaction::Commit(std::error_code& ec) {
  // When COMMIT fails, `open_` stays true, so the destructor still rolls back.
  if (!Execute(db_, "COMMIT", ec)) return false;
  open_ = false;
  return true;
}

bool Execute(sqlite3* db, const char* sql, std::error_code& ec) {
  // sqlite3_exec runs each statement of the text in order. Its error message is discarded; only
  // the code reaches `ec`.
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    ec = SqliteError(db, rc);
    return false;
  }
  return true;
}

}  // namespace platform::registry
