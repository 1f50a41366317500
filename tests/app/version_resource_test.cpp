// The version resource layout: exact alignment and lengths, round trips of
// many shapes, and damaged input that must be refused without a crash.
#include "app/version_resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Reads a little-endian 16-bit value; `at` throws on a bad offset instead of reading past the
  // vector.
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v & 0xFF);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

FixedFileInfo Fixed(std::uint64_t fileVersion, std::uint32_t flags = 0) {
  FixedFileInfo f;
  f.fileVersion = fileVersion;
  // The product version is kept one above the file version, so a swap between the two fields would
  // show up in a round trip.
  f.productVersion = fileVersion + 1;
  f.fileFlags = flags;
  f.fileDate = 0x0102030405060708ULL;
  return f;
}

VersionResource SetupLike() {
  VersionResource r;
  r.fixed = Fixed(0x0002000400010001ULL);
  // Language 0x0400 with code page 1200 gives the table key "040004b0", as TranslationKey shows
  // further down; the © sign checks that non-ASCII UTF-16 text survives.
  r.translations = {{0x0400, 1200}};
  r.stringTables = {{L"040004b0",
                     {{L"ProductName", L"Install"},
                      {L"ProductVersion", L"2.04a"},
                      {L"LegalCopyright", L"Copyright \u00A9 2026 Quorvane. All rights reserved."}}}};
  return r;
}

// The smallest resource with every kind of block:
//   0   VS_VERSION_INFO  header 6 + key 32 = 38, padded to 40; no value
//   40  StringFileInfo   header 6 + key 30 = 36
//   76  040904b0         header 6 + key 18 = 24
//   100 A                header 6 + key 4 = 10, padded to 12; value "b" + NUL, 4 bytes
//   116 VarFileInfo      header 6 + key 24 = 30, padded to 32
//   148 Translation      header 6 + key 24 = 30, padded to 32; value 4 bytes
TEST(VersionResourceLayout, BlocksAreAlignedAndMeasuredAsTheWindowsLayout) {
  // Each header is length, valueLength and type (1 for text, 0 for binary). The root's 184 bytes
  // are 40 + 76 + 68. The string at 100 is 12 + 4 = 16 bytes, and its valueLength of 2 counts
  // UTF-16 units. Translation's valueLength of 4 counts bytes.
  VersionResource r;
  r.translations = {{0x0409, 1200}};
  r.stringTables = {{L"040904b0", {{L"A", L"b"}}}};
  const auto bytes = BuildVersionResource(r);
  ASSERT_TRUE(bytes);
  const auto& b = *bytes;
  ASSERT_EQ(b.size(), 184u);
  struct Header {
    std::size_t at;
    std::uint16_t length, valueLength, type;
  };
  for (const Header& h : {Header{0, 184, 0, 0}, Header{40, 76, 0, 1}, Header{76, 40, 0, 1}, Header{100, 16, 2, 1},
                          Header{116, 68, 0, 1}, Header{148, 36, 4, 0}}) {
    EXPECT_EQ(U16(b, h.at), h.length) << h.at;
    EXPECT_EQ(U16(b, h.at + 2), h.valueLength) << h.at;
    EXPECT_EQ(U16(b, h.at + 4), h.type) << h.at;
  }
  // Offset 6 holds the root key's first character. Offsets 112 and 114 are "b" and its NUL, and
  // 180 and 182 are the translation's language and code page.
  EXPECT_EQ(U16(b, 6), u'V');
  EXPECT_EQ(U16(b, 112), u'b');
  EXPECT_EQ(U16(b, 114), 0);
  EXPECT_EQ(U16(b, 180), 0x0409);
  EXPECT_EQ(U16(b, 182), 1200);
}

TEST(VersionResourceLayout, FixedInformationFollowsTheRootKeyWithItsSignature) {
  VersionResource r;
  r.fixed = Fixed(0x0005000000010006ULL, kFileFlagDebug);
  const auto b = BuildVersionResource(r);
  ASSERT_TRUE(b);
  // With no children, the root is its 40-byte header and key followed by the 52-byte fixed block,
  // which offset 2 gives as the value length.
  ASSERT_EQ(b->size(), 40u + 52u);
  EXPECT_EQ(U16(*b, 2), 52);
  EXPECT_EQ(U16(*b, 40), 0x04BD);  // 0xFEEF04BD, little-endian
  EXPECT_EQ(U16(*b, 42), 0xFEEF);
  // File version: the most significant 32-bit word (5.0) first.
  EXPECT_EQ(U16(*b, 48), 0);
  EXPECT_EQ(U16(*b, 50), 5);
  EXPECT_EQ(U16(*b, 52), 6);
  EXPECT_EQ(U16(*b, 54), 1);
}

