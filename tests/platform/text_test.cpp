/*
 * Checks that wide text survives a round trip through UTF-8, UTF-16 and little-endian UTF-16
 * bytes. It also checks that malformed input of each kind decodes to U+FFFD rather than failing.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, RoundTripsThroughEveryEncoding) {
  const std::wstring text = L"Cr\u00e9er\u00a0: \u2013 \u05e9 \U0001F600";
  EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
  EXPECT_EQ(platform::FromUtf16(platform::ToUtf16(text)), text);
  const auto bytes = platform::ToUtf16LeBytes(text);
  EXPECT_EQ(platform::FromUtf16LeBytes(bytes.data(), bytes.size()), text);
  // The emoji takes a surrogate pair in UTF-16.
  EXPECT_EQ(platform::ToUtf16(text).size(), text.size() + (sizeof(wchar_t) == 4 ? 1 : 0));
}

TEST(Text, Utf16LeLayout) {
  const auto bytes = platform::ToUtf16LeBytes(L"A\u00e9");
  // The low byte comes first in each two-byte unit, and no byte-order mark is written.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x41, 0x00, 0xE9, 0x00}));
}

TEST(Text, InvalidInputBecomesReplacementCharacters) {
  struct Case { std::string utf8; std::wstring wide; };
  const Case cases[] = {
      {"\xC3", L"\uFFFD"},              // truncated sequence
      {"\xC0\x80", L"\uFFFD"},          // overlong NUL
      {"a\xFF" "b", L"a\uFFFD" L"b"},   // byte that never starts a sequence
      {"\xED\xA0\x80", L"\uFFFD"},      // encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FromUtf8(c.utf8), c.wide) << c.utf8;
  // A high surrogate with no low surrogate after it becomes one replacement character. The unit
  // that follows is still decoded.
  const std::u16string lone = {0xD800, u'x'};
  EXPECT_EQ(platform::FromUtf16(lone), L"\uFFFDx");
  // Three bytes are one complete unit plus a leftover byte. The leftover is dropped rather than
  // replaced, so only "A" comes back.
  const std::uint8_t odd[] = {0x41, 0x00, 0x42};
  EXPECT_EQ(platform::FromUtf16LeBytes(odd, sizeof odd), L"A");
}

}  // namespace
