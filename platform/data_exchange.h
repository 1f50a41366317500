#pragma once
// Data exchange between a dialog's controls and its variables, in the
// direction UpdateData asks for: load (variables to controls) or save
// (controls to variables). An exchange that refuses the data calls Fail and
// returns; DoDataExchange then stores nothing more (it tests Failed before
// writing a variable that outlives the dialog), and UpdateData returns false
// and gives the first refused control the focus.

#include <string>
#include <vector>

#include "platform/dialog_window.h"

namespace platform {

class DataExchange {
 public:
  DataExchange(DialogWindow& dialog, bool save) : dialog_(dialog), save_(save) {}

  DialogWindow& Dialog() const { return dialog_; }
  // True when saving controls to variables.
  bool SaveAndValidate() const { return save_; }
  // Marks the exchange as failed on control `id` (the first failure wins).
  void Fail(int id) {
    if (!failed_) failedId_ = id;
    failed_ = true;
  }
  bool Failed() const { return failed_; }
  int FailedId() const { return failedId_; }

 private:
  DialogWindow& dialog_;
  bool save_;
  bool failed_ = false;
  int failedId_ = 0;
};

// The text of control `id`.
inline void ExchangeText(DataExchange& dx, int id, std::wstring& value) {
  if (dx.SaveAndValidate())
    value = dx.Dialog().GetItemText(id);
  else
    dx.Dialog().SetItemText(id, value);
}

// Check box `id`: 0 unchecked, 1 checked.
inline void ExchangeCheck(DataExchange& dx, int id, int& state) {
  if (dx.SaveAndValidate())
    state = dx.Dialog().IsItemChecked(id);
  else
    dx.Dialog().CheckItem(id, state);
}

// The radio group that starts at `firstId`: that radio button and the ones
// following it in the template, up to the next control that is not a radio
// button or starts a group. Load checks the button of `index` and clears the
// others; save stores the index of the checked button, or -1 when none is.
inline void ExchangeRadio(DataExchange& dx, int firstId, int& index) {
  std::vector<int> group;
  if (const DialogTemplate* tmpl = dx.Dialog().Template()) {
    bool inGroup = false;
    for (const ControlTemplate& c : tmpl->controls) {
      if (inGroup && (c.kind != ControlKind::RadioButton || c.Has(style::Group))) break;
      if (!inGroup) inGroup = c.id == firstId && c.kind == ControlKind::RadioButton;
      if (inGroup) group.push_back(c.id);
    }
  }
  if (dx.SaveAndValidate()) {
    index = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (dx.Dialog().IsItemChecked(group[i]) != 0) {
        index = static_cast<int>(i);
        break;
      }
    return;
  }
  for (std::size_t i = 0; i < group.size(); ++i) dx.Dialog().CheckItem(group[i], static_cast<int>(i) == index ? 1 : 0);
}

}  // namespace platform
