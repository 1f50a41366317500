// The folder-browse object: composition of the chosen folder and the
// picker's callbacks.
#include "wizard/folder_browser.h"

#include <algorithm>

#include <boost/filesystem/operations.hpp>

#include "app/application_name.h"
#include "app/strings.h"
#include "platform/dialog.h"
#include "platform/shell_folders.h"
#include "platform/system_message.h"
#include "wizard/folder_path.h"
#include "wizard/wizard_ids.h"

namespace fs = boost::filesystem;

namespace {

// Windows codes of the errors a typed folder can give.
constexpr std::uint32_t kErrorBadPathname = 161;                // ERROR_BAD_PATHNAME
constexpr std::uint32_t kFilenameTooLong = 0x800700CE;          // ERROR_FILENAME_EXCED_RANGE as an HRESULT
constexpr std::uint32_t kWin32Facility = 0x80070000;

// The user's Documents folder, looked up once per run of the program.
const std::wstring& DocumentsFolder() {
  // A function-local static is initialised once, on the first call, so the shell is asked only
  // once; when it gives no folder the cached text is empty.
  static const std::wstring folder = [] {
    const std::optional<fs::path> documents = platform::SpecialFolder(platform::csidl::Personal, false);
    return documents ? documents->wstring() : std::wstring();
  }();
  return folder;
}

// Only spaces are trimmed, not tabs: "  D:\Apps  " becomes "D:\Apps", and a text of spaces alone
// becomes empty.
std::wstring Trimmed(std::wstring_view text) {
  const std::size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring_view::npos) return std::wstring();
  const std::size_t last = text.find_last_not_of(L' ');
  return std::wstring(text.substr(first, last - first + 1));
}

}  // namespace

// On cancel Run returns false before initialFolder is touched; on success initialFolder gets
// Folder without its trailing sub-folder elements.
std::wstring FolderBrowser::BrowseForFolder(std::wstring& initialFolder, std::wstring_view subFolder,
                                            std::wstring_view title) {
  Title = title;
  if (!Run(initialFolder, subFolder)) return std::wstring();
  initialFolder = BaseFolder();
  return Folder;
}

std::wstring FolderBrowser::BrowseForStartMenuFolder(std::wstring& initialFolder, std::wstring_view subFolder,
                                                     std::wstring_view title, std::wstring* relativeFolder) {
  // Root is set before Run so Prepare can fall back to it and RootParent can anchor relative
  // folders; when the shell gives no folder, Root stays empty.
  Root = platform::SpecialFolder(platform::csidl::CommonPrograms, false);
  Title = title;
  if (!Run(initialFolder, subFolder)) return std::wstring();
  initialFolder = BaseFolder();
  if (relativeFolder != nullptr) *relativeFolder = RelativeFolder();
  return Folder;
}

bool FolderBrowser::Run(std::wstring_view initialFolder, std::wstring_view subFolder) {
  // Clearing both flags keeps selection events ignored until OnInitialized and lets a new run keep
  // the picker's chosen path.
  State &= ~(kInitialized | kTyped);
  Prepare(initialFolder, subFolder);

  platform::FolderPickerOptions options;
  options.root = Root;
  options.relativeBase = RootParent();
  options.caption = ApplicationName();
  options.title = Title;
  options.okText = LoadLocalizedString(str::Ok);
  options.cancelText = LoadLocalizedString(str::Cancel);
  options.editBox = !SubFolder.empty();
  const std::optional<fs::path> chosen = platform::RunFolderPicker(options, *this);
  if (!chosen) return false;
  const std::wstring path = chosen->wstring();
  // A chosen path of 260 characters or more is treated like a cancel.
  if (!FitsPathBuffer(path)) return false;
  // When Validate accepted a typed text, Folder already holds it and the picker's own result is
  // ignored.
  if ((State & kTyped) == 0) Folder = path;
  return true;
}

std::optional<fs::path> FolderBrowser::RootParent() const {
  if (!Root) return std::nullopt;
  const std::wstring parent = RemoveLastElement(Root->wstring());
  if (parent.empty()) return std::nullopt;
  return fs::path(parent);
}

