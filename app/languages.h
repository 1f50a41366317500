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
inline constexpr LanguageCode kLanguageCount = 20;

// Bit set of languages: bit n stands for language n.
using LanguageSet = std::uint32_t;
// French, English, German and Spanish: the languages the product ships in.
inline constexpr LanguageSet ProductLanguages = 0x0F;

// The language the user's default locale selects, if it is in `set`;
// otherwise English when the set holds it, else French.
LanguageCode DetectLanguage(LanguageSet set);

bool IsWizardLanguage(LanguageCode code);
// The 16-bit language identifier of `code` (French 0x040C, English 0x0409...).
std::uint16_t LanguageLcid(LanguageCode code);
// String id offset of the language's block (its block start minus 1000).
int LanguageStringOffset(LanguageCode code);
// Native name of the language with its first letter upper-cased ("Français");
// empty when the locale database has none.
std::wstring LanguageNativeName(LanguageCode code);

// The process-wide interface language, created French on first use.
class CurrentLanguageState {
 public:
  LanguageCode Code() const { return code_; }
  // The user's own locale identifier when its language part is the
  // language's, else LanguageLcid(Code()).
  std::uint32_t Lcid() const { return lcid_; }
  bool RightToLeft() const { return rightToLeft_; }

 private:
  friend const CurrentLanguageState& CurrentLanguage();
  friend void SetCurrentLanguage(LanguageCode code);
  LanguageCode code_ = kFrench;
  std::uint32_t lcid_ = 0;
  bool rightToLeft_ = false;
};

const CurrentLanguageState& CurrentLanguage();
// Makes `code` current and switches the process locale to it.
void SetCurrentLanguage(LanguageCode code);
