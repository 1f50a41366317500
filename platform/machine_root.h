#pragma once
// Every location the platform layer names (the registry, named objects, shell
// folders, HOME, the XDG folders, TMPDIR) is resolved as if the folder named
// by QV_MACHINE_ROOT were "/". Unset, it is the real system. Tests and the
// demo run inside a fresh root and reach nothing outside it.

#include <boost/filesystem/path.hpp>
#include <optional>

namespace platform {

// The machine root: QV_MACHINE_ROOT made absolute, or "/" when it is unset or empty.
boost::filesystem::path MachineRoot();

// Maps an absolute path of the real system to the same place inside the root.
// A path that already lies inside the root is returned as it is.
boost::filesystem::path MachinePath(const boost::filesystem::path& absolute);

// An environment variable naming a location (HOME, TMPDIR, XDG_DATA_HOME...),
// mapped with MachinePath. Unset, empty or relative values give nothing.
std::optional<boost::filesystem::path> EnvironmentPath(const char* name);

}  // namespace platform
