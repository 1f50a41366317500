#pragma once
// Page 2 of the wizard, shown in the advanced installation only: the
// installation folder, typed or chosen with Browse. When a previous
// installation exists its folder is kept: the box is read-only and Browse is
// disabled.

#include <string>

#include "wizard/wizard_page.h"

class CDlgPath : public WizardPage {
 public:
  CDlgPath();

  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnCommand(int id, int code) override;
  void UpdateTexts() override;
  void ShiftLayout(int dw, int dh) override;

  // The text of the folder box.
  std::wstring FolderText;

 private:
  void OnBrowse();
};
