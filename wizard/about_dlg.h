#pragma once
// The About box: the installer's name and version and its copyright line
// from the program's own version resource, and the maker's contact lines,
// which are fixed texts of the template.

#include "platform/dialog_window.h"

class CAboutDlg : public platform::DialogWindow {
 public:
  CAboutDlg();

  bool OnInitDialog() override;
};
