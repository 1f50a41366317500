/*
 * Writes installation progress to a text stream. Log lines are converted to UTF-8 and flushed at
 * once, and separator lines show a centered title padded with dashes. Status text is stored but
 * not printed, and the progress and message calls do nothing.
 */
#include "engine/console_progress_view.h"

#include "platform/text.h"

std::wstring SeparatorLine(std::wstring_view title, std::size_t width) {
  if (title.empty()) return std::wstring(width, L'-');
  const std::wstring text = L" " + std::wstring(title) + L" ";
  const std::size_t dashes = width > text.size() ? width - text.size() : 0;
  // An odd count puts the extra dash on the right. Title "Go" in width 10 makes " Go " (4
  // characters) with 3 dashes on each side; width 11 gives 3 left and 4 right. A title wider than
  // width gets no dashes.
  return std::wstring(dashes / 2, L'-') + text + std::wstring((dashes + 1) / 2, L'-');
}

ConsoleProgressView::ConsoleProgressView(std::ostream& out, std::size_t width) : out_(out), width_(width) {}

void ConsoleProgressView::AppendLog(std::wstring_view text, bool asSeparator) {
  // An empty text also becomes a separator, made of dashes only.
  std::wstring line = text.empty() || asSeparator ? SeparatorLine(text, width_) + L"\r\n" : std::wstring(text);
  // The log's line breaks are "\r\n"; a terminal's are "\n".
  for (std::size_t at; (at = line.find(L"\r\n")) != std::wstring::npos;) line.erase(at, 1);
  out_ << platform::ToUtf8(line) << std::flush;
}

void ConsoleProgressView::SetStatus(std::wstring_view text) { status_ = text; }

void ConsoleProgressView::SetStatusPath(std::wstring_view path) { status_ = path; }

void ConsoleProgressView::ShowProgress() {}

void ConsoleProgressView::SetProgress(std::uint64_t, std::uint64_t) {}

void ConsoleProgressView::DrainMessages() {}
