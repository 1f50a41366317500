// The summary, log and progress page.
#include "wizard/dlg_install.h"

#include <cmath>

#include "app/install_settings.h"
#include "engine/install_summary.h"
#include "app/strings.h"
#include "platform/data_exchange.h"
#include "platform/dialog_controls.h"
#include "wizard/wizard_ids.h"

CDlgInstall::CDlgInstall(InstallWorker& worker) : WizardPage(dlg::Install), worker_(worker) {}

// The 0–100 range matches what ProgressPercent returns. The bar stays hidden until ShowProgress.
bool CDlgInstall::OnInitDialog() {
  WizardPage::OnInitDialog();
  platform::ProgressBarControl(*this, ctl::ProgressBar).SetRange(0, 100);
  ShowItem(ctl::ProgressBar, false);
  return true;
}

// The summary is rewritten on each load, so it follows the choices made on the earlier pages.
void CDlgInstall::DoDataExchange(platform::DataExchange& dx) {
  // After a successful installation the log stays on screen.
  if (!dx.SaveAndValidate() && !Settings().InstallSucceeded) WriteSummary();
}

// Clears the log, then lets WriteInstallSummary write into this page. Writing the summary scrolls
// the box down, hence the scrolling back afterwards.
void CDlgInstall::WriteSummary() {
  platform::EditControl log(*this, ctl::LogBox);
  log.SetText(L"");
  WriteInstallSummary(*this, Settings());
  // Back to the first line; stops should the box refuse to scroll.
  for (int first = log.GetFirstVisibleLine(); first != 0;) {
    log.LineScroll(-1);
    const int now = log.GetFirstVisibleLine();
    if (now == first) break;
    first = now;
  }
}

void CDlgInstall::UpdateTexts() {
  SetItemText(ctl::Status, LoadLocalizedString(str::ClickToInstall, {LoadLocalizedString(str::Install)}));
}

void CDlgInstall::ShiftLayout(int dw, int dh) {
  GrowItem(ctl::LogBox, dw, dh);
  GrowItem(ctl::ProgressBar, dw, 0);
  MoveItemBy(ctl::ProgressBar, 0, dh);
  ShiftStatusLine(dw, dh);
}

bool CDlgInstall::Install() { return worker_.Install(*this); }

// Appends at the end of the log; plain text gets no line break of its own, so callers add "\r\n".
// Empty or separator text becomes a dashed line. For example, a client width of 300 with margins 4
// and 4 leaves 290; " Files " 50 wide leaves 240; with 8-wide dashes that is 30, giving 15 dashes
// on each side, and 31 would give 15 and 16.
void CDlgInstall::AppendLog(std::wstring_view text, bool asSeparator) {
  platform::EditControl log(*this, ctl::LogBox);
  std::wstring line(text);
  if (line.empty() || asSeparator) {
    // A line of dashes as wide as the box shows, the text in its middle; an
    // odd dash left over goes to the right.
    const platform::EditControl::Margins margins = log.GetMargins();
    int width = log.ClientRect().Width() - margins.left - margins.right - 2;
    if (!line.empty()) {
      line = L" " + line + L" ";
      width -= TextWidth(line);
    }
    const int dash = TextWidth(L"-");
    // A zero dash width gives no dashes instead of dividing by zero, and a negative width yields
    // an empty run.
    const int count = dash > 0 ? width / dash : 0;
    const auto dashes = [](int n) { return std::wstring(n > 0 ? static_cast<std::size_t>(n) : 0, L'-'); };
    line = line.empty() ? dashes(count) : dashes(count / 2) + line + dashes((count + 1) / 2);
    line += L"\r\n";
  }
  // The selection goes past the last character, so ReplaceSel adds text instead of overwriting it.
  log.SetSel(0x7FFFFFFF, -1);
  log.ReplaceSel(line);
  // Scrolls one line so that the newest line stays in view.
  log.LineScroll(1);
}

void CDlgInstall::SetStatus(std::wstring_view text) { SetItemText(ctl::Status, text); }

void CDlgInstall::SetStatusPath(std::wstring_view path) { SetItemPath(ctl::Status, path); }

void CDlgInstall::ShowProgress() {
  platform::ProgressBarControl(*this, ctl::ProgressBar).SetPos(0);
  ShowItem(ctl::ProgressBar, true);
}

// For example, 1 of 5 gives 20. 199 of 200 is 99.5, which rounds to 100 and is held at 99. 0 of 0,
// or done beyond total, gives 100.
int CDlgInstall::ProgressPercent(std::uint64_t done, std::uint64_t total) {
  if (total == 0 || done >= total) return 100;
  const double percent = std::floor(static_cast<double>(done) / static_cast<double>(total) * 100.0 + 0.5);
  return percent >= 100.0 ? 99 : static_cast<int>(percent);
}

void CDlgInstall::SetProgress(std::uint64_t done, std::uint64_t total) {
  platform::ProgressBarControl(*this, ctl::ProgressBar).SetPos(ProgressPercent(done, total));
}

// Lets the worker process pending window messages during long steps so the window keeps redrawing.
void CDlgInstall::DrainMessages() { platform::ProcessPendingMessages(); }
