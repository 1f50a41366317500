// Path-length rules of the shell, the same on every platform.
#include "platform/shell_folders.h"

#include "platform/text.h"

namespace platform {

bool FitsMaxPath(const boost::filesystem::path& path) {
  return ToUtf16(path.wstring()).size() < MaxPath;
}

std::optional<boost::filesystem::path> AppendPath(const boost::filesystem::path& base,
                                                  const boost::filesystem::path& name) {
  boost::filesystem::path joined = base / name;
  if (!FitsMaxPath(joined)) return std::nullopt;
  return joined;
}

}  // namespace platform
