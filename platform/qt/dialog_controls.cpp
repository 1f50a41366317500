// Qt Widgets: edit boxes, progress bars, image lists and drop-down lists
// with images.
#include "platform/dialog_controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>
#include <QtMath>

#include <vector>

#include "platform/dialog_window.h"
#include "platform/qt/dialog_impl.h"
#include "platform/qt/pictures.h"

namespace platform {
namespace {

// Refuses typing that makes the text longer than the limit; shortening a
// longer text that code put there stays possible.
class LengthLimit : public QValidator {
 public:
  // The validator is created as a child of the edit box, so Qt deletes it together with the box;
  // `edit_` is kept to compare a proposed text with the text the box holds now.
  LengthLimit(QLineEdit* edit, int limit) : QValidator(edit), edit_(edit), limit_(limit) {}
  // A limit of 0 or less means no limit: validate accepts everything and GetLimitText reports
  // kDefaultLimit.
  int Limit() const { return limit_; }
  void SetLimit(int limit) { limit_ = limit; }

  // Rejects only when all three hold: a positive limit, a proposed text longer than the limit, and
  // a proposed text longer than the present one. With limit 5, typing a sixth character into
  // "abcde" is Invalid, but deleting from a 7-character text that code put there gives 6, which is
  // shorter than 7 and so Acceptable.
  State validate(QString& input, int&) const override {
    if (limit_ > 0 && input.size() > limit_ && input.size() > edit_->text().size()) return Invalid;
    return Acceptable;
  }

 private:
  QLineEdit* edit_;
  int limit_;
};

// The position in the toolkit's text of a position counted with "\r\n"
// line breaks, as callers count them.
int ToolkitPosition(const QString& text, int position) {
  // Walks the toolkit text and counts each '\n' as 2 and every other character as 1, stopping once
  // `counted` reaches `position`. For "ab\ncd" and position 4: a→1, b→2, '\n'→4, giving 3 (the
  // 'c'); position 3, inside the "\r\n", also gives 3. A position past the end gives text.size().
  int result = 0;
  int counted = 0;
  while (result < text.size() && counted < position) {
    counted += text[result] == QLatin1Char('\n') ? 2 : 1;
    ++result;
  }
  return result;
}

// The default limit of a system edit box.
constexpr int kDefaultLimit = 30000;

}  // namespace

// Goes through the dialog, so a multi-line box returns its line breaks as "\r\n".
std::wstring EditControl::GetText() const { return dialog_.GetItemText(id_); }

// A multi-line box gets the text with "\r\n" and lone "\r" turned into "\n"; a single-line box
// gets it unchanged.
void EditControl::SetText(std::wstring_view text) { dialog_.SetItemText(id_, text); }

// Applies only to single-line boxes; multi-line boxes are ignored. An existing LengthLimit is
// updated in place (const_cast because validator() returns a const pointer); otherwise a new one
// replaces whatever validator the box had.
void EditControl::SetLimitText(int characters) {
  auto* line = DialogWindowAccess::Control<QLineEdit>(dialog_, id_);
  if (line == nullptr) return;
  if (auto* limit = dynamic_cast<LengthLimit*>(const_cast<QValidator*>(line->validator())))
    limit->SetLimit(characters);
  else
    line->setValidator(new LengthLimit(line, characters));
}

// Returns 0 when the id is not a single-line box, and kDefaultLimit when no positive limit was
// set.
int EditControl::GetLimitText() const {
  auto* line = DialogWindowAccess::Control<QLineEdit>(dialog_, id_);
  if (line == nullptr) return 0;
  const auto* limit = dynamic_cast<const LengthLimit*>(line->validator());
  return limit != nullptr && limit->Limit() > 0 ? limit->Limit() : kDefaultLimit;
}

// Control<T> returns nullptr for a control of another kind, so the single-line cast is tried first
// and the multi-line cast second.
void EditControl::SetReadOnly(bool readOnly) {
  QWidget* edit = DialogWindowAccess::Control<QLineEdit>(dialog_, id_);
  if (edit == nullptr) edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_);
  if (edit != nullptr) SetEditReadOnly(edit, readOnly);
}

bool EditControl::IsReadOnly() const {
  if (auto* line = DialogWindowAccess::Control<QLineEdit>(dialog_, id_)) return line->isReadOnly();
  if (auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_)) return edit->isReadOnly();
  return false;
}

