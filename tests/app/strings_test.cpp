#include "app/strings.h"

#include <gtest/gtest.h>

#include <string>

#include "app/languages.h"
#include "app/string_table.h"

namespace {

class StringsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetCurrentLanguage(saved_); }

 private:
  LanguageCode saved_ = CurrentLanguage().Code();
};

TEST_F(StringsTest, WizardLanguagesReadTheirOwnBlock) {
  struct Case {
    LanguageCode language;
    int expected;
  };
  const Case cases[] = {
      {kFrench, 1126},  {kEnglish, 2126},    {kGerman, 3126},  {kSpanish, 4126},
      {kPortuguese, 5126}, {kItalian, 6126}, {kTurkish, 9126}, {kRomanian, 12126},
  };
  for (const Case& c : cases) {
    SetCurrentLanguage(c.language);
    EXPECT_EQ(LocalizedStringId(1126), c.expected) << c.language;
  }
}

TEST_F(StringsTest, LanguagesTheWizardCannotShowReadEnglish) {
  SetCurrentLanguage(kDutch);
  EXPECT_EQ(LocalizedStringId(1126), 2126);
  // Even where Dutch has a translation of its own.
  EXPECT_EQ(LocalizedStringId(1002), 2002);
  SetCurrentLanguage(kHebrew);
  EXPECT_EQ(LocalizedStringId(1001), 2001);
  SetCurrentLanguage(kJapanese);
  EXPECT_EQ(LoadLocalizedString(1000), L"Installer");
}

// A table with untranslated entries in wizard languages, which the shipped
// table does not have: base 1000 translated everywhere, 1001 untranslated in
// Spanish, 1002 untranslated in Spanish and English, 1003 untranslated in
// English only, 1004 without text in Spanish.
constexpr StringTableEntry kFallbackTable[] = {
    {1000, L"fr0"}, {1001, L"fr1"}, {1002, L"fr2"}, {1003, L"fr3"}, {1004, L"fr4"},
    {2000, L"en0"}, {2001, L"en1"}, {2002, L"#"},   {2003, L"#"},   {2004, L"en4"},
    {4000, L"es0"}, {4001, L"#"},   {4002, L"#"},   {4003, L"es3"},
};

TEST_F(StringsTest, UntranslatedEntriesFallBackToEnglishThenFrench) {
  const ScopedStringTable table(kFallbackTable);
  struct Case {
    LanguageCode language;
    int baseId;
    int expected;
  };
  const Case cases[] = {
      {kSpanish, 1000, 4000},  // translated
      {kSpanish, 1001, 2001},  // Spanish "#": English
      {kSpanish, 1002, 1002},  // Spanish and English "#": French
      {kSpanish, 1003, 4003},  // only English "#": Spanish is used
      {kSpanish, 1004, 4004},  // no text is not "#": the id stays
      {kEnglish, 1002, 1002},  // English "#": French
      {kEnglish, 1001, 2001},
      {kFrench, 1002, 1002},
      {kDutch, 1002, 1002},    // read as English, which is "#"
      {kDutch, 1001, 2001},
  };
  for (const Case& c : cases) {
    SetCurrentLanguage(c.language);
    EXPECT_EQ(LocalizedStringId(c.baseId), c.expected) << "language " << c.language << " base " << c.baseId;
  }
  SetCurrentLanguage(kSpanish);
  EXPECT_EQ(LoadLocalizedString(1001), L"en1");
  EXPECT_EQ(LoadLocalizedString(1002), L"fr2");
  EXPECT_EQ(LoadLocalizedString(1004), L"");
}

TEST_F(StringsTest, ScopedTableIsRemovedAtTheEndOfItsScope) {
  {
    const ScopedStringTable table(kFallbackTable);
    EXPECT_EQ(LoadString(1000), L"fr0");
  }
  EXPECT_EQ(LoadString(1000), L"Installeur");
}

TEST(LoadString, IdsWithoutTextGiveEmptyText) {
  for (int id : {0, -1, 999, 1116, 1128, 1130, 2116, 20130, 21000, 999999}) EXPECT_EQ(LoadString(id), L"") << id;
}

