#pragma once
// Locale data of the system: the user's default locale as a locale identifier
// (LCID), names and writing direction of locales, and the switch of the
// process-wide C and C++ locales.
//
// An LCID holds the 16-bit language identifier in its low bits: the primary
// language in bits 0-9 and the sub-language (country variant) in bits 10-15.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using Lcid = std::uint32_t;

// U.S. English, the identifier of a user without a usable locale.
inline constexpr Lcid kEnglishUnitedStatesLcid = 0x0409;

// The user's default locale identifier. The locale is named by the first
// non-empty one of LC_ALL, LC_MESSAGES and LANG ("fr_CA.UTF-8", "de_DE@euro",
// "zh"); a name without a country takes the most likely one ("fr" is France).
// "C", "POSIX", an unset environment and a language without identifier all
// give U.S. English (0x0409), the neutral choice of a machine nobody localised.
Lcid UserDefaultLcid();

// The language identifier (low 16 bits) of UserDefaultLcid().
std::uint16_t UserDefaultLanguageId();

// The primary language (bits 0-9) of a language identifier or LCID.
constexpr std::uint16_t PrimaryLanguage(Lcid lcid) { return static_cast<std::uint16_t>(lcid & 0x3FF); }
// The sub-language (bits 10-15) of a language identifier or LCID.
constexpr std::uint16_t SubLanguage(Lcid lcid) { return static_cast<std::uint16_t>((lcid >> 10) & 0x3F); }

// The locale name of an identifier ("fr_FR" for 0x040C); empty when the
// locale database does not know the identifier.
std::string LocaleNameOfLcid(Lcid lcid);

// The name of the locale's language written in that language, its first
// character upper-cased by the rules of the locale ("Français" for 0x040C);
// empty when the locale database has no such name.
std::wstring NativeLanguageName(Lcid lcid);

// Whether the locale's script is written right to left; nothing when the
// locale database cannot tell.
std::optional<bool> IsRightToLeft(Lcid lcid);

// Switches the process locale to the locale `name` ("fr_FR"; empty: the
// user's default): LC_ALL is first reset to "C", then LC_CTYPE, LC_COLLATE,
// LC_TIME and LC_MONETARY follow the locale while LC_NUMERIC stays "C"; the
// C++ global locale is rebuilt from the same locale with the classic numeric
// facets. A locale the machine does not have falls back to the user's default
// and then to the classic locale; nothing throws. Returns the name of the
// locale that was applied ("C" for the classic one).
std::string SwitchProcessLocale(const std::string& name);

}  // namespace platform
