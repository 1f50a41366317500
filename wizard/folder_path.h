#pragma once
// The path rules of the folder and shortcut pages and of FolderBrowser, in
// the manner of the shell's path functions: lexical work on texts (nothing
// here touches the disk), native separators, and the 260-character buffers
// of the shell, which a text must fit including its terminating NUL.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Characters a path buffer holds, its terminating NUL included.
inline constexpr std::size_t kPathBuffer = 260;

// True when `text` fits a path buffer.
bool FitsPathBuffer(std::wstring_view text);

// The elements of `path`: its root ("/" or "D:\") as one element, then each
// name; empty elements and "." left out.
std::vector<std::wstring> PathElements(std::wstring_view path);

// `path` without one trailing separator, unless that separator is the root.
std::wstring WithoutTrailingSeparator(std::wstring_view path);

// `path` without its last element (PathRemoveFileSpec); empty when nothing
// is left.
std::wstring RemoveLastElement(std::wstring_view path);

// `path` without its first `count` elements.
std::wstring SkipElements(std::wstring_view path, std::size_t count);

// Case-insensitive comparison of two path elements.
bool SameElement(std::wstring_view a, std::wstring_view b);

// `more` appended to `path` with one separator between them
// (PathAppend); nothing when the result does not fit a path buffer.
std::optional<std::wstring> AppendPath(std::wstring_view path, std::wstring_view more);

// `relative` resolved against `base` and made canonical (PathCombine): an
// absolute `relative` stands alone, "." and ".." elements are resolved;
// nothing when the result does not fit a path buffer.
std::optional<std::wstring> CombinePath(std::wstring_view base, std::wstring_view relative);

// The path that leads from folder `from` to folder `to` (PathRelativePathTo
// with both as folders, canonical): "." when they are the same, names below
// `from`, or ".." elements first when `to` lies elsewhere; nothing when they
// have different roots or a text does not fit a path buffer. Elements are
// compared exactly, since file names differing in case are different
// folders on this system.
std::optional<std::wstring> RelativePath(std::wstring_view from, std::wstring_view to);

// True for a relative path (an empty text is relative).
bool IsRelativePath(std::wstring_view path);

// True when every character may appear in a path and none is a wildcard:
// no control character, none of " < > | and no * or ?.
bool HasOnlyPathCharacters(std::wstring_view text);
