// Linux: administrator rights are those of the effective user id 0.
#include "platform/security.h"

#include <unistd.h>

namespace platform {

bool IsUserAdministrator() { return ::geteuid() == 0; }

}  // namespace platform
