#pragma once
// The setup program's command line. Without arguments it runs the wizard;
// "--unattended" runs start-up and the installation without windows,
// reporting on the console. Every other argument is refused for now.

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool Unattended = false;
};

// Exit code of a start that was refused: another setup program runs, no
// administrator rights, the product runs, unusable arguments.
inline constexpr int RefusedStartExitCode = 2;

// The options of `arguments` (main's, without the program name); nothing,
// with a message for the user in `error`, when one cannot be used.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);
