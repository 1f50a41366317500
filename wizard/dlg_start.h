#pragma once
// Page 0 of the wizard: the welcome text for what is already installed, the
// product's copyright line, and the list of the product's languages with
// their flags. Choosing a language switches the whole wizard to it at once;
// it is also the language the product is installed in.

#include "app/languages.h"
#include "platform/dialog_controls.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_page.h"

class CDlgStart : public WizardPage {
 public:
  CDlgStart();

  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void UpdateTexts() override;
  void ShiftLayout(int dw, int dh) override;

  // The flag icon of a language (there is no icon 159).
  static int FlagIcon(LanguageCode code);
  // The gap added to the widest language name for the open list.
  static constexpr int kDropDownExtra = 30;

 private:
  platform::ComboBoxExControl LanguageBox() { return platform::ComboBoxExControl(*this, ctl::LanguageBox); }
  void OnSelectionChange();

  platform::ImageList FlagImages{18, 12};
};
