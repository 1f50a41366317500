#pragma once
// The unattended installation: the same start-up as the wizard's (the same
// checks, refusals as console message boxes on standard error), and in the
// wizard's place the summary, the installation by the same worker with the
// progress page's texts on a console, and the final status line. The
// options of the command line take the place of the wizard's pages.

#include <ostream>

#include "app/command_line.h"
#include "app/startup_environment.h"
#include "engine/install_steps.h"
#include "engine/install_worker.h"

class UnattendedEnvironment : public SystemStartupEnvironment {
 public:
  // `steps` and `payload` are the worker's; the log goes to `out`. All must
  // outlive the object.
  UnattendedEnvironment(const CommandLine& options, InstallSteps& steps, ProductInstallWorker::PayloadSource payload,
                        std::ostream& out);

  // Installs with the options, unless a newer version of the product is
  // installed (then refused with string 1103 in a message box).
  void RunWizard() override;

  // After InitInstance: InstalledExitCode, InstallFailedExitCode, or
  // RefusedStartExitCode when start-up ended before the installation.
  int ExitCode() const { return exitCode_; }

 private:
  void ApplyOptions(InstallSettings& settings);

  CommandLine options_;
  InstallSteps& steps_;
  ProductInstallWorker::PayloadSource payload_;
  std::ostream& out_;
  int exitCode_ = RefusedStartExitCode;
};
