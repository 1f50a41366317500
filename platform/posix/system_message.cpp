// Linux: texts of Windows codes from a table, errno values through strerror.
#include "platform/system_message.h"

#include "platform/text.h"

namespace platform {
namespace {

std::wstring WithoutTrailingBreaks(std::wstring text) {
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) text.pop_back();
  return text;
}

struct CodeText {
  std::uint32_t code;
  const wchar_t* text;
};

// The system's English texts of the codes this program can report.
constexpr CodeText kTexts[] = {
    {0, L"The operation completed successfully."},
    {2, L"The system cannot find the file specified."},
    {3, L"The system cannot find the path specified."},
    {5, L"Access is denied."},
    {32, L"The process cannot access the file because it is being used by another process."},
    {112, L"There is not enough space on the disk."},
    {161, L"The specified path is invalid."},
    {206, L"The filename or extension is too long."},
    {ErrorBusy, L"The requested resource is in use."},
    {EFail, L"Unspecified error"},
    {EUnexpected, L"Catastrophic failure"},
};

}  // namespace

std::wstring SystemMessage(std::uint32_t code) {
  for (const CodeText& row : kTexts)
    if (row.code == code) return WithoutTrailingBreaks(row.text);
  return {};
}

std::wstring SystemMessage(const std::error_code& code) {
  // The standard categories word errno values exactly as strerror does.
  return WithoutTrailingBreaks(FromUtf8(code.message()));
}

}  // namespace platform
