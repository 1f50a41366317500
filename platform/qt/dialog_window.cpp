// Qt Widgets: dialogs made from templates, their controls and the modal loop.
#include "platform/dialog_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <stdexcept>
#include <vector>

#include "platform/compact_path.h"
#include "platform/data_exchange.h"
#include "platform/qt/dialog_impl.h"
#include "platform/qt/pictures.h"

namespace platform {
namespace {

// Property of a static text that keeps the text exactly as it was set.
constexpr char kTextProperty[] = "qv_text";


// DoModal pushes before its event loop and pops after it, so nested modal dialogs stack and the
// innermost one is at the back, where ActiveModal reads it.
std::vector<DialogWindow*>& ModalStack() {
  static std::vector<DialogWindow*> stack;
  return stack;
}

// Escape, the close box and the Close command: the window system lets them
// through as button 2 only while a button 2 that exists is enabled.
void RequestClose(DialogWindow::Impl& impl) {
  // A disabled IDCANCEL control drops the request. When there is no IDCANCEL control at all, the
  // command is still sent.
  const auto found = impl.controls.find(IDCANCEL);
  const QWidget* cancel = found != impl.controls.end() ? found->second.data() : nullptr;
  if (cancel != nullptr && !cancel->isEnabled()) return;
  impl.owner->SendCommand(IDCANCEL, kButtonClicked);
}

// The top-level window of a dialog.
class DialogWidget : public QDialog {
 public:
  // `impl_` refers to the heap-allocated Impl, which keeps its address when the unique_ptr is
  // moved into the dialog. Both the destructor and DoModal delete the window before the Impl is
  // released.
  DialogWidget(DialogWindow::Impl& impl, QWidget* parent) : QDialog(parent), impl_(impl) {}

  // Escape and the close box end here; only the dialog's OnCancel decides.
  void reject() override { RequestClose(impl_); }

 protected:
  // The system menu, as the window's context menu.
  void contextMenuEvent(QContextMenuEvent* event) override {
    SystemMenu* menu = impl_.systemMenu.get();
    // Ignoring the event lets it go on to the parent when there is no menu to show.
    if (menu == nullptr || menu->Items().empty()) {
      event->ignore();
      return;
    }
    QMenu popup(this);
    for (const SystemMenu::Item& item : menu->Items()) {
      // Command 0 marks a separator.
      if (item.command == 0) {
        popup.addSeparator();
        continue;
      }
      QAction* action = popup.addAction(ToQString(item.text));
      action->setEnabled(item.enabled);
      action->setData(item.command);
    }
    // exec blocks until an action is chosen or the menu is dismissed (nullptr). The chosen command
    // comes back from the action's data.
    QAction* chosen = popup.exec(event->globalPos());
    if (chosen != nullptr) impl_.owner->OnSysCommand(chosen->data().toUInt());
  }

  // The frame cannot be maximised: a maximised state goes back to normal,
  // so size and position stay.
  void changeEvent(QEvent* event) override {
    // The base handler runs first; a maximised state is then undone at once.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
      setWindowState(windowState() & ~Qt::WindowMaximized);
  }

