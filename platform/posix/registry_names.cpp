// Linux: registry name rules and case folding (ICU).
#include "platform/posix/registry_names.h"

#include <unicode/uchar.h>

#include "platform/text.h"

namespace platform::registry {
namespace {

constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

// Names are stored as UTF-8, so only characters that survive the round trip
// unchanged are allowed; NUL would end the name for Windows callers.
bool HasOnlyScalarValues(std::wstring_view name) {
  for (wchar_t w : name) {
    const auto c = static_cast<std::uint32_t>(w);
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  }
  return true;
}

}  // namespace

bool IsValidKeyName(std::wstring_view name) {
  return !name.empty() && name.size() <= kMaxKeyName && name.find(L'\\') == std::wstring_view::npos &&
         HasOnlyScalarValues(name);
}

bool IsValidValueName(std::wstring_view name) {
  return name.size() <= kMaxValueName && HasOnlyScalarValues(name);
}

std::optional<std::vector<std::wstring>> SplitKeyPath(std::wstring_view path) {
  std::vector<std::wstring> elements;
  if (path.empty()) return elements;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find(L'\\', start);
    const std::wstring_view element = path.substr(start, end == std::wstring_view::npos ? path.npos : end - start);
    if (!IsValidKeyName(element) || elements.size() == kMaxDepth) return std::nullopt;
    elements.emplace_back(element);
    if (end == std::wstring_view::npos) break;
    start = end + 1;
  }
  return elements;
}

std::string FoldName(std::wstring_view name) {
  std::wstring folded;
  folded.reserve(name.size());
  for (wchar_t w : name)
    folded += static_cast<wchar_t>(u_foldCase(static_cast<UChar32>(w), U_FOLD_CASE_DEFAULT));
  return ToUtf8(folded);
}

}  // namespace platform::registry
