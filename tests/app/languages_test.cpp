/*
 * Tests the language table (identifiers, string block offsets and which languages the wizard can
 * show) and its refusal of codes outside the table. It also tests detecting the user's language
 * from the locale environment against a set of allowed languages, native names and the user
 * identifier kept for a matching language. Finally it tests how SetCurrentLanguage moves the
 * current language and the process locale. CurrentLanguageTest restores the language that was
 * current when the fixture was built, since SetCurrentLanguage is process-wide.
 */
#include "app/languages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

#include "support/locale_environment.h"

namespace {

using qvtest::ScopedLocaleEnvironment;

// Puts the language that was current before the test back afterwards.
class CurrentLanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetCurrentLanguage(saved_); }

 private:
  // Read when the fixture is constructed, before the test body changes the language.
  LanguageCode saved_ = CurrentLanguage().Code();
};

TEST(LanguageTable, RowsOfEveryLanguage) {
  struct Row {
    LanguageCode code;
    std::uint16_t lcid;
    int blockStart;
    bool wizard;
  };
  // Rows are keyed by code rather than listed in table order. blockStart minus 1000 is the string
  // offset: French's 1000 gives 0 and Chinese's 10000 gives 9000.
  const Row rows[] = {
      {kFrench, 0x040C, 1000, true},       {kEnglish, 0x0409, 2000, true},
      {kGerman, 0x0407, 3000, true},       {kSpanish, 0x0C0A, 4000, true},
      {kPortuguese, 0x0816, 5000, true},   {kDutch, 0x0413, 7000, false},
      {kDanish, 0x0406, 8000, false},      {kTurkish, 0x041F, 9000, true},
      {kBulgarian, 0x0402, 11000, false},  {kRomanian, 0x0418, 12000, true},
      {kChineseSimplified, 0x0804, 10000, false}, {kItalian, 0x0410, 6000, true},
      {kCzech, 0x0405, 13000, false},      {kNorwegian, 0x0414, 14000, false},
      {kGreek, 0x0408, 15000, false},      {kPolish, 0x0415, 16000, false},
      {kHebrew, 0x040D, 17000, false},     {kVietnamese, 0x042A, 18000, false},
      {kJapanese, 0x0411, 19000, false},   {kHungarian, 0x040E, 20000, false},
  };
  // The rows must number exactly kLanguageCount, so adding a language requires adding a row here.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kLanguageCount));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(LanguageLcid(row.code), row.lcid);
    EXPECT_EQ(LanguageStringOffset(row.code), row.blockStart - 1000);
    EXPECT_EQ(IsWizardLanguage(row.code), row.wizard);
  }
}

TEST(LanguageTable, CodesOutsideTheTableAreRefused) {
  // Each of these codes is outside the table: the yes-or-no queries answer false, while the
  // lookups throw out_of_range.
  for (LanguageCode code : {-1, kLanguageCount, 1000}) {
    EXPECT_FALSE(IsValidLanguage(code));
    EXPECT_FALSE(IsWizardLanguage(code));
    // Even a set with every bit on holds no invalid code.
    EXPECT_FALSE(InLanguageSet(0xFFFFFFFF, code));
    EXPECT_THROW(LanguageLcid(code), std::out_of_range);
    EXPECT_THROW(LanguageStringOffset(code), std::out_of_range);
  }
}

struct DetectCase {
  const char* lang;
  LanguageSet set;
  LanguageCode expected;
};

class DetectLanguageTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectLanguageTest, PicksTheUsersLanguageWhenTheSetHoldsIt) {
  const DetectCase& c = GetParam();
  ScopedLocaleEnvironment environment(c.lang);
  EXPECT_EQ(DetectLanguage(c.set), c.expected) << "LANG=" << c.lang << " set=" << std::hex << c.set;
}

// 0xFFFFF turns on the low twenty bits, as many as the table has rows. A language missing from the
// set falls back to English, or to French when English is missing as well, and the empty set gives
// French.
INSTANTIATE_TEST_SUITE_P(
    UserLocales, DetectLanguageTest,
    ::testing::Values(
        DetectCase{"fr_FR.UTF-8", ProductLanguages, kFrench},
        DetectCase{"fr_CA.UTF-8", ProductLanguages, kFrench},  // any French variant
        DetectCase{"de_AT.UTF-8", ProductLanguages, kGerman},
        DetectCase{"es_MX.UTF-8", ProductLanguages, kSpanish},
        DetectCase{"en_GB.UTF-8", ProductLanguages, kEnglish},
        // Not among the product's languages: English.
        DetectCase{"it_IT.UTF-8", ProductLanguages, kEnglish},
        DetectCase{"pt_PT.UTF-8", ProductLanguages, kEnglish},
        DetectCase{"ja_JP.UTF-8", ProductLanguages, kEnglish},
        DetectCase{"C", ProductLanguages, kEnglish},
        // ...but the language itself when the set holds it.
        DetectCase{"it_IT.UTF-8", 0xFFFFF, kItalian},
        DetectCase{"pt_BR.UTF-8", 0xFFFFF, kPortuguese},
        DetectCase{"nb_NO.UTF-8", 0xFFFFF, kNorwegian},
        DetectCase{"he_IL.UTF-8", 0xFFFFF, kHebrew},
        DetectCase{"hu_HU.UTF-8", 0xFFFFF, kHungarian},
        // Without English in the set: French.
        DetectCase{"it_IT.UTF-8", 0x0D, kFrench},
        DetectCase{"de_DE.UTF-8", 0x01, kFrench},
        DetectCase{"de_DE.UTF-8", 0x00, kFrench},
        // Chinese only for the PRC and Singapore variants.
        DetectCase{"zh_CN.UTF-8", 1u << 10, kChineseSimplified},
        DetectCase{"zh_SG.UTF-8", 1u << 10, kChineseSimplified},
        DetectCase{"zh_TW.UTF-8", (1u << 10) | 0x2, kEnglish},
        DetectCase{"zh_HK.UTF-8", 1u << 10, kFrench},
        DetectCase{"zh_CN.UTF-8", ProductLanguages, kEnglish}));

