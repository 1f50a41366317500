#pragma once
// Page 3 of the wizard, shown in the advanced installation only: shortcuts
// in a Start-menu folder and on the desktop. The folder is shown relative to
// the Start Menu and changes only through Browse.

#include <string>

#include "wizard/wizard_page.h"

class CDlgShortcut : public WizardPage {
 public:
  CDlgShortcut();

  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnCommand(int id, int code) override;
  void UpdateTexts() override;
  void ShiftLayout(int dw, int dh) override;

  int DesktopCheck = 0;
  int MenuCheck = 0;
  // ShortcutFolder relative to StartMenuRoot.
  std::wstring MenuFolderText;
  // The all-users Start Menu folder, else the user's; set at creation.
  std::wstring StartMenuRoot;

 private:
  void OnMenuCheck();
  void OnBrowse();
};
