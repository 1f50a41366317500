// Running the wizard as the main window.
#include "wizard/run_wizard.h"

#include "app/apply_language.h"
#include "wizard/install_dlg.h"

int RunWizard(InstallWorker& worker) {
  CInstallDlg frame(worker);
  SetMainWindow(&frame);
  const int code = frame.DoModal();
  SetMainWindow(nullptr);
  return code;
}