// For a single-line box, a negative or too large position means the end of the text. With 10
// characters, (0, -1) selects all 10, and (-1, -1) puts the caret at the end with nothing
// selected.
void EditControl::SetSel(int start, int end) {
  if (auto* line = DialogWindowAccess::Control<QLineEdit>(dialog_, id_)) {
    const int size = static_cast<int>(line->text().size());
    const int from = start < 0 || start > size ? size : start;
    const int to = end < 0 || end > size ? size : end;
    line->setSelection(from, to - from);
    return;
  }
  auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_);
  if (edit == nullptr) return;
  // Each toolkit character counts once or (a line break) twice; a position
  // beyond twice the length is the end without looking at the text, which
  // keeps appending to a long log cheap.
  QTextCursor cursor(edit->document());
  // The cursor position at the document's end is the text's length in toolkit positions.
  cursor.movePosition(QTextCursor::End);
  const int length = cursor.position();
  const auto position = [&](int counted) {
    // Each toolkit character counts once or twice, so a counted position of 2 * length or more is
    // past the end. With length 1000, SetSel(5000, 5000) maps straight to 1000 without copying the
    // text.
    if (counted < 0 || counted >= 2 * length) return length;
    // Otherwise the whole plain text is copied and walked from its start, so the cost grows with
    // the position.
    return ToolkitPosition(edit->toPlainText(), counted);
  };
  const int from = position(start);
  const int to = position(end);
  // Anchor first, then KeepAnchor, so the selection runs from `from` to `to` and the caret ends at
  // `to`.
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  // Scrolls so the caret shows; after SetSel(-1, -1) this brings the end of a log into view.
  edit->ensureCursorVisible();
}

// Replaces the selection, or inserts at the caret when nothing is selected, so SetSel(-1, -1)
// followed by ReplaceSel appends.
void EditControl::ReplaceSel(std::wstring_view text) {
  if (auto* line = DialogWindowAccess::Control<QLineEdit>(dialog_, id_)) {
    line->insert(ToQString(text));
    return;
  }
  if (auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_)) {
    // The box's own cursor is copied, edited and written back, so the caret ends after the
    // inserted text.
    QTextCursor cursor = edit->textCursor();
    cursor.insertText(ToQDisplayText(text));
    edit->setTextCursor(cursor);
  }
}

// Only multi-line boxes scroll. One scroll-bar step is one line, and QAbstractSlider::setValue
// clamps to the bar's range, so scrolling beyond either end stops there.
void EditControl::LineScroll(int lines) {
  if (auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_)) {
    QScrollBar* bar = edit->verticalScrollBar();
    bar->setValue(bar->value() + lines);
  }
}

int EditControl::GetFirstVisibleLine() const {
  // Without line wrapping, one step of the scroll bar is one line.
  if (auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_)) return edit->verticalScrollBar()->value();
  return 0;
}

// Without wrapping, each text block is one line; an empty multi-line box still has one block and
// reports 1. A single-line box reports 1, and any other id reports 0.
int EditControl::GetLineCount() const {
  if (auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_)) return edit->document()->blockCount();
  return DialogWindowAccess::Control<QLineEdit>(dialog_, id_) != nullptr ? 1 : 0;
}

// The rectangle starts at 0,0. PlaceViewport runs first so that a hidden multi-line box reports
// the text area its present size gives.
Rect EditControl::ClientRect() const {
  if (auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_)) {
    if (auto* multiline = dynamic_cast<MultilineEdit*>(edit)) multiline->PlaceViewport();
    const QRect r = edit->viewport()->rect();
    return Rect::FromSize(0, 0, r.width(), r.height());
  }
  if (auto* line = DialogWindowAccess::Control<QLineEdit>(dialog_, id_)) {
    const QRect r = line->contentsRect();
    return Rect::FromSize(0, 0, r.width(), r.height());
  }
  return Rect{};
}

// A multi-line box has the same margin on both sides: the document margin rounded up to whole
// pixels.
EditControl::Margins EditControl::GetMargins() const {
  if (auto* edit = DialogWindowAccess::Control<QPlainTextEdit>(dialog_, id_)) {
    const int margin = qCeil(edit->document()->documentMargin());
    return Margins{margin, margin};
  }
  if (auto* line = DialogWindowAccess::Control<QLineEdit>(dialog_, id_)) {
    const QMargins m = line->textMargins();
    return Margins{m.left(), m.right()};
  }
  return Margins{};
}

void ProgressBarControl::SetRange(int lower, int upper) {
  if (auto* bar = DialogWindowAccess::Control<QProgressBar>(dialog_, id_)) bar->setRange(lower, upper);
}

// QProgressBar ignores a value outside its range, so the position is clamped first: with range
// 0..100, SetPos(150) shows 100.
void ProgressBarControl::SetPos(int position) {
  auto* bar = DialogWindowAccess::Control<QProgressBar>(dialog_, id_);
  if (bar == nullptr) return;
  bar->setValue(qBound(bar->minimum(), position, bar->maximum()));
}

int ProgressBarControl::GetPos() const {
  auto* bar = DialogWindowAccess::Control<QProgressBar>(dialog_, id_);
  return bar != nullptr ? bar->value() : 0;
}

