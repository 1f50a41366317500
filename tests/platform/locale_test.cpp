/*
 * Tests how the user's default locale identifier is derived from the POSIX environment, how an
 * identifier splits into parts and maps to names and script direction, and how SwitchProcessLocale
 * applies a locale to both the C and the C++ global state. ScopedLocaleEnvironment sets LC_ALL,
 * LC_MESSAGES and LANG for one scope, and a null argument stands for an unset variable, as the
 * "(unset)" messages show. The switching tests read each category back with setlocale queries.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "support/locale_environment.h"

namespace {

using qvtest::ScopedLocaleEnvironment;

// One row per environment: null means the variable is unset and "" that it is set but empty;
// expected is what UserDefaultLcid must return.
struct EnvironmentCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  platform::Lcid expected;
};

class UserDefaultLcidTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(UserDefaultLcidTest, ReadsTheFirstNonEmptyVariable) {
  const EnvironmentCase& c = GetParam();
  ScopedLocaleEnvironment environment(c.lcAll, c.lcMessages, c.lang);
  EXPECT_EQ(platform::UserDefaultLcid(), c.expected)
      << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
      << " LANG=" << (c.lang ? c.lang : "(unset)");
  // The language id is the low 16 bits of the identifier, so for de_DE@collation=phonebook 0x10407
  // gives 0x0407.
  EXPECT_EQ(platform::UserDefaultLanguageId(), c.expected & 0xFFFF);
}

// The POSIX row near the end shows that a set C-like LC_ALL is not skipped like an empty one: it
// ends the search and gives the U.S. English fallback, although LANG is French.
INSTANTIATE_TEST_SUITE_P(
    Environments, UserDefaultLcidTest,
    ::testing::Values(
        // Order of the variables: LC_ALL, then LC_MESSAGES, then LANG; empty ones are skipped.
        EnvironmentCase{"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", 0x0407},
        EnvironmentCase{nullptr, "fr_FR.UTF-8", "es_ES.UTF-8", 0x040C},
        EnvironmentCase{"", "", "es_ES.UTF-8", 0x0C0A},
        EnvironmentCase{"", "it_IT", nullptr, 0x0410},
        // Code sets and modifiers of POSIX names.
        EnvironmentCase{nullptr, nullptr, "fr_CA.UTF-8", 0x0C0C},
        EnvironmentCase{nullptr, nullptr, "de_DE@euro", 0x0407},
        EnvironmentCase{nullptr, nullptr, "fr_FR.ISO-8859-1", 0x040C},
        EnvironmentCase{nullptr, nullptr, "de_DE@collation=phonebook", 0x10407},
        // Chinese variants keep their country.
        EnvironmentCase{nullptr, nullptr, "zh_CN.UTF-8", 0x0804},
        EnvironmentCase{nullptr, nullptr, "zh_SG", 0x1004},
        EnvironmentCase{nullptr, nullptr, "zh_TW.UTF-8", 0x0404},
        // A language without country takes its most likely one.
        EnvironmentCase{nullptr, nullptr, "fr", 0x040C},
        EnvironmentCase{nullptr, nullptr, "zh", 0x0804},
        EnvironmentCase{nullptr, nullptr, "pt", 0x0416},
        // No usable locale: U.S. English.
        EnvironmentCase{nullptr, nullptr, nullptr, 0x0409},
        EnvironmentCase{"", "", "", 0x0409},
        EnvironmentCase{nullptr, nullptr, "C", 0x0409},
        EnvironmentCase{nullptr, nullptr, "C.UTF-8", 0x0409},
        EnvironmentCase{"POSIX", nullptr, "fr_FR.UTF-8", 0x0409},
        EnvironmentCase{nullptr, nullptr, "xx_YY.UTF-8", 0x0409},
        EnvironmentCase{nullptr, nullptr, "eo", 0x0409}));

// Each name is over 400 characters; in the second the language part itself is that long, and the
// result must be the U.S. English fallback constant.
TEST(UserDefaultLcid, OverlongNamesDoNotOverflow) {
  {
    // The code set is dropped before the name is looked up.
    const std::string name = "fr_FR." + std::string(400, 'x');
    ScopedLocaleEnvironment environment(name.c_str());
    EXPECT_EQ(platform::UserDefaultLcid(), 0x040Cu);
  }
  {
    const std::string name = std::string(400, 'f') + "_FR.UTF-8";
    ScopedLocaleEnvironment environment(name.c_str());
    EXPECT_EQ(platform::UserDefaultLcid(), platform::kEnglishUnitedStatesLcid);
  }
}

TEST(LocaleLanguageParts, SplitPrimaryAndSubLanguage) {
  // The expected parts fit a split where the low ten bits are the primary language and the next
  // six the sub-language: 0x0C0C gives 0x0C, and 0x0C0C >> 10 is 3.
  EXPECT_EQ(platform::PrimaryLanguage(0x0C0C), 0x0C);
  EXPECT_EQ(platform::SubLanguage(0x0C0C), 3);
  EXPECT_EQ(platform::PrimaryLanguage(0x1004), 0x04);
  EXPECT_EQ(platform::SubLanguage(0x1004), 4);
  // Sort bits above the language identifier do not leak into the parts.
  EXPECT_EQ(platform::PrimaryLanguage(0x10407), 0x07);
  // 0x10407 & 0xFFFF is 0x0407, and 0x0407 >> 10 is 1.
  EXPECT_EQ(platform::SubLanguage(0x10407), 1);
}

TEST(LocaleNameOfLcid, NamesKnownIdentifiersOnly) {
  EXPECT_EQ(platform::LocaleNameOfLcid(0x040C), "fr_FR");
  EXPECT_EQ(platform::LocaleNameOfLcid(0x0C0C), "fr_CA");
  EXPECT_EQ(platform::LocaleNameOfLcid(0x0816), "pt_PT");
  EXPECT_EQ(platform::LocaleNameOfLcid(0x0804), "zh_CN");
  // Zero and an unlisted identifier both give an empty name.
  EXPECT_EQ(platform::LocaleNameOfLcid(0), "");
  EXPECT_EQ(platform::LocaleNameOfLcid(0x1234), "");
}

TEST(NativeLanguageName, IsTheNameInTheLanguageItselfCapitalised) {
  struct Case {
    platform::Lcid lcid;
    const wchar_t* name;
  };
  const Case cases[] = {
      {0x040C, L"Français"}, {0x0407, L"Deutsch"}, {0x0C0A, L"Español"},
      {0x0816, L"Português"}, {0x041F, L"Türkçe"},  {0x0405, L"Čeština"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::NativeLanguageName(c.lcid), c.name) << std::hex << c.lcid;
  // A caseless script stays as it is.
  EXPECT_EQ(platform::NativeLanguageName(0x040D), L"עברית");
  EXPECT_EQ(platform::NativeLanguageName(0x1234), L"");
}

TEST(IsRightToLeft, FollowsTheScript) {
  EXPECT_EQ(platform::IsRightToLeft(0x040D), std::optional<bool>(true));
  EXPECT_EQ(platform::IsRightToLeft(0x040C), std::optional<bool>(false));
  EXPECT_EQ(platform::IsRightToLeft(0x0411), std::optional<bool>(false));
  // An identifier whose script is not known gives nullopt, so callers can tell unknown apart from
  // left-to-right.
  EXPECT_EQ(platform::IsRightToLeft(0x1234), std::nullopt);
}

// Reads a category's current name: setlocale with a null locale only queries and changes nothing.
std::string Category(int category) { return std::setlocale(category, nullptr); }

TEST(SwitchProcessLocale, MissingLocaleFallsBackToTheUsersDefault) {
  ScopedLocaleEnvironment environment("C.UTF-8");
  // qq_QQ is not installed, so the call falls back to the environment's C.UTF-8 and returns the
  // name it actually applied.
  const std::string applied = platform::SwitchProcessLocale("qq_QQ");
  EXPECT_EQ(applied, "C.UTF-8");
  for (int category : {LC_CTYPE, LC_COLLATE, LC_TIME, LC_MONETARY}) EXPECT_EQ(Category(category), "C.UTF-8");
  // LC_NUMERIC is kept at C while the other categories follow the applied locale.
  EXPECT_EQ(Category(LC_NUMERIC), "C");
}

TEST(SwitchProcessLocale, MissingUserDefaultFallsBackToClassic) {
  ScopedLocaleEnvironment environment("qq_ZZ.UTF-8");
  // Neither the requested nor the environment's locale exists; the call must not throw, and it
  // must leave both the C categories and the C++ global locale classic.
  EXPECT_NO_THROW(EXPECT_EQ(platform::SwitchProcessLocale("qq_QQ"), "C"));
  EXPECT_EQ(Category(LC_CTYPE), "C");
  EXPECT_EQ(Category(LC_NUMERIC), "C");
  EXPECT_EQ(std::locale(), std::locale::classic());
}

TEST(SwitchProcessLocale, EmptyNameIsTheUsersDefault) {
  ScopedLocaleEnvironment environment("C.UTF-8");
  EXPECT_EQ(platform::SwitchProcessLocale(""), "C.UTF-8");
  EXPECT_EQ(Category(LC_TIME), "C.UTF-8");
}

TEST(SwitchProcessLocale, NumbersStayClassicInTheGlobalLocale) {
  ScopedLocaleEnvironment environment("C.UTF-8");
  platform::SwitchProcessLocale("C");  // tried as "C.UTF-8" first
  EXPECT_EQ(Category(LC_CTYPE), "C.UTF-8");
  EXPECT_EQ(Category(LC_NUMERIC), "C");
  const std::locale global;
  EXPECT_TRUE(std::has_facet<std::ctype<wchar_t>>(global));
  EXPECT_EQ(std::use_facet<std::numpunct<char>>(global).decimal_point(), '.');
  EXPECT_EQ(std::use_facet<std::numpunct<char>>(global).grouping(), "");
}

TEST(SwitchProcessLocale, InstalledLocaleKeepsClassicNumbers) {
  ScopedLocaleEnvironment environment("C.UTF-8");
  // Probing with setlocale tells whether de_DE.UTF-8 exists on this machine before the test relies
  // on it.
  if (std::setlocale(LC_CTYPE, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(platform::SwitchProcessLocale("de_DE"), "de_DE.UTF-8");
  EXPECT_EQ(Category(LC_MONETARY), "de_DE.UTF-8");
  EXPECT_EQ(Category(LC_NUMERIC), "C");
  const std::locale global;
  EXPECT_EQ(std::use_facet<std::numpunct<char>>(global).decimal_point(), '.');
  // Money formatting follows German with a decimal comma, while numpunct stays classic with a
  // point.
  EXPECT_EQ(std::use_facet<std::moneypunct<char>>(global).decimal_point(), ',');
}

}  // namespace
