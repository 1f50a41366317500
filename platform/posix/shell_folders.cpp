// Linux: special folders from the file-system hierarchy and the XDG base and user dirs.
#include "platform/shell_folders.h"

#include <fstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "platform/machine_root.h"

namespace platform {
namespace fs = boost::filesystem;

namespace {

std::optional<fs::path> HomeFolder() {
  if (auto home = EnvironmentPath("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return std::nullopt;
  const fs::path home(found->pw_dir);
  if (!home.is_absolute()) return std::nullopt;
  return MachinePath(home);
}

// $XDG_DATA_HOME, else ~/.local/share.
std::optional<fs::path> DataHome() {
  if (auto data = EnvironmentPath("XDG_DATA_HOME")) return data;
  if (auto home = HomeFolder()) return *home / ".local" / "share";
  return std::nullopt;
}

// The value of one assignment of user-dirs.dirs, as the shell would read it:
// "..." with backslash escapes, or a bare word.
std::string AssignedText(const std::string& value) {
  std::string out;
  if (value.empty() || value[0] != '"') {
    const std::size_t end = value.find_first_of(" \t#");
    return value.substr(0, end);
  }
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '"') break;
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

// A folder of the XDG user dirs file (`key` such as "XDG_DOCUMENTS_DIR"):
// "$HOME/..." below the home folder, or an absolute path; the last valid
// assignment wins. Without one, ~/`fallback`.
std::optional<fs::path> UserDir(const std::string& key, const char* fallback) {
  const std::optional<fs::path> home = HomeFolder();
  if (!home) return std::nullopt;
  std::optional<fs::path> config = EnvironmentPath("XDG_CONFIG_HOME");
  if (!config) config = *home / ".config";

  std::optional<fs::path> result;
  std::ifstream file((*config / "user-dirs.dirs").string());
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    const std::size_t equals = start + key.size();
    if (equals >= line.size() || line[equals] != '=') continue;
    const std::string text = AssignedText(line.substr(equals + 1));
    if (text == "$HOME" || text.rfind("$HOME/", 0) == 0) {
      // "$HOME/" alone names the home folder itself.
      std::string tail = text.substr(5);
      tail.erase(0, tail.find_first_not_of('/'));
      while (!tail.empty() && tail.back() == '/') tail.pop_back();
      result = tail.empty() ? *home : *home / tail;
    } else if (!text.empty() && text[0] == '/') {
      std::string absolute = text;
      while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
      result = MachinePath(fs::path(absolute));
    }
  }
  if (result) return result;
  return *home / fallback;
}

std::optional<fs::path> Lookup(int csidl) {
  switch (csidl) {
    case csidl::ProgramFiles:
      return MachinePath("/opt");
    case csidl::ProgramFilesCommon:
      return MachinePath("/opt/common");
    case csidl::CommonAppData:
      return MachinePath("/var/lib");
    case csidl::AppData:
    case csidl::StartMenu:
      return DataHome();
    case csidl::Programs:
      if (auto data = DataHome()) return *data / "applications";
      return std::nullopt;
    case csidl::Personal:
      return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case csidl::Desktop:
    case csidl::DesktopDirectory:
      return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case csidl::CommonPrograms:
      return MachinePath("/usr/local/share/applications");
    case csidl::CommonStartMenu:
      return MachinePath("/usr/local/share");
    case csidl::Windows:
      return MachinePath("/");
    case csidl::System:
      return MachinePath("/usr/lib");
    default:  // CommonDesktopDirectory, CommonDocuments and the rest: none on Linux
      return std::nullopt;
  }
}

}  // namespace

std::optional<fs::path> SpecialFolder(int csidl, bool create) {
  if (csidl & csidl::FlagCreate) create = true;
  std::optional<fs::path> folder = Lookup(csidl & 0xFF);
  if (!folder || !FitsMaxPath(*folder)) return std::nullopt;
  if (create) {
    boost::system::error_code ec;
    fs::create_directories(*folder, ec);
    if (!fs::is_directory(*folder, ec)) return std::nullopt;
  }
  return folder;
}

}  // namespace platform
