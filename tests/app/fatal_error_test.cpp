/*
 * Checks that a fatal error shows exactly one message box holding the system text for its code,
 * with the shared fatal caption and an OK button with an exclamation icon. It also checks how
 * SystemMessage turns numeric codes and std::error_code values into text.
 */
#include "app/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/system_message.h"
#include "support/recording_message_box.h"

namespace {

TEST(FatalErrorTest, ShowsTheSystemMessageWithAnExclamationAndOk) {
  const struct {
    std::uint32_t code;
    const wchar_t* text;
  } rows[] = {
      {170, L"The requested resource is in use."},
      {0x8000FFFF, L"Catastrophic failure"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    qvtest::RecordingMessageBoxBackend boxes;
    // Each row installs a fresh recording backend for the loop body only, so `shown` holds just
    // this row's boxes, and a size of 1 proves that each call shows one box.
    platform::ScopedMessageBoxBackend use(boxes);
    ShowFatalError(row.code);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, row.text);
    EXPECT_EQ(boxes.shown[0].caption, FatalErrorCaption());
    EXPECT_EQ(boxes.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
  }
}

// The test program carries no version resource: its file name stands in.
// (The setup program's own caption is checked where it is run.)
TEST(FatalErrorTest, WithoutAVersionTheCaptionIsTheProgramName) {
  EXPECT_EQ(FatalErrorCaption(), platform::SelfExecutablePath().filename().wstring());
  EXPECT_EQ(FatalErrorCaption(), L"app_tests");
}

TEST(SystemMessageTest, KnowsTheCodesTheProgramReports) {
  EXPECT_EQ(platform::SystemMessage(platform::ErrorBusy), L"The requested resource is in use.");
  EXPECT_EQ(platform::SystemMessage(platform::EUnexpected), L"Catastrophic failure");
  EXPECT_EQ(platform::SystemMessage(platform::EFail), L"Unspecified error");
  EXPECT_EQ(platform::SystemMessage(5u), L"Access is denied.");
  // A code with no system text gives an empty string, not a placeholder or an exception.
  EXPECT_EQ(platform::SystemMessage(0xDEADBEEFu), L"") << "no text: empty";
}

TEST(SystemMessageTest, ErrnoValuesReadAsStrerrorWithoutLineBreaks) {
  // Values from the generic and the system category both read as the plain strerror text, with no
  // trailing line break left in the string.
  EXPECT_EQ(platform::SystemMessage(std::error_code(ENOENT, std::generic_category())), L"No such file or directory");
  EXPECT_EQ(platform::SystemMessage(std::error_code(EACCES, std::system_category())), L"Permission denied");
}

}  // namespace
