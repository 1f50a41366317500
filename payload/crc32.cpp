#include "payload/crc32.h"

#include <array>

namespace qv {
namespace {

using CrcTable = std::array<std::uint32_t, 256>;

CrcTable BuildTable() {
  CrcTable table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[n] = c;
  }
  return table;
}

// Built once, on first use; the initialisation of a function-local static is
// thread-safe, so concurrent first callers all see the finished table.
const CrcTable& Table() {
  static const CrcTable table = BuildTable();
  return table;
}

}  // namespace

void Crc32::Update(const void* data, std::size_t size) {
  const CrcTable& table = Table();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t c = register_;
  for (std::size_t i = 0; i < size; ++i) c = (c >> 8) ^ table[(c ^ bytes[i]) & 0xFFu];
  register_ = c;
}

std::uint32_t Crc32Of(const void* data, std::size_t size) {
  Crc32 crc;
  crc.Update(data, size);
  return crc.Value();
}

}  // namespace qv