TEST(LoadString, ExactEnglishAndFrenchTexts) {
  struct Case {
    int id;
    const wchar_t* text;
  };
  const Case cases[] = {
      {2115, L"Copying File  %1..."},  // two blanks
      {2129, L"'%1' will be installed in the selected Langage, but the Installer, still under translation,  shall run "
             L"in English."},
      {2014, L"Select Installation Langage"},
      {2110, L"Installation is not complete.\r\n\r\nDo you still confirm exit Installation ?"},
      {2104, L"Do you confirm Reinstallation ?"},
      {2109, L"%1 \u2013 Copyright \u00A9 2026 Quorvane. All rights reserved."},
      {1112, L"Cr\u00E9er un raccourci dans le menu suivant\u00A0:"},
      {1123, L"Dossier d'installation\u00A0: %1."},
      {1110, L"L'installation n'est pas achev\u00E9e.\r\n\r\n\u00CAtes-vous certain de vouloir quitter l'installeur ?"},
      {1115, L"Copie du fichier %1..."},
      {1104, L"Souhaitez-vous vraiment effectuer une r\u00E9installation ?"},
      {1003, L"\u00C0 propos de '%1'"},
      {1012, L"\u00C9chec"},
      {3000, L"Installation"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadString(c.id), c.text) << c.id;
}

TEST_F(StringsTest, LoadLocalizedStringFillsInserts) {
  SetCurrentLanguage(kEnglish);
  EXPECT_EQ(LoadLocalizedString(1101, {L"5.00", L"Tessorand 5.01a"}), L"Update from '5.00' to 'Tessorand 5.01a'.");
  EXPECT_EQ(LoadLocalizedString(1115, {L"/opt/a.txt"}), L"Copying File  /opt/a.txt...");
  // Without inserts the text comes as stored.
  EXPECT_EQ(LoadLocalizedString(1013), L"Uninstall %1");
  SetCurrentLanguage(kFrench);
  EXPECT_EQ(LoadLocalizedString(1123, {L"/opt/Quorvane"}), L"Dossier d'installation\u00A0: /opt/Quorvane.");
}

struct FormatCase {
  const wchar_t* pattern;
  const wchar_t* expected;
};

class FormatInsertsTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatInsertsTest, FillsPositionalInserts) {
  const FormatCase& c = GetParam();
  // Inserts 1 to 12; insert 1 looks like a placeholder itself and must stay as is.
  EXPECT_EQ(FormatInserts(c.pattern, {L"%2", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L"}),
            c.expected)
      << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatInsertsTest,
    ::testing::Values(FormatCase{L"", L""}, FormatCase{L"plain", L"plain"},
                      FormatCase{L"'%2' to '%3'", L"'B' to 'C'"},
                      FormatCase{L"%3 %2 %3", L"C B C"},                  // any order, repeated
                      FormatCase{L"[%1]", L"[%2]"},                      // inserted text is not scanned
                      FormatCase{L"%10%11%12", L"JKL"},                  // two digits
                      FormatCase{L"%123", L"L3"},                        // at most two digits
                      FormatCase{L"%13 and %99", L"%13 and %99"},        // no such insert: kept
                      FormatCase{L"100%% sure", L"100% sure"},           // "%%"
                      FormatCase{L"%%1", L"%1"},                         // "%%" first, then a plain "1"
                      FormatCase{L"50% off", L"50% off"},                // "%" before a blank
                      FormatCase{L"%0 %n %! %.", L"%0 %n %! %."},        // other characters stay
                      FormatCase{L"end %", L"end %"},                    // final "%"
                      FormatCase{L"%2!d!", L"B!d!"},                     // printf formats not supported
                      FormatCase{L"\u00E9%2\u00A0:", L"\u00E9B\u00A0:"}));

TEST(FormatInserts, FewerInsertsThanPlaceholders) {
  EXPECT_EQ(FormatInserts(L"'%1' to '%2'", {L"x"}), L"'x' to '%2'");
  EXPECT_EQ(FormatInserts(L"'%1'", {}), L"'%1'");
}

}  // namespace
