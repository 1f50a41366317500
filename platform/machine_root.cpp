// Machine-root resolution, the same on every platform.
#include "platform/machine_root.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>

namespace platform {
namespace fs = boost::filesystem;

fs::path MachineRoot() {
  const char* value = std::getenv("QV_MACHINE_ROOT");
  if (value == nullptr || *value == '\0') return fs::path("/");
  fs::path root = fs::absolute(fs::path(value)).lexically_normal();
  // A trailing separator leaves a final "." after normalising, so "/tmp/r/" becomes "/tmp/r".
  if (root.filename_is_dot()) root.remove_filename();
  return root;
}

namespace {
// True when `path` is `root` or lies below it, element by element.
bool IsInside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    // A root ending in a separator iterates with a final "." element, which matches anything.
    if (r->filename_is_dot() && std::next(r) == root.end()) break;  // trailing "/"
    // Elements are compared whole, so root "/tmp/r" does not contain "/tmp/rx".
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}
}  // namespace

fs::path MachinePath(const fs::path& absolute) {
  const fs::path root = MachineRoot();
  const fs::path normal = absolute.lexically_normal();
  // A path already inside the root comes back unchanged, so mapping twice does not nest. With root
  // "/tmp/r", "/etc/x" becomes "/tmp/r/etc/x".
  if (root == fs::path("/") || IsInside(normal, root)) return normal;
  return root / normal.relative_path();
}

std::optional<fs::path> EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  // A relative value would be resolved against the working directory, not the root, so it gives
  // nothing.
  if (!path.is_absolute()) return std::nullopt;
  return MachinePath(path);
}

}  // namespace platform
