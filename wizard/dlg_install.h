#pragma once
// Page 4 of the wizard: before the installation a summary of the choices;
// while it runs a growing log, a progress bar and a status line; afterwards
// the complete log. The page is the install worker's view: Install hands it
// to the worker, which writes through the ProgressView operations.

#include <cstdint>
#include <string_view>

#include "engine/progress_view.h"
#include "wizard/wizard_page.h"

class CDlgInstall : public WizardPage, public ProgressView {
 public:
  // `worker` must outlive the page.
  explicit CDlgInstall(InstallWorker& worker);

  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void UpdateTexts() override;
  void ShiftLayout(int dw, int dh) override;

  // Runs the installation (the frame calls it for the Install button);
  // true when the product is installed.
  bool Install();

  void AppendLog(std::wstring_view text, bool asSeparator) override;
  void SetStatus(std::wstring_view text) override;
  void SetStatusPath(std::wstring_view path) override;
  void ShowProgress() override;
  void SetProgress(std::uint64_t done, std::uint64_t total) override;
  void DrainMessages() override;

  // The bar position SetProgress shows for `done` out of `total`: the
  // rounded percentage, 99 while anything is left, 100 when everything is
  // done (also when there was nothing to do).
  static int ProgressPercent(std::uint64_t done, std::uint64_t total);

 private:
  void WriteSummary();

  InstallWorker& worker_;
};
