// Lexical path rules of the folder pages and the folder browser.
#include "wizard/folder_path.h"

#include <cwctype>

#include <boost/filesystem/path.hpp>

namespace fs = boost::filesystem;

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == fs::path::preferred_separator; }

std::wstring Joined(const std::vector<std::wstring>& elements) {
  std::wstring text;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const bool afterRoot = i == 1 && !elements[0].empty() && IsSeparator(elements[0].back());
    if (i > 0 && !afterRoot) text += fs::path::preferred_separator;
    text += elements[i];
  }
  return text;
}

// Resolves "." and ".." in `elements`; ".." above the root is dropped, ".."
// at the start of a relative path is kept.
std::vector<std::wstring> Resolved(const std::vector<std::wstring>& elements, bool absolute) {
  std::vector<std::wstring> out;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const std::wstring& e = elements[i];
    if (absolute && i == 0) {
      out.push_back(e);
      continue;
    }
    if (e == L"..") {
      if (!out.empty() && out.back() != L".." && !(absolute && out.size() == 1)) {
        out.pop_back();
        continue;
      }
      if (absolute) continue;
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace

// The text must be shorter than kPathBuffer to leave room for the NUL, so at most 259 characters
// fit.
bool FitsPathBuffer(std::wstring_view text) { return text.size() < kPathBuffer; }

std::vector<std::wstring> PathElements(std::wstring_view path) {
  const fs::path p{std::wstring(path)};
  std::vector<std::wstring> elements;
  if (p.has_root_path()) elements.push_back(p.root_path().wstring());
  for (const fs::path& e : p.relative_path())
    if (!e.empty() && e != ".") elements.push_back(e.wstring());
  return elements;
}

std::wstring WithoutTrailingSeparator(std::wstring_view path) {
  std::wstring text(path);
  if (text.size() > 1 && IsSeparator(text.back()) && fs::path(text).relative_path() != fs::path())
    text.pop_back();
  return text;
}

std::wstring RemoveLastElement(std::wstring_view path) {
  std::vector<std::wstring> elements = PathElements(WithoutTrailingSeparator(path));
  if (!elements.empty()) elements.pop_back();
  return Joined(elements);
}

std::wstring SkipElements(std::wstring_view path, std::size_t count) {
  std::vector<std::wstring> elements = PathElements(path);
  // Skipping as many elements as there are, or more, gives an empty text.
  if (count >= elements.size()) return std::wstring();
  elements.erase(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(count));
  return Joined(elements);
}

bool SameElement(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  // Case is folded per character with towlower, which follows the current C locale.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::optional<std::wstring> AppendPath(std::wstring_view path, std::wstring_view more) {
  std::wstring text(path);
  std::size_t start = 0;
  while (start < more.size() && IsSeparator(more[start])) ++start;
  const std::wstring_view tail = more.substr(start);
  if (!tail.empty()) {
    if (!text.empty() && !IsSeparator(text.back())) text += fs::path::preferred_separator;
    text += tail;
  }
  if (!FitsPathBuffer(text)) return std::nullopt;
  return text;
}

std::optional<std::wstring> CombinePath(std::wstring_view base, std::wstring_view relative) {
  const bool absolute = !IsRelativePath(relative);
  std::vector<std::wstring> elements = PathElements(absolute ? relative : base);
  if (!absolute)
    for (std::wstring& e : PathElements(relative)) elements.push_back(std::move(e));
  // Only the first element of an absolute path is shielded from .., so C:\Apps with ..\..\x gives
  // C:\x.
  const std::wstring text = Joined(Resolved(elements, !IsRelativePath(absolute ? relative : base)));
  if (!FitsPathBuffer(text)) return std::nullopt;
  return text;
}

std::optional<std::wstring> RelativePath(std::wstring_view from, std::wstring_view to) {
  if (!FitsPathBuffer(from) || !FitsPathBuffer(to)) return std::nullopt;
  const std::vector<std::wstring> a = Resolved(PathElements(from), !IsRelativePath(from));
  const std::vector<std::wstring> b = Resolved(PathElements(to), !IsRelativePath(to));
  // Different first elements, such as roots on two drives or one relative and one absolute path,
  // give nothing.
  if (a.empty() || b.empty() || a[0] != b[0]) return std::nullopt;
  std::size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  std::vector<std::wstring> relative;
  // Example: C:\Menu\Programs to C:\Menu\Other share two elements, so one .. climbs out of
  // Programs and Other follows: ..\Other.
  for (std::size_t i = common; i < a.size(); ++i) relative.push_back(L"..");
  for (std::size_t i = common; i < b.size(); ++i) relative.push_back(b[i]);
  if (relative.empty()) return std::wstring(L".");
  std::wstring text = Joined(relative);
  if (!FitsPathBuffer(text)) return std::nullopt;
  return text;
}

bool IsRelativePath(std::wstring_view path) { return !fs::path(std::wstring(path)).is_absolute(); }

bool HasOnlyPathCharacters(std::wstring_view text) {
  for (const wchar_t c : text)
    if (c < 0x20 || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?') return false;
  return true;
}
