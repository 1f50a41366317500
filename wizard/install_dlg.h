#pragma once
// The wizard frame: a picture panel on the left, one page at a time on the
// right, a separator line and the buttons Back, Next (Install on the
// progress page) and Cancel (Exit once the product is installed). It sizes
// itself to its largest page, skips the folder and shortcut pages in the
// quick installation, runs the installation on Install, asks before an
// unfinished installation is left, keeps every text in the current language
// and offers the About box in its system menu. The button states are set in
// one place, ApplyButtonStates.

#include <array>
#include <string>

#include "app/apply_language.h"
#include "engine/progress_view.h"
#include "wizard/dlg_end.h"
#include "wizard/dlg_install.h"
#include "wizard/dlg_mode.h"
#include "wizard/dlg_path.h"
#include "wizard/dlg_shortcut.h"
#include "wizard/dlg_start.h"

class CInstallDlg : public platform::DialogWindow, public MainWindowTexts {
 public:
  // `worker` runs the installation for the progress page; it must outlive
  // the frame.
  explicit CInstallDlg(InstallWorker& worker);
  ~CInstallDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int id, int code) override;
  void OnSysCommand(unsigned command) override;

  // Caption, About item, buttons and every page, in the current language.
  void RefreshTexts() override;
  void UpdateButtonTexts();
  // Leaves the current page (if it lets itself be left) and shows `target`,
  // passing over the folder and shortcut pages in the quick installation.
  void ShowPage(int target);
  void OnBack();

  // The text of the About item of the system menu.
  static std::wstring AboutItemText();

  static constexpr int kPageCount = 6;
  int CurrentPage = -1;
  // The six pages in index order.
  const std::array<WizardPage*, kPageCount>& Pages() const { return pages_; }
  CDlgStart& StartPage() { return start_; }
  CDlgMode& ModePage() { return mode_; }
  CDlgPath& PathPage() { return path_; }
  CDlgShortcut& ShortcutPage() { return shortcut_; }
  CDlgInstall& InstallPage() { return install_; }
  CDlgEnd& EndPage() { return end_; }
  // True while the worker runs.
  bool Installing() const { return installing_; }

 private:
  // Gives every page the common page rectangle and grows the frame to it.
  void Layout();
  // The captions, enabled states, focus and default button of the three
  // buttons, from CurrentPage, the install settings and Installing().
  void ApplyButtonStates();

  CDlgStart start_;
  CDlgMode mode_;
  CDlgPath path_;
  CDlgShortcut shortcut_;
  CDlgInstall install_;
  CDlgEnd end_;
  std::array<WizardPage*, kPageCount> pages_;
  bool installing_ = false;
};
