#pragma once
// Reader of one file's version resource: its fixed information (versions,
// flags), its Unicode translations and its string values, and the display
// text built from them ("Install 2.04a"). A file without a version resource,
// an unreadable file or a damaged resource reads as empty: fixed version 0,
// flags 0, no translations, every string value empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "app/version_resource.h"

class FileVersionInfo {
 public:
  // The empty reader.
  FileVersionInfo() = default;
  // The version resource of `file` (resource type 16, name 1, any language).
  explicit FileVersionInfo(const boost::filesystem::path& file);
  // Reads a raw version block; a damaged one gives the empty reader.
  static FileVersionInfo FromBlock(std::vector<std::uint8_t> block);
  // The running program's own version resource, read once and kept.
  static const FileVersionInfo& Self();

  // The raw version block; empty when there is none or it is damaged.
  const std::vector<std::uint8_t>& Block() const { return block_; }
  bool HasFixedInfo() const { return fixed_.has_value(); }
  // File version, most significant 32-bit word first; 0 without fixed information.
  std::uint64_t FixedFileVersion() const;
  // File flags masked by the flags mask; 0 without fixed information.
  std::uint32_t FileFlags() const;
  // The translations whose code page is Unicode (1200), each "%04hx%04hx"
  // (language then code page, "040904b0"), in the order of the resource.
  const std::vector<std::wstring>& Translations() const { return translations_; }
  // The value `name` of the first Unicode translation's string table,
  // without its NUL; empty when it is missing or there is no such translation.
  std::wstring StringValue(std::wstring_view name) const;
  // ProductName, then a blank and ProductVersion when that is not empty;
  // with the prerelease flag and an interface language that is not French,
  // the last "bêta" reads "beta"; " – Private" for a private build and
  // " – Debug" for a debug build are appended (en dash).
  std::wstring VersionText() const;

 private:
  std::vector<std::uint8_t> block_;
  std::optional<FixedFileInfo> fixed_;
  std::vector<std::wstring> translations_;
  VersionResource resource_;
};
