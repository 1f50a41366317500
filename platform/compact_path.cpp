// Shortening of paths with an ellipsis.
#include "platform/compact_path.h"

namespace platform {

std::wstring CompactPath(std::wstring_view path, int maxWidth,
                         const std::function<int(std::wstring_view)>& measure) {
  if (measure(path) <= maxWidth) return std::wstring(path);
  static constexpr std::wstring_view kEllipsis = L"...";
  // The last element with the separator before it; a trailing separator
  // belongs to the element before it.
  std::size_t end = path.size();
  while (end > 1 && (path[end - 1] == L'/' || path[end - 1] == L'\\')) --end;
  const std::size_t separator = path.find_last_of(L"/\\", end == 0 ? 0 : end - 1);
  if (separator != std::wstring_view::npos) {
    const std::wstring_view tail = path.substr(separator);
    for (std::size_t keep = separator; keep-- > 0;) {
      std::wstring candidate(path.substr(0, keep));
      candidate += kEllipsis;
      candidate += tail;
      if (measure(candidate) <= maxWidth) return candidate;
    }
  }
  // Not even "..." and the last element fit: cut the element itself.
  const std::wstring_view name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
  for (std::size_t keep = name.size(); keep-- > 0;) {
    std::wstring candidate(name.substr(0, keep));
    candidate += kEllipsis;
    if (measure(candidate) <= maxWidth) return candidate;
  }
  return std::wstring(kEllipsis);
}

}  // namespace platform
