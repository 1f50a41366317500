#pragma once
// What the install worker writes while it runs: the progress page of the
// wizard implements it, and so can a console for the unattended mode. The
// worker installs through InstallWorker, writing to the view it is given.

#include <cstdint>
#include <string>
#include <string_view>

class ProgressView {
 public:
  virtual ~ProgressView() = default;

  // Appends `text` to the log. A non-empty text without `asSeparator` goes in
  // unchanged, without a line break, so that a step title and its "OK" or
  // "Failed" share a line. An empty text, or any text with `asSeparator`,
  // becomes a line of dashes as wide as the log, with the text centred in it.
  virtual void AppendLog(std::wstring_view text, bool asSeparator) = 0;
  // The one-line status under the log.
  virtual void SetStatus(std::wstring_view text) = 0;
  // The status line showing a path, shortened with an ellipsis in its middle
  // when it is too wide.
  virtual void SetStatusPath(std::wstring_view path) = 0;
  // Shows the progress bar at 0.
  virtual void ShowProgress() = 0;
  // Moves the bar to the rounded percentage of `done` out of `total`; it
  // shows 100 only when everything is done.
  virtual void SetProgress(std::uint64_t done, std::uint64_t total) = 0;
  // Lets the window system paint and take input between two steps.
  virtual void DrainMessages() = 0;

  // Destination paths of the payload's main program and uninstaller. The
  // view only holds them: the worker empties, fills and reads them.
  std::wstring MainProgramPath;
  std::wstring UninstallerPath;
};

// The installation itself, started by the Install button of the progress page.
class InstallWorker {
 public:
  virtual ~InstallWorker() = default;
  // Installs, reporting every step through `view`; true when the product is
  // installed, false when the installation failed (and was undone).
  virtual bool Install(ProgressView& view) = 0;
};
