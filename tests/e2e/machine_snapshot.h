#pragma once
// A picture of everything an installation can change on a machine root, to
// prove that a rollback or an uninstallation leaves the machine as it was:
// every file-system entry below the root (its type, permission bits, the
// users group's access, a file's size and CRC-32, a link's target) and every
// registry key with its values (type and bytes).
//
// Two things are left out: the named-object folder run/ (lock and counter
// files that every setup program and uninstaller uses while it runs, gone
// with the processes on a real machine) and the registry's database files,
// whose content is pictured through the registry itself.

#include <map>
#include <string>

#include <boost/filesystem/path.hpp>

namespace qvtest {

struct MachineSnapshot {
  std::map<std::string, std::string> files;     // path below the root -> description
  std::map<std::string, std::string> registry;  // key path -> its values

  bool operator==(const MachineSnapshot&) const = default;
};

// The machine below `root` (also the current QV_MACHINE_ROOT, for the registry).
MachineSnapshot TakeSnapshot(const boost::filesystem::path& root);

// What changed from `before` to `after`, one line per entry ("+ path: ...",
// "- path: ...", "~ path: ... -> ..."), for failure messages.
std::string Difference(const MachineSnapshot& before, const MachineSnapshot& after);

}  // namespace qvtest
