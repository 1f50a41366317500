// The language table, detection of the user's language and native names.
#include "app/languages.h"

#include <stdexcept>

#include "platform/locale.h"

namespace {

struct LanguageRow {
  std::uint16_t lcid;        // language identifier of the language
  int blockStart;            // first string id of the language's block
  bool wizard;               // the wizard can show the language
  std::uint16_t primary;     // user-locale primary language that selects it
};

// Indexed by LanguageCode. The string blocks are not in code order.
constexpr LanguageRow kLanguages[kLanguageCount] = {
    {0x040C, 1000, true, 0x0C},    // 0 French
    {0x0409, 2000, true, 0x09},    // 1 English
    {0x0407, 3000, true, 0x07},    // 2 German
    {0x0C0A, 4000, true, 0x0A},    // 3 Spanish
    {0x0816, 5000, true, 0x16},    // 4 Portuguese
    {0x0413, 7000, false, 0x13},   // 5 Dutch
    {0x0406, 8000, false, 0x06},   // 6 Danish
    {0x041F, 9000, true, 0x1F},    // 7 Turkish
    {0x0402, 11000, false, 0x02},  // 8 Bulgarian
    {0x0418, 12000, true, 0x18},   // 9 Romanian
    {0x0804, 10000, false, 0x04},  // 10 Chinese (Simplified)
    {0x0410, 6000, true, 0x10},    // 11 Italian
    {0x0405, 13000, false, 0x05},  // 12 Czech
    {0x0414, 14000, false, 0x14},  // 13 Norwegian
    {0x0408, 15000, false, 0x08},  // 14 Greek
    {0x0415, 16000, false, 0x15},  // 15 Polish
    {0x040D, 17000, false, 0x0D},  // 16 Hebrew
    {0x042A, 18000, false, 0x2A},  // 17 Vietnamese
    {0x0411, 19000, false, 0x11},  // 18 Japanese
    {0x040E, 20000, false, 0x0E},  // 19 Hungarian
};

// Codes come from the program itself or from values it checked; anything
// else is a fault of the caller.
const LanguageRow& Row(LanguageCode code) {
  if (!IsValidLanguage(code)) throw std::out_of_range("language code out of range");
  return kLanguages[code];
}

// The language a user language identifier selects, or -1.
LanguageCode LanguageOfUserLanguage(std::uint16_t languageId) {
  const std::uint16_t primary = platform::PrimaryLanguage(languageId);
  for (LanguageCode code = 0; code < kLanguageCount; ++code) {
    if (kLanguages[code].primary != primary) continue;
    // Only the PRC and Singapore variants of Chinese are Simplified Chinese.
    if (code == kChineseSimplified) {
      const std::uint16_t sub = platform::SubLanguage(languageId);
      if (sub != 2 && sub != 4) return -1;
    }
    return code;
  }
  return -1;
}

}  // namespace

bool InLanguageSet(LanguageSet set, LanguageCode code) {
  return IsValidLanguage(code) && (set & (LanguageSet{1} << code)) != 0;
}

LanguageCode DetectLanguage(LanguageSet set) {
  const LanguageCode detected = LanguageOfUserLanguage(platform::UserDefaultLanguageId());
  if (InLanguageSet(set, detected)) return detected;
  return InLanguageSet(set, kEnglish) ? kEnglish : kFrench;
}

bool IsWizardLanguage(LanguageCode code) { return IsValidLanguage(code) && kLanguages[code].wizard; }

std::uint16_t LanguageLcid(LanguageCode code) { return Row(code).lcid; }

int LanguageStringOffset(LanguageCode code) { return Row(code).blockStart - 1000; }

std::uint32_t LanguageUserLcid(LanguageCode code) {
  const platform::Lcid user = platform::UserDefaultLcid();
  return (user & 0xFFFF) == LanguageLcid(code) ? user : LanguageLcid(code);
}

std::wstring LanguageNativeName(LanguageCode code) { return platform::NativeLanguageName(LanguageUserLcid(code)); }
