// Linux: locale data from ICU, process locales through the C library.
#include "platform/locale.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace platform {
namespace {

constexpr int kNameCapacity = ULOC_FULLNAME_CAPACITY;

// The locale the environment names, as the C library reads it for messages.
std::string EnvironmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// "fr_CA.UTF-8" -> "fr_CA"; empty when ICU refuses the name.
std::string Canonical(const std::string& posixName) {
  char buffer[kNameCapacity] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_canonicalize(posixName.c_str(), buffer, kNameCapacity, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return {};
  return buffer;
}

// A locale without country ("fr", "zh") gets its most likely one ("fr_FR",
// "zh_CN"), as a user's locale always names a country.
std::string WithCountry(const std::string& locale) {
  char country[ULOC_COUNTRY_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getCountry(locale.c_str(), country, ULOC_COUNTRY_CAPACITY, &status);
  if (U_FAILURE(status) || country[0] != '\0') return locale;

  char likely[kNameCapacity] = {};
  char language[ULOC_LANG_CAPACITY] = {};
  status = U_ZERO_ERROR;
  uloc_addLikelySubtags(locale.c_str(), likely, kNameCapacity, &status);
  uloc_getCountry(likely, country, ULOC_COUNTRY_CAPACITY, &status);
  uloc_getLanguage(locale.c_str(), language, ULOC_LANG_CAPACITY, &status);
  if (U_FAILURE(status) || country[0] == '\0' || language[0] == '\0') return locale;
  return std::string(language) + "_" + country;
}

std::string IcuNameOfLcid(Lcid lcid) {
  if (lcid == 0) return {};
  char buffer[kNameCapacity] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getLocaleForLCID(lcid, buffer, kNameCapacity, &status);
  if (U_FAILURE(status) || length <= 0 || status == U_STRING_NOT_TERMINATED_WARNING) return {};
  const std::string name(buffer, static_cast<std::size_t>(length));
  return name == "root" ? std::string() : name;
}

// Sets the four language-dependent categories; on any refusal leaves them
// all at "C" and answers false.
bool SetLanguageCategories(const char* name) {
  for (int category : {LC_CTYPE, LC_COLLATE, LC_TIME, LC_MONETARY}) {
    if (std::setlocale(category, name) == nullptr) {
      std::setlocale(LC_ALL, "C");
      return false;
    }
  }
  return true;
}

// The C library's name of the first locale among the candidates it accepts:
// "fr_FR" as UTF-8, as it stands, then the user's default from the
// environment. Leaves LC_ALL at "C".
std::string ResolveProcessLocale(const std::string& name) {
  std::vector<std::string> candidates;
  if (!name.empty()) {
    candidates.push_back(name + ".UTF-8");
    candidates.push_back(name);
  }
  candidates.emplace_back();  // the user's default
  std::string resolved = "C";
  for (const std::string& candidate : candidates) {
    std::setlocale(LC_ALL, "C");
    if (SetLanguageCategories(candidate.c_str())) {
      resolved = std::setlocale(LC_CTYPE, nullptr);
      break;
    }
  }
  std::setlocale(LC_ALL, "C");
  return resolved;
}

}  // namespace

Lcid UserDefaultLcid() {
  const std::string environment = EnvironmentLocaleName();
  if (environment.empty() || environment == "C" || environment == "POSIX" ||
      environment.rfind("C.", 0) == 0)
    return kEnglishUnitedStatesLcid;
  const std::string canonical = Canonical(environment);
  if (canonical.empty()) return kEnglishUnitedStatesLcid;
  const Lcid lcid = uloc_getLCID(WithCountry(canonical).c_str());
  return lcid != 0 ? lcid : kEnglishUnitedStatesLcid;
}

std::uint16_t UserDefaultLanguageId() { return static_cast<std::uint16_t>(UserDefaultLcid() & 0xFFFF); }

std::string LocaleNameOfLcid(Lcid lcid) { return IcuNameOfLcid(lcid); }

std::wstring NativeLanguageName(Lcid lcid) {
  const std::string locale = IcuNameOfLcid(lcid);
  if (locale.empty()) return {};
  UChar name[256] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getDisplayLanguage(locale.c_str(), locale.c_str(), name, 256, &status);
  // Without data ICU answers with the language code itself and this warning.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING ||
      status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
    return {};

  // Upper-case the first character (a code point; following combining marks
  // are left as they are) by the locale's own rules ("i" becomes "İ" in Turkish).
  int32_t firstEnd = 0;
  UChar32 first = 0;
  U16_NEXT(name, firstEnd, length, first);
  (void)first;
  UChar upper[8] = {};
  status = U_ZERO_ERROR;
  const int32_t upperLength = u_strToUpper(upper, 8, name, firstEnd, locale.c_str(), &status);
  std::u16string result;
  if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING && upperLength > 0)
    result.assign(upper, upper + upperLength);
  else
    result.assign(name, name + firstEnd);
  result.append(name + firstEnd, name + length);
  return FromUtf16(result);
}

std::optional<bool> IsRightToLeft(Lcid lcid) {
  const std::string locale = IcuNameOfLcid(lcid);
  if (locale.empty()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const ULayoutType layout = uloc_getCharacterOrientation(locale.c_str(), &status);
  if (U_FAILURE(status) || layout == ULOC_LAYOUT_UNKNOWN) return std::nullopt;
  return layout == ULOC_LAYOUT_RTL;
}

std::string SwitchProcessLocale(const std::string& name) {
  const std::string resolved = ResolveProcessLocale(name);

  // The C++ global locale first: setting a named global locale also resets
  // every C category, which the calls below then put right.
  std::locale global = std::locale::classic();
  if (resolved != "C") {
    try {
      global = std::locale(std::locale(resolved), std::locale::classic(), std::locale::numeric);
    } catch (const std::runtime_error&) {
      // The C++ library refuses a name the C library took: keep the classic one.
    }
  }
  std::locale::global(global);

  std::setlocale(LC_ALL, "C");
  if (resolved != "C") SetLanguageCategories(resolved.c_str());
  return resolved;
}

}  // namespace platform
