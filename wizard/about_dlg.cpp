// The About box.
#include "wizard/about_dlg.h"

#include "app/file_version_info.h"
#include "app/product.h"
#include "app/strings.h"
#include "wizard/wizard_ids.h"

CAboutDlg::CAboutDlg() : DialogWindow(dlg::About) {}

bool CAboutDlg::OnInitDialog() {
  DialogWindow::OnInitDialog();
  std::wstring format = LoadString(LocalizedStringId(str::AboutItem));
  if (format.empty()) format = GetWindowText();
  SetWindowText(FormatInserts(format, {InstallerTitle(false)}));

  const FileVersionInfo& version = FileVersionInfo::Self();
  if (const std::wstring text = version.VersionText(); !text.empty()) SetItemText(ctl::AboutVersion, text);
  if (const std::wstring copyright = version.StringValue(L"LegalCopyright"); !copyright.empty())
    SetItemText(ctl::AboutCopyright, copyright);
  SetItemText(IDOK, LoadLocalizedString(str::Ok));
  return true;
}
