#include "engine/install_worker.h"

#include <boost/filesystem/operations.hpp>

#include "app/product.h"
#include "app/strings.h"
#include "engine/error_code_text.h"
#include "engine/extraction_handler.h"
#include "engine/worker_texts.h"
#include "payload/extraction.h"
#include "payload/uninstall_log.h"
#include "platform/shell_folders.h"

namespace fs = boost::filesystem;

ProductInstallWorker::ProductInstallWorker(InstallSettings& settings, InstallSteps& steps, PayloadSource payload)
    : settings_(settings), steps_(steps), payload_(std::move(payload)) {}

bool ProductInstallWorker::Install(ProgressView& view) {
  view.MainProgramPath.clear();
  view.UninstallerPath.clear();
  unrestored_.clear();
  view.AppendLog(L"", true);
  view.SetStatus(LoadLocalizedString(worker_text::Preparing));

  // Without an absolute installation folder every destination would depend
  // on the current folder of the process.
  if (!fs::path(settings_.InstallFolder).is_absolute()) {
    Refuse(view, ErrorCodeText(std::make_error_code(std::errc::invalid_argument)));
    return false;
  }
  std::wstring errorText;
  if (!steps_.CreateTemporaryFolderName(settings_, errorText)) {
    Refuse(view, errorText);
    return false;
  }

  std::vector<std::wstring> temporaryFiles;
  view.ShowProgress();
  bool installed = false;
  try {
    installed = Extract(view, temporaryFiles);
    if (installed) AfterExtraction(view);
  } catch (...) {
    // Whatever breaks out of the installation, its temporary files go.
    steps_.DeleteTemporaryFiles(settings_.TemporaryFolder, temporaryFiles);
    throw;
  }
  steps_.DeleteTemporaryFiles(settings_.TemporaryFolder, temporaryFiles);
  return installed;
}

bool ProductInstallWorker::Extract(ProgressView& view, std::vector<std::wstring>& temporaryFiles) {
  const ExtractionPaths paths{settings_.InstallFolder,
                              LoadLocalizedString(worker_text::ExamplesFolder, {ProductDisplayName(false)}),
                              settings_.TemporaryFolder};
  qv::imemstream payload = payload_();
  ExtractionHandler handler(settings_, view, payload, temporaryFiles);
  bool extracted = false;
  try {
    extracted = ExtractPayload(payload, paths, handler.Handler());
  } catch (...) {
    // The extraction reports its own errors; this is one that broke out of
    // the report itself. The machine is put back before it goes on.
    unrestored_ = settings_.Journal.Rollback();
    throw;
  }
  if (extracted) return true;
  // The status line keeps the failure the handler showed.
  unrestored_ = settings_.Journal.Rollback();
  return false;
}

void ProductInstallWorker::AfterExtraction(ProgressView& view) {
  MarkReadOnly(view.MainProgramPath);
  MarkReadOnly(view.UninstallerPath);

  if (settings_.CreateMenuShortcut || settings_.CreateDesktopShortcut) {
    StartStep(view, worker_text::Shortcuts);
    AppendStepOutcome(view, steps_.CreateShortcuts(view.MainProgramPath, view.UninstallerPath, settings_));
  }

  StartStep(view, worker_text::RegistryData);
  const bool registryOk = steps_.WriteUninstallRegistration(view.MainProgramPath, view.UninstallerPath, settings_);
  steps_.RecordInstalledProgramPath(view.MainProgramPath);
  const bool registered = steps_.RunProductRegistration(view.MainProgramPath, settings_);
  AppendStepOutcome(view, registryOk && registered);

  StartStep(view, worker_text::InstallationData);
  AppendStepOutcome(view, WriteLog(view));

  view.SetStatus(LoadLocalizedString(worker_text::ClickToContinue, {LoadLocalizedString(worker_text::Next)}));
}

// The log lies beside the uninstaller. Without one there is no log, but the
// installation stands all the same: its backups are deleted.
bool ProductInstallWorker::WriteLog(ProgressView& view) {
  const fs::path uninstaller(view.UninstallerPath);
  std::optional<fs::path> logPath;
  if (!uninstaller.empty() && platform::FitsMaxPath(uninstaller) && uninstaller.has_parent_path())
    logPath = platform::AppendPath(uninstaller.parent_path(), fs::path(UninstallLogFileName));
  if (!logPath) {
    CommitJournal(settings_.Journal);
    return false;
  }
  return WriteUninstallLog(settings_.Journal, *logPath, settings_.InstallFolder, settings_.ShortcutFolder);
}

// The read-only attribute of this platform is the absence of every write
// permission. The two files are programs, which here need the execute
// permission to run at all (the registration run, the shortcuts, the
// uninstaller): whoever may read them may run them.
void ProductInstallWorker::MarkReadOnly(const std::wstring& path) {
  if (path.empty()) return;
  boost::system::error_code ec;
  const fs::file_status status = fs::status(fs::path(path), ec);
  if (ec || !fs::is_regular_file(status)) return;
  const fs::perms mode = status.permissions();
  const fs::perms readers = mode & (fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::perms runnable = static_cast<fs::perms>(static_cast<unsigned>(readers) >> 2);
  fs::permissions(fs::path(path),
                  (mode & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) | runnable, ec);
}

void ProductInstallWorker::StartStep(ProgressView& view, int textId) {
  const std::wstring text = LoadLocalizedString(textId);
  view.SetStatus(text);
  view.AppendLog(text, false);
}

void ProductInstallWorker::Refuse(ProgressView& view, const std::wstring& errorText) {
  const std::wstring text = LoadLocalizedString(worker_text::InstallationFailed, {errorText});
  view.SetStatus(text);
  view.AppendLog(text + L"\r\n", false);
}
