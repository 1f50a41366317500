#include "app/unattended.h"

#include <iostream>

#include "app/apply_language.h"
#include "app/strings.h"
#include "engine/console_progress_view.h"
#include "engine/install_summary.h"
#include "platform/dialog.h"
#include "platform/text.h"

namespace {

constexpr int kNewerInstalled = 1103;  // "A more recent Version (%1) is already installed."

}  // namespace

UnattendedEnvironment::UnattendedEnvironment(const CommandLine& options, InstallSteps& steps,
                                             ProductInstallWorker::PayloadSource payload, std::ostream& out)
    : options_(options), steps_(steps), payload_(std::move(payload)), out_(out) {}

void UnattendedEnvironment::RunWizard() {
  InstallSettings& settings = Settings();
  // The wizard would open with Next disabled: nothing replaces a newer version.
  if (settings.PreviousInstallState == PreviousInstallState::Newer) {
    MessageBox(LoadLocalizedString(kNewerInstalled, {settings.PreviousVersionText}), MB_OK | MB_ICONEXCLAMATION);
    exitCode_ = RefusedStartExitCode;
    return;
  }
  ApplyOptions(settings);

  ConsoleProgressView view(out_);
  WriteInstallSummary(view, settings);
  ProductInstallWorker worker(settings, steps_, payload_);
  settings.InstallSucceeded = worker.Install(view);
  out_ << platform::ToUtf8(view.Status()) << std::endl;
  // A replaced file whose backup could not be put back is not lost: say where it is.
  for (const std::wstring& backup : worker.UnrestoredBackups())
    std::cerr << "A replaced file could not be put back; its content is kept in " << platform::ToUtf8(backup)
              << std::endl;
  exitCode_ = settings.InstallSucceeded ? InstalledExitCode : InstallFailedExitCode;
}

void UnattendedEnvironment::ApplyOptions(InstallSettings& settings) {
  // As a language chosen on the wizard's first page: the application name
  // follows, and the registration records the language.
  if (options_.Language) ApplyLanguage(*options_.Language);
  if (options_.InstallFolder) settings.InstallFolder = *options_.InstallFolder;
  if (options_.ShortcutFolder) settings.ShortcutFolder = *options_.ShortcutFolder;
  if (options_.NoMenuShortcut) settings.CreateMenuShortcut = false;
  if (options_.NoDesktopShortcut) settings.CreateDesktopShortcut = false;
}
