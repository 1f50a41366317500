// The setup program's entry point.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/install_app.h"
#include "app/startup_environment.h"
#include "app/static_init.h"
#include "app/unattended.h"
#include "engine/install_steps.h"
#include "payload/payload_archive.h"
#include "platform/dialog.h"
#include "platform/gui_application.h"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<CommandLine> options =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "InstallTessorand5.01a: %s\n%s\n", error.c_str(), CommandLineUsage);
    return RefusedStartExitCode;
  }

  // Boxes need their backend before the first step that may show one.
  std::optional<platform::GuiApplication> gui;
  std::optional<platform::ScopedMessageBoxBackend> console;
  if (options->Unattended)
    console.emplace(platform::ConsoleMessageBoxBackend());
  else
    gui.emplace(argc, argv);

  // The same start-up for both; the unattended mode installs in place of the wizard.
  SystemInstallSteps installSteps;
  std::optional<SystemStartupEnvironment> windowed;
  std::optional<UnattendedEnvironment> unattended;
  StartupEnvironment* environment = nullptr;
  if (options->Unattended)
    environment = &unattended.emplace(*options, installSteps, OpenPayload, std::cout);
  else
    environment = &windowed.emplace();

  std::optional<CInstallApp> app;
  SystemProcessStart processStart([&] { app.emplace(*environment); });
  if (std::optional<int> exitCode = RunProcessStart(processStart)) return *exitCode;

  app->InitInstance();
  return options->Unattended ? unattended->ExitCode() : 0;
}
