#pragma once
// The version resource in its binary layout (VS_VERSIONINFO): a tree of
// blocks, each a 16-bit length, a 16-bit value length, a 16-bit type (0
// binary, 1 text), a NUL-terminated UTF-16LE key, padding to a 32-bit
// boundary, the value, padding, then the child blocks, each starting on a
// 32-bit boundary. A block's length covers its children but not its own
// trailing padding. Offsets are counted from the start of the resource.
//
//   VS_VERSION_INFO            value: the fixed information (52 bytes)
//     StringFileInfo
//       <language><code page>  one string table per translation ("040904b0")
//         <name>               value: text, length in UTF-16 units with its NUL
//     VarFileInfo
//       Translation            value: pairs of u16 language, u16 code page
//
// The same layout serves every platform; on Linux it is carried as resource
// type 16, name 1 of the executable's resource block.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// File flags of the fixed information.
inline constexpr std::uint32_t kFileFlagDebug = 0x01;
inline constexpr std::uint32_t kFileFlagPrerelease = 0x02;
inline constexpr std::uint32_t kFileFlagPatched = 0x04;
inline constexpr std::uint32_t kFileFlagPrivateBuild = 0x08;
inline constexpr std::uint32_t kFileFlagInfoInferred = 0x10;
inline constexpr std::uint32_t kFileFlagSpecialBuild = 0x20;
// Every defined flag; the usual flags mask.
inline constexpr std::uint32_t kFileFlagsMask = 0x3F;

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr std::uint16_t kUnicodeCodePage = 1200;

// VS_FIXEDFILEINFO. Versions are four 16-bit parts A.B.C.D packed as
// (A << 48) | (B << 32) | (C << 16) | D: the most significant 32-bit word first.
struct FixedFileInfo {
  std::uint32_t structVersion = 0x00010000;
  std::uint64_t fileVersion = 0;
  std::uint64_t productVersion = 0;
  std::uint32_t fileFlagsMask = kFileFlagsMask;
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOs = 0x00040004;  // VOS_NT_WINDOWS32
  std::uint32_t fileType = 1;         // VFT_APP
  std::uint32_t fileSubtype = 0;
  std::uint64_t fileDate = 0;

  bool operator==(const FixedFileInfo&) const = default;
};

struct VersionTranslation {
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;

  bool operator==(const VersionTranslation&) const = default;
};

struct VersionString {
  std::wstring name;
  std::wstring value;

  bool operator==(const VersionString&) const = default;
};

struct VersionStringTable {
  std::wstring key;  // language and code page as eight hex digits, "040904b0"
  std::vector<VersionString> strings;

  bool operator==(const VersionStringTable&) const = default;
};

struct VersionResource {
  std::optional<FixedFileInfo> fixed;            // nothing: the root block has no value
  std::vector<VersionStringTable> stringTables;  // empty: no StringFileInfo block
  std::vector<VersionTranslation> translations;  // empty: no VarFileInfo block

  // The first string table whose key matches, ignoring case; nullptr when none does.
  const VersionStringTable* FindTable(std::wstring_view key) const;
  // The value of `name` in table `key` (names compare ignoring case), up to
  // its first NUL; nothing when the table or the name is missing.
  std::optional<std::wstring> FindString(std::wstring_view key, std::wstring_view name) const;

  bool operator==(const VersionResource&) const = default;
};

// The binary layout of `resource`; nothing when a block would exceed the
// 65535 bytes its 16-bit length can describe.
std::optional<std::vector<std::uint8_t>> BuildVersionResource(const VersionResource& resource);

// Reads a version resource. Nothing when the layout is damaged: a length
// that runs past its parent or the data, a key without its NUL, a root key
// other than "VS_VERSION_INFO". A root value without the fixed-information
// signature is read as no fixed information. Bytes after the root block are
// ignored.
std::optional<VersionResource> ParseVersionResource(const std::uint8_t* data, std::size_t size);

// "%04hx%04hx": language then code page, lower-case hex ("040904b0").
std::wstring TranslationKey(VersionTranslation translation);
// Eight hex digits back into a translation; nothing for any other text.
std::optional<VersionTranslation> ParseTranslationKey(std::wstring_view key);

// "A.B.C.D" of a packed four-part version.
std::wstring VersionNumberText(std::uint64_t version);
// "A.B.C.D" (each part decimal, 0 to 65535) into a packed version; nothing
// for anything else.
std::optional<std::uint64_t> ParseVersionNumber(std::wstring_view text);
