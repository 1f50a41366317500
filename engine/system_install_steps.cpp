#include "engine/install_steps.h"

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "platform/backup_files.h"
#include "platform/shell_folders.h"
#include "platform/text.h"

namespace fs = boost::filesystem;

// The temporary folder: the user's temporary directory and
// "quorvane_{" + a random version-4 UUID + "}".
bool SystemInstallSteps::CreateTemporaryFolderName(InstallSettings& settings, std::wstring& errorText) {
  const std::optional<fs::path> directory = platform::TemporaryDirectory();
  std::optional<fs::path> folder;
  if (directory) {
    const std::string uuid = boost::uuids::to_string(boost::uuids::random_generator()());
    folder = platform::AppendPath(*directory, "quorvane_{" + uuid + "}");
  }
  if (!folder) {
    errorText = L"00000000 (GetTempPath)";
    return false;
  }
  settings.TemporaryFolder = folder->wstring();
  return true;
}

void SystemInstallSteps::DeleteTemporaryFiles(const std::wstring& folder, const std::vector<std::wstring>& files) {
  boost::system::error_code ec;
  for (const std::wstring& file : files) fs::remove(fs::path(file), ec);
  // Removes the folder only when it is empty.
  if (!folder.empty() && fs::is_directory(fs::symlink_status(fs::path(folder), ec))) fs::remove(fs::path(folder), ec);
}

// Shortcuts, the uninstall registration, the installed program's path and
// the registration run are steps of the machine integration; until they are
// part of the program they report failure, so that their log lines say so.
bool SystemInstallSteps::CreateShortcuts(const std::wstring&, const std::wstring&, InstallSettings&) {
  return false;
}

bool SystemInstallSteps::WriteUninstallRegistration(const std::wstring&, const std::wstring&, InstallSettings&) {
  return false;
}

void SystemInstallSteps::RecordInstalledProgramPath(const std::wstring&) {}

bool SystemInstallSteps::RunProductRegistration(const std::wstring&, InstallSettings&) { return false; }
