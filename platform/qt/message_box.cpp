// Qt Widgets: message boxes as QMessageBox windows.
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <vector>

#include "platform/dialog.h"
#include "platform/text.h"

namespace platform {
namespace {

QString ToQString(std::wstring_view text) {
  const std::u16string units = ToUtf16(text);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

struct ButtonChoice {
  QMessageBox::StandardButton button;
  int id;
};

// The buttons of a Windows box type, left to right, with the ids they answer.
std::vector<ButtonChoice> ButtonsOf(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
      return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

class WindowBackend final : public MessageBoxBackend {
 public:
  int Show(std::wstring_view text, std::wstring_view caption, unsigned flags) override {
    QMessageBox box;
    box.setObjectName(QStringLiteral("qv_message_box"));
    box.setIcon(IconOf(flags));
    box.setWindowTitle(ToQString(caption.empty() ? std::wstring_view(DefaultMessageBoxCaption) : caption));
    box.setText(ToQString(text));
    box.setTextFormat(Qt::PlainText);
    if (flags & MB_RTLREADING) box.setLayoutDirection(Qt::RightToLeft);

    const std::vector<ButtonChoice> choices = ButtonsOf(flags);
    QMessageBox::StandardButtons buttons;
    for (const ButtonChoice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    // A default button beyond the last one falls back to the first, as Windows does.
    std::size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
    if (defaultIndex >= choices.size()) defaultIndex = 0;
    box.setDefaultButton(choices[defaultIndex].button);
    // Closing the window answers Cancel where there is one, OK for a lone OK;
    // boxes without either cannot be closed that way.
    for (const ButtonChoice& c : choices)
      if (c.id == IDCANCEL || (choices.size() == 1 && c.id == IDOK)) box.setEscapeButton(c.button);
    if (flags & (MB_TASKMODAL | MB_SYSTEMMODAL)) box.setWindowModality(Qt::ApplicationModal);
    if (flags & MB_SETFOREGROUND) {
      box.show();
      box.raise();
      box.activateWindow();
    }

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonChoice& c : choices)
      if (clicked != nullptr && clicked == box.button(c.button)) return c.id;
    // Closed some other way: the escape answer, else the default one.
    for (const ButtonChoice& c : choices)
      if (c.id == IDCANCEL) return c.id;
    return choices[defaultIndex].id;
  }
};

}  // namespace

MessageBoxBackend& WindowMessageBoxBackend() {
  static WindowBackend backend;
  return backend;
}

}  // namespace platform
