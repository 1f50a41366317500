/*
 * Maps an error code to its displayed text by testing its category against each known category in
 * order; the first match picks the format.
 */
#include "engine/error_code_text.h"

#include <cstdint>
#include <cstdio>

#include "payload/compress_error.h"
#include "platform/text.h"

namespace {

std::wstring Hex(const char* prefix, int value) {
  char text[24];
  // The cast keeps negative values at eight digits: -1 becomes "2:FFFFFFFF".
  std::snprintf(text, sizeof text, "%s%08X", prefix, static_cast<std::uint32_t>(value));
  return platform::FromUtf8(text);
}

}  // namespace

std::wstring ErrorCodeText(const std::error_code& error) {
  if (error.category() == std::system_category()) return Hex("1:", error.value());
  if (error.category() == std::generic_category()) return Hex("2:", error.value());
  if (error.category() == compress_category()) return std::to_wstring(error.value());
  return L"7";
}
