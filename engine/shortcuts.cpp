/*
 * Makes the shortcut step's links. CreateShortcut checks the target, folder and name, builds the
 * link path from the folder, the name and the platform's link extension, and writes the link.
 * MakeJournalledLink wraps one link in a journal record that is opened before the attempt and
 * closed with its outcome after it. CreateShortcuts calls it for each link the settings ask for,
 * menu links first and then the desktop link, and combines the results.
 */
#include "engine/shortcuts.h"

#include <system_error>

#include <boost/filesystem/path.hpp>

#include "app/product.h"
#include "app/strings.h"
#include "platform/shell_folders.h"
#include "platform/shell_link.h"

namespace fs = boost::filesystem;

namespace {

constexpr int kUninstallLinkText = 1013;  // "Uninstall %1"

// The desktop that receives the link: all users' when there is one.
std::optional<fs::path> DesktopFolder() {
  // The user's own desktop is used only when no all-users desktop folder is returned.
  if (std::optional<fs::path> common = platform::SpecialFolder(platform::csidl::CommonDesktopDirectory, false))
    return common;
  return platform::SpecialFolder(platform::csidl::DesktopDirectory, false);
}

// Journals the link of `role`, makes it and stores its outcome.
bool MakeJournalledLink(InstallJournal& journal, JournalRecordKind role, const std::wstring& target,
                        const std::wstring& folder, const std::wstring& name) {
  // The record is opened before the link is attempted, so a link that fails still leaves a record,
  // which is then closed with false.
  journal.RecordShortcut(role, folder);
  std::wstring linkPath;
  if (CreateShortcut(target, folder, name, &linkPath)) {
    journal.SetOutcome(true, linkPath);
    return true;
  }
  journal.SetOutcome(false);
  return false;
}

}  // namespace

bool CreateShortcut(const std::wstring& target, const std::wstring& folder, const std::optional<std::wstring>& name,
                    std::wstring* linkPath) {
  const fs::path targetPath(target);
  const fs::path workingFolder = targetPath.parent_path();
  // For the target "/opt/app/bin/tool" the working folder is "/opt/app/bin", and without a given
  // name the link is called "tool".
  if (workingFolder.empty() || !targetPath.is_absolute() || !targetPath.has_filename()) return false;
  const std::wstring linkName = name ? *name : targetPath.stem().wstring();
  // A "/" in the name would place the link in a subfolder of `folder` instead of in `folder`
  // itself.
  if (linkName.empty() || linkName.find(L'/') != std::wstring::npos) return false;
  if (!fs::path(folder).is_absolute()) return false;
  const std::optional<fs::path> named = platform::AppendPath(fs::path(folder), fs::path(linkName));
  if (!named) return false;
  // The extension is appended to the text rather than set with replace_extension, so a name with a
  // dot in it, such as "App 5.01a", keeps all of it and is not cut to "App 5".
  const fs::path link = named->wstring() + platform::ShellLinkExtension();
  // The length check comes after the extension is added, because the full file name is what must
  // fit.
  if (!platform::FitsMaxPath(link)) return false;
  std::error_code ec;
  if (!platform::SaveShellLink(link, target, workingFolder.wstring(), ec)) return false;
  if (linkPath != nullptr) *linkPath = link.wstring();
  return true;
}

bool CreateShortcuts(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                     InstallSettings& settings) {
  InstallJournal& journal = settings.Journal;
  const std::wstring displayName = ProductDisplayName(true);
  // `&=` evaluates every call, so a failed link never stops the links after it, unlike `&&`.
  bool shortcutsOk = true;
  if (settings.CreateMenuShortcut) {
    shortcutsOk &= MakeJournalledLink(journal, JournalRecordKind::MenuProgramShortcut, mainProgramPath,
                                      settings.ShortcutFolder, displayName);
    const std::wstring uninstallName = LoadLocalizedString(kUninstallLinkText, {ProductDisplayName(false)});
    shortcutsOk &= MakeJournalledLink(journal, JournalRecordKind::MenuUninstallShortcut, uninstallerPath,
                                      settings.ShortcutFolder, uninstallName);
  }
  if (settings.CreateDesktopShortcut) {
    // Without any desktop folder there is nowhere to put the link: nothing
    // is journalled and the step reports the failure.
    if (const std::optional<fs::path> desktop = DesktopFolder())
      shortcutsOk &= MakeJournalledLink(journal, JournalRecordKind::DesktopShortcut, mainProgramPath,
                                        desktop->wstring(), displayName);
    else
      shortcutsOk = false;
  }
  return shortcutsOk;
}
