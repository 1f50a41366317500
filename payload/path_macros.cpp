/*
 * Turns a table entry's destination text into a path on this machine. PayloadPath::Parse splits
 * the text into a root name, a root-directory flag and names. ExpandDestinationFolder converts a
 * plain path through ToNative; when the first name is bracketed, it replaces that name with a
 * folder chosen from kMacros and appends the remaining names. Shared rows and the examples folder
 * record folders in sharedFolders through AddSharedFolder, which skips any folder SamePath already
 * finds there.
 */
#include "payload/path_macros.h"

#include <algorithm>
#include <cwctype>

#include "payload/compress_error.h"
#include "payload/file_checks.h"
#include "platform/machine_root.h"
#include "platform/shell_folders.h"

namespace fs = boost::filesystem;

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A macro is one of the table's texts exactly, brackets and letter case
// included; "<installpath>" is an unknown macro like any other.
bool SameMacro(const std::wstring& element, const wchar_t* macro) { return element == macro; }

// How a macro of the table expands.
enum class Expansion { Install, Sample, Temporary, Shell, SharedShell };

// One row of kMacros; csidl is 0 in rows that do not ask the shell for a folder.
struct Macro {
  const wchar_t* name;
  Expansion expansion;
  int csidl;
  int fallback;  // asked when csidl yields nothing; only for the shared rows
};

// In the order in which they are compared.
constexpr Macro kMacros[] = {
    {L"<InstallPath>", Expansion::Install, 0, 0},
    {L"<SamplePath>", Expansion::Sample, 0, 0},
    {L"<ProgramFiles>", Expansion::Shell, platform::csidl::ProgramFiles, 0},
    {L"<ProgramCommon>", Expansion::Shell, platform::csidl::ProgramFilesCommon, 0},
    {L"<CommonData>", Expansion::SharedShell, platform::csidl::CommonAppData, platform::csidl::AppData},
    {L"<UserData>", Expansion::Shell, platform::csidl::AppData, 0},
    {L"<CommonDocuments>", Expansion::SharedShell, platform::csidl::CommonDocuments, platform::csidl::Personal},
    {L"<Documents>", Expansion::Shell, platform::csidl::Personal, 0},
    {L"<CommonDesktop>", Expansion::SharedShell, platform::csidl::CommonDesktopDirectory,
     platform::csidl::DesktopDirectory},
    {L"<Desktop>", Expansion::Shell, platform::csidl::DesktopDirectory, 0},
    {L"<WinDir>", Expansion::Shell, platform::csidl::Windows, 0},
    {L"<System>", Expansion::Shell, platform::csidl::System, 0},
    {L"<Temporary>", Expansion::Temporary, 0, 0},
};

// The examples folder: on the common desktop (or the user's), joined with a
// relative name, which is then registered; an absolute name stands alone.
fs::path SampleFolder(const std::wstring& name, std::vector<SharedFolder>& sharedFolders) {
  // The common desktop, or the user's desktop when the common one yields nothing; GetShellFolder
  // raises when both are empty.
  auto desktop = [] {
    return fs::path(GetShellFolder(platform::csidl::CommonDesktopDirectory, platform::csidl::DesktopDirectory, true));
  };
  if (name.empty()) return desktop();
  const PayloadPath examples = PayloadPath::Parse(name);
  // A name absolute by this machine's rules counts as absolute as well.
  if (examples.IsAbsolute() || fs::path(name).is_absolute()) return fs::path(name);
  fs::path folder = desktop();
  for (const std::wstring& element : examples.Names) folder /= element;
  // Only the joined folder is recorded, not the desktop itself.
  AddSharedFolder(sharedFolders, folder);
  return folder;
}

}  // namespace

PayloadPath PayloadPath::Parse(const std::wstring& text) {
  PayloadPath path;
  std::size_t i = 0;
  // A third character that is not a separator marks a server name; the root name runs to the next
  // separator, so "\\srv\x" gives RootName "\\srv", RootDirectory true and Names {"x"}.
  if (text.size() >= 3 && IsSeparator(text[0]) && IsSeparator(text[1]) && !IsSeparator(text[2])) {
    i = 2;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    path.RootName = text.substr(0, i);
  } else if (text.size() >= 2 && text[1] == L':' && std::iswalpha(static_cast<wint_t>(text[0])) &&
             text[0] < 0x80) {
    path.RootName = text.substr(0, 2);
    i = 2;
  }
  if (i < text.size() && IsSeparator(text[i])) path.RootDirectory = true;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    // Runs of separators yield no empty names: "a//b" gives {"a", "b"}.
    if (i > start) path.Names.push_back(text.substr(start, i - start));
  }
  return path;
}

