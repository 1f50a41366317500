#pragma once
// Privileges of the process that an operation needs for a moment, such as
// saving and restoring a registry key whatever its access list says. Where
// the platform has such privileges (Windows: "SeBackupPrivilege",
// "SeRestorePrivilege") they are enabled for the lifetime of the object and
// disabled again afterwards; on Linux the registry's own rules decide and
// there is nothing to enable.

#include <string_view>

namespace platform {

inline constexpr wchar_t BackupPrivilege[] = L"SeBackupPrivilege";
inline constexpr wchar_t RestorePrivilege[] = L"SeRestorePrivilege";

class ScopedPrivilege {
 public:
  // Enables `name`; a privilege that cannot be enabled is left as it is,
  // and the operation then runs with the rights the process has.
  explicit ScopedPrivilege(std::wstring_view name);
  ~ScopedPrivilege();
  ScopedPrivilege(const ScopedPrivilege&) = delete;
  ScopedPrivilege& operator=(const ScopedPrivilege&) = delete;

  // Whether the privilege was enabled by this object.
  bool Enabled() const { return enabled_; }

 private:
  bool enabled_ = false;
};

}  // namespace platform
