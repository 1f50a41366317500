#pragma once
// Paths shown in texts, as the shell's PathQuoteSpaces prepares them.

#include <string>
#include <string_view>

// `path` between double quotes when it contains a blank and the quoted text
// still fits a path buffer of 260 characters; otherwise unchanged.
std::wstring PathQuoteSpaces(std::wstring_view path);