fs::path PayloadPath::ToNative() const {
  fs::path native;
  if (!RootName.empty()) {
    std::wstring name = RootName;
    // Separators are stripped from the root name, so "\\srv" becomes "srv" while "C:" stays
    // unchanged.
    name.erase(std::remove_if(name.begin(), name.end(), IsSeparator), name.end());
    native = fs::path(name);
  } else if (RootDirectory) {
    native = fs::path("/");
  }
  for (const std::wstring& element : Names) native /= element;
  // Only absolute results pass through platform::MachinePath; relative ones are returned as built.
  if (native.is_absolute()) native = platform::MachinePath(native);
  return native;
}

std::wstring GetShellFolder(int csidl, int fallbackCsidl, bool useFallback) {
  auto lookup = [](int which) -> std::wstring {
    const auto folder = platform::SpecialFolder(which, false);
    return folder ? folder->wstring() : std::wstring();
  };
  std::wstring folder = lookup(csidl);
  // The fallback is asked only when it is allowed and the first lookup is empty.
  if (folder.empty() && useFallback) folder = lookup(fallbackCsidl);
  if (folder.empty()) ThrowCompressError(compress_errc::unexpected_error);
  return folder;
}

void AddSharedFolder(std::vector<SharedFolder>& sharedFolders, const fs::path& folder) {
  for (const SharedFolder& known : sharedFolders)
    if (SamePath(fs::path(known.Path), folder)) return;
  sharedFolders.push_back(SharedFolder{folder.wstring(), false});
}

fs::path ExpandDestinationFolder(const std::wstring& folder, const ExtractionPaths& paths,
                                 std::vector<SharedFolder>& sharedFolders) {
  const PayloadPath parsed = PayloadPath::Parse(folder);
  if (parsed.Empty()) return {};
  // Only an unrooted first name counts as a macro: "C:\<InstallPath>" is converted as a plain
  // path.
  const bool bracketed = parsed.RootName.empty() && !parsed.RootDirectory && parsed.Names.front().size() >= 2 &&
                         parsed.Names.front().front() == L'<' && parsed.Names.front().back() == L'>';
  if (!bracketed) return parsed.ToNative();

  const std::wstring& first = parsed.Names.front();
  fs::path result;
  bool registerBelow = false;
  const auto macro = std::find_if(std::begin(kMacros), std::end(kMacros),
                                  [&](const Macro& m) { return SameMacro(first, m.name); });
  // An unknown bracketed name leaves result empty, so the remaining names form a relative path:
  // "<Foo>\x" gives "x".
  if (macro != std::end(kMacros)) {
    switch (macro->expansion) {
      case Expansion::Install:
        result = fs::path(paths.InstallFolder);
        break;
      case Expansion::Temporary:
        // An empty temporary folder falls back to the install folder.
        result = fs::path(paths.TemporaryFolder.empty() ? paths.InstallFolder : paths.TemporaryFolder);
        break;
      case Expansion::Sample:
        result = SampleFolder(paths.ExamplesFolderName, sharedFolders);
        break;
      case Expansion::SharedShell:
        result = fs::path(GetShellFolder(macro->csidl, macro->fallback, true));
        // The shell folder itself is not recorded; only the folders below it are.
        registerBelow = true;
        break;
      case Expansion::Shell:
        result = fs::path(GetShellFolder(macro->csidl, 0, false));
        break;
    }
  }
  // Index 0 is the macro and is skipped. For a shared row, each level is recorded:
  // "<CommonData>\A\B" records both CommonAppData\A and CommonAppData\A\B.
  for (std::size_t i = 1; i < parsed.Names.size(); ++i) {
    result /= parsed.Names[i];
    if (registerBelow) AddSharedFolder(sharedFolders, result);
  }
  return result;
}
