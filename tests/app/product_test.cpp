/*
 * Checks the product's display and registry names, the exception for an unknown product code, and
 * the installer title in each language. ProductTest records the current language code when it is
 * constructed and restores it in TearDown, so tests that switch language leave the process
 * language as they found it.
 */
#include "app/product.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/languages.h"

namespace {

class ProductTest : public ::testing::Test {
 protected:
  // Runs even when an expectation fails, so a later test never starts in the language of the last
  // row.
  void TearDown() override { SetCurrentLanguage(saved_); }

 private:
  LanguageCode saved_ = CurrentLanguage().Code();
};

TEST(ProductIdentity, NamesOfTheProduct) {
  EXPECT_EQ(ProductDisplayName(false), L"Tessorand");
  EXPECT_EQ(ProductDisplayName(true), L"Tessorand 5.01a");
  EXPECT_EQ(ProductRegistryName(), L"Tessorand 5");
  // Passing this code explicitly gives the same name as the default call.
  EXPECT_EQ(ProductRegistryName(0x0505), L"Tessorand 5");
}

// FAIL after the call catches the case where nothing is thrown; a throw must be std::logic_error
// whose what() is exactly "logic error".
TEST(ProductIdentity, UnknownProductCodeIsALogicError) {
  try {
    ProductRegistryName(0x0506);
    FAIL() << "no exception";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "logic error");
  }
}

TEST_F(ProductTest, InstallerTitleInTheCurrentLanguage) {
  struct Case {
    LanguageCode language;
    const wchar_t* alone;
    const wchar_t* withProduct;
  };
  const Case cases[] = {
      {kEnglish, L"Installer", L"Installer \u2013 Tessorand 5.01a"},
      {kFrench, L"Installeur", L"Installeur \u2013 Tessorand 5.01a"},
      {kGerman, L"Installation", L"Installation \u2013 Tessorand 5.01a"},
      {kSpanish, L"Instalador", L"Instalador \u2013 Tessorand 5.01a"},
      {kDutch, L"Installer", L"Installer \u2013 Tessorand 5.01a"},  // shown in English
  };
  for (const Case& c : cases) {
    SetCurrentLanguage(c.language);
    EXPECT_EQ(InstallerTitle(false), c.alone) << c.language;
    EXPECT_EQ(InstallerTitle(true), c.withProduct) << c.language;
  }
}

}  // namespace
