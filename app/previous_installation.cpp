/*
 * Reads and writes the registry value that records the installed main program, compares that
 * program's version resource with the product's version, and searches three places for an earlier
 * uninstall log. Registry reads go through ReadPathValue, which turns every failure into nothing,
 * and file tests go through Exists, which treats an error as absence. InstalledProgramPath reads
 * the registry once per machine root, so the no-argument detection and log search see the same
 * path for the whole run. GetPreviousInstallState does not detect anything: it returns the state
 * kept in Settings().
 */
#include "app/previous_installation.h"

#include <optional>
#include <system_error>

#include <boost/filesystem/operations.hpp>

#include "app/file_version_info.h"
#include "app/product.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "platform/resources.h"

namespace fs = boost::filesystem;

namespace {

// The text of value `name` of key `keyPath` under the rules of a path
// value; nothing for a missing key or value, another form, or any error.
std::optional<std::wstring> ReadPathValue(const std::wstring& keyPath, const std::wstring& name) {
  // Errors land in ec and are not looked at, so a failure to open the key or to read the value
  // just gives nothing.
  std::error_code ec;
  const std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(keyPath, false, ec);
  if (!key) return std::nullopt;
  const std::optional<platform::RegValue> value = key->QueryValue(name, ec);
  if (!value) return std::nullopt;
  return value->ToText();  // REG_SZ or REG_EXPAND_SZ, even length, NUL-terminated unless empty
}

bool Exists(const fs::path& path) {
  // An error while testing counts as not existing, so a path that cannot be checked is treated
  // like a missing one.
  boost::system::error_code ec;
  return fs::exists(path, ec) && !ec;
}

// `folder` + "Uninstall.ulog" when the folder is absolute and the log exists there.
std::optional<fs::path> LogIn(const fs::path& folder) {
  // Rejecting an empty or relative folder keeps the search out of the current directory; the
  // parent_path of a bare file name is empty and stops here.
  if (folder.empty() || !folder.is_absolute()) return std::nullopt;
  const fs::path candidate = folder / UninstallLogName;
  if (!Exists(candidate)) return std::nullopt;
  return candidate;
}

}  // namespace

std::wstring InstalledProgramValueName() { return ProductRegistryName() + L" Path"; }

std::wstring ProductUninstallKeyPath() { return std::wstring(UninstallKeyPath) + L"\\" + ProductRegistryName(); }

std::wstring ReadInstalledProgramPath() {
  const std::optional<std::wstring> path = ReadPathValue(InstalledProgramKeyPath, InstalledProgramValueName());
  if (!path || path->empty() || !Exists(fs::path(*path))) return {};
  return *path;
}

std::wstring InstalledProgramPath() {
  struct Cached {
    fs::path root;
    std::wstring path;
  };
  // The cache is keyed on the machine root. While the root stays the same, every call returns the
  // first read's result, even if the registry value changes later.
  static std::optional<Cached> cached;
  const fs::path root = platform::MachineRoot();
  if (!cached || cached->root != root) cached = Cached{root, ReadInstalledProgramPath()};
  return cached->path;
}

bool RecordInstalledProgramPath(const std::wstring& path) {
  std::error_code ec;
  std::optional<platform::RegistryKey> key = platform::RegistryKey::Create(InstalledProgramKeyPath, nullptr, ec);
  // Both steps report failure only through the returned bool, and ec is dropped.
  return key && key->SetValue(InstalledProgramValueName(), platform::RegValue::FromString(path), ec);
}

PreviousInstallation DetectPreviousInstallation(const std::wstring& programPath) {
  PreviousInstallation found;
  // No path leaves State at None and both version fields empty.
  if (programPath.empty()) return found;
  const FileVersionInfo info{fs::path(programPath)};
  // A program without a fixed version resource cannot be compared, so it counts as Same and no
  // version text is recorded.
  if (!info.HasFixedInfo()) {
    found.State = PreviousInstallState::Same;
    return found;
  }
  const std::uint64_t version = info.FixedFileVersion();
  if (version > ProductFileVersion) {
    found.State = PreviousInstallState::Newer;
    found.VersionText = info.VersionText();
  } else if (version == ProductFileVersion) {
    found.State = PreviousInstallState::Same;
  } else {
    found.State = PreviousInstallState::Older;
    found.VersionText = info.VersionText();
    found.Version = version;
  }
  return found;
}

PreviousInstallation DetectPreviousInstallation() { return DetectPreviousInstallation(InstalledProgramPath()); }

fs::path FindPreviousUninstallLog(const std::wstring& programPath, const fs::path& setupFolder) {
  // The order sets the priority: the registered uninstaller's folder, then the setup folder, then
  // the program's folder. The first place that holds a log wins.
  if (const std::optional<std::wstring> uninstaller = ReadPathValue(ProductUninstallKeyPath(), L"UninstallString"))
    if (std::optional<fs::path> log = LogIn(fs::path(*uninstaller).parent_path())) return *log;
  if (std::optional<fs::path> log = LogIn(setupFolder)) return *log;
  if (std::optional<fs::path> log = LogIn(fs::path(programPath).parent_path())) return *log;
  return {};
}

fs::path FindPreviousUninstallLog() {
  return FindPreviousUninstallLog(InstalledProgramPath(), platform::SelfExecutablePath().parent_path());
}

// For None and Same, `text` is left untouched.
PreviousInstallState GetPreviousInstallState(std::wstring* text) {
  const InstallSettings& settings = Settings();
  const PreviousInstallState state = settings.PreviousInstallState;
  if (text != nullptr && (state == PreviousInstallState::Older || state == PreviousInstallState::Newer))
    *text = settings.PreviousVersionText;
  return state;
}
