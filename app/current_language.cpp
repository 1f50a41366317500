// The process-wide current language and the switch of the process locale.
#include <stdexcept>

#include "app/languages.h"
#include "platform/locale.h"

namespace {

// The locale the process uses for `code`: the user's own when it has the
// language's primary language (a French-Canadian user keeps fr_CA), else the
// language's. An identifier without name gives the empty name, which stands
// for the user's default locale.
std::string ProcessLocaleName(LanguageCode code) {
  const platform::Lcid user = platform::UserDefaultLcid();
  const bool usersOwn = platform::PrimaryLanguage(user) == platform::PrimaryLanguage(LanguageLcid(code));
  return platform::LocaleNameOfLcid(usersOwn ? user : LanguageLcid(code));
}

}  // namespace

const CurrentLanguageState& CurrentLanguage() {
  // Created on first use; kept until the process ends.
  static CurrentLanguageState state;
  static bool created = false;
  if (!created) {
    created = true;
    state.lcid_ = LanguageUserLcid(kFrench);
    platform::SwitchProcessLocale(ProcessLocaleName(kFrench));
  }
  return state;
}

void SetCurrentLanguage(LanguageCode code) {
  if (!IsValidLanguage(code)) throw std::out_of_range("language code out of range");
  // The state itself is not const; only its readers see it so.
  auto& state = const_cast<CurrentLanguageState&>(CurrentLanguage());
  if (code != state.code_) platform::SwitchProcessLocale(ProcessLocaleName(code));
  state.code_ = code;
  state.lcid_ = LanguageUserLcid(code);
  // The locale database's writing direction; without it only Hebrew is.
  state.rightToLeft_ = platform::IsRightToLeft(LanguageLcid(code)).value_or(code == kHebrew);
}
