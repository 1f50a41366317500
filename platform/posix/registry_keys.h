#pragma once
// Linux: the statements that read and change keys and values in the
// registry database. Callers hold the transaction where several statements
// must act as one; names are checked by the caller (registry_names.h).

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/posix/registry_backup.h"
#include "platform/posix/registry_sqlite.h"
#include "platform/registry.h"

namespace platform::registry {

// The id of the key at `elements` below HKLM and, in `spelled`, its path as
// its elements were created. Nothing, without error, when a key is missing.
std::optional<std::int64_t> FindKey(sqlite3* db, const std::vector<std::wstring>& elements, std::wstring* spelled,
                                    std::error_code& ec);
// Finds or creates every element; `created` tells whether the last one was new.
bool CreateKey(sqlite3* db, const std::vector<std::wstring>& elements, std::int64_t& id, std::wstring& spelled,
               bool& created, std::error_code& ec);
bool KeyExists(sqlite3* db, std::int64_t id, bool& exists, std::error_code& ec);
// Removes the key's values and subkeys with everything below them, and the
// key itself when `withKey`.
bool DeleteContent(sqlite3* db, std::int64_t id, bool withKey, std::error_code& ec);

bool WriteValue(sqlite3* db, std::int64_t key, std::wstring_view name, const RegValue& value, std::error_code& ec);
bool ReadValue(sqlite3* db, std::int64_t key, std::wstring_view name, std::optional<RegValue>& value,
               std::error_code& ec);
bool RemoveValue(sqlite3* db, std::int64_t key, std::wstring_view name, bool& removed, std::error_code& ec);
bool ListValueNames(sqlite3* db, std::int64_t key, std::vector<std::wstring>& names, std::error_code& ec);
bool ListSubkeyNames(sqlite3* db, std::int64_t key, std::vector<std::wstring>& names, std::error_code& ec);

// The key's whole content, for a save.
bool ReadContent(sqlite3* db, std::int64_t key, SavedKey& content, std::error_code& ec);
// Adds `content` (values and subkeys) to a key that has none.
bool WriteContent(sqlite3* db, std::int64_t key, const SavedKey& content, std::error_code& ec);

}  // namespace platform::registry
