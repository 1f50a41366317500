#pragma once
// The installer's own error category for the extraction, "compress". Errors
// of this category travel as std::system_error carrying the code.

#include <system_error>

enum class compress_errc {
  invalid_checksum = 3,      // a written file's CRC-32 differs from its entry
  payload_check_failed = 4,  // the payload cannot be decompressed to its end
  interrupted = 5,           // the handler answered abort
  bzip2_failure = 6,         // the decompressor reported an error
  unexpected_error = 7,      // malformed payload, unnamed shell folder, unknown error kind
};

const std::error_category& compress_category() noexcept;

std::error_code make_error_code(compress_errc e) noexcept;

// Raises `e` as a std::system_error.
[[noreturn]] void ThrowCompressError(compress_errc e);

template <>
struct std::is_error_code_enum<compress_errc> : std::true_type {};
