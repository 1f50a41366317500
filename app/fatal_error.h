#pragma once
// The error box of start-up, for errors before any window exists.

#include <cstdint>
#include <string>

// The caption of the box: the VersionText of the program's own version
// resource, or, when that is empty, the program's file name without its
// executable extension.
std::wstring FatalErrorCaption();

// Shows the system's message for the Windows error code or HRESULT `code`
// (trailing line breaks removed) with FatalErrorCaption(), an exclamation
// icon and an OK button; returns when the user closed it.
void ShowFatalError(std::uint32_t code);
