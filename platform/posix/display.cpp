// Linux: a display is an X11 or Wayland session named in the environment.
#include "platform/display.h"

#include <cstdlib>
#include <initializer_list>

namespace platform {

bool HasWindowDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace platform
