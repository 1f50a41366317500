#pragma once
// Typed access to the controls of a dialog that need more than text, checks
// and geometry: edit boxes, progress bars, drop-down lists with images, and
// the image lists those show. A control object names a control by its
// dialog and id; it does nothing when the dialog has no such control of that
// kind.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rect.h"

namespace platform {

class DialogWindow;

class EditControl {
 public:
  EditControl(DialogWindow& dialog, int id) : dialog_(dialog), id_(id) {}

  // Multi-line edits break lines with "\r\n", as on Windows.
  std::wstring GetText() const;
  void SetText(std::wstring_view text);
  // Most characters the user can type; texts set by code are not cut.
  void SetLimitText(int characters);
  int GetLimitText() const;
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;
  // Selects characters start to end; -1 as end means the end of the text and
  // a start beyond the end puts the caret at the end. The caret is scrolled
  // into view.
  void SetSel(int start, int end);
  // Replaces the selection by `text` (not undoable).
  void ReplaceSel(std::wstring_view text);
  // Scrolls by whole lines (positive: down).
  void LineScroll(int lines);
  int GetFirstVisibleLine() const;
  int GetLineCount() const;
  // The area that shows text, in the control's own coordinates, and the
  // blank margins inside it on the left and the right.
  Rect ClientRect() const;
  struct Margins {
    int left = 0;
    int right = 0;
  };
  Margins GetMargins() const;

 private:
  DialogWindow& dialog_;
  int id_;
};

class ProgressBarControl {
 public:
  ProgressBarControl(DialogWindow& dialog, int id) : dialog_(dialog), id_(id) {}
  void SetRange(int lower, int upper);
  // Positions outside the range are clamped to it.
  void SetPos(int position);
  int GetPos() const;
  int GetLower() const;
  int GetUpper() const;

 private:
  DialogWindow& dialog_;
  int id_;
};

// A list of equally sized images, each from an icon resource.
class ImageList {
 public:
  ImageList(int width, int height);
  ~ImageList();
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Appends the icon resource scaled to the cell size; returns its index, or
  // -1 when the resource does not exist.
  int AddIcon(int iconResourceId);
  int Count() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  int width_;
  int height_;
  std::unique_ptr<Impl> impl_;
};

// A drop-down list whose items carry a text, an image and a value.
class ComboBoxExControl {
 public:
  ComboBoxExControl(DialogWindow& dialog, int id) : dialog_(dialog), id_(id) {}

  // The list shows images of `images`, which must outlive the control's use.
  void SetImageList(const ImageList* images);
  // Inserts at `index` (-1: at the end); returns the item's index or -1.
  int InsertItem(int index, std::wstring_view text, int image, int selectedImage, std::intptr_t value);
  int GetCount() const;
  // The selected index, or -1.
  int GetCurSel() const;
  // Selects `index` (-1 clears the selection) without notifying; returns the
  // new selection, -1 for an index outside the list.
  int SetCurSel(int index);
  std::optional<std::wstring> GetItemText(int index) const;
  std::optional<std::intptr_t> GetItemValue(int index) const;
  std::optional<int> GetItemImage(int index) const;
  // Width of the open list; it is never narrower than the control.
  void SetDroppedWidth(int width);
  int GetDroppedWidth() const;

 private:
  DialogWindow& dialog_;
  int id_;
};

}  // namespace platform
