#pragma once
// The main program's command line. Switches are compared without regard to
// letter case, as the setup program and Windows habits write them:
//   /Register          register the product with the system, then end
//                      with exit code -10 (any other code: it failed)
//   /Background        show nothing while doing so
//   /update=HHHHHHHHHHHHHHHH
//                      with /Register: the file version of the installation
//                      this one replaced, as 16 hexadecimal digits
// Any other argument is a document to open (one at most).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ProductCommandLine {
  bool Register = false;
  bool Background = false;
  std::optional<std::uint64_t> UpdatedFrom;
  std::optional<std::wstring> Document;
};

// Exit codes of the main program besides the registration's -10.
inline constexpr int ProductFailedExitCode = 1;
inline constexpr int ProductUsageExitCode = 2;

// The switches of `arguments` (without the program); nothing, with a message
// for the user in `error`, for an unusable command line: a malformed
// /update= value, /update= or /Background without /Register, a document
// with /Register, or two documents.
std::optional<ProductCommandLine> ParseProductCommandLine(const std::vector<std::wstring>& arguments,
                                                          std::string& error);
