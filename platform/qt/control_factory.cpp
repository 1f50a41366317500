// Qt Widgets: one widget per template control, placed in pixels.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/qt/dialog_impl.h"
#include "platform/qt/pictures.h"
#include "platform/text.h"

namespace platform {
namespace {

// Property of a control that holds its dialog id.
constexpr char kIdProperty[] = "qv_id";

Qt::Alignment TextAlignment(const ControlTemplate& c) {
  const Qt::Alignment vertical = Qt::AlignTop;
  if (c.Has(style::AlignRight)) return Qt::AlignRight | vertical;
  if (c.Has(style::AlignCenter)) return Qt::AlignHCenter | vertical;
  return Qt::AlignLeft | vertical;
}

// Static text: wraps at word boundaries within its rectangle.
QWidget* MakeText(const ControlTemplate& c, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(TextAlignment(c));
  label->setProperty("qv_text", ToQString(c.text));
  label->setText(ToQDisplayText(c.text));
  if (c.Has(style::Sunken)) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setIndent(3);
    label->setMargin(1);
  }
  return label;
}

// The picture of a bitmap resource, filling its rectangle; the bitmap is
// scaled keeping its proportions and its middle is kept.
class BitmapPicture : public QWidget {
 public:
  BitmapPicture(int resource, QWidget* parent) : QWidget(parent), image_(BitmapResource(resource)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                       scaled.height());
    painter.drawImage(target, image_);
  }

 private:
  QImage image_;
};

// The picture of an icon resource at the standard icon size, in the top-left
// corner of its rectangle.
QWidget* MakeIcon(const ControlTemplate& c, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QIcon icon = IconResource(c.resource);
  if (!icon.isNull()) label->setPixmap(IconPixmap(c.resource, QSize(32, 32)));
  return label;
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent) {
  if (c.Has(style::Multiline)) {
    auto* edit = new MultilineEdit(parent);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(c.Has(style::VScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setUndoRedoEnabled(false);
    edit->setFrameStyle(c.Has(style::Border) ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    if (c.Has(style::ReadOnly)) SetEditReadOnly(edit, true);
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  edit->setFrame(c.Has(style::Border));
  edit->setText(ToQString(c.text));
  if (c.Has(style::ReadOnly)) SetEditReadOnly(edit, true);
  return edit;
}

QWidget* MakeButton(DialogWindow::Impl& impl, const ControlTemplate& c, QWidget* parent) {
  QAbstractButton* button = nullptr;
  switch (c.kind) {
    case ControlKind::CheckBox:
      button = new QCheckBox(parent);
      break;
    case ControlKind::RadioButton: {
      button = new QRadioButton(parent);
      // A radio button that starts a group opens a new exclusive group; the
      // ones after it join the group last opened.
      if (c.Has(style::Group) || impl.openRadioGroup == nullptr) {
        impl.openRadioGroup = new QButtonGroup(parent);
        impl.openRadioGroup->setExclusive(true);
      }
      QButtonGroup* group = impl.openRadioGroup;
      group->addButton(button);
      impl.radioGroups[c.id] = group;
      break;
    }
    default: {
      auto* push = new QPushButton(parent);
      push->setAutoDefault(true);
      if (c.kind == ControlKind::DefPushButton) {
        push->setDefault(true);
        impl.defaultId = c.id;
      }
      button = push;
      break;
    }
  }
  button->setText(ToQString(c.text));
  DialogWindow* owner = impl.owner;
  const int id = c.id;
  QObject::connect(button, &QAbstractButton::clicked, button, [owner, id] { owner->SendCommand(id, kButtonClicked); });
  return button;
}

}  // namespace

QString ToQString(std::wstring_view text) {
  const std::u16string units = ToUtf16(text);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

std::wstring FromQString(const QString& text) {
  return FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                       static_cast<std::size_t>(text.size())));
}

QString ToQDisplayText(std::wstring_view text) {
  QString converted = ToQString(text);
  converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return converted;
}

void SetEditReadOnly(QWidget* edit, bool readOnly) {
  if (auto* line = qobject_cast<QLineEdit*>(edit))
    line->setReadOnly(readOnly);
  else if (auto* text = qobject_cast<QPlainTextEdit*>(edit)) {
    text->setReadOnly(readOnly);
    // Like the system's read-only boxes, it keeps a caret, so that the keys
    // reach the ends of lines wider than the box.
    if (readOnly) text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  } else {
    return;
  }
  // A read-only box shows the window's colour behind its text, as the
  // system's read-only edit boxes do.
  QPalette palette = edit->parentWidget() ? edit->parentWidget()->palette() : edit->palette();
  if (readOnly) palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit->setPalette(palette);
}

QWidget* CreateControl(DialogWindow::Impl& impl, const ControlTemplate& c, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::RadioButton:
    case ControlKind::CheckBox:
      widget = MakeButton(impl, c, parent);
      break;
    case ControlKind::GroupBox: {
      auto* box = new QGroupBox(ToQString(c.text), parent);
      widget = box;
      break;
    }
    case ControlKind::Text:
      widget = MakeText(c, parent);
      break;
    case ControlKind::WhiteRect: {
      auto* frame = new QFrame(parent);
      QPalette palette = frame->palette();
      palette.setColor(QPalette::Window, Qt::white);
      frame->setPalette(palette);
      frame->setAutoFillBackground(true);
      widget = frame;
      break;
    }
    case ControlKind::EtchedHorz: {
      auto* line = new QFrame(parent);
      line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      widget = line;
      break;
    }
    case ControlKind::Bitmap:
      widget = new BitmapPicture(c.resource, parent);
      break;
    case ControlKind::Icon:
      widget = MakeIcon(c, parent);
      break;
    case ControlKind::Edit:
      widget = MakeEdit(c, parent);
      break;
    case ControlKind::ComboBoxEx: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      DialogWindow* owner = impl.owner;
      const int id = c.id;
      // Only the user's choice notifies, as with the system's lists.
      QObject::connect(combo, &QComboBox::activated, combo,
                       [owner, id](int) { owner->SendCommand(id, kSelectionChanged); });
      widget = combo;
      break;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
  }

  if (c.kind != ControlKind::RadioButton && c.Has(style::Group)) impl.openRadioGroup = nullptr;
  widget->setProperty(kIdProperty, c.id);
  widget->setFont(impl.font);
  Rect pixels = DialogUnitsToPixels(c.bounds, impl.units);
  if (c.kind == ControlKind::ComboBoxEx) {
    // The template's height is that of the open list; the closed box takes
    // the height its font needs.
    pixels.bottom = pixels.top + widget->sizeHint().height();
  }
  widget->setGeometry(pixels.left, pixels.top, pixels.Width(), pixels.Height());

  // Keyboard focus: a tab stop is reached with Tab; other controls that take
  // input only by a click.
  const bool interactive = c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton ||
                           c.kind == ControlKind::RadioButton || c.kind == ControlKind::CheckBox ||
                           c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBoxEx;
  if (!interactive)
    widget->setFocusPolicy(Qt::NoFocus);
  else if (c.Has(style::TabStop) && !c.Has(style::NoTabStop))
    widget->setFocusPolicy(Qt::StrongFocus);
  else
    widget->setFocusPolicy(Qt::ClickFocus);
  if (c.Has(style::Disabled)) widget->setEnabled(false);
  if (c.id != -1) impl.controls[c.id] = widget;
  return widget;
}

}  // namespace platform
