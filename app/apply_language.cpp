// The language switch while the wizard runs.
#include "app/apply_language.h"

#include "app/application_name.h"
#include "app/framework_message_box.h"
#include "app/product.h"
#include "app/strings.h"

namespace {

MainWindowTexts*& MainWindowSlot() {
  static MainWindowTexts* window = nullptr;
  return window;
}

}  // namespace

void SetMainWindow(MainWindowTexts* window) { MainWindowSlot() = window; }

MainWindowTexts* MainWindow() { return MainWindowSlot(); }

void ApplyLanguage(LanguageCode code) {
  SetCurrentLanguage(code);
  if (!IsWizardLanguage(code)) {
    // Made current first, so that the notice reads in English (the fallback
    // of a language the wizard cannot show), then English takes over.
    FrameworkMessageBox(LoadLocalizedString(1129, {ProductDisplayName(false)}), MB_OK | MB_ICONINFORMATION);
    SetCurrentLanguage(kEnglish);
  }
  SetApplicationName(InstallerTitle(true));
  if (MainWindowTexts* window = MainWindow()) window->RefreshTexts();
}
