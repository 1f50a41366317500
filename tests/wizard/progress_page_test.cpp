// The progress page: its summary, the log with its separator lines, the
// status line and the progress bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog_controls.h"
#include "wizard/dlg_install.h"
#include "wizard/gui_fixture.h"
#include "wizard/wizard_ids.h"

namespace qvtest {
namespace {

class ProgressPageTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    settings().InstallFolder = L"/opt/Quorvane/Tessorand5";
    settings().ShortcutFolder = L"/usr/local/share/applications/Quorvane/Tessorand 5";
    page = std::make_unique<CDlgInstall>(worker);
    ASSERT_TRUE(page->Create(nullptr));
    page->ShowWindow(true);
  }
  void TearDown() override {
    page.reset();
    GuiTest::TearDown();
  }

  std::wstring Log() const { return platform::EditControl(*page, ctl::LogBox).GetText(); }
  // The lines of the log, without their line breaks.
  std::vector<std::wstring> Lines() const {
    std::vector<std::wstring> lines;
    const std::wstring text = Log();
    std::size_t start = 0;
    // Splits only at "\r\n". A trailing break adds no empty entry, because the remainder is kept
    // only when it is non-empty, so "a\r\nb\r\n" and "a\r\nb" both give {"a", "b"}.
    for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
  }
  // The width a separator line may take.
  int Usable() const {
    platform::EditControl log(*page, ctl::LogBox);
    // This is the client width less both margins and two more pixels. The separator tests require
    // a line that fits this width but would overflow it with one more dash.
    return log.ClientRect().Width() - log.GetMargins().left - log.GetMargins().right - 2;
  }
  std::wstring AppendedLine(const std::wstring& text, bool asSeparator) {
    // The log is emptied first, so the returned text is exactly what the single AppendLog call
    // produced, including its line break.
    platform::EditControl(*page, ctl::LogBox).SetText(L"");
    page->AppendLog(text, asSeparator);
    return Log();
  }

  // Declared before page, so it is built first and outlives the page that receives it in its
  // constructor.
  FakeWorker worker;
  std::unique_ptr<CDlgInstall> page;
};

// For both flag values, an empty text must become only dashes followed by "\r\n". There must be as
// many dashes as fit the usable width, so one more dash must overflow it.
TEST_F(ProgressPageTest, EmptyTextGivesALineOfDashesAsWideAsTheBox) {
  for (const bool asSeparator : {false, true}) {
    const std::wstring line = AppendedLine(L"", asSeparator);
    ASSERT_GE(line.size(), 3u);
    ASSERT_EQ(line.substr(line.size() - 2), L"\r\n");
    const std::wstring dashes = line.substr(0, line.size() - 2);
    EXPECT_EQ(dashes.find_first_not_of(L'-'), std::wstring::npos);
    EXPECT_LE(page->TextWidth(dashes), Usable());
    EXPECT_GT(page->TextWidth(dashes + L"-"), Usable()) << "no room is left for one more dash";
  }
}

TEST_F(ProgressPageTest, SeparatorTitleSitsInTheMiddleWithTheOddDashOnTheRight) {
  bool sawOdd = false, sawEven = false;
  // Titles grow from "O" by one letter per round: "i" when the length is not a multiple of 3,
  // otherwise "m" ("O", "Oi", "Oii", "Oiim", ...). The widths therefore vary enough for the dash
  // count to come out both odd and even.
  for (std::wstring title = L"O"; title.size() < 16; title += title.size() % 3 ? L"i" : L"m") {
    const std::wstring line = AppendedLine(title, true);
    const std::wstring body = line.substr(0, line.size() - 2);
    const std::wstring inner = L" " + title + L" ";
    const std::size_t at = body.find(inner);
    ASSERT_NE(at, std::wstring::npos) << "the title between single blanks";
    const std::size_t left = at;
    const std::size_t right = body.size() - at - inner.size();
    EXPECT_EQ(body.substr(0, left), std::wstring(left, L'-'));
    EXPECT_EQ(body.substr(at + inner.size()), std::wstring(right, L'-'));
    // With n dashes in all, the left side gets n/2 and the right side (n+1)/2: for n = 7 that is 3
    // and 4, and for n = 6 it is 3 and 3.
    const std::size_t n = left + right;
    EXPECT_EQ(left, n / 2);
    EXPECT_EQ(right, (n + 1) / 2);
    (n % 2 ? sawOdd : sawEven) = true;
    EXPECT_LE(page->TextWidth(body), Usable());
    EXPECT_GT(page->TextWidth(body + L"-"), Usable());
  }
  // Without this check, a font in which every title gave the same parity would leave half of the
  // centring rule untested.
  EXPECT_TRUE(sawOdd && sawEven) << "both cases were met";
}