int ProgressBarControl::GetLower() const {
  auto* bar = DialogWindowAccess::Control<QProgressBar>(dialog_, id_);
  return bar != nullptr ? bar->minimum() : 0;
}

int ProgressBarControl::GetUpper() const {
  auto* bar = DialogWindowAccess::Control<QProgressBar>(dialog_, id_);
  return bar != nullptr ? bar->maximum() : 0;
}

// The images in the order they were added; an image's index is its position here.
struct ImageList::Impl {
  std::vector<QPixmap> images;
};

// Every icon added is rendered at width_ × height_ pixels.
ImageList::ImageList(int width, int height) : width_(width), height_(height), impl_(std::make_unique<Impl>()) {}

ImageList::~ImageList() = default;

// Returns the new image's index (0 for the first icon, 1 for the second). When the resource yields
// no image, it returns -1 and leaves the list unchanged.
int ImageList::AddIcon(int iconResourceId) {
  QPixmap image = IconPixmap(iconResourceId, QSize(width_, height_));
  if (image.isNull()) return -1;
  impl_->images.push_back(std::move(image));
  return static_cast<int>(impl_->images.size()) - 1;
}

int ImageList::Count() const { return static_cast<int>(impl_->images.size()); }

namespace {
// Item data roles: the caller's value, and the image index given at insertion.
constexpr int kValueRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr char kImageListProperty[] = "qv_image_list";
constexpr char kDroppedWidthProperty[] = "qv_dropped_width";
}  // namespace

// The combo stores only the list's address, as a property; InsertItem reads it back. The list must
// still exist whenever items are inserted. Passing nullptr leaves the icon size as it was.
void ComboBoxExControl::SetImageList(const ImageList* images) {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr) return;
  combo->setProperty(kImageListProperty, QVariant::fromValue(reinterpret_cast<quintptr>(images)));
  if (images != nullptr) combo->setIconSize(QSize(images->Width(), images->Height()));
}

int ComboBoxExControl::InsertItem(int index, std::wstring_view text, int image, int, std::intptr_t value) {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr) return -1;
  // A negative index or one past the end appends.
  const int position = index < 0 || index > combo->count() ? combo->count() : index;
  QIcon icon;
  const auto* images = reinterpret_cast<const ImageList*>(combo->property(kImageListProperty).value<quintptr>());
  // An image index outside the list, or no list at all, gives an item without an icon; the index
  // is still stored under kImageRole.
  if (images != nullptr && image >= 0 && image < images->Count()) icon = QIcon(images->impl().images[image]);
  combo->insertItem(position, icon, ToQString(text), QVariant::fromValue(static_cast<qlonglong>(value)));
  combo->setItemData(position, image, kImageRole);
  // Inserting into an empty list selects nothing, as the system list does.
  if (combo->count() == 1) combo->setCurrentIndex(-1);
  return position;
}

int ComboBoxExControl::GetCount() const {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  return combo != nullptr ? combo->count() : 0;
}

int ComboBoxExControl::GetCurSel() const {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  return combo != nullptr ? combo->currentIndex() : -1;
}

// An out-of-range index clears the selection and returns -1. setCurrentIndex does not emit
// `activated`, so changing the selection from code sends no kSelectionChanged.
int ComboBoxExControl::SetCurSel(int index) {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr) return -1;
  if (index < 0 || index >= combo->count()) {
    combo->setCurrentIndex(-1);
    return -1;
  }
  combo->setCurrentIndex(index);
  return index;
}

std::optional<std::wstring> ComboBoxExControl::GetItemText(int index) const {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr || index < 0 || index >= combo->count()) return std::nullopt;
  return FromQString(combo->itemText(index));
}

std::optional<std::intptr_t> ComboBoxExControl::GetItemValue(int index) const {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr || index < 0 || index >= combo->count()) return std::nullopt;
  return static_cast<std::intptr_t>(combo->itemData(index, kValueRole).toLongLong());
}

// Returns the image index stored at insertion, even one that matched no image.
std::optional<int> ComboBoxExControl::GetItemImage(int index) const {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr || index < 0 || index >= combo->count()) return std::nullopt;
  return combo->itemData(index, kImageRole).toInt();
}

// The requested width is kept for GetDroppedWidth, and the popup list is made at least that wide.
void ComboBoxExControl::SetDroppedWidth(int width) {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr) return;
  combo->setProperty(kDroppedWidthProperty, width);
  combo->view()->setMinimumWidth(width);
}

// Returns the larger of the requested width (0 if none was set) and the closed box's width. With a
// 120-pixel box, a request of 200 reports 200, and a request of 80 reports 120.
int ComboBoxExControl::GetDroppedWidth() const {
  auto* combo = DialogWindowAccess::Control<QComboBox>(dialog_, id_);
  if (combo == nullptr) return 0;
  return qMax(combo->property(kDroppedWidthProperty).toInt(), combo->width());
}

}  // namespace platform
