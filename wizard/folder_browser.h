#pragma once
// The folder-browse object behind the Browse buttons of the folder and
// shortcut pages. The user picks a parent folder in a tree; the object
// appends the product's folder name to it (unless the picked folder already
// ends with it) and shows the composed folder in the picker's edit box,
// where the user may also type one. One object serves one Browse click.
//
// The composition rules (Prepare, Recompose, TailMatch, BaseFolder,
// RelativeFolder, Validate) are public so that they can be checked alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/filesystem/path.hpp>

#include "platform/folder_picker.h"

class FolderBrowser : private platform::FolderPickerEvents {
 public:
  // State bits. (The bit that records a COM initialisation on Windows has no
  // use here.)
  static constexpr std::uint32_t kInitialized = 1u << 1;  // the picker has been initialised
  static constexpr std::uint32_t kTyped = 1u << 2;        // Folder came from the typed text

  FolderBrowser() = default;
  ~FolderBrowser() override = default;
  FolderBrowser(const FolderBrowser&) = delete;
  FolderBrowser& operator=(const FolderBrowser&) = delete;

  // Runs the picker over the whole machine. Returns the chosen folder with
  // the sub-folder, and sets `initialFolder` to it without the sub-folder;
  // returns an empty text, changing nothing, when the user cancels.
  std::wstring BrowseForFolder(std::wstring& initialFolder, std::wstring_view subFolder, std::wstring_view title);
  // The same with the tree rooted at the all-users Programs menu; a typed
  // folder must lie inside its parent, the all-users Start Menu. On success
  // `relativeFolder`, when given, receives the folder relative to that parent.
  std::wstring BrowseForStartMenuFolder(std::wstring& initialFolder, std::wstring_view subFolder,
                                        std::wstring_view title, std::wstring* relativeFolder = nullptr);

  // ---- the composition rules
  // Starts a run: Folder from `initialFolder` (a relative one counts as
  // empty; empty falls back to Root, then to the user's Documents folder),
  // SubFolder from `subFolder` when it holds only path characters, then
  // Recompose.
  void Prepare(std::wstring_view initialFolder, std::wstring_view subFolder);
  // Appends to Folder the part of SubFolder it does not already end with,
  // then makes it relative to RootParent when there is one.
  void Recompose();
  // The number of elements of `path` when they all equal (ignoring case) the
  // last elements of Folder and Folder has at least one element more; else 0.
  std::size_t TailMatch(std::wstring_view path) const;
  // Folder without the SubFolder elements it ends with.
  std::wstring BaseFolder() const;
  // Folder relative to RootParent ("" for RootParent itself); Folder itself
  // when there is no RootParent or no relative path to it.
  std::wstring RelativeFolder() const;
  // Checks a typed text; a valid one becomes Folder (absolute) and sets
  // kTyped. An invalid one is reported in a warning box. A text outside
  // RootParent, with a wildcard or an invalid character, or too long is
  // invalid.
  bool Validate(std::wstring_view typed);
  // The parent of Root's folder, where typed relative folders start; nothing
  // without Root.
  std::optional<boost::filesystem::path> RootParent() const;

  std::wstring Folder;
  std::wstring SubFolder;
  std::wstring Title;
  std::optional<boost::filesystem::path> Root;
  std::uint32_t State = 0;

 private:
  // One run of the picker; false when it was cancelled or gave no folder.
  bool Run(std::wstring_view initialFolder, std::wstring_view subFolder);
  void ShowError(std::uint32_t code) const;

  void OnInitialized(platform::FolderPickerWindow& picker) override;
  void OnSelectionChanged(platform::FolderPickerWindow& picker,
                          const std::optional<boost::filesystem::path>& folder) override;
  bool OnValidateFailed(platform::FolderPickerWindow& picker, const std::wstring& typed) override;
};
