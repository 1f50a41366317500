#pragma once
// What the extraction tells its handler, and the handler's answers. The
// handler is called synchronously from inside the decompression loop.

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <variant>

#include "payload/payload_archive.h"

namespace notifications {

// Once, first of all.
struct begin {};
// Once, after a complete extraction.
struct end {
  std::uint64_t compressed = 0;  // compressed bytes read
  std::uint64_t total = 0;       // decompressed bytes in total
};
// Before a file's first byte is written. DestinationFolder holds the full destination file path.
struct file_starting {
  const PayloadEntry* entry = nullptr;
};
// After a file was written, closed and verified.
struct file_done {
  const PayloadEntry* entry = nullptr;
};
// After the table and after every chunk of file data.
struct progress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};
// Once, when the extraction ends in error; `path` may be empty.
struct failure {
  std::error_code error;
  std::wstring path;
};

}  // namespace notifications

// The six alternatives, in this fixed order (index 0 to 5).
struct notification
    : std::variant<notifications::begin, notifications::end, notifications::file_starting,
                   notifications::file_done, notifications::progress, notifications::failure> {
  using variant_type = std::variant<notifications::begin, notifications::end, notifications::file_starting,
                                    notifications::file_done, notifications::progress, notifications::failure>;
  using variant_type::variant_type;

  using begin = notifications::begin;
  using end = notifications::end;
  using file_starting = notifications::file_starting;
  using file_done = notifications::file_done;
  using progress = notifications::progress;
  using failure = notifications::failure;

  // The handler's answer. Only file_starting understands skip; any value
  // other than abort and skip counts as proceed. Answers to begin, end and
  // failure are ignored.
  enum result : std::int32_t { proceed = 0, abort = 1, skip = 2 };

  const variant_type& as_variant() const { return *this; }
};

// Takes each notification by value and answers it. An extraction needs one.
using notification_handler = std::function<notification::result(notification)>;
