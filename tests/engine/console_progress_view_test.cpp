// The progress view of the unattended mode.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/console_progress_view.h"

namespace {

// With width 10 the dashes go around the title padded by one space on each side: " abc " takes 5
// characters, leaving 5 dashes, 2 on the left and 3 on the right. An empty title gets no spaces,
// and a title that fills or passes the width is printed whole between spaces.
TEST(ConsoleProgressViewTest, SeparatorsFillTheWidthWithTheOddDashOnTheRight) {
  const struct {
    const wchar_t* title;
    std::size_t width;
    const wchar_t* line;
  } rows[] = {
      {L"", 10, L"----------"},
      {L"ab", 10, L"--- ab ---"},
      {L"abc", 10, L"-- abc ---"},
      {L"abcdefgh", 10, L" abcdefgh "},
      {L"a title wider than the line", 10, L" a title wider than the line "},
  };
  for (const auto& row : rows) EXPECT_EQ(SeparatorLine(row.title, row.width), row.line) << row.title;
}

TEST(ConsoleProgressViewTest, TheLogGoesOutAsThePageShowsItWithTerminalLineBreaks) {
  std::ostringstream out;
  // At width 20, " Options " takes 9 characters and leaves 11 dashes, 5 and 6. The status and
  // progress calls write nothing to the stream, so "OK" lands on the copying line, \r\n becomes \n
  // and é goes out as UTF-8.
  ConsoleProgressView view(out, 20);
  view.AppendLog(L"'Tessorand 5.01a' Installation.\r\n", false);
  view.AppendLog(L"Options", true);
  view.AppendLog(L"", false);
  view.AppendLog(L"Copying File  \"/opt/Quorvane/Tessorand 5/\u00e9.dat\"...", false);
  view.SetStatusPath(L"Copying File  /opt/x...");
  view.ShowProgress();
  view.SetProgress(1, 3);
  view.DrainMessages();
  view.AppendLog(L"OK\r\n", false);
  view.SetStatus(L"Click on 'Next' to continue.");
  EXPECT_EQ(out.str(),
            "'Tessorand 5.01a' Installation.\n"
            "----- Options ------\n"
            "--------------------\n"
            "Copying File  \"/opt/Quorvane/Tessorand 5/\xC3\xA9.dat\"...OK\n");
  EXPECT_EQ(view.Status(), L"Click on 'Next' to continue.") << "the status is printed by the caller, at the end";
}

}  // namespace
