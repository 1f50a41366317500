#include "engine/extraction_handler.h"

#include <system_error>

#include <boost/filesystem/operations.hpp>

#include "app/strings.h"
#include "engine/error_code_text.h"
#include "engine/quote_spaces.h"
#include "engine/worker_texts.h"
#include "payload/compress_error.h"
#include "payload/payload_archive.h"
#include "platform/file_access.h"

namespace fs = boost::filesystem;

namespace {

bool Exists(const std::wstring& path) {
  boost::system::error_code ec;
  return fs::exists(fs::symlink_status(fs::path(path), ec));
}

// Opens a shared data file to the users group. A file system without access
// lists, or a machine without that group, leaves the file as it is: the
// file itself is installed all the same.
void GrantUsers(const std::wstring& path) {
  std::error_code ec;
  platform::GrantUsersAccess(fs::path(path), platform::access::FileGenericRead | platform::access::FileGenericWrite,
                             0, ec);
}

// The kind the journal records: kinds the installer does not know are
// treated, and recorded, as ordinary files.
std::int32_t JournalEntryKind(std::uint32_t kind) {
  return kind <= static_cast<std::uint32_t>(EntryKind::Temporary) ? static_cast<std::int32_t>(kind) : 0;
}

}  // namespace

void AppendStepOutcome(ProgressView& view, bool ok) {
  view.AppendLog(LoadLocalizedString(ok ? worker_text::Ok : worker_text::Failed) + L"\r\n", false);
}

ExtractionHandler::ExtractionHandler(InstallSettings& settings, ProgressView& view, std::istream& payload,
                                     std::vector<std::wstring>& temporaryFiles)
    : settings_(settings), view_(view), payload_(payload), temporaryFiles_(temporaryFiles) {}

notification_handler ExtractionHandler::Handler() {
  return [this](notification n) { return (*this)(n); };
}

notification::result ExtractionHandler::operator()(const notification& n) {
  const notification::result answer = Answer(n);
  view_.DrainMessages();
  return answer;
}

notification::result ExtractionHandler::Answer(const notification& n) {
  if (std::holds_alternative<notification::begin>(n)) return OnBegin();
  if (const auto* starting = std::get_if<notification::file_starting>(&n)) return OnFileStarting(*starting->entry);
  if (const auto* done = std::get_if<notification::file_done>(&n)) return OnFileDone(*done->entry);
  if (const auto* progress = std::get_if<notification::progress>(&n)) {
    view_.SetProgress(progress->done, progress->total);
    return notification::proceed;
  }
  if (const auto* failure = std::get_if<notification::failure>(&n)) return OnFailure(*failure);
  return notification::proceed;  // end
}

notification::result ExtractionHandler::OnBegin() {
  const std::wstring text = LoadLocalizedString(worker_text::Preparing);
  view_.SetStatus(text);
  view_.AppendLog(text, false);
  if (!CheckPayload(payload_)) ThrowCompressError(compress_errc::payload_check_failed);
  payload_.clear();
  payload_.seekg(0);
  AppendStepOutcome(view_, true);
  return notification::proceed;
}

notification::result ExtractionHandler::OnFileStarting(const PayloadEntry& entry) {
  const std::wstring& path = entry.DestinationFolder;
  const auto kind = static_cast<EntryKind>(entry.Kind);
  InstallJournal& journal = settings_.Journal;
  bool copyMode = false;
  std::error_code ec;
  switch (kind) {
    case EntryKind::MainProgram:
      view_.MainProgramPath = path;
      break;
    case EntryKind::Uninstaller:
      view_.UninstallerPath = path;
      break;
    case EntryKind::SharedData:
      // A shared data file that is there already is kept as it is.
      copyMode = true;
      if (settings_.PreviousInstallState != PreviousInstallState::None && journal.WasInstalledBefore(path)) {
        GrantUsers(path);
        return notification::skip;
      }
      if (Exists(path)) {
        if (!journal.RecordFile(path, JournalEntryKind(entry.Kind), true, ec)) throw std::system_error(ec);
        journal.SetOutcome(true);
        GrantUsers(path);
        return notification::skip;
      }
      break;
    case EntryKind::FirstInstallOnly:
      if (settings_.PreviousInstallState == PreviousInstallState::Older) return notification::skip;
      break;
    case EntryKind::Temporary:
      temporaryFiles_.push_back(path);
      break;
    default:
      break;
  }

  // The line comes first so that a file that cannot be journalled shows
  // "Failed" on its own line.
  const std::wstring text = LoadLocalizedString(worker_text::CopyingFile, {PathQuoteSpaces(path)});
  view_.SetStatusPath(text);
  view_.AppendLog(text, false);
  // A file that is there and cannot be backed up is not overwritten.
  if (kind != EntryKind::Temporary && !journal.RecordFile(path, JournalEntryKind(entry.Kind), copyMode, ec))
    throw std::system_error(ec);
  return notification::proceed;
}

notification::result ExtractionHandler::OnFileDone(const PayloadEntry& entry) {
  const auto kind = static_cast<EntryKind>(entry.Kind);
  if (kind == EntryKind::SharedData) GrantUsers(entry.DestinationFolder);
  if (kind != EntryKind::Temporary) settings_.Journal.SetOutcome(true);
  AppendStepOutcome(view_, true);
  return notification::proceed;
}

notification::result ExtractionHandler::OnFailure(const notification::failure& failure) {
  settings_.Journal.SetOutcome(false);
  AppendStepOutcome(view_, false);
  view_.SetStatus(LoadLocalizedString(worker_text::InstallationFailed, {ErrorCodeText(failure.error)}));
  return notification::abort;
}
