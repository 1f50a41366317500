#pragma once
// CRC-32 as zlib and IEEE 802.3 define it: reflected polynomial 0xEDB88320,
// initial value 0xFFFFFFFF, final exclusive-or 0xFFFFFFFF. The payload table
// carries one per file; the extraction proves each written file with it.

#include <cstddef>
#include <cstdint>

namespace qv {

// A running CRC-32: feed bytes in any number of pieces, then read Value().
class Crc32 {
 public:
  void Update(const void* data, std::size_t size);
  // The checksum of every byte fed so far (0 for none).
  std::uint32_t Value() const { return ~register_; }

 private:
  std::uint32_t register_ = 0xFFFFFFFFu;
};

// The CRC-32 of one block of bytes.
std::uint32_t Crc32Of(const void* data, std::size_t size);

}  // namespace qv