 private:
  DialogWindow::Impl& impl_;
};

// Centers on the owner's top-level window, or else on the primary screen's free area. An owner at
// (100,100) sized 400×300 has center (299,249), so a 200×100 dialog moves to (199,199). With no
// valid area the window keeps its place.
void CenterOnOwner(QWidget* window) {
  QRect area;
  if (QWidget* owner = window->parentWidget())
    area = owner->window()->geometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isValid()) window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

// The dialog's own window, or nullptr before creation or after destruction.
QWidget* WindowOf(const DialogWindow::Impl* impl) { return impl != nullptr ? impl->widget.data() : nullptr; }

// nullptr for a missing Impl, an unknown id, or a widget already deleted (the QPointer is then
// null).
QWidget* Control(const DialogWindow::Impl* impl, int id) {
  if (impl == nullptr) return nullptr;
  const auto found = impl->controls.find(id);
  return found == impl->controls.end() ? nullptr : found->second.data();
}

}  // namespace

// For the shell dialog font, the application font is scaled by fontPoints / 8: a 10-point
// application font with a 9-point template gives 11.25 points. A font sized in pixels reports
// pointSizeF() -1 and is left unscaled.
QFont TemplateFont(const DialogTemplate& tmpl) {
  const QString face = ToQString(tmpl.fontFace);
  QFont font;
  if (face.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0 ||
      face.compare(QLatin1String("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0) {
    font = QApplication::font();
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * tmpl.fontPoints / 8.0);
  } else {
    // Any other face is requested by name at the template's whole point size.
    font = QFont(face);
    font.setPointSize(tmpl.fontPoints);
  }
  // Whole-pixel advances without kerning: the width of a text is the sum of
  // the widths of its characters, so that what the pages measure (the log's
  // separator lines, shortened paths) is what is drawn.
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  return font;
}

DialogBaseUnits MeasureBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Adding 26 before dividing by 52 rounds to the nearest width: letters totalling 340 pixels give
  // (340 + 26) / 52 = 7.
  return DialogBaseUnits{(letters + 26) / 52, metrics.height()};
}

// Only the template id is stored; there is no window until Create or DoModal builds one.
DialogWindow::DialogWindow(int templateId) : templateId_(templateId) {}

// The QPointer yields nullptr when the window is already gone, and deleting nullptr does nothing.
DialogWindow::~DialogWindow() { delete WindowOf(impl_.get()); }

const DialogTemplate* DialogWindow::Template() const { return impl_ ? &impl_->tmpl : nullptr; }

// Returns false when the template is missing, and throws when there is no application. A previous
// window is deleted first, so a dialog can be built again.
bool DialogWindow::Build(DialogWindow* parent, bool modal) {
  const DialogTemplate* tmpl = FindDialogTemplate(templateId_);
  if (tmpl == nullptr) return false;
  if (QApplication::instance() == nullptr)
    throw std::logic_error("a dialog needs the GuiApplication of platform/gui_application.h");
  delete WindowOf(impl_.get());

  auto impl = std::make_unique<Impl>();
  impl->owner = this;
  impl->tmpl = *tmpl;
  impl->font = TemplateFont(*tmpl);
  impl->units = MeasureBaseUnits(impl->font);
  // A parent counts only when its window exists.
  QWidget* parentWidget = (parent != nullptr && parent->impl_) ? parent->impl_->widget.data() : nullptr;
  // Only a modeless dialog with the Child style and a built parent becomes a plain widget inside
  // that parent; every other dialog gets its own top-level frame.
  impl->topLevel = modal || !tmpl->Has(style::Child) || parentWidget == nullptr;

  const Rect size = DialogUnitsToPixels(Rect::FromSize(0, 0, tmpl->width, tmpl->height), impl->units);
  QWidget* widget = nullptr;
  if (impl->topLevel) {
    auto* dialog = new DialogWidget(*impl, parentWidget);
    // Fixed size with a title bar; the system menu and close button come only with the SysMenu
    // style.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (tmpl->Has(style::SysMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setFixedSize(size.Width(), size.Height());
    dialog->setWindowTitle(ToQString(tmpl->caption));
    if (tmpl->Has(style::SysMenu)) impl->systemMenu = std::make_unique<SystemMenu>();
    widget = dialog;
  } else {
    widget = new QWidget(parentWidget);
    widget->setGeometry(0, 0, size.Width(), size.Height());
  }
  widget->setFont(impl->font);
  // Hidden until Create (Visible style only) or DoModal shows it.
  widget->hide();
  impl->widget = widget;
  // Controls are made in template order, which the radio grouping in CreateControl relies on.
  for (const ControlTemplate& control : tmpl->controls) CreateControl(*impl, control, widget);
  // The old Impl is replaced only now, after the new window and all its controls exist.
  impl_ = std::move(impl);
  return true;
}

// OnInitDialog runs while the window is still hidden, so controls are filled before the first
// paint.
bool DialogWindow::Create(DialogWindow* parent) {
  if (!Build(parent, false)) return false;
  OnInitDialog();
  if (impl_->tmpl.Has(style::Visible)) {
    if (impl_->topLevel) CenterOnOwner(impl_->widget);
    impl_->widget->show();
  }
  return true;
}

bool DialogWindow::IsCreated() const { return WindowOf(impl_.get()) != nullptr; }

// Returns -1 when there is no template. When OnInitDialog already called EndDialog, the loop is
// skipped. Otherwise the code is what EndDialog stored, with IDCANCEL as the fallback. After
// returning, the window and the Impl are gone: IsCreated is false and Result is nothing.
int DialogWindow::DoModal(DialogWindow* owner) {
  if (!Build(owner, true)) return -1;
  impl_->widget->setWindowModality(Qt::ApplicationModal);
  OnInitDialog();
  if (!impl_->result) {
    CenterOnOwner(impl_->widget);
    impl_->widget->show();
    ModalStack().push_back(this);
    QEventLoop loop;
    impl_->loop = &loop;
    // Runs until EndDialog calls exit on this loop.
    loop.exec(QEventLoop::DialogExec);
    impl_->loop = nullptr;
    ModalStack().pop_back();
  }
  const int code = impl_->result.value_or(IDCANCEL);
  delete impl_->widget.data();
  impl_.reset();
  return code;
}

// A modeless dialog is only hidden and keeps its window and controls; a modal one also leaves its
// loop.
void DialogWindow::EndDialog(int result) {
  if (!impl_) return;
  impl_->result = result;
  if (impl_->loop != nullptr) impl_->loop->exit(0);
  if (QWidget* window = WindowOf(impl_.get())) window->hide();
}

std::optional<int> DialogWindow::Result() const { return impl_ ? impl_->result : std::nullopt; }

DialogWindow* DialogWindow::ActiveModal() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

// The default fills the controls from the data (save = false).
bool DialogWindow::OnInitDialog() {
  UpdateData(false);
  return true;
}

void DialogWindow::DoDataExchange(DataExchange&) {}

// A failed validation keeps the dialog open, with focus on the failing control.
void DialogWindow::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void DialogWindow::OnCancel() { EndDialog(IDCANCEL); }

// Only button clicks on IDOK and IDCANCEL are handled here; anything else returns false.
bool DialogWindow::OnCommand(int id, int code) {
  if (code != kButtonClicked) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

void DialogWindow::OnSysCommand(unsigned command) {
  QWidget* window = WindowOf(impl_.get());
  if (window == nullptr) return;
  // The low four bits are cleared before comparing the command.
  switch (command & 0xFFF0) {
    case kSysClose:
      RequestClose(*impl_);
      break;
    case kSysMinimize:
      if (impl_->topLevel) window->showMinimized();
      break;
    case kSysMaximize:
      // A dialog without a sizing border keeps its size (see changeEvent).
      if (impl_->topLevel) window->showMaximized();
      break;
    case kSysRestore:
      if (impl_->topLevel) window->showNormal();
      break;
    default:
      break;
  }
}

// With save true the controls' values are read into the data; on failure the failing control gets
// the focus and false is returned.
bool DialogWindow::UpdateData(bool save) {
  DataExchange dx(*this, save);
  DoDataExchange(dx);
  if (!dx.Failed()) return true;
  SetFocusItem(dx.FailedId());
  return false;
}

// Dispatched synchronously to the virtual OnCommand.
bool DialogWindow::SendCommand(int id, int code) { return OnCommand(id, code); }

// Only an enabled button that would show within its window is clicked. click() emits `clicked`,
// which the connection made in CreateControl turns into SendCommand; a check box also toggles.
bool DialogWindow::ClickItem(int id) {
  auto* button = qobject_cast<QAbstractButton*>(Control(impl_.get(), id));
  if (button == nullptr || !button->isEnabled() || !button->isVisibleTo(button->window())) return false;
  button->click();
  return true;
}

void DialogWindow::ShowWindow(bool show) {
  if (QWidget* window = WindowOf(impl_.get())) window->setVisible(show);
}

bool DialogWindow::IsWindowVisible() const {
  const QWidget* window = WindowOf(impl_.get());
  return window != nullptr && window->isVisible();
}

void DialogWindow::SetWindowText(std::wstring_view text) {
  if (QWidget* window = WindowOf(impl_.get())) window->setWindowTitle(ToQString(text));
}

std::wstring DialogWindow::GetWindowText() const {
  const QWidget* window = WindowOf(impl_.get());
  return window != nullptr ? FromQString(window->windowTitle()) : std::wstring();
}

Rect DialogWindow::WindowRect() const {
  const QWidget* window = WindowOf(impl_.get());
  if (window == nullptr) return Rect{};
  const QRect g = window->geometry();
  return Rect::FromSize(g.x(), g.y(), g.width(), g.height());
}

Rect DialogWindow::ClientRect() const {
  const QWidget* window = WindowOf(impl_.get());
  if (window == nullptr) return Rect{};
  return Rect::FromSize(0, 0, window->width(), window->height());
}

// A top-level window stays fixed-size at the new size, so the user still cannot resize it.
void DialogWindow::MoveWindow(const Rect& rect, bool) {
  QWidget* window = WindowOf(impl_.get());
  if (window == nullptr) return;
  if (impl_->topLevel) {
    window->setFixedSize(rect.Width(), rect.Height());
    window->move(rect.left, rect.top);
  } else {
    window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  }
}

void DialogWindow::SetWindowSize(int width, int height) {
  QWidget* window = WindowOf(impl_.get());
  if (window == nullptr) return;
  if (impl_->topLevel)
    window->setFixedSize(width, height);
  else
    window->resize(width, height);
}

bool DialogWindow::SetIcon(int iconResourceId) {
  const QIcon icon = IconResource(iconResourceId);
  QWidget* window = WindowOf(impl_.get());
  if (icon.isNull() || window == nullptr) return false;
  window->setWindowIcon(icon);
  return true;
}

SystemMenu* DialogWindow::GetSystemMenu() { return impl_ ? impl_->systemMenu.get() : nullptr; }

// 0 before creation. Kerning is off in the dialog font, so this is the sum of the characters'
// advances.
int DialogWindow::TextWidth(std::wstring_view text) const {
  if (!impl_) return 0;
  return QFontMetrics(impl_->font).horizontalAdvance(ToQDisplayText(text));
}

DialogBaseUnits DialogWindow::BaseUnits() const { return impl_ ? impl_->units : DialogBaseUnits{}; }

// Saves as PNG. The path passes through its narrow string, decoded as UTF-8.
bool DialogWindow::SaveScreenshot(const boost::filesystem::path& file) const {
  QWidget* window = WindowOf(impl_.get());
  return window != nullptr && window->grab().save(QString::fromUtf8(file.string().c_str()), "PNG");
}

bool DialogWindow::HasItem(int id) const { return Control(impl_.get(), id) != nullptr; }

// A label keeps the raw text in a property, so GetItemText returns it with its original "\r\n". A
// single-line box gets the raw text. Combo boxes and other kinds are left unchanged.
void DialogWindow::SetItemText(int id, std::wstring_view text) {
  QWidget* control = Control(impl_.get(), id);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setProperty(kTextProperty, ToQString(text));
    label->setText(ToQDisplayText(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(ToQDisplayText(text));
  } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
    box->setTitle(ToQDisplayText(text));
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(ToQString(text));
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    edit->setPlainText(ToQDisplayText(text));
  }
}

// Multi-line text comes back with "\n" turned into "\r\n", and a combo box gives its current
// item's text. Any other id gives an empty string.
std::wstring DialogWindow::GetItemText(int id) const {
  QWidget* control = Control(impl_.get(), id);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    const QVariant kept = label->property(kTextProperty);
    return FromQString(kept.isValid() ? kept.toString() : label->text());
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return FromQString(button->text());
  if (auto* box = qobject_cast<QGroupBox*>(control)) return FromQString(box->title());
  if (auto* line = qobject_cast<QLineEdit*>(control)) return FromQString(line->text());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    QString text = edit->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(text);
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) return FromQString(combo->currentText());
  return std::wstring();
}

// Shortened to fit the label's content width less its margin on both sides, measured in the
// label's own font.
void DialogWindow::SetItemPath(int id, std::wstring_view path) {
  auto* label = qobject_cast<QLabel*>(Control(impl_.get(), id));
  if (label == nullptr) return;
  const QFontMetrics metrics(label->font());
  const int width = label->contentsRect().width() - 2 * label->margin();
  SetItemText(id, CompactPath(path, width, [&](std::wstring_view candidate) {
                return metrics.horizontalAdvance(ToQString(candidate));
              }));
}

void DialogWindow::EnableItem(int id, bool enable) {
  if (QWidget* control = Control(impl_.get(), id)) control->setEnabled(enable);
}

// WA_ForceDisabled is set only when this control itself was disabled, so a control inside a
// disabled window still counts as enabled.
bool DialogWindow::IsItemEnabled(int id) const {
  QWidget* control = Control(impl_.get(), id);
  return control != nullptr && !control->testAttribute(Qt::WA_ForceDisabled);
}

void DialogWindow::ShowItem(int id, bool show) {
  if (QWidget* control = Control(impl_.get(), id)) control->setVisible(show);
}

// isHidden reports an explicit hide, so a control of a hidden dialog still counts as visible.
bool DialogWindow::IsItemVisible(int id) const {
  QWidget* control = Control(impl_.get(), id);
  return control != nullptr && !control->isHidden();
}

Rect DialogWindow::ItemRect(int id) const {
  QWidget* control = Control(impl_.get(), id);
  if (control == nullptr) return Rect{};
  const QRect g = control->geometry();
  return Rect::FromSize(g.x(), g.y(), g.width(), g.height());
}

void DialogWindow::MoveItem(int id, const Rect& rect, bool) {
  if (QWidget* control = Control(impl_.get(), id))
    control->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

// Any nonzero state checks. An exclusive group will not uncheck its checked button, so exclusivity
// is lifted around the uncheck and restored afterwards.
void DialogWindow::CheckItem(int id, int state) {
  auto* button = qobject_cast<QAbstractButton*>(Control(impl_.get(), id));
  if (button == nullptr || !button->isCheckable()) return;
  QButtonGroup* group = button->group();
  // An exclusive group keeps one button checked unless told otherwise.
  const bool exclusive = group != nullptr && group->exclusive();
  if (exclusive && state == 0) group->setExclusive(false);
  button->setChecked(state != 0);
  if (exclusive && state == 0) group->setExclusive(true);
}

int DialogWindow::IsItemChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(Control(impl_.get(), id));
  return button != nullptr && button->isChecked() ? 1 : 0;
}

void DialogWindow::SetFocusItem(int id) {
  if (QWidget* control = Control(impl_.get(), id)) control->setFocus(Qt::OtherFocusReason);
}

// Matches the top-level window's focus widget against each control and the control's descendants;
// with no match, or no focus at all, the result is 0.
int DialogWindow::FocusItem() const {
  const QWidget* window = WindowOf(impl_.get());
  if (window == nullptr) return 0;
  QWidget* focus = window->window()->focusWidget();
  for (const auto& [id, control] : impl_->controls)
    if (control && (control == focus || control->isAncestorOf(focus))) return id;
  return 0;
}

// Every other push button loses the default state, so at most one keeps it.
void DialogWindow::SetDefaultId(int id) {
  if (!impl_) return;
  for (const auto& [controlId, control] : impl_->controls)
    if (auto* push = qobject_cast<QPushButton*>(control.data())) push->setDefault(controlId == id);
  impl_->defaultId = id;
}

int DialogWindow::DefaultId() const { return impl_ ? impl_->defaultId : 0; }

// Does nothing without an application object.
void ProcessPendingMessages() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The task is queued to the application object and runs later from the event loop, never inside
// this call.
void PostTask(std::function<void()> task) {
  if (QCoreApplication::instance() == nullptr)
    throw std::logic_error("PostTask needs the GuiApplication of platform/gui_application.h");
  QMetaObject::invokeMethod(QCoreApplication::instance(), [task = std::move(task)] { task(); },
                            Qt::QueuedConnection);
}

}  // namespace platform
