#pragma once
// Sets the variables that name the user's locale (LC_ALL, LC_MESSAGES, LANG)
// for one test and puts the former values back afterwards, together with the
// process locale that the code under test may have switched.

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

namespace qvtest {

class ScopedLocaleEnvironment {
 public:
  // nullptr leaves a variable unset.
  ScopedLocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
    Set("LC_ALL", lcAll);
    Set("LC_MESSAGES", lcMessages);
    Set("LANG", lang);
  }
  // Only LANG set.
  explicit ScopedLocaleEnvironment(const char* lang) : ScopedLocaleEnvironment(nullptr, nullptr, lang) {}

  ~ScopedLocaleEnvironment() {
    for (const Saved& saved : saved_) {
      if (saved.value)
        ::setenv(saved.name, saved.value->c_str(), 1);
      else
        ::unsetenv(saved.name);
    }
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }

  ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
  ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };

  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_[count_++] = Saved{name, old ? std::optional<std::string>(old) : std::nullopt};
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }

  Saved saved_[3] = {};
  int count_ = 0;
};

}  // namespace qvtest
