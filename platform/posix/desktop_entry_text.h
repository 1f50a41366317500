#pragma once
// Linux: values of freedesktop desktop entries, escaped so that no character
// of a text changes what the entry says or starts.

#include <string>

#include "platform/text.h"

namespace platform::posix {

// A string value: "\\", "\n", "\t", "\r", and "\s" for a leading blank,
// which a reader would otherwise drop.
inline std::string DesktopStringValue(const std::wstring& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case L'\\': out += "\\\\"; break;
      case L'\n': out += "\\n"; break;
      case L'\t': out += "\\t"; break;
      case L'\r': out += "\\r"; break;
      case L' ': out += i == 0 ? "\\s" : " "; break;
      default: out += ToUtf8(std::wstring(1, text[i]));
    }
  }
  return out;
}

// A program as one quoted argument of Exec: inside the quotes '"', '`', '$'
// and '\' take a backslash and '%' is doubled (it would start a field code);
// the string escapes then apply on top.
inline std::string DesktopExecProgram(const std::wstring& program) {
  std::wstring quoted = L"\"";
  for (const wchar_t c : program) {
    if (c == L'"' || c == L'`' || c == L'$' || c == L'\\') quoted += L'\\';
    if (c == L'%') quoted += L'%';
    quoted += c;
  }
  quoted += L'"';
  return DesktopStringValue(quoted);
}

}  // namespace platform::posix
