// Linux: shell links as freedesktop desktop entries.
#include "platform/shell_link.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/posix/desktop_entry_text.h"
#include "platform/text.h"

namespace platform {
namespace {

// Desktop launchers only start entries that may be executed; menu entries
// do not mind.
constexpr std::uint32_t kLinkMode = 0755;

// C0 controls other than line feed, tab and carriage return are refused, and so is DEL.
bool HasForbiddenControl(const std::wstring& text) {
  for (const wchar_t c : text)
    if ((c < 0x20 && c != L'\n' && c != L'\t' && c != L'\r') || c == 0x7F) return true;
  return false;
}

}  // namespace

const wchar_t* ShellLinkExtension() { return L".desktop"; }

bool SaveShellLink(const boost::filesystem::path& linkPath, const std::wstring& target,
                   const std::wstring& workingFolder, std::error_code& ec) {
  // The link's file name without its extension becomes Name, so "Editor.desktop" gives "Editor".
  const std::wstring name = linkPath.stem().wstring();
  // A relative target is refused. Every check runs before anything is written, so bad input leaves
  // any existing link file untouched.
  if (!boost::filesystem::path(target).is_absolute() || HasForbiddenControl(target) ||
      HasForbiddenControl(workingFolder) || HasForbiddenControl(name)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::string entry = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=" + posix::DesktopStringValue(name) + "\n"
                            "Exec=" + posix::DesktopExecProgram(target) + "\n"
                            "Path=" + posix::DesktopStringValue(workingFolder) + "\n";
  // The entry is written whole with mode 0755, so desktop launchers will start it.
  return WriteFileAtomically(linkPath, std::vector<std::uint8_t>(entry.begin(), entry.end()), kLinkMode, ec);
}

}  // namespace platform
