#pragma once
// Localized texts. Code names every text by its base id in the French block
// (1000 and up); the current language adds its block offset.

#include <initializer_list>
#include <string>
#include <string_view>

// The id of `baseId` in the current language: a language the wizard cannot
// show reads the English block; an untranslated entry (the text "#") falls
// back to English and then to French. An id without text is not "#" and is
// returned as it is.
int LocalizedStringId(int baseId);

// The raw text of a string id; empty when the id has no text.
std::wstring LoadString(int id);

// The text of `baseId` in the current language (LocalizedStringId); with
// inserts, filled by FormatInserts. Without inserts the text is returned
// as stored. Empty when the id has no text.
std::wstring LoadLocalizedString(int baseId, std::initializer_list<std::wstring_view> inserts = {});

// Fills positional inserts the way the system's message formatter does:
// - "%1" to "%99" stand for the inserts in any order, as often as wanted; one
//   or two digits are read ("%10" is insert 10, "%123" is insert 12 then "3");
//   a number without insert ("%3" with two inserts) stays as written;
// - "%%" gives "%";
// - a "%" before anything else ("%0", "%n", "% ", a final "%") stays as is;
// - inserted text is copied as it is, never scanned for placeholders.
// Printf-style insert formats ("%1!d!") are not supported: "!d!" stays.
std::wstring FormatInserts(std::wstring_view pattern, std::initializer_list<std::wstring_view> inserts);
