#include "engine/temporary_folder.h"

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <optional>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/entropy_error.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "platform/backup_files.h"
#include "platform/shell_folders.h"
#include "platform/text.h"

namespace fs = boost::filesystem;

namespace {

std::wstring ErrorText(std::uint32_t value, const std::wstring& operation) {
  wchar_t digits[16];
  std::swprintf(digits, sizeof digits / sizeof digits[0], L"%08x", static_cast<unsigned>(value));
  return std::wstring(digits) + L" (" + operation + L")";
}

}  // namespace

bool CreateTemporaryFolderName(InstallSettings& settings, std::wstring& errorText) {
  // A directory too long for a temporary name after it is refused with the
  // last error the system left, which is none.
  const std::optional<fs::path> directory = platform::TemporaryDirectory();
  if (!directory) {
    errorText = ErrorText(0, L"GetTempPath");
    return false;
  }
  std::wstring uuid;
  try {
    uuid = platform::FromUtf8(boost::uuids::to_string(boost::uuids::random_generator()()));
  } catch (const boost::uuids::entropy_error& e) {
    errorText = ErrorText(static_cast<std::uint32_t>(e.errcode()), platform::FromUtf8(e.what()));
    return false;
  }
  const std::optional<fs::path> folder =
      platform::AppendPath(*directory, fs::path(TemporaryFolderPrefix + uuid + L"}"));
  if (!folder) {
    errorText = ErrorText(ENAMETOOLONG, L"PathAppend");
    return false;
  }
  settings.TemporaryFolder = folder->wstring();
  return true;
}

void DeleteTemporaryFiles(const std::wstring& folder, const std::vector<std::wstring>& files) {
  for (const std::wstring& file : files) {
    std::error_code ec;
    platform::RemoveFile(fs::path(file), ec);
  }
  if (folder.empty()) return;
  // Only an empty real folder goes; a symbolic link put in its place stays.
  boost::system::error_code ec;
  if (fs::is_directory(fs::symlink_status(fs::path(folder), ec))) fs::remove(fs::path(folder), ec);
}
