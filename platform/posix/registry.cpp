// Linux: HKEY_LOCAL_MACHINE kept in a SQLite database under the machine root.
#include "platform/registry.h"

#include <unistd.h>

#include <algorithm>

#include "platform/machine_root.h"
#include "platform/posix/registry_backup.h"
#include "platform/posix/registry_database.h"
#include "platform/posix/registry_keys.h"
#include "platform/posix/registry_names.h"

namespace platform {
namespace {

using registry::Access;
using registry::Transaction;

std::error_code Error(std::errc e) { return std::make_error_code(e); }

// Only root writes to the machine-wide registry.
bool MayWrite(std::error_code& ec) {
  // Only the effective uid is checked, and it is checked again at every write, so a key opened for
  // writing stops writing if the process drops root.
  if (::geteuid() == 0) return true;
  ec = Error(std::errc::permission_denied);
  return false;
}

// The connection for reading; a key opened before there was a database
// looks again, so that it sees a database created since.
sqlite3* ForReading(RegistryState& state, std::error_code& ec) {
  // OpenDatabase may leave the connection null without an error when there is no database file;
  // the next call then tries again.
  if (!state.connection) registry::OpenDatabase(state.file, state.access, state.connection, ec);
  return state.connection.get();
}

// The connection for writing. `create`: make the database when there is
// none yet; otherwise a missing database gives null without error.
sqlite3* ForWriting(RegistryState& state, bool create, std::error_code& ec) {
  if (!state.connection) {
    registry::OpenDatabase(state.file, create ? Access::Create : Access::Write, state.connection, ec);
    // Records that the shared connection now allows writes.
    if (state.connection) state.access = Access::Write;
  }
  return state.connection.get();
}

std::size_t Depth(const std::wstring& path) {
  // The number of elements in a key path: "" gives 0 and "A\B\C" gives 3 (two backslashes plus
  // one).
  return path.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(path.begin(), path.end(), L'\\'));
}

}  // namespace

boost::filesystem::path RegistryDatabasePath() { return MachinePath("/var/lib/qv-registry/registry.db"); }

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

const std::wstring& RegistryKey::Path() const { return path_; }

