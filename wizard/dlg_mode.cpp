// The installation mode page.
#include "wizard/dlg_mode.h"

#include "app/install_settings.h"
#include "app/strings.h"
#include "platform/data_exchange.h"
#include "wizard/wizard_ids.h"

CDlgMode::CDlgMode() : WizardPage(dlg::Mode) {}

// Loading sets the index from CustomMode, and storing sets CustomMode only for index 1. With no
// button selected (-1), the quick mode is stored.
void CDlgMode::DoDataExchange(platform::DataExchange& dx) {
  if (!dx.SaveAndValidate()) ModeIndex = Settings().CustomMode ? 1 : 0;
  platform::ExchangeRadio(dx, ctl::FastRadio, ModeIndex);
  if (dx.SaveAndValidate()) Settings().CustomMode = ModeIndex == 1;
}

void CDlgMode::UpdateTexts() {
  SetItemText(ctl::ModeGroup, LoadLocalizedString(str::InstallationMethod));
  SetItemText(ctl::FastRadio, LoadLocalizedString(str::QuickInstallation));
  SetItemText(ctl::CustomRadio, LoadLocalizedString(str::AdvancedInstallation));
  SetItemText(ctl::Status, LoadLocalizedString(str::ClickToContinue, {LoadLocalizedString(str::Next)}));
}

// Controls only widen; the status line moves with the window.
void CDlgMode::ShiftLayout(int dw, int dh) {
  GrowItem(ctl::ModeGroup, dw, 0);
  GrowItem(ctl::FastRadio, dw, 0);
  GrowItem(ctl::CustomRadio, dw, 0);
  ShiftStatusLine(dw, dh);
}
