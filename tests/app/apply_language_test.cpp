/*
 * Checks that ApplyLanguage switches the current language, then the application name, and then
 * refreshes the registered main window once, so the window reads both new values. A language the
 * wizard cannot show produces one information box, captioned with the old name, and the wizard
 * falls back to English. An out-of-range code throws std::out_of_range and changes nothing. The
 * fixture starts each test in French with the name "before" and records message boxes in boxes_.
 */
#include "app/apply_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application_name.h"
#include "app/product.h"
#include "platform/resources.h"
#include "support/machine_root_fixture.h"
#include "support/recording_message_box.h"

namespace {

// A main window that records, at each refresh, what it would show.
class FakeMainWindow : public MainWindowTexts {
 public:
  // Records the values current at the call, so a test can tell whether language and name were
  // switched before the refresh.
  void RefreshTexts() override {
    languages.push_back(CurrentLanguage().Code());
    names.push_back(ApplicationName());
  }
  std::vector<LanguageCode> languages;
  std::vector<std::wstring> names;
};

class ApplyLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLanguage(kFrench);
    SetApplicationName(L"before");
    SetMainWindow(&window_);
  }
  void TearDown() override {
    SetMainWindow(nullptr);
    SetApplicationName(savedName_);
    SetCurrentLanguage(savedLanguage_);
  }

  FakeMainWindow window_;
  // Declared before scopedBoxes_, so it is constructed before the object built from it and
  // destroyed after it.
  qvtest::RecordingMessageBoxBackend boxes_;
  platform::ScopedMessageBoxBackend scopedBoxes_{boxes_};

 private:
  // These initialisers run at construction, before SetUp switches to French, so TearDown restores
  // the state from before the test.
  LanguageCode savedLanguage_ = CurrentLanguage().Code();
  std::wstring savedName_ = ApplicationName();
};

TEST_F(ApplyLanguageTest, SwitchesLanguageNameAndTextsInThatOrder) {
  ApplyLanguage(kGerman);
  EXPECT_EQ(CurrentLanguage().Code(), kGerman);
  EXPECT_EQ(ApplicationName(), L"Installation \u2013 Tessorand 5.01a");
  // The window refreshed once, with language and name already switched.
  ASSERT_EQ(window_.languages.size(), 1u);
  EXPECT_EQ(window_.languages[0], kGerman);
  EXPECT_EQ(window_.names[0], L"Installation \u2013 Tessorand 5.01a");
  EXPECT_TRUE(boxes_.shown.empty());

  ApplyLanguage(kEnglish);
  EXPECT_EQ(ApplicationName(), L"Installer \u2013 Tessorand 5.01a");
  // Each call refreshes the window once more.
  EXPECT_EQ(window_.languages.size(), 2u);
}

TEST_F(ApplyLanguageTest, EveryProductLanguageIsShownAsChosen) {
  // kLanguageCount is one past the last code, and only codes in ProductLanguages are tried.
  for (LanguageCode code = 0; code < kLanguageCount; ++code) {
    if (!InLanguageSet(ProductLanguages, code)) continue;
    ApplyLanguage(code);
    EXPECT_EQ(CurrentLanguage().Code(), code);
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ApplyLanguageTest, LanguageTheWizardCannotShowTellsTheUserAndRunsInEnglish) {
  ApplyLanguage(kDutch);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text,
            L"'Tessorand' will be installed in the selected Langage, but the Installer, still under translation,  "
            L"shall run in English.");
  // The caption still holds the name from before the call, so the box appears before the name
  // changes.
  EXPECT_EQ(boxes_.shown[0].caption, L"before");
  EXPECT_EQ(boxes_.shown[0].flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(CurrentLanguage().Code(), kEnglish);
  EXPECT_EQ(ApplicationName(), L"Installer \u2013 Tessorand 5.01a");
  ASSERT_EQ(window_.languages.size(), 1u);
  EXPECT_EQ(window_.languages[0], kEnglish);
}

TEST_F(ApplyLanguageTest, WorksWithoutMainWindow) {
  // With the window unregistered, ApplyLanguage must still set the name.
  SetMainWindow(nullptr);
  ApplyLanguage(kSpanish);
  EXPECT_EQ(ApplicationName(), L"Instalador \u2013 Tessorand 5.01a");
  EXPECT_TRUE(window_.languages.empty());
}

TEST_F(ApplyLanguageTest, InvalidCodeChangesNothing) {
  // kLanguageCount is the first code past the valid range.
  EXPECT_THROW(ApplyLanguage(kLanguageCount), std::out_of_range);
  EXPECT_EQ(CurrentLanguage().Code(), kFrench);
  EXPECT_EQ(ApplicationName(), L"before");
  EXPECT_TRUE(window_.languages.empty());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST(ApplicationName, StartsAsTheProgramsFileName) {
  // Other tests change the name; only a fresh process shows the first one.
  if (std::getenv("QV_FRESH_APPLICATION_NAME") == nullptr) {
    ::setenv("QV_FRESH_APPLICATION_NAME", "1", 1);
    // Runs this test program again with only this test selected. The child inherits the variable,
    // takes the second branch, and exits with 0 only if its expectation held.
    std::string output;
    const int status = qvtest::RunProgram(platform::SelfExecutablePath().string(),
                                          {"--gtest_filter=ApplicationName.StartsAsTheProgramsFileName"}, &output);
    ::unsetenv("QV_FRESH_APPLICATION_NAME");
    // The child's output is printed on failure.
    EXPECT_EQ(status, 0) << output;
    return;
  }
  // The test program has no extension: its whole file name.
  EXPECT_EQ(ApplicationName(), L"app_tests");
}

}  // namespace
