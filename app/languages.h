#pragma once
// The twenty interface languages of the string table, the process-wide
// current language and the switch between languages.

#include <cstdint>
#include <string>

// Interface language, 0 to 19 (French 0, English 1, German 2, Spanish 3, ...).
using LanguageCode = std::int32_t;

inline constexpr LanguageCode kFrench = 0;
inline constexpr LanguageCode kEnglish = 1;
inline constexpr LanguageCode kGerman = 2;
inline constexpr LanguageCode kSpanish = 3;
inline constexpr LanguageCode kPortuguese = 4;
inline constexpr LanguageCode kDutch = 5;
inline constexpr LanguageCode kDanish = 6;
inline constexpr LanguageCode kTurkish = 7;
inline constexpr LanguageCode kBulgarian = 8;
inline constexpr LanguageCode kRomanian = 9;
inline constexpr LanguageCode kChineseSimplified = 10;
inline constexpr LanguageCode kItalian = 11;
inline constexpr LanguageCode kCzech = 12;
inline constexpr LanguageCode kNorwegian = 13;
inline constexpr LanguageCode kGreek = 14;
inline constexpr LanguageCode kPolish = 15;
inline constexpr LanguageCode kHebrew = 16;
inline constexpr LanguageCode kVietnamese = 17;
inline constexpr LanguageCode kJapanese = 18;
inline constexpr LanguageCode kHungarian = 19;
inline constexpr LanguageCode kLanguageCount = 20;

// Bit set of languages: bit n stands for language n.
using LanguageSet = std::uint32_t;
// French, English, German and Spanish: the languages the product ships in.
inline constexpr LanguageSet ProductLanguages = 0x0F;

// Whether `code` is one of the twenty languages (0 to 19).
constexpr bool IsValidLanguage(LanguageCode code) { return code >= 0 && code < kLanguageCount; }
// Whether `set` holds `code`; false for codes outside 0 to 19.
bool InLanguageSet(LanguageSet set, LanguageCode code);

// The language the primary language of the user's default locale selects
// (Chinese only for its PRC and Singapore variants), if `set` holds it;
// otherwise English when the set holds English, else French.
LanguageCode DetectLanguage(LanguageSet set);

// Whether the wizard can show the language: French, English, German, Spanish,
// Portuguese, Turkish, Romanian and Italian. False for codes outside 0 to 19.
bool IsWizardLanguage(LanguageCode code);

// The functions below take a valid code and throw std::out_of_range for any
// other: codes reach them only from the program itself or after a check.

// The 16-bit language identifier of `code` (French 0x040C, English 0x0409...).
std::uint16_t LanguageLcid(LanguageCode code);
// String id offset of the language's block: its block start minus 1000
// (the blocks are not in code order: Italian starts at 6000).
int LanguageStringOffset(LanguageCode code);
// The user's own locale identifier when its language identifier (low 16 bits)
// is the language's, else LanguageLcid(code): French-Canadian users keep
// 0x0C0C for French, everybody else gets the language's own identifier.
std::uint32_t LanguageUserLcid(LanguageCode code);
// Native name of the language with its first letter upper-cased by its own
// rules ("Français", "Deutsch"); empty when the locale database has none.
std::wstring LanguageNativeName(LanguageCode code);

// The process-wide interface language, created French on first use.
class CurrentLanguageState {
 public:
  LanguageCode Code() const { return code_; }
  // LanguageUserLcid(Code()) at the time the language was made current.
  std::uint32_t Lcid() const { return lcid_; }
  // The language is written right to left.
  bool RightToLeft() const { return rightToLeft_; }

 private:
  friend const CurrentLanguageState& CurrentLanguage();
  friend void SetCurrentLanguage(LanguageCode code);
  LanguageCode code_ = kFrench;
  std::uint32_t lcid_ = 0;
  bool rightToLeft_ = false;
};

// The current language. Its creation on first use makes French current and
// switches the process locale to French, as SetCurrentLanguage does.
// Single-threaded: only the user-interface thread changes it.
const CurrentLanguageState& CurrentLanguage();

// Makes `code` current. When the code changes, the process locale follows:
// the C categories LC_CTYPE, LC_COLLATE, LC_TIME and LC_MONETARY and the C++
// global locale switch to the language's locale (the user's own locale when
// it has the language's primary language), LC_NUMERIC stays "C". A locale the
// machine lacks falls back to the user's default, then to the classic locale.
// Throws std::out_of_range for a code outside 0 to 19 and changes nothing.
void SetCurrentLanguage(LanguageCode code);
