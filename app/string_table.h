#pragma once
// The table of every interface text, generated at build time from
// res/strings.txt: twenty language blocks holding the same base ids.

#include <span>
#include <string_view>

struct StringTableEntry {
  int id;
  std::wstring_view text;
};

// The table built into the program, sorted by id, ids unique.
std::span<const StringTableEntry> BuiltInStringTable();

// The table the string functions read: the built-in one, or the one a
// ScopedStringTable put in place.
std::span<const StringTableEntry> ActiveStringTable();

// Makes `table` (sorted by id, ids unique) the active string table for its
// scope. Lets tests set up texts the shipped table does not have, such as an
// untranslated entry in a wizard language.
class ScopedStringTable {
 public:
  explicit ScopedStringTable(std::span<const StringTableEntry> table);
  ~ScopedStringTable();
  ScopedStringTable(const ScopedStringTable&) = delete;
  ScopedStringTable& operator=(const ScopedStringTable&) = delete;

 private:
  std::span<const StringTableEntry> previous_;
};