TEST_F(ProgressPageTest, TitleWiderThanTheBoxHasNoDashes) {
  // Four hundred wide letters cannot fit the box, so the expected line has no dashes at all: only
  // the title between single blanks, then the line break.
  const std::wstring title(400, L'W');
  EXPECT_EQ(AppendedLine(title, true), L" " + title + L" \r\n");
}

// Without the separator flag, the text is added verbatim with no line break. A step and its
// outcome, appended in two calls, therefore share a line ended by the outcome's own "\r\n".
TEST_F(ProgressPageTest, PlainTextGoesInUnchangedSoStepAndOutcomeShareALine) {
  platform::EditControl(*page, ctl::LogBox).SetText(L"");
  page->AppendLog(L"Copying File  /opt/a.dat...", false);
  page->AppendLog(L"OK\r\n", false);
  page->AppendLog(L"Shortcuts Creation...", false);
  page->AppendLog(L"Failed\r\n", false);
  EXPECT_EQ(Log(), L"Copying File  /opt/a.dat...OK\r\nShortcuts Creation...Failed\r\n");
}

// The name becomes the test-name suffix through the instantiation's name generator. The lines are
// the expected log lines in order.
struct SummaryCase {
  const char* name;
  std::wstring folder;
  bool menu, desktop;
  std::vector<std::wstring> lines;  // "~" stands for the separator line
};

class SummaryTest : public ProgressPageTest, public ::testing::WithParamInterface<SummaryCase> {};

// UpdateData(false) must rewrite the log from the settings set just before it, and must leave the
// log scrolled to its first line.
TEST_P(SummaryTest, ListsTheChoices) {
  const SummaryCase& c = GetParam();
  settings().InstallFolder = c.folder;
  settings().CreateMenuShortcut = c.menu;
  settings().CreateDesktopShortcut = c.desktop;
  ASSERT_TRUE(page->UpdateData(false));
  const std::vector<std::wstring> lines = Lines();
  ASSERT_EQ(lines.size(), c.lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (c.lines[i] == L"~") {
      EXPECT_NE(lines[i].find(L"- Installation Options -"), std::wstring::npos) << lines[i];
      EXPECT_EQ(lines[i].front(), L'-');
      continue;
    }
    EXPECT_EQ(lines[i], c.lines[i]);
  }
  EXPECT_EQ(platform::EditControl(*page, ctl::LogBox).GetFirstVisibleLine(), 0);
}

// The menu line quotes the shortcut folder set in SetUp. A folder with a blank must appear in
// double quotes, and no shortcut line may appear when both options are off.
INSTANTIATE_TEST_SUITE_P(
    Choices, SummaryTest,
    ::testing::Values(
        SummaryCase{"Everything",
                    L"/opt/Quorvane/Tessorand5",
                    true,
                    true,
                    {L"'Tessorand 5.01a' Installation.", L"~", L"Installation Folder: /opt/Quorvane/Tessorand5.",
                     L"Creating a Shortcut in the Start Menu (Folder \"/usr/local/share/applications/Quorvane/Tessorand 5\").",
                     L"Creating a Shortcut on the Desktop."}},
        SummaryCase{"FolderWithBlank",
                    L"/opt/Quorvane/Tessorand 5",
                    false,
                    true,
                    {L"'Tessorand 5.01a' Installation.", L"~", L"Installation Folder: \"/opt/Quorvane/Tessorand 5\".",
                     L"Creating a Shortcut on the Desktop."}},
        SummaryCase{"NoShortcuts",
                    L"/opt/Quorvane/Tessorand5",
                    false,
                    false,
                    {L"'Tessorand 5.01a' Installation.", L"~", L"Installation Folder: /opt/Quorvane/Tessorand5."}}),
    [](const ::testing::TestParamInfo<SummaryCase>& param) { return std::string(param.param.name); });

