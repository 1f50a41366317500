#pragma once
// The language switch while the wizard runs, and the main window that
// rewrites its texts after it.

#include "app/languages.h"

// What the language switch asks of the main window (the wizard frame).
class MainWindowTexts {
 public:
  virtual ~MainWindowTexts() = default;
  // Rewrites every text of the window and its pages in the current language.
  virtual void RefreshTexts() = 0;
};

// Registers the main window (not owned); nullptr when there is none.
void SetMainWindow(MainWindowTexts* window);
MainWindowTexts* MainWindow();

// Makes `code` current, sets the application name to InstallerTitle(true)
// and asks the main window, if any, to refresh its texts. For a language the
// wizard cannot show, string 1129 (with the product's name) is shown first in
// a framework message box, information icon and OK, and English is made
// current instead. Throws std::out_of_range for a code outside 0 to 19.
void ApplyLanguage(LanguageCode code);
