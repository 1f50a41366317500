#pragma once
// The progress view of the unattended mode: the log goes to a text stream
// (standard output) as the page would show it, separators as dashed lines
// of a fixed width; the status line is kept for the caller to print at the
// end; the progress bar and the message queue have nothing to do.

#include <cstddef>
#include <ostream>
#include <string>

#include "engine/progress_view.h"

class ConsoleProgressView : public ProgressView {
 public:
  // Separator lines are `width` characters wide.
  explicit ConsoleProgressView(std::ostream& out, std::size_t width = DefaultWidth);

  void AppendLog(std::wstring_view text, bool asSeparator) override;
  void SetStatus(std::wstring_view text) override;
  void SetStatusPath(std::wstring_view path) override;
  void ShowProgress() override;
  void SetProgress(std::uint64_t done, std::uint64_t total) override;
  void DrainMessages() override;

  // The status line as the last step left it.
  const std::wstring& Status() const { return status_; }

  static constexpr std::size_t DefaultWidth = 64;

 private:
  std::ostream& out_;
  std::size_t width_;
  std::wstring status_;
};

// The separator line the page draws, in characters: `title` between single
// blanks in the middle of dashes filling `width`, an odd dash going to the
// right; a title too wide gets no dashes. Without a title, dashes only.
std::wstring SeparatorLine(std::wstring_view title, std::size_t width);
