// The About box.
#include "wizard/about_dlg.h"

#include "app/product.h"
#include "app/strings.h"
#include "wizard/wizard_ids.h"

// Keeps only a reference, by default to FileVersionInfo::Self(), so the object given must outlive
// the box.
CAboutDlg::CAboutDlg(const FileVersionInfo& version) : DialogWindow(dlg::About), version_(version) {}

bool CAboutDlg::OnInitDialog() {
  DialogWindow::OnInitDialog();
  // The localized About string is the caption's format, with the installer title inserted. If that
  // string is empty, the template's own caption is used as the format.
  std::wstring format = LoadString(LocalizedStringId(str::AboutItem));
  if (format.empty()) format = GetWindowText();
  SetWindowText(FormatInserts(format, {InstallerTitle(false)}));

  if (const std::wstring text = version_.VersionText(); !text.empty()) SetItemText(ctl::AboutVersion, text);
  if (const std::wstring copyright = version_.StringValue(L"LegalCopyright"); !copyright.empty())
    SetItemText(ctl::AboutCopyright, copyright);
  SetItemText(IDOK, LoadLocalizedString(str::Ok));
  return true;
}
