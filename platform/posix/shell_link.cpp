// Linux: shell links as freedesktop desktop entries.
#include "platform/shell_link.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/text.h"

namespace platform {
namespace {

// Desktop launchers only start entries that may be executed; menu entries
// do not mind.
constexpr std::uint32_t kLinkMode = 0755;

bool HasForbiddenControl(const std::wstring& text) {
  for (const wchar_t c : text)
    if ((c < 0x20 && c != L'\n' && c != L'\t' && c != L'\r') || c == 0x7F) return true;
  return false;
}

// The escapes of a string value: "\\", "\n", "\t", "\r", and "\s" for a
// leading blank, which a reader would otherwise drop.
std::string StringValue(const std::wstring& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case L'\\': out += "\\\\"; break;
      case L'\n': out += "\\n"; break;
      case L'\t': out += "\\t"; break;
      case L'\r': out += "\\r"; break;
      case L' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default: out += ToUtf8(std::wstring(1, text[i]));
    }
  }
  return out;
}

// The program as one quoted argument of Exec: inside the quotes '"', '`',
// '$' and '\' take a backslash, '%' is doubled (it would start a field
// code); the string escapes then apply on top.
std::string ExecValue(const std::wstring& target) {
  std::wstring quoted = L"\"";
  for (const wchar_t c : target) {
    if (c == L'"' || c == L'`' || c == L'$' || c == L'\\') quoted += L'\\';
    if (c == L'%') quoted += L'%';
    quoted += c;
  }
  quoted += L'"';
  return StringValue(quoted);
}

}  // namespace

const wchar_t* ShellLinkExtension() { return L".desktop"; }

bool SaveShellLink(const boost::filesystem::path& linkPath, const std::wstring& target,
                   const std::wstring& workingFolder, std::error_code& ec) {
  const std::wstring name = linkPath.stem().wstring();
  if (!boost::filesystem::path(target).is_absolute() || HasForbiddenControl(target) ||
      HasForbiddenControl(workingFolder) || HasForbiddenControl(name)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::string entry = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=" + StringValue(name) + "\n"
                            "Exec=" + ExecValue(target) + "\n"
                            "Path=" + StringValue(workingFolder) + "\n";
  return WriteFileAtomically(linkPath, std::vector<std::uint8_t>(entry.begin(), entry.end()), kLinkMode, ec);
}

}  // namespace platform
