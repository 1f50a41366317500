#include "engine/quote_spaces.h"

#include "platform/shell_folders.h"
#include "platform/text.h"

std::wstring PathQuoteSpaces(std::wstring_view path) {
  std::wstring text(path);
  // The quoted text and its terminating NUL must fit the buffer.
  if (text.find(L' ') == std::wstring::npos || platform::ToUtf16(text).size() + 2 >= platform::MaxPath) return text;
  return L"\"" + text + L"\"";
}
