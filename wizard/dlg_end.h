#pragma once
// Page 5 of the wizard: the installation is complete; Exit leaves.

#include "wizard/wizard_page.h"

class CDlgEnd : public WizardPage {
 public:
  CDlgEnd();

  void DoDataExchange(platform::DataExchange& dx) override;
  void UpdateTexts() override;
  void ShiftLayout(int dw, int dh) override;
};
