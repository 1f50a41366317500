#pragma once
// The About box: the installer's name and version and its copyright line
// from the program's own version resource, and the maker's contact lines,
// which are fixed texts of the template.

#include "app/file_version_info.h"
#include "platform/dialog_window.h"

class CAboutDlg : public platform::DialogWindow {
 public:
  // `version` is the program's own version resource; it must outlive the box.
  explicit CAboutDlg(const FileVersionInfo& version = FileVersionInfo::Self());

  bool OnInitDialog() override;

 private:
  const FileVersionInfo& version_;
};