// Each shape must build, record its total size in the root length, and parse back equal to what
// was built; three trailing zero bytes must not change the result, so parsing follows the root
// length rather than the buffer size.
TEST(VersionResourceRoundTrip, EveryShapeReadsBackAsBuilt) {
  std::vector<std::pair<const char*, VersionResource>> shapes;
  shapes.push_back({"setup program", SetupLike()});
  {
    VersionResource r;
    r.fixed = Fixed(0x0001000200030004ULL, kFileFlagPrerelease | kFileFlagPrivateBuild);
    // 0x04e4 (1252) is a code page other than Unicode, so its table key ends in "04e4" rather than
    // "04b0".
    r.translations = {{0x0409, 1200}, {0x040C, 1200}, {0x0407, 1252}};
    r.stringTables = {{L"040904b0", {{L"ProductName", L"Tessorand"}}},
                      {L"040c04b0", {{L"ProductName", L"Tessorand FR"}, {L"Comments", L"b\u00EAta"}}},
                      {L"040704e4", {{L"ProductName", L"Tessorand DE"}}}};
    shapes.push_back({"several translations, one not Unicode", r});
  }
  {
    VersionResource r;
    r.translations = {{0x0409, 1200}};
    r.stringTables = {{L"040904b0", {{L"Empty", L""}, {L"AlsoEmpty", L""}, {L"After", L"x"}}}, {L"040c04b0", {}}};
    shapes.push_back({"empty strings and an empty table, no fixed information", r});
  }
  {
    VersionResource r;
    r.fixed = Fixed(1);
    r.translations = {{0x0409, 1200}, {0x0400, 0}};
    shapes.push_back({"no StringFileInfo", r});
  }
  {
    VersionResource r;
    r.fixed = Fixed(2);
    r.stringTables = {{L"040904b0", {{L"X", L"1"}}}};
    shapes.push_back({"no VarFileInfo", r});
  }
  {
    // Keys and values of every length modulo 4, and text outside the BMP.
    VersionResource r;
    r.translations = {{0x0411, 1200}};
    VersionStringTable t{L"041104b0", {}};
    std::wstring name, value;
    // Names grow from 1 to 9 units, so key byte lengths with their NUL cover every remainder mod
    // 4. Every third value character is U+1F600, which takes two UTF-16 units even where wchar_t
    // holds it as one.
    for (int i = 1; i <= 9; ++i) {
      name += static_cast<wchar_t>(L'A' + i);
      value += (i % 3 == 0) ? L'\U0001F600' : static_cast<wchar_t>(L'a' + i);
      t.strings.push_back({name, value});
    }
    r.stringTables = {t};
    shapes.push_back({"odd lengths", r});
  }
  // A default resource has no fixed information and no children, unlike the layout test's smallest
  // one.
  shapes.push_back({"root only", VersionResource{}});

  for (const auto& [what, shape] : shapes) {
    const auto bytes = BuildVersionResource(shape);
    ASSERT_TRUE(bytes) << what;
    EXPECT_EQ(U16(*bytes, 0), bytes->size()) << what;
    const auto parsed = ParseVersionResource(bytes->data(), bytes->size());
    ASSERT_TRUE(parsed) << what;
    EXPECT_EQ(*parsed, shape) << what;
    // Padding that follows the resource, as a resource section leaves it, changes nothing.
    auto padded = *bytes;
    padded.resize(padded.size() + 3, 0);
    const auto again = ParseVersionResource(padded.data(), padded.size());
    ASSERT_TRUE(again) << what;
    EXPECT_EQ(*again, shape) << what;
  }
}

