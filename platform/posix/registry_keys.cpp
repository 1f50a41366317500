// Linux: key and value statements of the registry database.
#include "platform/posix/registry_keys.h"

#include "platform/posix/registry_database.h"
#include "platform/posix/registry_names.h"
#include "platform/text.h"

namespace platform::registry {
namespace {

// Matches on the folded name, while the `name` column returns the spelling stored when the key was
// created.
constexpr const char* kFindChild = "SELECT id, name FROM registry_keys WHERE parent = ?1 AND folded = ?2";
constexpr const char* kInsertKey = "INSERT INTO registry_keys (parent, name, folded) VALUES (?1, ?2, ?3)";
// On a clash with an existing folded name, only type and data change, so the stored spelling and
// the row id, which sets the listing order, stay as first created.
constexpr const char* kUpsertValue =
    "INSERT INTO registry_values (key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data";
// A plain insert: a duplicate folded name fails on UNIQUE (key, folded) instead of overwriting.
constexpr const char* kInsertValue =
    "INSERT INTO registry_values (key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* kValueNames = "SELECT name FROM registry_values WHERE key = ?1 ORDER BY id";
// Column 0 is the id and column 1 the name; ListSubkeyNames reads column 1, and ContentReader
// reads both.
constexpr const char* kSubkeys = "SELECT id, name FROM registry_keys WHERE parent = ?1 ORDER BY id";

// All keys strictly below ?1; deleted in one statement each, so that no
// foreign key is ever left dangling between statements.
constexpr const char* kBelow =
    "WITH RECURSIVE below(id) AS ("
    "  SELECT id FROM registry_keys WHERE parent = ?1"
    "  UNION ALL SELECT k.id FROM registry_keys k JOIN below ON k.parent = below.id) ";

// Binds ?1 to ?5 in the column order that kUpsertValue and kInsertValue share.
void BindValue(Statement& s, std::int64_t key, std::wstring_view name, const RegValue& value) {
  s.Bind(1, key);
  s.Bind(2, ToUtf8(name));
  s.Bind(3, FoldName(name));
  s.Bind(4, static_cast<std::int64_t>(value.type));
  s.BindBlob(5, value.data);
}

// Appends to `names` without clearing; returns true only when stepping ends in SQLITE_DONE, and
// any other code leaves its error in `ec`.
bool ListNames(sqlite3* db, const char* sql, int column, std::int64_t key, std::vector<std::wstring>& names,
               std::error_code& ec) {
  Statement s(db, sql, ec);
  if (!s) return false;
  s.Bind(1, key);
  int rc;
  while ((rc = s.Step(ec)) == SQLITE_ROW) names.push_back(FromUtf8(s.Text(column)));
  return rc == SQLITE_DONE;
}

// Prepares both statements once and reuses them for every key in the tree; ReadContent tests both
// before use.
struct ContentReader {
  ContentReader(sqlite3* db, std::error_code& ec)
      : values(db, "SELECT name, type, data FROM registry_values WHERE key = ?1 ORDER BY id", ec),
        subkeys(db, kSubkeys, ec) {}

  bool Read(std::int64_t key, SavedKey& content, std::error_code& ec) {
    // Reset before binding, because the same statement served the previous key, possibly the
    // parent.
    values.Reset();
    values.Bind(1, key);
    int rc;
    while ((rc = values.Step(ec)) == SQLITE_ROW) {
      SavedValue v;
      v.name = FromUtf8(values.Text(0));
      v.value.type = static_cast<std::uint32_t>(values.Int(1));
      v.value.data = values.Blob(2);
      content.values.push_back(std::move(v));
    }
    if (rc != SQLITE_DONE) return false;
    // Collect the subkeys first: the statement is reused by the recursion.
    std::vector<std::int64_t> ids;
    subkeys.Reset();
    subkeys.Bind(1, key);
    while ((rc = subkeys.Step(ec)) == SQLITE_ROW) {
      ids.push_back(subkeys.Int(0));
      content.subkeys.emplace_back().name = FromUtf8(subkeys.Text(1));
    }
    if (rc != SQLITE_DONE) return false;
    // ids[i] and content.subkeys[i] were pushed together, so each recursive read fills the
    // matching subkey.
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (!Read(ids[i], content.subkeys[i], ec)) return false;
    return true;
  }

