#pragma once
// Process-wide set-up that must happen before any path or text is handled.

namespace platform {

// Wide file names convert to UTF-8 whatever the user's locale, so that a
// std::wstring path names the same file on every machine.
void UseUtf8FileNames();

}  // namespace platform