std::optional<RegistryKey> RegistryKey::Open(std::wstring_view path, bool writable, std::error_code& ec) {
  ec.clear();
  const auto elements = registry::SplitKeyPath(path);
  if (!elements) {
    ec = Error(std::errc::invalid_argument);
    return std::nullopt;
  }
  // Writable opening is refused before anything is opened, so a non-root caller gets
  // permission_denied even for a missing key.
  if (writable && !MayWrite(ec)) return std::nullopt;
  auto state = std::make_shared<RegistryState>();
  state->file = RegistryDatabasePath();
  state->access = writable ? Access::Write : Access::Read;
  // A false return is a real error. A true return with a null connection means there is no
  // database yet.
  if (!registry::OpenDatabase(state->file, state->access, state->connection, ec)) return std::nullopt;
  RegistryKey key;
  // The root id stays in place when there is no database and the path names HKLM itself.
  key.id_ = registry::kRootKeyId;
  if (state->connection) {
    const auto id = registry::FindKey(state->connection.get(), *elements, &key.path_, ec);
    if (ec) return std::nullopt;
    if (!id) {
      ec = Error(std::errc::no_such_file_or_directory);
      return std::nullopt;
    }
    key.id_ = *id;
  } else if (!elements->empty()) {  // no database: only HKLM itself exists
    ec = Error(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  key.state_ = std::move(state);
  key.writable_ = writable;
  return key;
}

std::optional<RegistryKey> RegistryKey::Create(std::wstring_view path, KeyDisposition* disposition,
                                                std::error_code& ec) {
  ec.clear();
  const auto elements = registry::SplitKeyPath(path);
  if (!elements) {
    ec = Error(std::errc::invalid_argument);
    return std::nullopt;
  }
  if (!MayWrite(ec)) return std::nullopt;
  auto state = std::make_shared<RegistryState>();
  state->file = RegistryDatabasePath();
  state->access = Access::Write;
  // Access::Create makes the database when it is missing, unlike Open.
  if (!registry::OpenDatabase(state->file, Access::Create, state->connection, ec)) return std::nullopt;
  sqlite3* db = state->connection.get();
  RegistryKey key;
  bool created = false;
  Transaction transaction(db, Transaction::Kind::Write, ec);
  // The key chain is created and committed in one write transaction. Any failing step returns
  // before Commit.
  if (!transaction || !registry::CreateKey(db, *elements, key.id_, key.path_, created, ec) ||
      !transaction.Commit(ec))
    return std::nullopt;
  // The disposition is written only on success.
  if (disposition != nullptr) *disposition = created ? KeyDisposition::CreatedNew : KeyDisposition::OpenedExisting;
  key.state_ = std::move(state);
  key.writable_ = true;
  return key;
}

bool RegistryKey::DeleteTree(std::wstring_view path, std::error_code& ec) {
  ec.clear();
  const auto elements = registry::SplitKeyPath(path);
  // An empty path would name HKLM itself, which cannot be deleted.
  if (!elements || elements->empty()) {
    ec = Error(std::errc::invalid_argument);
    return false;
  }
  if (!MayWrite(ec)) return false;
  registry::Connection connection;
  if (!registry::OpenDatabase(RegistryDatabasePath(), Access::Write, connection, ec)) return false;
  // Without a database there is no key to delete.
  if (!connection) {
    ec = Error(std::errc::no_such_file_or_directory);
    return false;
  }
  sqlite3* db = connection.get();
  Transaction transaction(db, Transaction::Kind::Write, ec);
  if (!transaction) return false;
  // The lookup runs inside the same write transaction as the deletion, so the key found is the one
  // removed.
  const auto id = registry::FindKey(db, *elements, nullptr, ec);
  if (!id) {
    if (!ec) ec = Error(std::errc::no_such_file_or_directory);
    return false;
  }
  // Passes true here, whereas RestoreFromFile passes false and then writes new content into the
  // same id.
  return registry::DeleteContent(db, *id, true, ec) && transaction.Commit(ec);
}

// Checks run in a fixed order: key open, value name valid (skipped when valueName is null), key
// writable, then root rights for writes.
bool RegistryKey::Usable(const std::wstring_view* valueName, bool forWriting, std::error_code& ec) const {
  ec.clear();
  if (!state_) {
    ec = Error(std::errc::bad_file_descriptor);
    return false;
  }
  if (valueName != nullptr && !registry::IsValidValueName(*valueName)) {
    ec = Error(std::errc::invalid_argument);
    return false;
  }
  if (forWriting && !writable_) {
    ec = Error(std::errc::permission_denied);
    return false;
  }
  return !forWriting || MayWrite(ec);
}

bool RegistryKey::SetValue(std::wstring_view name, const RegValue& value, std::error_code& ec) {
  if (!Usable(&name, true, ec)) return false;
  // The key may have been opened when there was no database. In that case it is created here so
  // the value can be stored.
  sqlite3* db = ForWriting(*state_, true, ec);
  if (db == nullptr) return false;
  Transaction transaction(db, Transaction::Kind::Write, ec);
  bool exists = false;
  // The id may be stale, because another caller can delete the key after it was opened. Every
  // operation therefore checks it inside its own transaction.
  if (!transaction || !registry::KeyExists(db, id_, exists, ec)) return false;
  if (!exists) {
    ec = Error(std::errc::no_such_file_or_directory);
    return false;
  }
  return registry::WriteValue(db, id_, name, value, ec) && transaction.Commit(ec);
}

std::optional<RegValue> RegistryKey::QueryValue(std::wstring_view name, std::error_code& ec) const {
  if (!Usable(&name, false, ec)) return std::nullopt;
  std::optional<RegValue> value;
  sqlite3* db = ForReading(*state_, ec);
  // With no database, db is null and no lookup runs. The value stays empty and is reported as
  // no_such_file_or_directory.
  if (ec || (db != nullptr && !registry::ReadValue(db, id_, name, value, ec))) return std::nullopt;
  if (!value) ec = Error(std::errc::no_such_file_or_directory);
  return value;
}

bool RegistryKey::DeleteValue(std::wstring_view name, std::error_code& ec) {
  if (!Usable(&name, true, ec)) return false;
  // Deleting never creates the database. With none, removed stays false and the result is
  // no_such_file_or_directory.
  sqlite3* db = ForWriting(*state_, false, ec);
  if (ec) return false;
  bool removed = false;
  // A failing RemoveValue keeps its own error code; only a value that was not found sets
  // no_such_file_or_directory.
  if (db != nullptr && !registry::RemoveValue(db, id_, name, removed, ec)) return false;
  if (!removed) ec = Error(std::errc::no_such_file_or_directory);
  return removed;
}

namespace {

// Lists names of an open key; a key deleted since it was opened is missing.
std::vector<std::wstring> ListNames(RegistryState* state, std::int64_t id,
                                    bool (*list)(sqlite3*, std::int64_t, std::vector<std::wstring>&,
                                                 std::error_code&),
                                    std::error_code& ec) {
  // Shared by ValueNames and SubkeyNames; only the listing function differs.
  ec.clear();
  std::vector<std::wstring> names;
  if (state == nullptr) {
    ec = Error(std::errc::bad_file_descriptor);
    return names;
  }
  sqlite3* db = ForReading(*state, ec);
  // Without a database the list is empty, with whatever error ForReading set.
  if (db == nullptr) return names;
  Transaction transaction(db, Transaction::Kind::Read, ec);
  bool exists = false;
  if (!transaction || !registry::KeyExists(db, id, exists, ec)) return names;
  if (!exists)
    ec = Error(std::errc::no_such_file_or_directory);
  else if (!list(db, id, names, ec))
    names.clear();
  return names;
}

}  // namespace

std::vector<std::wstring> RegistryKey::ValueNames(std::error_code& ec) const {
  return ListNames(state_.get(), id_, registry::ListValueNames, ec);
}

std::vector<std::wstring> RegistryKey::SubkeyNames(std::error_code& ec) const {
  return ListNames(state_.get(), id_, registry::ListSubkeyNames, ec);
}

bool RegistryKey::SaveToFile(const boost::filesystem::path& file, std::error_code& ec) const {
  // Saving needs read access only, so a read-only key can be saved.
  if (!Usable(nullptr, false, ec)) return false;
  registry::SavedKey content;
  sqlite3* db = ForReading(*state_, ec);
  if (ec) return false;
  // Without a database the content stays empty, and an empty key is saved.
  if (db != nullptr) {
    // One read transaction: the save is a consistent picture of the key.
    Transaction transaction(db, Transaction::Kind::Read, ec);
    bool exists = false;
    if (!transaction || !registry::KeyExists(db, id_, exists, ec)) return false;
    if (!exists) {
      ec = Error(std::errc::no_such_file_or_directory);
      return false;
    }
    // The existence check and the read share one transaction, so the saved content belongs to a
    // key that existed at that moment.
    if (!registry::ReadContent(db, id_, content, ec)) return false;
  }
  return registry::WriteNewFile(file, registry::EncodeSavedKey(content), ec);
}

bool RegistryKey::RestoreFromFile(const boost::filesystem::path& file, std::error_code& ec) {
  if (!Usable(nullptr, true, ec)) return false;
  // Everything about the file is checked before the registry is touched.
  std::vector<std::uint8_t> bytes;
  registry::SavedKey content;
  if (!registry::ReadWholeFile(file, bytes, ec) || !registry::DecodeSavedKey(bytes, content, ec)) return false;
  // The restored tree must fit under the key: for a key at "A\B" (depth 2), the content may be at
  // most kMaxDepth - 2 levels deep.
  if (Depth(path_) + registry::TreeDepth(content) > registry::kMaxDepth) {
    ec = Error(std::errc::invalid_argument);
    return false;
  }
  // Like SetValue, this creates the database when the key was opened before one existed.
  sqlite3* db = ForWriting(*state_, true, ec);
  if (db == nullptr) return false;
  Transaction transaction(db, Transaction::Kind::Write, ec);
  bool exists = false;
  if (!transaction || !registry::KeyExists(db, id_, exists, ec)) return false;
  if (!exists) {
    ec = Error(std::errc::no_such_file_or_directory);
    return false;
  }
  // The old content is removed and the new written in one transaction, with Commit last. If a
  // write fails, the call returns false before Commit.
  return registry::DeleteContent(db, id_, false, ec) && registry::WriteContent(db, id_, content, ec) &&
         transaction.Commit(ec);
}

}  // namespace platform
