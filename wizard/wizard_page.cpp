// Layout helpers shared by the wizard's pages.
#include "wizard/wizard_page.h"

#include "wizard/wizard_ids.h"

void WizardPage::GrowItem(int id, int dw, int dh) {
  platform::Rect r = ItemRect(id);
  // Left and top stay fixed, so the control grows only rightward and downward: a right edge of 100
  // with dw 40 becomes 140.
  r.right += dw;
  r.bottom += dh;
  MoveItem(id, r, false);
}

void WizardPage::MoveItemBy(int id, int dx, int dy) { MoveItem(id, ItemRect(id).Offset(dx, dy), false); }

void WizardPage::ShiftStatusLine(int dw, int dh) {
  // The height stays unchanged, so the Status line keeps its size and is only lowered by dh.
  GrowItem(ctl::Status, dw, 0);
  MoveItemBy(ctl::Status, 0, dh);
}
