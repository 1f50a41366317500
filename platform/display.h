#pragma once
// Whether the program can show windows to someone.

namespace platform {

// True when the session has a display that windows appear on: always on
// Windows; on Linux when DISPLAY (X11) or WAYLAND_DISPLAY is set and not
// empty. Without one, a program asks and answers on its terminal.
bool HasWindowDisplay();

}  // namespace platform
