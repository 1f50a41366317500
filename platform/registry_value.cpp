// Registry value data, the same bytes on every platform.
#include "platform/registry.h"

#include "platform/text.h"

namespace platform {

RegValue RegValue::FromString(std::wstring_view text, RegType type) {
  RegValue value;
  value.type = static_cast<std::uint32_t>(type);
  value.data = ToUtf16LeBytes(text);
  // The two zero bytes are a UTF-16 NUL terminator, which ToText requires as the last unit; "ab"
  // becomes the six bytes 61 00 62 00 00 00.
  value.data.push_back(0);
  value.data.push_back(0);
  return value;
}

RegValue RegValue::FromDword(std::uint32_t number) {
  RegValue value;
  value.type = static_cast<std::uint32_t>(RegType::Dword);
  // Little-endian order, low byte first: 0x12345678 becomes 78 56 34 12, the layout ToDword reads
  // back.
  for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<std::uint8_t>(number >> shift));
  return value;
}

std::optional<std::wstring> RegValue::ToText() const {
  if (type != static_cast<std::uint32_t>(RegType::String) &&
      type != static_cast<std::uint32_t>(RegType::ExpandString))
    return std::nullopt;
  if (data.size() % 2 != 0) return std::nullopt;
  if (data.empty()) return std::wstring();
  // A non-empty value must end in a NUL unit; this check also guarantees that the scan below stops
  // inside the buffer.
  if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return std::nullopt;
  // Counts units up to the first NUL, so anything after an embedded NUL is dropped from the text.
  std::size_t units = 0;
  while (data[units * 2] != 0 || data[units * 2 + 1] != 0) ++units;
  return FromUtf16LeBytes(data.data(), units * 2);
}

std::optional<std::uint32_t> RegValue::ToDword() const {
  // Only exactly four bytes are accepted; shorter or longer data gives nothing rather than a
  // partial number.
  if (type != static_cast<std::uint32_t>(RegType::Dword) || data.size() != 4) return std::nullopt;
  return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
         static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

}  // namespace platform