TEST(VersionResourceLookup, KeysAndNamesIgnoreCaseAndValuesStopAtTheirNul) {
  VersionResource r = SetupLike();
  // The explicit length keeps the embedded NUL and "after"; built from the literal alone, the
  // string would stop at the NUL.
  r.stringTables[0].strings.push_back({L"Cut", std::wstring(L"before\0after", 12)});
  const auto bytes = BuildVersionResource(r);
  ASSERT_TRUE(bytes);
  const auto parsed = ParseVersionResource(bytes->data(), bytes->size());
  ASSERT_TRUE(parsed);
  // Table keys and string names match regardless of case. A missing table or name gives an empty
  // optional, and FindTable points into `stringTables` itself.
  EXPECT_EQ(parsed->FindString(L"040004B0", L"productname"), L"Install");
  EXPECT_EQ(parsed->FindString(L"040004b0", L"Cut"), L"before");
  EXPECT_FALSE(parsed->FindString(L"040904b0", L"ProductName"));
  EXPECT_FALSE(parsed->FindString(L"040004b0", L"Missing"));
  EXPECT_EQ(parsed->FindTable(L"040004B0"), &parsed->stringTables[0]);
}

TEST(VersionResourceParse, TextLengthsCountedInBytesAreCutAtTheirBlock) {
  // Some writers store a text value's length in bytes rather than units.
  VersionResource r;
  r.translations = {{0x0409, 1200}};
  r.stringTables = {{L"040904b0", {{L"A", L"bcd"}, {L"E", L"fg"}}}};
  auto bytes = *BuildVersionResource(r);
  // String A sits at 100: value of "bcd" + NUL is 4 units, 8 bytes.
  ASSERT_EQ(U16(bytes, 100 + 2), 4);
  // A claimed 8 units would be 16 bytes from 112, reaching 128, past string A's block end at 120
  // (12 + "bcd" and NUL, 8 bytes). The parser must cut the value there so that E is still found.
  PutU16(bytes, 100 + 2, 8);
  const auto parsed = ParseVersionResource(bytes.data(), bytes.size());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->FindString(L"040904b0", L"A"), L"bcd");
  EXPECT_EQ(parsed->FindString(L"040904b0", L"E"), L"fg");
}

TEST(VersionResourceParse, AWrongSignatureMeansNoFixedInformation) {
  auto bytes = *BuildVersionResource(SetupLike());
  // Only the signature's first byte changes. The root's value length still spans the 52 bytes, so
  // the children after them are still found.
  bytes[40] ^= 0xFF;
  const auto parsed = ParseVersionResource(bytes.data(), bytes.size());
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->fixed);
  EXPECT_EQ(parsed->FindString(L"040004b0", L"ProductVersion"), L"2.04a");
}

TEST(VersionResourceParse, DamagedLayoutsAreRefused) {
  VersionResource small;
  small.translations = {{0x0409, 1200}};
  small.stringTables = {{L"040904b0", {{L"A", L"b"}}}};
  const auto good = *BuildVersionResource(small);  // the 184-byte layout above
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const std::vector<Case> cases = {
      {"root longer than the data", [](auto& b) { PutU16(b, 0, 185); }},
      {"root shorter than a header", [](auto& b) { PutU16(b, 0, 5); }},
      {"root key other than VS_VERSION_INFO", [](auto& b) { PutU16(b, 6, u'W'); }},
      {"root key without NUL", [](auto& b) { PutU16(b, 0, 36); }},
      {"child of length 0", [](auto& b) { PutU16(b, 40, 0); }},
      {"child longer than its parent", [](auto& b) { PutU16(b, 76, 41); }},
      {"string longer than its table", [](auto& b) { PutU16(b, 100, 20); }},
      {"binary value longer than its block", [](auto& b) { PutU16(b, 148 + 2, 8); }},
      {"root value longer than the root", [](auto& b) { PutU16(b, 2, 400); }},
      {"string key without NUL", [](auto& b) { PutU16(b, 100 + 8, u'x'), PutU16(b, 100, 10); }},
  };
  for (const auto& c : cases) {
    auto damaged = good;
    c.damage(damaged);
    EXPECT_FALSE(ParseVersionResource(damaged.data(), damaged.size())) << c.what;
  }
  // Every shorter cut of the 184 bytes, length 0 included, must be refused.
  for (std::size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(ParseVersionResource(good.data(), length)) << "cut at " << length;
  EXPECT_FALSE(ParseVersionResource(nullptr, 0));
}

// Any single damaged byte is either read or refused, never a crash or a
// read outside the data (the sanitizer build watches this).
TEST(VersionResourceParse, ArbitraryByteDamageIsHandled) {
  const auto good = *BuildVersionResource(SetupLike());
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (std::uint8_t value : {0x00, 0x01, 0x03, 0x7F, 0xFF}) {
      auto damaged = good;
      damaged[i] = value;
      // Exactly sized copies, so reading one byte too far is caught.
      std::vector<std::uint8_t> exact(damaged.begin(), damaged.end());
      const auto parsed = ParseVersionResource(exact.data(), exact.size());
      if (!parsed) continue;
      // Every block read takes at least a header and a key's NUL.
      std::size_t blocks = parsed->stringTables.size();
      for (const auto& t : parsed->stringTables) blocks += t.strings.size();
      // Each string table or string block takes at least a 6-byte header and a 2-byte NUL, so more
      // than size/8 blocks would mean blocks the data cannot hold.
      EXPECT_LE(blocks * 8, exact.size()) << "byte " << i;
    }
  }
}

