#pragma once
// The installation behind the progress page's Install button: names the
// temporary folder, extracts the payload with the journal recording every
// change (undone on failure), marks the main program and the uninstaller
// read-only (and runnable), creates the shortcuts, registers the product, writes the
// uninstall log (which commits the journal) and deletes its temporary files.
// Every report goes to the view: its log gets each step's title followed by
// "OK" or "Failed", its status line the current step. No message box, no
// window toolkit: the wizard page and the console of the unattended mode
// are both views.

#include <functional>
#include <string>
#include <vector>

#include "app/install_settings.h"
#include "engine/install_steps.h"
#include "engine/progress_view.h"
#include "payload/memory_streams.h"

class ProductInstallWorker : public InstallWorker {
 public:
  // Opens the payload stream for one run; the program's own is OpenPayload.
  using PayloadSource = std::function<qv::imemstream()>;

  // Installs with `settings` (their Journal records the changes), `steps`
  // for the steps around the payload and the payload of `payload`. All must
  // outlive the worker.
  ProductInstallWorker(InstallSettings& settings, InstallSteps& steps, PayloadSource payload);
  ProductInstallWorker(const ProductInstallWorker&) = delete;
  ProductInstallWorker& operator=(const ProductInstallWorker&) = delete;

  // True once the payload is installed, even when a later step failed;
  // false when nothing could start (no usable installation folder or
  // temporary folder) or the extraction failed and was undone.
  bool Install(ProgressView& view) override;

  // Backups that the last rollback could not put back: they are kept, with
  // the replaced files' content, in the temporary directory. Normally empty.
  const std::vector<std::wstring>& UnrestoredBackups() const { return unrestored_; }

 private:
  bool Extract(ProgressView& view, std::vector<std::wstring>& temporaryFiles);
  void MarkReadOnly(const std::wstring& path);
  void AfterExtraction(ProgressView& view);
  bool WriteLog(ProgressView& view);
  void StartStep(ProgressView& view, int textId);
  void Refuse(ProgressView& view, const std::wstring& errorText);

  InstallSettings& settings_;
  InstallSteps& steps_;
  PayloadSource payload_;
  std::vector<std::wstring> unrestored_;
};
