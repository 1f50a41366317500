#pragma once
// Localized texts. Code names every text by its base id in the French block
// (1000 and up); the current language adds its block offset.

#include <initializer_list>
#include <string>
#include <string_view>

// The id of `baseId` in the current language, following "#" (untranslated)
// entries to English and then to French.
int LocalizedStringId(int baseId);

// The raw text of a string id; empty when the id has no text.
std::wstring LoadString(int id);

// The text of `baseId` in the current language (LocalizedStringId), with
// "%1", "%2"... replaced by the inserts in order.
std::wstring LoadLocalizedString(int baseId, std::initializer_list<std::wstring_view> inserts = {});

// Fills positional "%n" inserts the way the system's message formatter does.
std::wstring FormatInserts(std::wstring_view pattern, std::initializer_list<std::wstring_view> inserts);
