// The lexical path rules of the folder pages and the folder browser.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wizard/folder_path.h"

namespace {

using Texts = std::vector<std::wstring>;
using Maybe = std::optional<std::wstring>;

// The root is an element of its own, "/". A trailing separator and "." elements are dropped, and
// empty text has no elements.
TEST(FolderPath, ElementsCountTheRootAsOne) {
  EXPECT_EQ(PathElements(L"/opt/Quorvane/"), (Texts{L"/", L"opt", L"Quorvane"}));
  EXPECT_EQ(PathElements(L"Quorvane/./Tessorand 5"), (Texts{L"Quorvane", L"Tessorand 5"}));
  EXPECT_EQ(PathElements(L""), Texts{});
}

// A lone root keeps its separator. A trailing separator is ignored before the last element is
// removed, so "/opt/" gives "/". A single relative element leaves "", and skipping every element
// leaves "".
TEST(FolderPath, RemovingAndSkippingElements) {
  EXPECT_EQ(WithoutTrailingSeparator(L"/opt/"), L"/opt");
  EXPECT_EQ(WithoutTrailingSeparator(L"/"), L"/");
  EXPECT_EQ(RemoveLastElement(L"/opt/Quorvane"), L"/opt");
  EXPECT_EQ(RemoveLastElement(L"/opt/"), L"/");
  EXPECT_EQ(RemoveLastElement(L"Tessorand 5"), L"");
  EXPECT_EQ(RemoveLastElement(L"A/B"), L"A");
  EXPECT_EQ(SkipElements(L"A/B/C", 1), L"B/C");
  EXPECT_EQ(SkipElements(L"A/B", 2), L"");
}

// Equality ignores case but needs the whole element: "Tessorand 50" is no match.
TEST(FolderPath, ElementsCompareWithoutCase) {
  EXPECT_TRUE(SameElement(L"Tessorand 5", L"TESSORAND 5"));
  EXPECT_TRUE(SameElement(L"", L""));
  EXPECT_FALSE(SameElement(L"Tessorand 5", L"Tessorand 50"));
}

struct JoinCase {
  std::wstring base;
  std::wstring more;
  Maybe appended;
  Maybe combined;
};

class JoinTest : public ::testing::TestWithParam<JoinCase> {};

// AppendPath joins with exactly one separator and keeps "." and ".." as written. CombinePath lets
// an absolute second part replace the base and resolves "." and "..", stopping at the root, so
// four ".." from /usr/local/share give /etc. Both return nothing once the result reaches 260
// characters; 259 is still accepted.
TEST_P(JoinTest, AppendsAndCombines) {
  EXPECT_EQ(AppendPath(GetParam().base, GetParam().more), GetParam().appended);
  EXPECT_EQ(CombinePath(GetParam().base, GetParam().more), GetParam().combined);
}

const std::wstring kLong(257, L'x');  // "/a/" and these make 260: too long

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinTest,
    ::testing::Values(JoinCase{L"/opt", L"Tessorand 5", L"/opt/Tessorand 5", L"/opt/Tessorand 5"},
                      JoinCase{L"/opt/", L"/Tessorand 5", L"/opt/Tessorand 5", L"/Tessorand 5"},
                      JoinCase{L"/usr/local/share", L"", L"/usr/local/share", L"/usr/local/share"},
                      JoinCase{L"/usr/local/share", L"applications/../x/./y", L"/usr/local/share/applications/../x/./y",
                               L"/usr/local/share/x/y"},
                      JoinCase{L"/usr/local/share", L"../../../../etc", L"/usr/local/share/../../../../etc", L"/etc"},
                      JoinCase{L"/a", kLong, std::nullopt, std::nullopt},
                      JoinCase{L"/a", std::wstring(256, L'y'), L"/a/" + std::wstring(256, L'y'),
                               L"/a/" + std::wstring(256, L'y')}));

struct RelativeCase {
  std::wstring from;
  std::wstring to;
  Maybe expected;
};

class RelativeTest : public ::testing::TestWithParam<RelativeCase> {};

// Equal folders give ".". Elements compare with case here, so "Share" counts as a different folder
// from "share". A relative starting folder gives no result, and so does a target 260 characters
// long.
TEST_P(RelativeTest, LeadsFromOneFolderToTheOther) {
  EXPECT_EQ(RelativePath(GetParam().from, GetParam().to), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelativeTest,
    ::testing::Values(RelativeCase{L"/usr/local/share", L"/usr/local/share/applications/Quorvane",
                                   L"applications/Quorvane"},
                      RelativeCase{L"/usr/local/share", L"/usr/local/share/", L"."},
                      RelativeCase{L"/usr/local/share", L"/opt/x", L"../../../opt/x"},
                      RelativeCase{L"/usr/local/share", L"/usr/local/Share/x", L"../Share/x"},
                      RelativeCase{L"share", L"/usr", std::nullopt},
                      RelativeCase{L"/usr", L"/" + std::wstring(259, L'z'), std::nullopt}));

// Wildcards, the double quote, angle brackets, the bar, tab and newline are refused. Non-ASCII
// letters, spaces, hyphens, underscores and parentheses pass.
TEST(FolderPath, PathCharactersExcludeWildcardsAndInvalidOnes) {
  EXPECT_TRUE(HasOnlyPathCharacters(L"/opt/Tessorand 5/é-ü_(1).dat"));
  for (const wchar_t* bad : {L"a*b", L"a?b", L"a\"b", L"a<b", L"a>b", L"a|b", L"a\tb", L"a\nb"})
    EXPECT_FALSE(HasOnlyPathCharacters(bad)) << bad;
}

}  // namespace
