/*
 * Defines the "compress" error category, which turns compress_errc values into messages.
 * compress_category returns a single function-local static, so every code made from it shares one
 * category object and compares equal by category.
 */
#include "payload/compress_error.h"

#include <string>

namespace {

class CompressCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "compress"; }
  std::string message(int value) const override {
    switch (static_cast<compress_errc>(value)) {
      case compress_errc::invalid_checksum:
        return "invalid checksum";
      case compress_errc::interrupted:
        return "interrupted";
      case compress_errc::bzip2_failure:
        return "bzip2 error";
      case compress_errc::unexpected_error:
        return "unexpected error";
      // This value, like any integer outside the enum, falls through to "unknown error".
      case compress_errc::payload_check_failed:  // has no message of its own
        break;
    }
    return "unknown error";
  }
};

}  // namespace

const std::error_category& compress_category() noexcept {
  static const CompressCategory category;
  return category;
}

std::error_code make_error_code(compress_errc e) noexcept {
  // For example, compress_errc::interrupted becomes value 5 in this category, with the message
  // "interrupted".
  return {static_cast<int>(e), compress_category()};
}

void ThrowCompressError(compress_errc e) { throw std::system_error(make_error_code(e)); }
