#pragma once
// A modal folder chooser: a tree of folders below a root, a title above it,
// optionally an editable text below it, and OK and Cancel. Its owner learns
// what happens through FolderPickerEvents, in the manner of the shell's
// folder-browse callbacks, and may steer the open picker through
// FolderPickerWindow.
//
// OK with an edit box: a typed text that names an existing folder of the
// tree (absolute, or relative to `relativeBase`, else to the selected folder)
// is the result. Any other text goes to OnValidateFailed, which keeps the
// picker open (true) or lets it close with the selected folder (false).

#include <optional>
#include <string>
#include <string_view>

#include <boost/filesystem/path.hpp>

namespace platform {

class FolderPickerWindow {
 public:
  virtual ~FolderPickerWindow() = default;
  // Selects `folder` in the tree, expanding the folders above it, and
  // reports the change; false when it is not an existing folder of the tree.
  virtual bool SetSelection(const boost::filesystem::path& folder) = 0;
  // Expands `folder` in the tree; false when it is not an existing folder of it.
  virtual bool SetExpanded(const boost::filesystem::path& folder) = 0;
  virtual std::optional<boost::filesystem::path> Selection() const = 0;
  virtual void EnableOK(bool enable) = 0;
  virtual bool IsOKEnabled() const = 0;
  virtual bool HasEditBox() const = 0;
  virtual void SetEditText(std::wstring_view text) = 0;
  virtual std::wstring EditText() const = 0;
  virtual void SelectAllEditText() = 0;
  // As if the user pressed the button (keyboard, tests); nothing once the
  // picker has closed.
  virtual void PressOK() = 0;
  virtual void PressCancel() = 0;
  // True until OK or Cancel has closed the picker.
  virtual bool IsOpen() const = 0;
};

class FolderPickerEvents {
 public:
  virtual ~FolderPickerEvents() = default;
  // The picker is about to be shown.
  virtual void OnInitialized(FolderPickerWindow& picker) = 0;
  // The selection changed to `folder` (nothing: an item without a folder).
  virtual void OnSelectionChanged(FolderPickerWindow& picker,
                                  const std::optional<boost::filesystem::path>& folder) = 0;
  // OK was pressed on a typed text that names no folder of the tree; true
  // keeps the picker open.
  virtual bool OnValidateFailed(FolderPickerWindow& picker, const std::wstring& typed) = 0;
};

struct FolderPickerOptions {
  // The top of the tree; nothing means the whole machine (its root folder).
  std::optional<boost::filesystem::path> root;
  std::optional<boost::filesystem::path> relativeBase;
  std::wstring caption;
  std::wstring title;  // empty shows none
  std::wstring okText = L"OK";
  std::wstring cancelText = L"Cancel";
  bool editBox = false;
};

// Runs the picker modally over the active window; returns the chosen folder,
// or nothing when the user cancelled.
std::optional<boost::filesystem::path> RunFolderPicker(const FolderPickerOptions& options,
                                                       FolderPickerEvents& events);

// The picker that is open now, or nullptr (tests steer it from PostTask).
FolderPickerWindow* ActiveFolderPicker();

}  // namespace platform
