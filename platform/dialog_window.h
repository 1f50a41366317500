#pragma once
// A dialog made from a template (platform/dialog_template.h): a top-level
// window or a child of another dialog, whose controls are addressed by their
// ids. Derived classes follow the dialog framework's protocol: OnInitDialog
// after creation, DoDataExchange for UpdateData, OnCommand for clicks and
// selection changes, OnOK and OnCancel for the buttons 1 and 2, the Enter and
// Escape keys and the close request, OnSysCommand for the system menu.
// Geometry is in pixels; positions of controls are in the client coordinates
// of their dialog, positions of child dialogs in those of their parent.
//
// The page code includes only this header and its neighbours; the window
// toolkit stays behind it (platform/qt).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/rect.h"

namespace platform {

class DataExchange;  // platform/data_exchange.h

// Notification codes of OnCommand, with their Windows numbers.
inline constexpr int kButtonClicked = 0;    // BN_CLICKED
inline constexpr int kSelectionChanged = 1;  // CBN_SELCHANGE

// System-menu commands, with their Windows numbers.
inline constexpr unsigned kSysSize = 0xF000;
inline constexpr unsigned kSysMinimize = 0xF020;
inline constexpr unsigned kSysMaximize = 0xF030;
inline constexpr unsigned kSysClose = 0xF060;
inline constexpr unsigned kSysRestore = 0xF120;

// The system menu of a top-level dialog. On Linux the window manager keeps
// its own window menu, so the dialog's menu is shown as the window's context
// menu (right click, or the menu key). It starts empty: moving and closing
// stay with the window manager's own menu and the title bar.
class SystemMenu {
 public:
  struct Item {
    unsigned command = 0;  // 0 for a separator
    std::wstring text;     // '&' marks the mnemonic
    bool enabled = true;
  };

  void AppendSeparator();
  void AppendItem(unsigned command, std::wstring text);
  // False when no item has that command.
  bool ModifyItem(unsigned command, std::wstring text);
  bool DeleteItem(unsigned command);
  bool EnableItem(unsigned command, bool enabled);
  const Item* Find(unsigned command) const;
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::vector<Item> items_;
};

class DialogWindow {
 public:
  explicit DialogWindow(int templateId);
  virtual ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  int TemplateId() const { return templateId_; }
  // The template the window was made from; nullptr before creation.
  const DialogTemplate* Template() const;

  // ---- creation and the modal loop
  // Creates the window without a modal loop: a child of `parent` for a child
  // template (hidden unless the template says visible), else a top-level
  // window. Runs OnInitDialog. False when the template is missing.
  bool Create(DialogWindow* parent);
  bool IsCreated() const;
  // Creates the window as a modal dialog owned by `owner`, runs OnInitDialog,
  // shows it and runs the modal loop until EndDialog; returns its code, or -1
  // when the template is missing. The window is destroyed on return.
  int DoModal(DialogWindow* owner = nullptr);
  // Ends the modal loop with `result` (a modeless window is hidden).
  void EndDialog(int result);
  // The code EndDialog received, while none: nothing.
  std::optional<int> Result() const;
  // The innermost modal dialog running now, or nullptr.
  static DialogWindow* ActiveModal();

  // ---- the framework protocol
  // Default: UpdateData(false); returns true.
  virtual bool OnInitDialog();
  // Default: nothing.
  virtual void DoDataExchange(DataExchange& dx);
  // Default: UpdateData(true), then EndDialog(IDOK) when it succeeded.
  virtual void OnOK();
  // Default: EndDialog(IDCANCEL).
  virtual void OnCancel();
  // A control `id` notified `code`. Default: button 1 runs OnOK, button 2
  // OnCancel. Returns true when handled.
  virtual bool OnCommand(int id, int code);
  // A system-menu command. Default: kSysClose is handled like Escape;
  // minimise, maximise and restore act on a top-level window, whose size and
  // position a maximise leaves unchanged.
  virtual void OnSysCommand(unsigned command);
  // Runs DoDataExchange in the direction `save`; false when an exchange
  // refused the data (it has reported why and focused its control).
  bool UpdateData(bool save);
  // Delivers a notification as the window system would: OnCommand(id, code).
  bool SendCommand(int id, int code = kButtonClicked);
  // As if the user clicked button `id` (push button, check box or radio
  // button): a check box toggles, a radio button is checked, then the dialog
  // is notified. False, and nothing happens, when the button is disabled or
  // hidden or there is no such button.
  bool ClickItem(int id);

  // ---- the window
  void ShowWindow(bool show);
  bool IsWindowVisible() const;
  void SetWindowText(std::wstring_view text);
  std::wstring GetWindowText() const;
  // In the parent's client coordinates for a child, else on the screen.
  Rect WindowRect() const;
  Rect ClientRect() const;
  void MoveWindow(const Rect& rect, bool repaint = true);
  // Changes the size only; a top-level dialog keeps its size fixed at it.
  void SetWindowSize(int width, int height);
  // The large window icon, from an icon resource; false when there is none.
  bool SetIcon(int iconResourceId);
  // The system menu; nullptr for a dialog whose template has none.
  SystemMenu* GetSystemMenu();
  // Pixel width of `text` in the dialog's font.
  int TextWidth(std::wstring_view text) const;
  DialogBaseUnits BaseUnits() const;
  // Saves a picture of the window as it is drawn now (PNG); false on failure.
  bool SaveScreenshot(const boost::filesystem::path& file) const;

  // ---- controls by id (an id the dialog lacks makes these do nothing)
  bool HasItem(int id) const;
  void SetItemText(int id, std::wstring_view text);
  std::wstring GetItemText(int id) const;
  // Sets the text of a static control to a path shortened with an ellipsis
  // in its middle when it is too wide for the control (CompactPath).
  void SetItemPath(int id, std::wstring_view path);
  void EnableItem(int id, bool enable);
  bool IsItemEnabled(int id) const;
  void ShowItem(int id, bool show);
  bool IsItemVisible(int id) const;
  Rect ItemRect(int id) const;
  void MoveItem(int id, const Rect& rect, bool repaint = true);
  // Check boxes and radio buttons: 0 unchecked, 1 checked.
  void CheckItem(int id, int state);
  int IsItemChecked(int id) const;
  void SetFocusItem(int id);
  // The id of the control that has the keyboard focus, or 0.
  int FocusItem() const;
  // The push button that Enter presses.
  void SetDefaultId(int id);
  int DefaultId() const;

  struct Impl;

 private:
  friend struct DialogWindowAccess;
  // Makes the window and its controls from the template, hidden.
  bool Build(DialogWindow* parent, bool modal);
  int templateId_;
  std::unique_ptr<Impl> impl_;
};

// Lets the window system run: paints, input, timers. The install worker
// calls it between steps so that the wizard stays painted.
void ProcessPendingMessages();
// Runs `task` on the user-interface thread once the current event has been
// handled; inside a modal loop it runs in that loop (tests drive dialogs so).
void PostTask(std::function<void()> task);

}  // namespace platform
