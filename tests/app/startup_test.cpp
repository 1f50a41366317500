/*
 * Checks RunProcessStart against a fake ProcessStartSteps that records each step's name. The
 * recorded order shows where the start stops, and the fake's fields decide which step passes. The
 * return value is std::nullopt when the start goes on, or the exit code when it ends.
 * ProcessStartTest installs a recording message-box backend, so the boxes are captured rather than
 * shown. Its destructor puts back the global C++ locale and the C locale, which RunProcessStart
 * changes. The last test checks ParseCommandLine on its own.
 */
#include "app/static_init.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/dialog.h"
#include "support/recording_message_box.h"

namespace {
using ::testing::ElementsAre;

// Records the steps of the process start in the order they run.
class FakeProcessStart : public ProcessStartSteps {
 public:
  bool ProcessorSupportsSse2() override {
    calls.push_back("processor");
    return sse2;
  }
  std::string UserLocaleName() override {
    calls.push_back("locale name");
    return localeName;
  }
  bool HasWideConversion(const std::locale& locale) override {
    calls.push_back("wide conversion");
    // Taken at check time, this shows whether RunProcessStart has already made the chosen locale
    // global before it asks about wide conversion.
    globalLocaleName = std::locale().name();
    checkedLocaleName = locale.name();
    return wideConversion;
  }
  void UseUtf8FileNames() override { calls.push_back("utf-8 file names"); }
  void CreateApplication() override { calls.push_back("application"); }

  // These defaults make every step pass, so each test flips only the one field it is about.
  bool sse2 = true;
  std::string localeName = "C";
  bool wideConversion = true;
  std::vector<std::string> calls;
  std::string globalLocaleName;
  std::string checkedLocaleName;
};

// The process's locales and message boxes come back after each test.
class ProcessStartTest : public ::testing::Test {
 protected:
  // Both are reset because the start sets the C locale too, as row checks against setlocale show.
  // savedLocale_ holds the global locale from before the test body ran.
  ~ProcessStartTest() override {
    std::locale::global(savedLocale_);
    std::setlocale(LC_ALL, "C");
  }

  std::locale savedLocale_;
  qvtest::RecordingMessageBoxBackend boxes_;
  // Declared after boxes_, so it is destroyed first and the backend is removed before the recorder
  // it points to goes away.
  platform::ScopedMessageBoxBackend useBoxes_{boxes_};
};

TEST_F(ProcessStartTest, RunsTheStepsInOrder) {
  FakeProcessStart steps;
  EXPECT_EQ(RunProcessStart(steps), std::nullopt);
  EXPECT_THAT(steps.calls,
              ElementsAre("processor", "locale name", "wide conversion", "utf-8 file names", "application"));
  EXPECT_TRUE(ProcessorCheckPassed());
  EXPECT_TRUE(boxes_.shown.empty());
}

// The processor check is the first step, so a failure stops before the locale is read. The box has
// no caption because nothing is localised yet.
TEST_F(ProcessStartTest, AProcessorWithoutSse2EndsWithExitCode1BeforeAnythingElse) {
  FakeProcessStart steps;
  steps.sse2 = false;
  EXPECT_EQ(RunProcessStart(steps), 1);
  EXPECT_THAT(steps.calls, ElementsAre("processor"));
  // ProcessorCheckPassed is process-wide state. A failing start clears it, and the passing run
  // below sets it again.
  EXPECT_FALSE(ProcessorCheckPassed());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text,
            L"This Version is not compatible with your Configuration.\n\n"
            L"Cette version n'est pas compatible avec votre configuration.\n\n"
            L"Diese Version ist nicht mit Ihrer Konfiguration kompatibel.");
  EXPECT_EQ(boxes_.shown[0].caption, L"");
  EXPECT_EQ(boxes_.shown[0].flags, MB_OK | MB_ICONERROR);

  // A later start that passes sets the flag.
  steps.sse2 = true;
  EXPECT_EQ(RunProcessStart(steps), std::nullopt);
  EXPECT_TRUE(ProcessorCheckPassed());
}

// Ends after the third step, so UTF-8 file names are never set and no application is created. This
// box uses task-modal and foreground flags instead of MB_OK.
TEST_F(ProcessStartTest, ALocaleWithoutWideConversionEndsWithExitCodeMinus11) {
  FakeProcessStart steps;
  steps.wideConversion = false;
  EXPECT_EQ(RunProcessStart(steps), -11);
  EXPECT_THAT(steps.calls, ElementsAre("processor", "locale name", "wide conversion"));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, L"Initialization Error");
  EXPECT_EQ(boxes_.shown[0].caption, L"");
  EXPECT_EQ(boxes_.shown[0].flags, MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

// The user's locale becomes the global one; a name the system refuses
// (a locale that is not installed) gives the classic locale, and the start
// goes on.
TEST_F(ProcessStartTest, TheUserLocaleIsSetOrTheClassicOne) {
  // Each row pairs a requested name with the locale that must become global. An uninstalled name
  // falls back to "C" instead of failing the start.
  const struct {
    const char* name;
    const char* global;
  } rows[] = {
      {"C.UTF-8", "C.UTF-8"},
      {"xx_NOWHERE.UTF-8", "C"},
      {"C", "C"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeProcessStart steps;
    steps.localeName = row.name;
    EXPECT_EQ(RunProcessStart(steps), std::nullopt);
    EXPECT_EQ(steps.globalLocaleName, row.global);
    EXPECT_EQ(steps.checkedLocaleName, row.global);
    // The C library locale must match the C++ global one.
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), row.global);
    EXPECT_THAT(steps.calls.back(), "application");
  }
}

TEST_F(ProcessStartTest, TheMachineLocalesHaveWideConversion) {
  // The real implementation, built with an empty callable, must report wide conversion for both
  // the classic locale and C.UTF-8.
  SystemProcessStart system([] {});
  EXPECT_TRUE(system.HasWideConversion(std::locale::classic()));
  EXPECT_TRUE(system.HasWideConversion(std::locale("C.UTF-8")));
  EXPECT_EQ(system.UserLocaleName(), "");
}

// Only --unattended is accepted, and repeating it is harmless. Any other argument, even an empty
// one, refuses the whole line with an error that quotes that argument.
TEST(CommandLineTest, OnlyTheUnattendedSwitchIsKnown) {
  const struct {
    std::vector<std::string> arguments;
    bool accepted;
    bool unattended;
    const char* named;  // part of the message for a refused line
  } rows[] = {
      {{}, true, false, ""},
      {{"--unattended"}, true, true, ""},
      {{"--unattended", "--unattended"}, true, true, ""},
      {{"--unattended", "--bogus"}, false, false, "'--bogus'"},
      {{"--language", "fr"}, false, false, "'--language'"},
      {{"/S"}, false, false, "'/S'"},
      {{""}, false, false, "''"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    std::string error;
    const std::optional<CommandLine> line = ParseCommandLine(row.arguments, error);
    ASSERT_EQ(line.has_value(), row.accepted);
    if (line) {
      EXPECT_EQ(line->Unattended, row.unattended);
      EXPECT_TRUE(error.empty());
    } else {
      // In the mixed row, the error names '--bogus', not the accepted switch before it.
      EXPECT_NE(error.find(row.named), std::string::npos) << error;
    }
  }
}

}  // namespace
