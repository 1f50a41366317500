#pragma once
// What the wizard's tests share: the toolkit's application for the whole
// test program (offscreen), a fresh machine root with its own install
// settings for each test, the interface in English, every message box
// recorded and answered from a script, and a worker that installs nothing.

#include <functional>
#include <memory>

#include "app/install_settings.h"
#include "engine/progress_view.h"
#include "support/machine_root_fixture.h"
#include "support/recording_message_box.h"

namespace qvtest {

class GuiTest : public MachineRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  InstallSettings& settings() { return *settings_; }
  // Every box shown during the test; `boxes.answers` scripts the answers.
  RecordingMessageBoxBackend boxes;

 private:
  std::unique_ptr<InstallSettings> settings_;
  std::unique_ptr<ScopedSettings> current_;
  std::unique_ptr<platform::ScopedMessageBoxBackend> boxScope_;
};

// Counts its runs and answers `result`; `during` runs inside each run, with
// the view, while the wizard waits for the worker.
class FakeWorker : public InstallWorker {
 public:
  bool Install(ProgressView& view) override {
    ++runs;
    if (during) during(view);
    return result;
  }

  bool result = true;
  int runs = 0;
  std::function<void(ProgressView&)> during;
};

}  // namespace qvtest
