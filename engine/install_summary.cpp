/*
 * Writes the pre-installation summary into the progress log, one line per choice, each ended with
 * a CR LF pair; the shortcut lines appear only when the matching setting is on.
 */
#include "engine/install_summary.h"

#include "app/product.h"
#include "app/strings.h"
#include "engine/quote_spaces.h"

namespace {

constexpr int kProductInstallation = 1100;  // "'%1' Installation."
constexpr int kInstallationOptions = 1122;
constexpr int kSummaryFolder = 1123;        // "Installation Folder: %1."
constexpr int kSummaryMenu = 1124;          // "Creating a Shortcut in the Start Menu (Folder %1)."
constexpr int kSummaryDesktop = 1125;

}  // namespace

void WriteInstallSummary(ProgressView& view, const InstallSettings& settings) {
  view.AppendLog(LoadLocalizedString(kProductInstallation, {ProductDisplayName(true)}) + L"\r\n", false);
  // Passed as a separator, so it gets no line break appended; the view draws it rather than
  // logging it as text.
  view.AppendLog(LoadLocalizedString(kInstallationOptions), true);
  view.AppendLog(LoadLocalizedString(kSummaryFolder, {PathQuoteSpaces(settings.InstallFolder)}) + L"\r\n", false);
  if (settings.CreateMenuShortcut)
    view.AppendLog(LoadLocalizedString(kSummaryMenu, {PathQuoteSpaces(settings.ShortcutFolder)}) + L"\r\n", false);
  if (settings.CreateDesktopShortcut) view.AppendLog(LoadLocalizedString(kSummaryDesktop) + L"\r\n", false);
}