void FolderBrowser::Prepare(std::wstring_view initialFolder, std::wstring_view subFolder) {
  Folder = IsRelativePath(initialFolder) ? std::wstring() : std::wstring(initialFolder);
  if (Folder.empty() && Root) Folder = Root->wstring();
  // A bare drive ("D:") names the drive's current folder; its root is meant.
  const fs::path folder(Folder);
  if (!Folder.empty() && folder.has_root_name() && !folder.has_root_directory() && Folder.back() == L':')
    Folder += fs::path::preferred_separator;
  if (Folder.empty()) Folder = DocumentsFolder();
  if (subFolder.empty())
    SubFolder.clear();
  else if (HasOnlyPathCharacters(subFolder))
    SubFolder = subFolder;
  Recompose();
}

// Example: Folder C:\Apps\Acme and path acme give 1, compared without case; path C:\Apps\Acme
// gives 0, since Folder must keep one element more.
std::size_t FolderBrowser::TailMatch(std::wstring_view path) const {
  if (!FitsPathBuffer(Folder) || !FitsPathBuffer(path)) return 0;
  const std::vector<std::wstring> folder = PathElements(WithoutTrailingSeparator(Folder));
  const std::vector<std::wstring> tail = PathElements(WithoutTrailingSeparator(path));
  if (tail.empty() || folder.size() <= tail.size()) return 0;
  for (std::size_t i = 1; i <= tail.size(); ++i)
    if (!SameElement(folder[folder.size() - i], tail[tail.size() - i])) return 0;
  return tail.size();
}

void FolderBrowser::Recompose() {
  if (SubFolder.empty()) return;
  // Example: Folder C:\Apps\Acme, SubFolder Acme\Tools: the whole sub-folder does not match, but
  // its prefix Acme matches one element, so only Tools is appended; an append that would overflow
  // keeps Folder.
  if (TailMatch(SubFolder) == 0) {
    // Folder may end with the first elements of SubFolder: append only the rest.
    std::wstring rest = SubFolder;
    for (std::wstring shorter = RemoveLastElement(SubFolder); !shorter.empty(); shorter = RemoveLastElement(shorter)) {
      const std::size_t k = TailMatch(shorter);
      if (k > 0) {
        rest = SkipElements(SubFolder, k);
        break;
      }
    }
    if (std::optional<std::wstring> appended = AppendPath(Folder, rest)) Folder = std::move(*appended);
  }
  // With a Root, Folder is stored relative to RootParent; a folder on another drive stays
  // absolute.
  if (const std::optional<fs::path> parent = RootParent())
    if (std::optional<std::wstring> relative = RelativePath(parent->wstring(), Folder)) Folder = std::move(*relative);
}

std::wstring FolderBrowser::BaseFolder() const {
  // Example: Folder C:\Apps\Acme\Tools and SubFolder Acme\Tools give k 2, so two elements are
  // removed and C:\Apps is returned.
  const std::size_t k = SubFolder.empty() ? 0 : TailMatch(SubFolder);
  if (k == 0) return Folder;
  std::wstring base = WithoutTrailingSeparator(Folder);
  for (std::size_t i = 0; i < k; ++i) base = RemoveLastElement(base);
  return base;
}

std::wstring FolderBrowser::RelativeFolder() const {
  if (const std::optional<fs::path> parent = RootParent())
    if (std::optional<std::wstring> relative = RelativePath(parent->wstring(), Folder))
      return *relative == L"." ? std::wstring() : *relative;
  return Folder;
}

