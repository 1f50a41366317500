// Text conversions shared by every platform.
#include "platform/text.h"

namespace platform {
namespace {

// Substituted for every sequence or value that cannot be converted, so that no conversion fails.
constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Encodes one code point as one to four UTF-8 bytes. For U+00E9: 0xC0 | (0xE9 >> 6) = 0xC3 and
// 0x80 | (0xE9 & 0x3F) = 0xA9, giving C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  // A value past U+10FFFF or a surrogate has no valid encoding and is written as U+FFFD (EF BF
  // BD).
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // A point above U+FFFF becomes a surrogate pair. U+1F600 minus 0x10000 is 0xF600; 0xD800 +
    // (0xF600 >> 10) = 0xD83D and 0xDC00 + (0xF600 & 0x3FF) = 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

void AppendWide(std::wstring& out, char32_t c) {
  // With 16-bit wchar_t the point goes through UTF-16, so a point above U+FFFF takes two units.
  if constexpr (sizeof(wchar_t) == 2) {
    std::u16string units;
    AppendUtf16(units, c);
    for (char16_t u : units) out += static_cast<wchar_t>(u);
  } else {
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
    out += static_cast<wchar_t>(c);
  }
}

// Calls sink(code point) for every code point of UTF-16 units; lone
// surrogates become U+FFFD.
template <typename Units, typename Sink>
void DecodeUtf16(const Units& units, std::size_t size, Sink sink) {
  for (std::size_t i = 0; i < size; ++i) {
    // The cast reads a wchar_t or char16_t unit as an unsigned 16-bit value.
    char32_t c = static_cast<char16_t>(units[i]);
    // A high surrogate pairs only with a following low one; `i + 1 < size` keeps the read inside,
    // so a high surrogate at the end becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size) {
      char32_t low = static_cast<char16_t>(units[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The inverse of AppendUtf16: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        sink(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    sink(IsSurrogate(c) ? kReplacement : c);
  }
}

template <typename Sink>
void DecodeWide(std::wstring_view text, Sink sink) {
  if constexpr (sizeof(wchar_t) == 2) {
    DecodeUtf16(text, text.size(), sink);
  } else {
    // With 32-bit wchar_t each unit passes through unchanged; the Append functions replace
    // out-of-range values and surrogates.
    for (wchar_t w : text) sink(static_cast<char32_t>(w));
  }
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  DecodeWide(text, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1; c = b & 0x1F; min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2; c = b & 0x0F; min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3; c = b & 0x07; min = 0x10000;
    } else {
      // A stray continuation byte or a byte from 0xF8 to 0xFF yields one U+FFFD and consumes only
      // itself.
      AppendWide(out, kReplacement);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      // Stops at the end of input or at the first byte that is not 10xxxxxx; that byte is not
      // consumed and starts the next sequence.
      if (i + j >= n || (s[i + j] & 0xC0) != 0x80) break;
      c = (c << 6) | (s[i + j] & 0x3F);
    }
    // A truncated or overlong sequence (C0 80 decodes to 0, below 0x80) yields one U+FFFD for all
    // bytes read. A value above U+10FFFF or a surrogate is replaced by AppendWide.
    if (j <= static_cast<std::size_t>(extra) || c < min) {
      AppendWide(out, kReplacement);
      i += j;
      continue;
    }
    AppendWide(out, c);
    i += j;
  }
  return out;
}

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  DecodeWide(text, [&](char32_t c) { AppendUtf16(out, c); });
  return out;
}

std::wstring FromUtf16(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  DecodeUtf16(text, text.size(), [&](char32_t c) { AppendWide(out, c); });
  return out;
}

std::vector<std::uint8_t> ToUtf16LeBytes(std::wstring_view text) {
  const std::u16string units = ToUtf16(text);
  std::vector<std::uint8_t> out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    // Low byte first, as UTF-16LE requires.
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

std::wstring FromUtf16LeBytes(const std::uint8_t* data, std::size_t size) {
  // size / 2 rounds down, which is how an odd trailing byte is ignored.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return FromUtf16(units);
}

}  // namespace platform
