#pragma once
// Linux: the rules for registry key paths and names, and the folded form
// under which the database compares them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Deepest key, counted in path elements below HKLM (the Windows limit).
constexpr std::size_t kMaxDepth = 512;

// Splits "Software\Quorvane" into its elements; the empty path gives none.
// Nothing for an empty element, an invalid element or a path deeper than
// kMaxDepth.
std::optional<std::vector<std::wstring>> SplitKeyPath(std::wstring_view path);

// 1 to 255 characters, no "\" and no NUL, every one a Unicode scalar value.
bool IsValidKeyName(std::wstring_view name);
// 0 to 16383 characters, no NUL, every one a Unicode scalar value.
bool IsValidValueName(std::wstring_view name);

// The UTF-8 form of `name` with every character replaced by its Unicode
// simple case folding: two names are the same when their folded forms are.
std::string FoldName(std::wstring_view name);

}  // namespace platform::registry