bool FolderBrowser::Validate(std::wstring_view typed) {
  if (!FitsPathBuffer(typed)) {
    ShowError(kFilenameTooLong);
    return false;
  }
  // Trailing spaces and one trailing separator go; a bare drive such as D: then gets its separator
  // back, so it names the drive's root rather than its current folder.
  std::wstring text = WithoutTrailingSeparator(Trimmed(typed));
  const fs::path asPath(text);
  if (asPath.has_root_name() && !asPath.has_root_directory() && asPath.relative_path().empty())
    text += fs::path::preferred_separator;
  // A relative text starts in RootParent when there is one, else in the
  // current folder; the process's current folder is never changed for it.
  boost::system::error_code ec;
  const std::optional<fs::path> parent = RootParent();
  const std::wstring base = parent ? parent->wstring() : fs::current_path(ec).wstring();
  if (ec) {
    ShowError(platform::EFail);
    return false;
  }
  if (text.empty()) text = fs::current_path(ec).wstring();
  const std::optional<std::wstring> qualified = ec ? std::nullopt : CombinePath(base, text);
  bool valid = qualified.has_value() && HasOnlyPathCharacters(*qualified);
  if (valid && parent) {
    const std::vector<std::wstring> prefix = PathElements(parent->wstring());
    const std::vector<std::wstring> elements = PathElements(*qualified);
    valid = elements.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), elements.begin());
  }
  if (!valid) {
    ShowError(kErrorBadPathname);
    return false;
  }
  // Folder is stored absolute here, unlike after Recompose, and kTyped makes Run keep it.
  Folder = *qualified;
  State |= kTyped;
  return true;
}

// Example: 0x800700CE is looked up as 0xCE; a code with no system message falls back to EFail's
// message, then to the word Error.
void FolderBrowser::ShowError(std::uint32_t code) const {
  // An HRESULT made from a Windows error reads as that error.
  const std::uint32_t lookup = (code & 0xFFFF0000u) == kWin32Facility ? (code & 0xFFFFu) : code;
  std::wstring text = platform::SystemMessage(lookup);
  if (text.empty()) text = platform::SystemMessage(platform::EFail);
  if (text.empty()) text = L"Error";
  platform::ShowMessageBox(text, std::wstring_view(), MB_ICONWARNING | MB_OK);
}

void FolderBrowser::OnInitialized(platform::FolderPickerWindow& picker) {
  std::wstring start = Folder;
  // Folder is relative to RootParent when there is a Root, so it is joined back on; an overlong
  // join leaves an empty start and nothing selected.
  if (const std::optional<fs::path> parent = RootParent())
    start = AppendPath(parent->wstring(), Folder).value_or(std::wstring());
  // The nearest existing folder at or above the start.
  std::optional<fs::path> existing;
  // Example: start C:\Apps\Acme\Tools where only C:\Apps exists climbs to C:\Apps; disk errors
  // count as not a folder.
  for (std::wstring candidate = start; !candidate.empty(); candidate = RemoveLastElement(candidate)) {
    boost::system::error_code ec;
    if (fs::is_directory(candidate, ec)) {
      existing = fs::path(candidate);
      break;
    }
  }
  // Selecting the start is not the user's choice: it must not rewrite Folder,
  // so the picker is marked initialised only afterwards.
  if (existing) {
    picker.SetSelection(*existing);
    picker.SetExpanded(*existing);
  }
  State |= kInitialized;
  if (existing && picker.HasEditBox()) {
    picker.SetEditText(Folder);
    picker.SelectAllEditText();
  }
}

void FolderBrowser::OnSelectionChanged(platform::FolderPickerWindow& picker, const std::optional<fs::path>& folder) {
  if ((State & kInitialized) == 0) return;
  // A selection with no path, or one too long for a path buffer, leaves Folder as it was, and the
  // edit box still shows it.
  if (folder && FitsPathBuffer(folder->wstring())) {
    Folder = folder->wstring();
    Recompose();
  }
  if (picker.HasEditBox()) {
    picker.SetEditText(Folder);
    picker.SelectAllEditText();
  }
  // Without a sub-folder OK is enabled only while the selection has a path; with one, OK is left
  // as it stands.
  if (SubFolder.empty()) picker.EnableOK(folder.has_value());
}

bool FolderBrowser::OnValidateFailed(platform::FolderPickerWindow&, const std::wstring& typed) {
  return !Validate(typed);
}
