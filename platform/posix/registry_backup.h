#pragma once
// Linux: the backup file of a registry key (SaveToFile / RestoreFromFile).
//
// Layout, all numbers little-endian:
//   "QVRGSAVE"  8 bytes          marks the file as one of our saves
//   version     u32 = 1
//   key         the saved key's content (below)
//   crc         u32              CRC-32 of every byte before it
// where a key's content is
//   u32 value count, then per value: name, u32 type, u32 byte count, bytes
//   u32 subkey count, then per subkey: name, the subkey's content
// and a name is a u32 byte count followed by UTF-16LE without terminator.

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "platform/registry.h"

namespace platform::registry {

struct SavedValue {
  std::wstring name;
  RegValue value;
};

// A key's content: values and subkeys in creation order. `name` is empty for
// the key that was saved, whose own name is not part of the save.
struct SavedKey {
  std::wstring name;
  std::vector<SavedValue> values;
  std::vector<SavedKey> subkeys;
};

// Levels of subkeys below `key` (0 for a key without subkeys).
std::size_t TreeDepth(const SavedKey& key);

std::vector<std::uint8_t> EncodeSavedKey(const SavedKey& key);
// Checks everything (mark, version, CRC, sizes, names valid and unique
// within their key, depth) before it answers; io_error otherwise.
bool DecodeSavedKey(const std::vector<std::uint8_t>& bytes, SavedKey& key, std::error_code& ec);

// Creates `file` exclusively (never through a symbolic link), mode 0600, and
// writes `bytes` to disk; on any failure the file is removed again.
bool WriteNewFile(const boost::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                  std::error_code& ec);
// Reads a whole regular file, not through a symbolic link.
bool ReadWholeFile(const boost::filesystem::path& file, std::vector<std::uint8_t>& bytes,
                   std::error_code& ec);

}  // namespace platform::registry
