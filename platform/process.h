#pragma once
// Starting a program and waiting for it to end.
//
// A command line is one text in the Windows manner: the program, then its
// arguments, split by the rules every Windows program applies to its own
// command line. On Windows it goes to the system as it is; on Linux it is
// split by those rules into the program and its argument vector and started
// with posix_spawn, never through a shell.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {

// Splits a command line as Windows programs split theirs. The first element
// (the program) ends at the first blank outside double quotes; quotes only
// group, and a backslash is an ordinary character there. In the arguments
// that follow, blanks and tabs separate outside double quotes; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1
// give n backslashes and a literal quote; other backslashes are literal; a
// quote right after a closing quote inside a group is a literal quote.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

struct ProcessOptions {
  // Run the program with a priority above normal, where the system allows
  // it (on Linux: nice -10 when the caller may lower its nice value).
  bool raisedPriority = false;
};

// Starts the program that `commandLine` names, with its working folder set
// to `workingFolder` and the caller's environment, and waits for it to end
// without a time limit. The program path must be absolute: it is never
// looked for along a search path. The program inherits no handle or
// descriptor of the caller besides standard input, output and error.
// Returns its exit code; 0 when it ended without one (killed by a signal).
// Nothing, with `ec` set, when it could not be started (no such program, no
// right to run it, a working folder that cannot be entered, a relative
// program path: invalid_argument).
std::optional<std::uint32_t> RunProgramAndWait(std::wstring_view commandLine,
                                               const boost::filesystem::path& workingFolder,
                                               const ProcessOptions& options, std::error_code& ec);

// The same for a program and its arguments given one by one (`arguments`
// starts with the program), which reach it exactly as they are.
std::optional<std::uint32_t> RunProgramAndWait(const std::vector<std::wstring>& arguments,
                                               const boost::filesystem::path& workingFolder,
                                               const ProcessOptions& options, std::error_code& ec);

// Whether `exitCode`, as RunProgramAndWait returned it, is the value a
// program ended with when it returned `value` from main: equal on Windows;
// on Linux only the low 8 bits of an exit status survive (-10 arrives as
// 246).
bool IsExitCode(std::uint32_t exitCode, std::int32_t value);

}  // namespace platform
