/*
 * Parses the main program's arguments in one pass. Each argument is lower-cased only to match it
 * against the switches, and any argument that matches none becomes the single document. The rules
 * that tie switches together are checked after the loop. On any error the message goes into
 * `error` and nothing is returned, and the first error found is the one reported.
 */
#include "demo/product_command_line.h"

#include <cwctype>

#include "platform/text.h"

namespace {

// Produces a lower-cased copy used only for matching switches; the document and the /update=
// digits are always taken from the original argument.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// Exactly 16 hexadecimal digits.
std::optional<std::uint64_t> ParseVersion(const std::wstring& digits) {
  // Requiring exactly 16 digits keeps the value within 64 bits: "0001000200030004" gives
  // 0x0001000200030004, while 15 or 17 digits give nothing.
  if (digits.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const wchar_t c : digits) {
    int digit;
    if (c >= L'0' && c <= L'9')
      digit = c - L'0';
    else if (c >= L'a' && c <= L'f')
      digit = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
      digit = c - L'A' + 10;
    else
      return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

std::optional<ProductCommandLine> ParseProductCommandLine(const std::vector<std::wstring>& arguments,
                                                          std::string& error) {
  constexpr wchar_t kUpdate[] = L"/update=";
  ProductCommandLine line;
  for (const std::wstring& argument : arguments) {
    const std::wstring lower = Lower(argument);
    if (lower == L"/register") {
      line.Register = true;
    } else if (lower == L"/background") {
      line.Background = true;
    } else if (lower.starts_with(kUpdate)) {
      // The `- 1` drops the array's terminating NUL, so the digits start right after "=". A
      // repeated /update= replaces the earlier value, while a repeated /Register or /Background is
      // harmless.
      line.UpdatedFrom = ParseVersion(argument.substr(std::size(kUpdate) - 1));
      if (!line.UpdatedFrom) {
        error = "'" + platform::ToUtf8(argument) + "': the version must be 16 hexadecimal digits";
        return std::nullopt;
      }
    } else if (line.Document) {
      error = "'" + platform::ToUtf8(argument) + "': only one document can be opened at a time";
      return std::nullopt;
    } else {
      line.Document = argument;
    }
  }
  // Checking after the loop makes the order of switches irrelevant, so "/update=... /Register" is
  // accepted just like the reverse order.
  if (!line.Register && (line.Background || line.UpdatedFrom)) {
    error = "/Background and /update= go with /Register";
    return std::nullopt;
  }
  if (line.Register && line.Document) {
    error = "'" + platform::ToUtf8(*line.Document) + "': no document is opened while registering";
    return std::nullopt;
  }
  return line;
}
