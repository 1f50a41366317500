#pragma once
// Page 1 of the wizard: the quick installation (default folder and shortcut
// choices) or the advanced one, which shows the folder and shortcut pages.
// The page only records the choice in CustomMode.

#include "wizard/wizard_page.h"

class CDlgMode : public WizardPage {
 public:
  CDlgMode();

  void DoDataExchange(platform::DataExchange& dx) override;
  void UpdateTexts() override;
  void ShiftLayout(int dw, int dh) override;

  // The selected button of the group at 1018: 0 quick, 1 advanced, -1 none.
  int ModeIndex = 0;
};