// Before success, refreshing replaces the log with the five-line summary, so the appended copy
// line is gone. Once InstallSucceeded is set, refreshing leaves the log untouched even though the
// install folder changed.
TEST_F(ProgressPageTest, SummaryIsRewrittenOnEntryUntilTheInstallationSucceeded) {
  page->AppendLog(L"Copying File  x...OK\r\n", false);
  ASSERT_TRUE(page->UpdateData(false));
  EXPECT_EQ(Lines().size(), 5u) << "the old log is dropped";
  settings().InstallFolder = L"/srv/other";
  settings().InstallSucceeded = true;
  page->AppendLog(L"Installation Data Writing...OK\r\n", false);
  const std::wstring log = Log();
  ASSERT_TRUE(page->UpdateData(false));
  EXPECT_EQ(Log(), log) << "after success the full log stays";
}

TEST_F(ProgressPageTest, ProgressShowsTheRoundedPercentageAndReaches100OnlyAtTheEnd) {
  platform::ProgressBarControl bar(*page, ctl::ProgressBar);
  EXPECT_FALSE(page->IsItemVisible(ctl::ProgressBar)) << "hidden until the installation";
  EXPECT_EQ(bar.GetLower(), 0);
  EXPECT_EQ(bar.GetUpper(), 100);
  bar.SetPos(40);
  page->ShowProgress();
  EXPECT_TRUE(page->IsItemVisible(ctl::ProgressBar));
  // ShowProgress must reset the bar to 0 even though it was set to 40 just before.
  EXPECT_EQ(bar.GetPos(), 0);
  struct Case {
    std::uint64_t done, total;
    int shown;
  };
  // Percentages round half up, except that 100 appears only when done equals total. So 5 of 1000
  // (0.5%) shows 1, 995 of 1000 (99.5%) still shows 99, and 2 of 3 shows 67. A total of 0 counts
  // as complete, and values near 2^62 must not overflow.
  for (const Case c : {Case{4, 1000, 0}, Case{5, 1000, 1}, Case{994, 1000, 99}, Case{995, 1000, 99},
                       Case{999, 1000, 99}, Case{1000, 1000, 100}, Case{1, 3, 33}, Case{2, 3, 67},
                       Case{0, 0, 100}, Case{(1ull << 62) - 1, 1ull << 62, 99}}) {
    page->SetProgress(c.done, c.total);
    EXPECT_EQ(bar.GetPos(), c.shown) << c.done << " of " << c.total;
  }
}

TEST_F(ProgressPageTest, StatusPathIsShortenedToTheLineWithItsFileNameKept) {
  const int width = page->ItemRect(ctl::Status).Width();
  page->SetStatusPath(L"/opt/a.dat");
  EXPECT_EQ(page->GetItemText(ctl::Status), L"/opt/a.dat");
  // The 120-character folder forces shortening. The result must keep "/opt/" at the start, mark
  // the cut with "...", end with the file name (including the non-ASCII ç) as its last 13
  // characters, and fit the status item's width.
  const std::wstring longPath = L"/opt/Quorvane/" + std::wstring(120, L'x') + L"/lang/français.dat";
  page->SetStatusPath(longPath);
  const std::wstring shown = page->GetItemText(ctl::Status);
  EXPECT_NE(shown, longPath);
  EXPECT_NE(shown.find(L"..."), std::wstring::npos);
  EXPECT_EQ(shown.substr(shown.size() - 13), L"/français.dat");
  EXPECT_EQ(shown.substr(0, 5), L"/opt/");
  EXPECT_LE(page->TextWidth(shown), width);
  page->SetStatus(L"Installation is complete.");
  EXPECT_EQ(page->GetItemText(ctl::Status), L"Installation is complete.");
}

TEST_F(ProgressPageTest, InstallHandsThePageToTheWorker) {
  ProgressView* seen = nullptr;
  // The worker's callback receives the page as its ProgressView and writes MainProgramPath through
  // it, so the value must be readable on the page afterwards.
  worker.during = [&](ProgressView& view) {
    seen = &view;
    view.MainProgramPath = L"/opt/Quorvane/Tessorand 5/tessorand";
  };
  worker.result = false;
  EXPECT_FALSE(page->Install());
  EXPECT_EQ(seen, static_cast<ProgressView*>(page.get()));
  EXPECT_EQ(page->MainProgramPath, L"/opt/Quorvane/Tessorand 5/tessorand");
  // After the failed run, UpdateTexts must put the start prompt back into the status line.
  page->UpdateTexts();
  EXPECT_EQ(page->GetItemText(ctl::Status), L"Click on 'Install' to start Installation.");
}

}  // namespace
}  // namespace qvtest
