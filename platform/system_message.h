#pragma once
// The system's text for an error code, as shown to the user.

#include <cstdint>
#include <string>
#include <system_error>

namespace platform {

// Windows error codes and HRESULTs the program reports.
inline constexpr std::uint32_t ErrorBusy = 170;
inline constexpr std::uint32_t EUnexpected = 0x8000FFFF;
inline constexpr std::uint32_t EFail = 0x80004005;

// The system's message for a Windows error code or HRESULT, without trailing
// carriage returns and line feeds; empty when the system has no text for it.
// Off Windows the texts come from a table of the codes the program uses
// (ERROR_BUSY "The requested resource is in use.", E_UNEXPECTED
// "Catastrophic failure", E_FAIL "Unspecified error", and a few file errors).
std::wstring SystemMessage(std::uint32_t code);

// The system's message for an error code of the running platform: errno
// values (generic or system category) as strerror words them, other
// categories by their own message; trailing line breaks removed.
std::wstring SystemMessage(const std::error_code& code);

}  // namespace platform
