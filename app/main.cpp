// The setup program's entry point.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/install_app.h"
#include "app/startup_environment.h"
#include "app/static_init.h"
#include "platform/dialog.h"
#include "platform/gui_application.h"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<CommandLine> options =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "InstallTessorand5.01a: %s\n", error.c_str());
    return RefusedStartExitCode;
  }

  // Boxes need their backend before the first step that may show one.
  std::optional<platform::GuiApplication> gui;
  std::optional<platform::ScopedMessageBoxBackend> console;
  if (options->Unattended)
    console.emplace(platform::ConsoleMessageBoxBackend());
  else
    gui.emplace(argc, argv);

  SystemStartupEnvironment environment;
  std::optional<CInstallApp> app;
  SystemProcessStart steps([&] { app.emplace(environment); });
  if (std::optional<int> exitCode = RunProcessStart(steps)) return *exitCode;

  app->InitInstance();
  if (!options->Unattended) return 0;
  if (!app->WizardRan()) return RefusedStartExitCode;
  return app->Settings().InstallSucceeded ? 0 : 1;
}
