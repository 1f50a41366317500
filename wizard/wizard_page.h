#pragma once
// What the wizard frame asks of each of its six pages. A page is a child
// dialog; the frame creates it hidden, gives every page one common
// rectangle, then calls ShiftLayout once, and UpdateTexts whenever the
// language changes.

#include "platform/dialog_window.h"

class WizardPage : public platform::DialogWindow {
 public:
  using DialogWindow::DialogWindow;

  // Rewrites every text of the page, its Status line included, in the
  // current language.
  virtual void UpdateTexts() = 0;
  // The page has just been made `dw` pixels wider and `dh` pixels taller
  // than its template (both 0 or more): the page widens the controls that
  // span its width, lets its main text block take the extra height, and
  // moves the Status line down.
  virtual void ShiftLayout(int dw, int dh) = 0;

 protected:
  // Moves the right edge of control `id` by `dw` and its bottom edge by `dh`.
  void GrowItem(int id, int dw, int dh);
  // Moves control `id` by (`dx`, `dy`) without changing its size.
  void MoveItemBy(int id, int dx, int dy);
  // The Status line (1003): right edge + dw, then down by dh.
  void ShiftStatusLine(int dw, int dh);
};
