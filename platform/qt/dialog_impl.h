#pragma once
// Qt Widgets: the private state of a DialogWindow and what the backend's
// files share. Only platform/qt includes this header.

#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialog_window.h"

class QButtonGroup;

namespace platform {

QString ToQString(std::wstring_view text);
std::wstring FromQString(const QString& text);
// Windows line breaks ("\r\n", and a lone "\r") as the toolkit's "\n".
QString ToQDisplayText(std::wstring_view text);

struct DialogWindow::Impl {
  DialogWindow* owner = nullptr;
  DialogTemplate tmpl;
  QPointer<QWidget> widget;
  bool topLevel = false;
  std::map<int, QPointer<QWidget>> controls;
  std::map<int, QButtonGroup*> radioGroups;  // by control id; owned by the widget
  QButtonGroup* openRadioGroup = nullptr;    // while the template's controls are made
  QFont font;
  DialogBaseUnits units;
  std::optional<int> result;
  QEventLoop* loop = nullptr;
  std::unique_ptr<SystemMenu> systemMenu;
  int defaultId = 0;
};

// The backend's access to a dialog's private state and controls.
struct DialogWindowAccess {
  static DialogWindow::Impl* Get(const DialogWindow& dialog) { return dialog.impl_.get(); }
  // The control `id` as a `T`, or nullptr when there is none of that kind.
  template <typename T>
  static T* Control(const DialogWindow& dialog, int id) {
    const DialogWindow::Impl* impl = dialog.impl_.get();
    if (impl == nullptr) return nullptr;
    const auto found = impl->controls.find(id);
    return found == impl->controls.end() ? nullptr : qobject_cast<T*>(found->second.data());
  }
};

// The font a template names: "MS Shell Dlg" (and "MS Shell Dlg 2") is the
// system's dialog font, which here is the toolkit's general font, scaled
// from the 8 points the name is designed for.
QFont TemplateFont(const DialogTemplate& tmpl);
// Average character width (of the 52 Latin letters, rounded) and height.
DialogBaseUnits MeasureBaseUnits(const QFont& font);

// Creates the widget of one template control inside `parent` and records it
// in `impl`; a click or selection change is delivered to `impl.owner`.
QWidget* CreateControl(DialogWindow::Impl& impl, const ControlTemplate& control, QWidget* parent);

// A multi-line edit box whose text area can be measured while it is
// hidden: the toolkit places the area only when a hidden box is shown.
class MultilineEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  // Places the text area and the scroll bars for the box's present size.
  void PlaceViewport() { setViewportMargins(viewportMargins()); }
};

// Marks an edit box read-only and gives it the look of one.
void SetEditReadOnly(QWidget* edit, bool readOnly);

}  // namespace platform
