/*
 * Tests the message box front end: ShowMessageBox hands each box to the innermost installed
 * backend, the console backend answers from the flags alone and writes to standard error, and the
 * window backend maps the flags onto a Qt QMessageBox. The window tests run one offscreen
 * GuiApplication for the whole suite. They press buttons from a zero-interval timer while the
 * modal box runs.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gui_application.h"
#include "support/recording_message_box.h"

namespace {

TEST(MessageBoxTest, TheInstalledBackendShowsEveryBoxUntilItsScopeEnds) {
  qvtest::RecordingMessageBoxBackend outer;
  qvtest::RecordingMessageBoxBackend inner;
  {
    // Scoped backends nest: each replaces the current backend until its scope ends, and then the
    // previous one is back.
    platform::ScopedMessageBoxBackend useOuter(outer);
    // The recording backend supplies IDRETRY, which ShowMessageBox must pass back unchanged.
    outer.answers = {IDRETRY};
    EXPECT_EQ(platform::ShowMessageBox(L"first", L"Caption", MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
    {
      platform::ScopedMessageBoxBackend useInner(inner);
      platform::ShowMessageBox(L"second", L"", MB_OK);
    }
    platform::ShowMessageBox(L"third", L"C", MB_YESNO);
  }
  ASSERT_EQ(outer.shown.size(), 2u);
  EXPECT_EQ(outer.shown[0].text, L"first");
  EXPECT_EQ(outer.shown[0].caption, L"Caption");
  // The flags reach the backend as the single combined value that was passed.
  EXPECT_EQ(outer.shown[0].flags, 0x35u);
  EXPECT_EQ(outer.shown[1].text, L"third");
  ASSERT_EQ(inner.shown.size(), 1u);
  EXPECT_EQ(inner.shown[0].text, L"second");
  // SetMessageBoxBackend returns the backend it replaces; null here means no scoped backend is
  // left installed.
  EXPECT_EQ(platform::SetMessageBoxBackend(nullptr), nullptr) << "the default is back";
}

// The unattended mode has no one to ask: it never chooses an answer that
// repeats (Retry) or goes on (Yes, Ignore) unless OK is all there is.
TEST(MessageBoxTest, TheConsoleAnswersWithoutAsking) {
  const struct {
    unsigned flags;
    int answer;
  } rows[] = {
      {MB_OK | MB_ICONEXCLAMATION, IDOK},
      {MB_OKCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_YESNOCANCEL | MB_DEFBUTTON1, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_YESNO | MB_DEFBUTTON1, IDNO},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDCANCEL},
  };
  // The answer depends on the buttons only: the icon and default-button bits do not change it, as
  // the two Yes/No rows show.
  for (const auto& row : rows) EXPECT_EQ(platform::UnattendedAnswer(row.flags), row.answer) << row.flags;
}

// Runs `show` with standard error captured; returns what it wrote.
std::string CaptureStandardError(const std::function<void()>& show) {
  // Flushing before the redirect keeps text buffered earlier out of the capture file.
  std::fflush(stderr);
  char name[] = "/tmp/qv-stderr-XXXXXX";
  // mkstemp fills in the XXXXXX and opens the file; descriptor 2 is then pointed at it, with the
  // original kept in saved.
  const int file = ::mkstemp(name);
  const int saved = ::dup(2);
  ::dup2(file, 2);
  show();
  // Flush again so everything show wrote reaches the file before descriptor 2 is restored.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  // After the writes the file offset is at the end, so the file is rewound before it is read back.
  std::string text;
  ::lseek(file, 0, SEEK_SET);
  char buffer[512];
  ssize_t n;
  while ((n = ::read(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(file);
  ::unlink(name);
  return text;
}

TEST(MessageBoxTest, TheConsoleWritesCaptionAndText) {
  platform::ScopedMessageBoxBackend console(platform::ConsoleMessageBoxBackend());
  int answer = 0;
  EXPECT_EQ(CaptureStandardError([&] {
              // Caption and text come out as UTF-8, joined by a colon and a space, with each CR LF
              // turned into LF and a final newline added.
              answer = platform::ShowMessageBox(L"Installation is not complete.\r\n\r\nExit ?",
                                                L"Installer – Tessorand 5.01a", MB_YESNO | MB_DEFBUTTON2);
            }),
            "Installer \xE2\x80\x93 Tessorand 5.01a: Installation is not complete.\n\nExit ?\n");
  EXPECT_EQ(answer, IDNO);
  // Without a caption, the error icon supplies Error as the prefix.
  EXPECT_EQ(CaptureStandardError([] { platform::ShowMessageBox(L"Initialization Error", L"", MB_ICONERROR); }),
            "Error: Initialization Error\n");
}

// The window backend on Qt (offscreen in tests).
class WindowMessageBoxTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps any QT_QPA_PLATFORM already set in the environment.
  static void SetUpTestSuite() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // argc and argv are static because the Qt application keeps references to them for its
    // lifetime.
    static int argc = 1;
    static char program[] = "platform_tests";
    static char* argv[] = {program, nullptr};
    gui_ = new platform::GuiApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }

  struct Seen {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool closable = false;
  };

  // Shows a box; once it is on screen, records it and presses `press`
  // (NoButton: closes the window).
  static int ShowAndPress(std::wstring_view text, std::wstring_view caption, unsigned flags,
                          QMessageBox::StandardButton press, Seen& seen) {
    // A zero-interval timer fires on each pass of the event loop that the modal box runs, so it
    // polls until the box is visible.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      timer.stop();
      seen.icon = box->icon();
      seen.title = box->windowTitle();
      seen.text = box->text();
      for (QAbstractButton* b : box->buttons()) seen.buttons.push_back(box->standardButton(b));
      // Sorted so the comparison ignores the order in which Qt lays out the buttons.
      std::sort(seen.buttons.begin(), seen.buttons.end());
      seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
      // A box counts as closable when it has an escape button for Escape to trigger.
      seen.closable = box->escapeButton() != nullptr;
      if (press == QMessageBox::NoButton)
        box->close();  // as the window's close button or Escape
      else
        box->button(press)->click();
    });
    timer.start();
    // ShowMessageBox blocks in the box's own event loop; the timer above runs inside it and ends
    // it by pressing or closing.
    return platform::ShowMessageBox(text, caption, flags);
  }

 private:
  // The one application object shared by the whole suite, created in SetUpTestSuite and deleted in
  // TearDownTestSuite.
  static inline platform::GuiApplication* gui_ = nullptr;
};

TEST_F(WindowMessageBoxTest, ShowsTheIconButtonsAndDefaultOfTheFlags) {
  using B = QMessageBox::StandardButton;
  const struct {
    unsigned flags;
    QMessageBox::Icon icon;
    std::vector<B> buttons;  // sorted by Qt's value
    B defaultButton;
    B press;
    int answer;
  } rows[] = {
      {MB_OK | MB_ICONEXCLAMATION, QMessageBox::Warning, {B::Ok}, B::Ok, B::Ok, IDOK},
      {MB_OK | MB_ICONERROR, QMessageBox::Critical, {B::Ok}, B::Ok, B::Ok, IDOK},
      {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, {B::Ok}, B::Ok, B::Ok, IDOK},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, QMessageBox::Warning, {B::Retry, B::Cancel}, B::Retry, B::Retry, IDRETRY},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, QMessageBox::Warning, {B::Retry, B::Cancel}, B::Retry, B::Cancel,
       IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question, {B::Yes, B::No}, B::No, B::Yes, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question, {B::Yes, B::No}, B::No, B::No, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, QMessageBox::NoIcon, {B::Yes, B::No, B::Cancel}, B::Cancel, B::No, IDNO},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, QMessageBox::NoIcon, {B::Abort, B::Retry, B::Ignore}, B::Retry,
       B::Ignore, IDIGNORE},
      // A default beyond the buttons shown falls back to the first.
      {MB_OKCANCEL | MB_DEFBUTTON3, QMessageBox::NoIcon, {B::Ok, B::Cancel}, B::Ok, B::Ok, IDOK},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags);
    Seen seen;
    EXPECT_EQ(ShowAndPress(L"Some text", L"Installer – Tessorand 5.01a", row.flags, row.press, seen), row.answer);
    EXPECT_EQ(seen.icon, row.icon);
    std::vector<B> expected = row.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen.buttons, expected);
    EXPECT_EQ(seen.defaultButton, row.defaultButton);
    EXPECT_EQ(seen.title, QString::fromUtf8("Installer – Tessorand 5.01a"));
    EXPECT_EQ(seen.text, QStringLiteral("Some text"));
  }
}

TEST_F(WindowMessageBoxTest, ClosingTheWindowAnswersCancelOrTheLoneOk) {
  Seen seen;
  EXPECT_EQ(ShowAndPress(L"t", L"c", MB_RETRYCANCEL, QMessageBox::NoButton, seen), IDCANCEL);
  EXPECT_TRUE(seen.closable);
  EXPECT_EQ(ShowAndPress(L"t", L"c", MB_OK, QMessageBox::NoButton, seen), IDOK);
  // Yes/No has no Cancel: the window cannot be closed by Escape.
  EXPECT_EQ(ShowAndPress(L"t", L"c", MB_YESNO | MB_DEFBUTTON2, QMessageBox::No, seen), IDNO);
  // seen is reused across the three calls, so closable here reflects only the Yes/No box.
  EXPECT_FALSE(seen.closable);
}

TEST_F(WindowMessageBoxTest, ABoxWithoutCaptionGetsTheSystemDefault) {
  Seen seen;
  ShowAndPress(L"Initialization Error", L"", MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND, QMessageBox::Ok, seen);
  // An empty caption with the error icon gives the title Error; the task-modal and foreground
  // flags change neither the title nor the text.
  EXPECT_EQ(seen.title, QStringLiteral("Error"));
  EXPECT_EQ(seen.text, QStringLiteral("Initialization Error"));
}

}  // namespace
