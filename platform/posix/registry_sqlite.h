#pragma once
// Linux: thin RAII wrappers over the SQLite C interface, for the registry
// database only. Every statement takes its data through bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::registry {

// The error code for a SQLite result: damage and foreign files give io_error,
// a lock that stays taken gives device_or_resource_busy, a refused write
// permission_denied, a failed system call its errno.
std::error_code SqliteError(sqlite3* db, int result);

// One open connection; closed on destruction.
class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection();
  Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement. Bind* number parameters from 1. Step answers
// SQLITE_ROW, SQLITE_DONE or an error already turned into `ec`.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql, std::error_code& ec);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }

  void Bind(int index, std::int64_t value);
  void Bind(int index, std::string_view text);
  void BindBlob(int index, const std::vector<std::uint8_t>& data);

  int Step(std::error_code& ec);
  // Steps to the end, for statements that return no rows; false on error.
  bool Run(std::error_code& ec);
  void Reset();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<std::uint8_t> Blob(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A transaction rolled back on destruction unless committed. Immediate
// transactions take the write lock at once, so that two writers queue up
// (through the busy timeout) instead of failing midway.
class Transaction {
 public:
  enum class Kind { Read, Write };
  Transaction(sqlite3* db, Kind kind, std::error_code& ec);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  explicit operator bool() const { return open_; }
  bool Commit(std::error_code& ec);

 private:
  sqlite3* db_;
  bool open_ = false;
};

// Runs SQL text without parameters (fixed schema and pragma statements only).
bool Execute(sqlite3* db, const char* sql, std::error_code& ec);

}  // namespace platform::registry
