// Linux: association changes refresh the desktop entry databases.
#include "platform/shell_notify.h"

#include <optional>
#include <system_error>

#include <boost/filesystem/operations.hpp>

#include "platform/process.h"
#include "platform/shell_folders.h"

namespace platform {
namespace fs = boost::filesystem;

void NotifyAssociationsChanged() {
  // The tool of the running system, never one from inside the machine root.
  const fs::path tool = "/usr/bin/update-desktop-database";
  boost::system::error_code exists;
  if (!fs::is_regular_file(tool, exists)) return;
  for (const int menu : {csidl::CommonPrograms, csidl::Programs}) {
    const std::optional<fs::path> folder = SpecialFolder(menu, false);
    if (!folder || !fs::is_directory(*folder, exists)) continue;
    std::error_code ec;
    RunProgramAndWait({tool.wstring(), L"--quiet", folder->wstring()}, fs::path("/"), ProcessOptions{}, ec);
  }
}

}  // namespace platform
