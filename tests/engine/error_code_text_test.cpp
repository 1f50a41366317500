// The error code shown in "Installation failed (Error Code %1).".
#include <gtest/gtest.h>

#include <future>
#include <system_error>

#include "engine/error_code_text.h"
#include "payload/compress_error.h"

namespace {

// System errors print as "1:" and generic ones as "2:", followed by the value as eight upper-case
// hex digits, so -1 becomes FFFFFFFF and 13 becomes 0000000D. Two compression errors have codes of
// their own, 3 and 4; every other error here, including another compression error, gives 7.
TEST(ErrorCodeTextTest, EachCategoryHasItsForm) {
  const struct {
    std::error_code error;
    const wchar_t* text;
  } rows[] = {
      {{5, std::system_category()}, L"1:00000005"},
      {{static_cast<int>(0x80070020), std::system_category()}, L"1:80070020"},
      {{-1, std::system_category()}, L"1:FFFFFFFF"},
      {{13, std::generic_category()}, L"2:0000000D"},
      {{0x1c, std::generic_category()}, L"2:0000001C"},
      {make_error_code(compress_errc::invalid_checksum), L"3"},
      {make_error_code(compress_errc::payload_check_failed), L"4"},
      {make_error_code(compress_errc::unexpected_error), L"7"},
      {make_error_code(std::future_errc::broken_promise), L"7"},
      {make_error_code(std::io_errc::stream), L"7"},
  };
  for (const auto& row : rows) EXPECT_EQ(ErrorCodeText(row.error), row.text) << row.error.message();
}

}  // namespace
