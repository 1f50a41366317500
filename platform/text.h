#pragma once
// Conversions between the program's wide text and the encodings at its
// boundaries. Wide text is std::wstring: UTF-16 where wchar_t has 16 bits,
// UTF-32 where it has 32. File formats and registry data are UTF-16LE on every
// platform; file-system names on Linux are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Invalid sequences become U+FFFD; no conversion throws.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);

// UTF-16LE bytes, as stored in files and registry data, without any terminator.
std::vector<std::uint8_t> ToUtf16LeBytes(std::wstring_view text);
// Decodes UTF-16LE bytes; an odd trailing byte is ignored.
std::wstring FromUtf16LeBytes(const std::uint8_t* data, std::size_t size);

}  // namespace platform