TEST(VersionResourceBuild, BlocksBeyond64KilobytesAreRefused) {
  VersionResource r;
  r.translations = {{0x0409, 1200}};
  // Each 20000-unit value fits a block on its own (about 40000 bytes), but the table holding both
  // exceeds 65535. The 70000-unit value alone (140000 bytes) is too large for any block.
  r.stringTables = {{L"040904b0", {{L"Big", std::wstring(20000, L'x')}, {L"Big2", std::wstring(20000, L'y')}}}};
  EXPECT_FALSE(BuildVersionResource(r));
  r.stringTables[0].strings = {{L"Huge", std::wstring(70000, L'z')}};
  EXPECT_FALSE(BuildVersionResource(r));
}

// The four parts pack from high to low into 16 bits each. The refused texts cover wrong part
// counts, empty parts, values over 65535, signs, spaces, letters and the empty string.
TEST(VersionNumbers, TextAndPackedFormAgree) {
  struct Case {
    const wchar_t* text;
    std::optional<std::uint64_t> packed;
  };
  const std::vector<Case> cases = {
      {L"2.4.1.1", 0x0002000400010001ULL},
      {L"5.0.1.6", 0x0005000000010006ULL},
      {L"0.0.0.0", 0},
      {L"65535.65535.65535.65535", ~0ULL},
      {L"007.0.0.1", 0x0007000000000001ULL},
      {L"1.2.3", std::nullopt},
      {L"1.2.3.4.5", std::nullopt},
      {L"1..2.3", std::nullopt},
      {L"1.2.3.", std::nullopt},
      {L".1.2.3", std::nullopt},
      {L"65536.0.0.0", std::nullopt},
      {L"99999999999.0.0.0", std::nullopt},
      {L"a.b.c.d", std::nullopt},
      {L"1.2.3.4 ", std::nullopt},
      {L"-1.2.3.4", std::nullopt},
      {L"+1.2.3.4", std::nullopt},
      {L"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseVersionNumber(c.text), c.packed) << c.text;
    if (c.packed && c.text[0] != L'0') {
      EXPECT_EQ(VersionNumberText(*c.packed), c.text);
    }
  }
  EXPECT_EQ(VersionNumberText(0), L"0.0.0.0");
}

TEST(VersionTranslations, KeysAreEightLowerCaseHexDigits) {
  // The key is four hex digits of language and then four of code page, in lower case; 1200 is
  // 0x04b0. Parsing also takes upper case, but rejects other lengths, spaces, letters that are not
  // hex, and a "0x" prefix.
  EXPECT_EQ(TranslationKey({0x0409, 1200}), L"040904b0");
  EXPECT_EQ(TranslationKey({0x0400, 1200}), L"040004b0");
  EXPECT_EQ(TranslationKey({0xFFFF, 0}), L"ffff0000");
  const auto parsed = ParseTranslationKey(L"040C04B0");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->language, 0x040C);
  EXPECT_EQ(parsed->codePage, 1200);
  for (const wchar_t* bad : {L"", L"0409", L"040904b", L"040904b00", L"0409 4b0", L"040904g0", L"0x0904b0"})
    EXPECT_FALSE(ParseTranslationKey(bad)) << bad;
}

}  // namespace