  Statement values;
  Statement subkeys;
};

// Inserts in the order of `content`, so the new ids ascend in saved order and listings ordered by
// id return that order.
struct ContentWriter {
  ContentWriter(sqlite3* db, std::error_code& ec) : db_(db), values(db, kInsertValue, ec), keys(db, kInsertKey, ec) {}

  bool Write(std::int64_t key, const SavedKey& content, std::error_code& ec) {
    for (const SavedValue& v : content.values) {
      values.Reset();
      BindValue(values, key, v.name, v.value);
      if (!values.Run(ec)) return false;
    }
    for (const SavedKey& sub : content.subkeys) {
      keys.Reset();
      keys.Bind(1, key);
      keys.Bind(2, ToUtf8(sub.name));
      keys.Bind(3, FoldName(sub.name));
      if (!keys.Run(ec)) return false;
      // The new key's id must be taken right after its insert, before the recursion inserts that
      // key's values and subkeys.
      if (!Write(sqlite3_last_insert_rowid(db_), sub, ec)) return false;
    }
    return true;
  }

  sqlite3* db_;
  Statement values;
  Statement keys;
};

}  // namespace

// With no elements, the result is the root itself and `spelled` becomes empty.
std::optional<std::int64_t> FindKey(sqlite3* db, const std::vector<std::wstring>& elements, std::wstring* spelled,
                                    std::error_code& ec) {
  Statement find(db, kFindChild, ec);
  if (!find) return std::nullopt;
  std::int64_t id = kRootKeyId;
  std::wstring path;
  for (const std::wstring& element : elements) {
    find.Reset();
    find.Bind(1, id);
    find.Bind(2, FoldName(element));
    if (find.Step(ec) != SQLITE_ROW) return std::nullopt;  // missing key, or an error in `ec`
    id = find.Int(0);
    // Joins the stored spellings with backslashes; these can differ from `elements` wherever the
    // match was only by folded name.
    if (!path.empty()) path += L'\\';
    path += FromUtf8(find.Text(1));
  }
  // `spelled` is written only on success, so a missing key leaves it untouched.
  if (spelled != nullptr) *spelled = std::move(path);
  return id;
}

bool CreateKey(sqlite3* db, const std::vector<std::wstring>& elements, std::int64_t& id, std::wstring& spelled,
               bool& created, std::error_code& ec) {
  Statement find(db, kFindChild, ec);
  Statement insert(db, kInsertKey, ec);
  if (!find || !insert) return false;
  id = kRootKeyId;
  spelled.clear();
  created = false;
  for (const std::wstring& element : elements) {
    const std::string folded = FoldName(element);
    find.Reset();
    find.Bind(1, id);
    find.Bind(2, folded);
    // SQLITE_ROW means the element exists and SQLITE_DONE that it must be inserted; any other code
    // ends the call with its error in `ec`.
    const int rc = find.Step(ec);
    if (!spelled.empty()) spelled += L'\\';
    if (rc == SQLITE_ROW) {
      id = find.Int(0);
      spelled += FromUtf8(find.Text(1));
      // Reset for each existing element, so `created` describes only the last one: creating A\B
      // where only A exists gives true.
      created = false;
    } else if (rc == SQLITE_DONE) {
      insert.Reset();
      insert.Bind(1, id);
      insert.Bind(2, ToUtf8(element));
      insert.Bind(3, folded);
      // A failure here leaves elements inserted earlier in place; the caller's transaction decides
      // whether they stay.
      if (!insert.Run(ec)) return false;
      id = sqlite3_last_insert_rowid(db);
      spelled += element;
      created = true;
    } else {
      return false;
    }
  }
  return true;
}

bool KeyExists(sqlite3* db, std::int64_t id, bool& exists, std::error_code& ec) {
  Statement s(db, "SELECT 1 FROM registry_keys WHERE id = ?1", ec);
  if (!s) return false;
  s.Bind(1, id);
  const int rc = s.Step(ec);
  exists = rc == SQLITE_ROW;
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Values are deleted first, because deleting keys first would break the foreign key from
// registry_values. For key 5 with child 7 and grandchild 9, below is {7, 9}: values of 5, 7 and 9
// are removed, then keys 7 and 9, plus 5 when `withKey`.
bool DeleteContent(sqlite3* db, std::int64_t id, bool withKey, std::error_code& ec) {
  const std::string below = kBelow;
  Statement values(db, below + "DELETE FROM registry_values WHERE key = ?1 OR key IN below", ec);
  Statement keys(db,
                 below + (withKey ? "DELETE FROM registry_keys WHERE id = ?1 OR id IN below"
                                  : "DELETE FROM registry_keys WHERE id IN below"),
                 ec);
  if (!values || !keys) return false;
  values.Bind(1, id);
  keys.Bind(1, id);
  return values.Run(ec) && keys.Run(ec);
}

bool WriteValue(sqlite3* db, std::int64_t key, std::wstring_view name, const RegValue& value, std::error_code& ec) {
  Statement s(db, kUpsertValue, ec);
  if (!s) return false;
  BindValue(s, key, name, value);
  return s.Run(ec);
}

bool ReadValue(sqlite3* db, std::int64_t key, std::wstring_view name, std::optional<RegValue>& value,
               std::error_code& ec) {
  Statement s(db, "SELECT type, data FROM registry_values WHERE key = ?1 AND folded = ?2", ec);
  if (!s) return false;
  s.Bind(1, key);
  s.Bind(2, FoldName(name));
  const int rc = s.Step(ec);
  if (rc == SQLITE_ROW) {
    RegValue found;
    found.type = static_cast<std::uint32_t>(s.Int(0));
    found.data = s.Blob(1);
    value = std::move(found);
  } else {
    // Also cleared when stepping failed, so `value` never keeps an earlier result.
    value.reset();
  }
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool RemoveValue(sqlite3* db, std::int64_t key, std::wstring_view name, bool& removed, std::error_code& ec) {
  Statement s(db, "DELETE FROM registry_values WHERE key = ?1 AND folded = ?2", ec);
  if (!s) return false;
  s.Bind(1, key);
  s.Bind(2, FoldName(name));
  if (!s.Run(ec)) return false;
  // Counts the rows changed by the DELETE just run on this connection; zero means no value had
  // that folded name.
  removed = sqlite3_changes(db) > 0;
  return true;
}

bool ListValueNames(sqlite3* db, std::int64_t key, std::vector<std::wstring>& names, std::error_code& ec) {
  return ListNames(db, kValueNames, 0, key, names, ec);
}

bool ListSubkeyNames(sqlite3* db, std::int64_t key, std::vector<std::wstring>& names, std::error_code& ec) {
  return ListNames(db, kSubkeys, 1, key, names, ec);
}

// Appends to `content` rather than replacing it.
bool ReadContent(sqlite3* db, std::int64_t key, SavedKey& content, std::error_code& ec) {
  ContentReader reader(db, ec);
  return reader.values && reader.subkeys && reader.Read(key, content, ec);
}

// Uses plain inserts, so a value name already present in `key` makes the write fail.
bool WriteContent(sqlite3* db, std::int64_t key, const SavedKey& content, std::error_code& ec) {
  ContentWriter writer(db, ec);
  return writer.values && writer.keys && writer.Write(key, content, ec);
}

}  // namespace platform::registry