TEST(LanguageNativeName, NamesEachLanguageInItself) {
  // Under the C locale the names still come out in their own languages, accents included, so they
  // do not depend on the user's locale.
  ScopedLocaleEnvironment environment("C");
  EXPECT_EQ(LanguageNativeName(kFrench), L"Français");
  EXPECT_EQ(LanguageNativeName(kGerman), L"Deutsch");
  EXPECT_EQ(LanguageNativeName(kSpanish), L"Español");
  EXPECT_EQ(LanguageNativeName(kEnglish), L"English");
  EXPECT_EQ(LanguageNativeName(kItalian), L"Italiano");
}

TEST(LanguageUserLcid, KeepsTheUsersIdentifierOnlyForTheSameLanguageIdentifier) {
  {
    // The phonebook collation gives 0x10407, which is 0x10000 above German's 0x0407. It is kept
    // for German, while French gets its own table value.
    ScopedLocaleEnvironment environment("de_DE@collation=phonebook");
    EXPECT_EQ(LanguageUserLcid(kGerman), 0x10407u);  // the user's sort order kept
    EXPECT_EQ(LanguageUserLcid(kFrench), 0x040Cu);
  }
  {
    ScopedLocaleEnvironment environment("fr_CA.UTF-8");  // same primary language, other country
    // A French locale for another country does not keep its own identifier; the table's 0x040C is
    // returned.
    EXPECT_EQ(LanguageUserLcid(kFrench), 0x040Cu);
  }
}

TEST_F(CurrentLanguageTest, SetCurrentLanguageFillsCodeLcidAndDirection) {
  ScopedLocaleEnvironment environment("de_DE@collation=phonebook");
  SetCurrentLanguage(kGerman);
  EXPECT_EQ(CurrentLanguage().Code(), kGerman);
  // Lcid is the user's identifier when it matches, 0x10407 here, and otherwise the table value. Of
  // the three languages, only Hebrew reads right to left.
  EXPECT_EQ(CurrentLanguage().Lcid(), 0x10407u);
  EXPECT_FALSE(CurrentLanguage().RightToLeft());

  SetCurrentLanguage(kHebrew);
  EXPECT_EQ(CurrentLanguage().Code(), kHebrew);
  EXPECT_EQ(CurrentLanguage().Lcid(), 0x040Du);
  EXPECT_TRUE(CurrentLanguage().RightToLeft());

  SetCurrentLanguage(kSpanish);
  EXPECT_EQ(CurrentLanguage().Lcid(), 0x0C0Au);
  EXPECT_FALSE(CurrentLanguage().RightToLeft());
}

TEST_F(CurrentLanguageTest, SwitchingToALocaleTheMachineLacksDoesNotFail) {
  // Neither the language's locale nor the user's default exists: the
  // classic locale is used and the language still changes.
  ScopedLocaleEnvironment environment("qq_QQ.UTF-8");
  SetCurrentLanguage(kFrench);
  EXPECT_NO_THROW(SetCurrentLanguage(kJapanese));
  EXPECT_EQ(CurrentLanguage().Code(), kJapanese);
  // Numbers fall back to the classic C locale.
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
  EXPECT_NO_THROW(SetCurrentLanguage(kTurkish));
  EXPECT_EQ(CurrentLanguage().Code(), kTurkish);
}

TEST_F(CurrentLanguageTest, ProcessLocaleFollowsTheLanguageWithNumbersClassic) {
  // The machine's language locales may be missing; the user's default
  // (C.UTF-8) then stands in, which still shows that the categories moved.
  ScopedLocaleEnvironment environment("C.UTF-8");
  SetCurrentLanguage(kEnglish);
  SetCurrentLanguage(kGerman);
  // CTYPE and TIME follow the language, here through C.UTF-8, while NUMERIC stays at C, so numbers
  // keep the classic format.
  EXPECT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
  EXPECT_NE(std::string(std::setlocale(LC_TIME, nullptr)), "C");
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
}

TEST_F(CurrentLanguageTest, InvalidCodeChangesNothing) {
  SetCurrentLanguage(kSpanish);
  // Both invalid codes throw before anything changes, so Spanish stays current.
  EXPECT_THROW(SetCurrentLanguage(kLanguageCount), std::out_of_range);
  EXPECT_THROW(SetCurrentLanguage(-1), std::out_of_range);
  EXPECT_EQ(CurrentLanguage().Code(), kSpanish);
}

}  // namespace
