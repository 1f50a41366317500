// Shortening of paths with an ellipsis, measured one unit per character.
#include <gtest/gtest.h>

#include <string>

#include "platform/compact_path.h"

namespace {

struct CompactCase {
  const wchar_t* path;
  int width;
  const wchar_t* expected;
};

class CompactPathTest : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactPathTest, KeepsTheLastElementAndAsMuchOfTheStartAsFits) {
  // Each character counts as one unit, so every width in the cases is a character count.
  const auto length = [](std::wstring_view text) { return static_cast<int>(text.size()); };
  const std::wstring result = platform::CompactPath(GetParam().path, GetParam().width, length);
  EXPECT_EQ(result, GetParam().expected);
  // The result never exceeds the width, except that below 3 it is still the three-character
  // ellipsis.
  EXPECT_LE(static_cast<int>(result.size()), std::max(GetParam().width, 3));
}

// In "/opt/Quorv.../fr.dat", the last element "/fr.dat" (7) plus "..." (3) leaves 10 of the 20
// units for the start "/opt/Quorv". At width 10, nothing of the start fits. A last element too
// long on its own is cut to 7 characters plus "...". Backslashes separate elements like slashes,
// and a path exactly as long as the width is kept whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompactPathTest,
    ::testing::Values(CompactCase{L"/opt/Quorvane", 20, L"/opt/Quorvane"},
                      CompactCase{L"/opt/Quorvane", 13, L"/opt/Quorvane"},
                      CompactCase{L"/opt/Quorvane/Tessorand 5/lang/fr.dat", 20, L"/opt/Quorv.../fr.dat"},
                      CompactCase{L"/opt/Quorvane/Tessorand 5/lang/fr.dat", 10, L".../fr.dat"},
                      CompactCase{L"/x/averyveryverylongname.txt", 10, L"averyve..."},
                      CompactCase{L"abcdefghij", 6, L"abc..."},
                      CompactCase{L"C:\\Program Files\\Quorvane\\app.exe", 20, L"C:\\Progra...\\app.exe"},
                      CompactCase{L"/abcdef", 2, L"..."}));

}  // namespace
