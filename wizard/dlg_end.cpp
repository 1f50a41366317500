// The end page.
#include "wizard/dlg_end.h"

#include "app/install_settings.h"
#include "app/strings.h"
#include "platform/data_exchange.h"
#include "wizard/wizard_ids.h"

CDlgEnd::CDlgEnd() : WizardPage(dlg::End) {}

void CDlgEnd::DoDataExchange(platform::DataExchange& dx) {
  // The completion text is written only when loading the page after a successful installation.
  // Otherwise EndText keeps what UpdateTexts or the template set.
  if (!dx.SaveAndValidate() && Settings().InstallSucceeded)
    SetItemText(ctl::EndText, LoadLocalizedString(str::InstallationComplete));
}

void CDlgEnd::UpdateTexts() {
  SetItemText(ctl::EndText, L"");
  SetItemText(ctl::Status, LoadLocalizedString(str::ClickToExit, {LoadLocalizedString(str::Exit)}));
}

// The text grows in both directions while the status line moves with the window.
void CDlgEnd::ShiftLayout(int dw, int dh) {
  GrowItem(ctl::EndText, dw, dh);
  ShiftStatusLine(dw, dh);
}
