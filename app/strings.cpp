// String lookup in the string table, language fallback and insert formatting.
#include "app/strings.h"

#include <algorithm>
#include <vector>

#include "app/languages.h"
#include "app/string_table.h"

namespace {

// As a function-local static, the table is set on first use. It is returned by reference so that
// ScopedStringTable can swap it.
std::span<const StringTableEntry>& ActiveTable() {
  static std::span<const StringTableEntry> table = BuiltInStringTable();
  return table;
}

// The text that marks an entry nobody has translated yet.
constexpr std::wstring_view kUntranslated = L"#";

// This compares the raw entry. An id missing from the table gives an empty string, which counts as
// translated.
bool IsUntranslated(int id) { return LoadString(id) == kUntranslated; }

}  // namespace

std::span<const StringTableEntry> ActiveStringTable() { return ActiveTable(); }

// Saving the current table before replacing it makes nested scopes restore in reverse order.
ScopedStringTable::ScopedStringTable(std::span<const StringTableEntry> table) : previous_(ActiveTable()) {
  ActiveTable() = table;
}

ScopedStringTable::~ScopedStringTable() { ActiveTable() = previous_; }

std::wstring LoadString(int id) {
  const std::span<const StringTableEntry> table = ActiveTable();
  // lower_bound relies on the table being sorted by id with unique ids.
  const auto found = std::lower_bound(table.begin(), table.end(), id,
                                      [](const StringTableEntry& entry, int key) { return entry.id < key; });
  if (found == table.end() || found->id != id) return {};
  return std::wstring(found->text);
}

int LocalizedStringId(int baseId) {
  LanguageCode language = CurrentLanguage().Code();
  // Languages the wizard cannot show, such as Dutch, fall back to English before any lookup.
  if (!IsWizardLanguage(language)) language = kEnglish;
  const int id = baseId + LanguageStringOffset(language);
  // French is used even when its entry is "#". For other languages an untranslated entry moves on
  // to the fallbacks: English goes to the base id, and the rest try English's block, then the base
  // id.
  if (language == kFrench || !IsUntranslated(id)) return id;
  if (language == kEnglish) return baseId;
  const int english = baseId + LanguageStringOffset(kEnglish);
  return IsUntranslated(english) ? baseId : english;
}

std::wstring LoadLocalizedString(int baseId, std::initializer_list<std::wstring_view> inserts) {
  std::wstring text = LoadString(LocalizedStringId(baseId));
  if (inserts.size() == 0) return text;
  return FormatInserts(text, inserts);
}

std::wstring FormatInserts(std::wstring_view pattern, std::initializer_list<std::wstring_view> inserts) {
  const std::vector<std::wstring_view> values(inserts);
  std::wstring out;
  out.reserve(pattern.size());
  std::size_t i = 0;
  while (i < pattern.size()) {
    const wchar_t c = pattern[i];
    // A lone % at the very end is copied as it stands.
    if (c != L'%' || i + 1 == pattern.size()) {
      out += c;
      ++i;
      continue;
    }
    const wchar_t next = pattern[i + 1];
    if (next == L'%') {
      out += L'%';
      i += 2;
      continue;
    }
    if (next < L'1' || next > L'9') {
      out += c;  // not a placeholder; what follows is copied as ordinary text
      ++i;
      continue;
    }
    std::size_t end = i + 2;
    std::size_t number = static_cast<std::size_t>(next - L'0');
    // At most two digits are read, so %10 means insert 10 and not insert 1 followed by "0".
    if (end < pattern.size() && pattern[end] >= L'0' && pattern[end] <= L'9') {
      number = number * 10 + static_cast<std::size_t>(pattern[end] - L'0');
      ++end;
    }
    // Example with two inserts: in "%1 of %3", %1 becomes the first insert, while %3 is out of
    // range and is copied unchanged as "%3".
    if (number <= values.size())
      out += values[number - 1];
    else
      out += pattern.substr(i, end - i);
    i = end;
  }
  return out;
}
