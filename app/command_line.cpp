#include "app/command_line.h"

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  CommandLine options;
  for (const std::string& argument : arguments) {
    if (argument == "--unattended") {
      options.Unattended = true;
    } else {
      error = "unknown argument '" + argument + "'; the only option is --unattended";
      return std::nullopt;
    }
  }
  return options;
}
