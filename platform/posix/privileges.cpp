// Linux: no privileges to enable; root may save and restore registry keys.
#include "platform/privileges.h"

namespace platform {

ScopedPrivilege::ScopedPrivilege(std::wstring_view) {}

ScopedPrivilege::~ScopedPrivilege() = default;

}  // namespace platform
