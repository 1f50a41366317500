// The folder browser: its composition rules alone, then the real picker
// steered as a user would steer it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <boost/filesystem.hpp>

#include "platform/dialog_window.h"
#include "platform/folder_picker.h"
#include "platform/system_message.h"
#include "wizard/folder_browser.h"
#include "wizard/gui_fixture.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;
// The product sub-folder that browsing appends to a chosen parent folder.
const std::wstring kProduct = L"Tessorand 5";

// One TailMatch case: the browser's Folder, the path compared with it, and the expected count.
struct TailCase {
  const wchar_t* folder;
  const wchar_t* path;
  std::size_t match;
};

class TailMatchTest : public ::testing::TestWithParam<TailCase> {};

// The cases show that the comparison ignores case and a trailing separator. A relative Folder or
// an empty path gives 0, and /apps/B against A/B gives 0, so a lone matching B is not counted.
TEST_P(TailMatchTest, CountsTheEqualLastElements) {
  FolderBrowser browser;
  browser.Folder = GetParam().folder;
  EXPECT_EQ(browser.TailMatch(GetParam().path), GetParam().match);
}

// The second case differs only in case and a trailing separator, yet still counts 1.
INSTANTIATE_TEST_SUITE_P(Cases, TailMatchTest,
                         ::testing::Values(TailCase{L"/opt/Tessorand 5", L"Tessorand 5", 1},
                                           TailCase{L"/opt/TESSORAND 5/", L"Tessorand 5", 1},
                                           TailCase{L"/Tessorand 5", L"Tessorand 5", 1},
                                           TailCase{L"Tessorand 5", L"Tessorand 5", 0},
                                           TailCase{L"/apps/A/B", L"A/B", 2},
                                           TailCase{L"/apps/B", L"A/B", 0},
                                           TailCase{L"/opt", L"", 0}));

// One Recompose case: the starting Folder and SubFolder, the Folder expected afterwards, and the
// BaseFolder left once the sub-folder is removed.
struct RecomposeCase {
  const wchar_t* folder;
  const wchar_t* subFolder;
  const wchar_t* composed;
  const wchar_t* base;
};

class RecomposeTest : public ::testing::TestWithParam<RecomposeCase> {};

// Recompose appends only the elements of SubFolder that the end of Folder lacks: /apps/A with A/B
// gives /apps/A/B, not /apps/A/A/B. Existing elements keep their case, as /opt/TESSORAND 5 shows.
// BaseFolder strips the sub-folder elements again, so each A/B case ends at /apps.
TEST_P(RecomposeTest, AppendsOnlyWhatTheFolderLacks) {
  FolderBrowser browser;
  browser.Folder = GetParam().folder;
  browser.SubFolder = GetParam().subFolder;
  browser.Recompose();
  EXPECT_EQ(browser.Folder, GetParam().composed);
  EXPECT_EQ(browser.BaseFolder(), GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecomposeTest,
                         ::testing::Values(RecomposeCase{L"/opt", L"Tessorand 5", L"/opt/Tessorand 5", L"/opt"},
                                           RecomposeCase{L"/opt/", L"Tessorand 5", L"/opt/Tessorand 5", L"/opt"},
                                           RecomposeCase{L"/opt/TESSORAND 5", L"Tessorand 5", L"/opt/TESSORAND 5", L"/opt"},
                                           RecomposeCase{L"/apps", L"A/B", L"/apps/A/B", L"/apps"},
                                           RecomposeCase{L"/apps/A", L"A/B", L"/apps/A/B", L"/apps"},
                                           RecomposeCase{L"/apps/A/B", L"A/B", L"/apps/A/B", L"/apps"},
                                           RecomposeCase{L"/opt", L"", L"/opt", L"/opt"}));

// Every test works inside the fixture's root. In maps an absolute path into it, and ProgramsRoot
// is the folder the Start Menu tests use as Root.
class FolderBrowserTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    for (const char* folder : {"/opt", "/srv", "/usr/local/share/applications/Quorvane", "/root/Documents"})
      fs::create_directories(InRoot(folder));
  }
  std::wstring In(const std::string& absolute) const { return InRoot(absolute).wstring(); }
  std::wstring ProgramsRoot() const { return In("/usr/local/share/applications"); }
};

// An absolute initial folder gets the product appended. A relative one counts as none and falls
// back to a Documents folder plus the product. A sub-folder with a wildcard is refused and the
// former one kept. An empty sub-folder leaves Folder as the initial folder itself.
TEST_F(FolderBrowserTest, PrepareStartsFromTheInitialFolderTheRootOrTheDocuments) {
  FolderBrowser browser;
  browser.Prepare(In("/srv"), kProduct);
  EXPECT_EQ(browser.Folder, In("/srv/Tessorand 5"));
  EXPECT_EQ(browser.SubFolder, kProduct);

  browser.Prepare(L"relative/folder", kProduct);
  EXPECT_TRUE(browser.Folder.size() > kProduct.size() &&
              browser.Folder.compare(browser.Folder.size() - kProduct.size(), kProduct.size(), kProduct) == 0);
  EXPECT_TRUE(browser.Folder.find(L"Documents") != std::wstring::npos) << "a relative folder counts as none";

  browser.Prepare(In("/srv"), L"Bad*Name");
  EXPECT_EQ(browser.SubFolder, kProduct) << "a sub-folder with a wildcard leaves the former one";
  browser.Prepare(In("/srv"), L"");
  EXPECT_EQ(browser.SubFolder, L"");
  EXPECT_EQ(browser.Folder, In("/srv"));
}

// Once Root is set, Folder is shown relative to Root's parent, so it starts with "applications".
// An empty initial folder starts from Root. RelativeFolder of that parent is empty rather than
// ".".
TEST_F(FolderBrowserTest, StartMenuFoldersAreShownRelativeToTheStartMenu) {
  FolderBrowser browser;
  browser.Root = fs::path(ProgramsRoot());
  ASSERT_EQ(browser.RootParent(), std::optional<fs::path>(InRoot("/usr/local/share")));
  browser.Prepare(In("/usr/local/share/applications/Quorvane/Tessorand 5"), kProduct);
  EXPECT_EQ(browser.Folder, L"applications/Quorvane/Tessorand 5");
  browser.Prepare(L"", kProduct);
  EXPECT_EQ(browser.Folder, L"applications/Tessorand 5") << "no initial folder: the root";

  browser.Folder = In("/usr/local/share");
  EXPECT_EQ(browser.RelativeFolder(), L"");
  browser.Folder = In("/usr/local/share/applications/X");
  EXPECT_EQ(browser.RelativeFolder(), L"applications/X");
}

// One typed-folder case. A leading '@' in `typed` marks a path inside the test root.
struct TypedCase {
  const char* name;
  std::wstring typed;
  bool valid;
  std::string absolute;  // the folder a valid text names
  std::uint32_t error;   // the error a refused text reports
};

class TypedFolderTest : public FolderBrowserTest, public ::testing::WithParamInterface<TypedCase> {};

// A valid text sets Folder to the absolute folder, sets kTyped and shows nothing. A refused text
// leaves kTyped clear and shows one warning box with an empty caption. The box text is the system
// message for the case's error code, or EFail's message when the system has none for that code.
TEST_P(TypedFolderTest, IsQualifiedInsideTheStartMenuOrRefusedWithAWarning) {
  const TypedCase& c = GetParam();
  FolderBrowser browser;
  browser.Root = fs::path(ProgramsRoot());
  browser.SubFolder = kProduct;
  std::wstring typed = c.typed;
  if (!typed.empty() && typed[0] == L'@') typed = In(std::string(typed.begin() + 1, typed.end()));  // "@/x": /x in the root
  EXPECT_EQ(browser.Validate(typed), c.valid);
  if (c.valid) {
    EXPECT_EQ(browser.Folder, In(c.absolute));
    EXPECT_NE(browser.State & FolderBrowser::kTyped, 0u);
    EXPECT_TRUE(boxes.shown.empty());
    return;
  }
  EXPECT_EQ(browser.State & FolderBrowser::kTyped, 0u);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].flags, MB_ICONWARNING | MB_OK);
  EXPECT_EQ(boxes.shown[0].caption, L"") << "the system's default caption";
  std::wstring expected = platform::SystemMessage(c.error);
  if (expected.empty()) expected = platform::SystemMessage(platform::EFail);
  EXPECT_EQ(boxes.shown[0].text, expected);
}

// Relative texts resolve against Root's parent (/usr/local/share), and blanks and a trailing
// separator are trimmed. An absolute folder is accepted anywhere under that parent, even outside
// applications. Leaving it, by path or by "..", and any wildcard share one code; a 260-character
// text has its own. The lambda names each test after its `name`.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedFolderTest,
    ::testing::Values(
        TypedCase{"RelativeInside", L"applications/New Folder", true, "/usr/local/share/applications/New Folder", 0},
        TypedCase{"BlanksAndSeparatorTrimmed", L"  applications/Quorvane/  ", true,
                  "/usr/local/share/applications/Quorvane", 0},
        TypedCase{"AbsoluteInside", L"@/usr/local/share/Other", true, "/usr/local/share/Other", 0},
        TypedCase{"AbsoluteOutside", L"@/opt/Tessorand 5", false, "", 161},
        TypedCase{"ClimbsOut", L"../../../etc", false, "", 161},
        TypedCase{"Asterisk", L"applications/Tess*", false, "", 161},
        TypedCase{"QuestionMark", L"applications/Tess?", false, "", 161},
        TypedCase{"TooLong", std::wstring(260, L'a'), false, "", 206}),
    [](const ::testing::TestParamInfo<TypedCase>& param) { return std::string(param.param.name); });

// Runs `steer` inside the picker once it is open.
void WhenPickerOpens(std::function<void(platform::FolderPickerWindow&)> steer) {
  // The task is posted so that it runs inside the browse call's message loop, after the picker has
  // opened. `steer` is captured by value because the task runs after WhenPickerOpens has returned.
  platform::PostTask([steer] {
    platform::FolderPickerWindow* picker = platform::ActiveFolderPicker();
    ASSERT_NE(picker, nullptr);
    steer(*picker);
    // A test that left the picker open closes it.
    picker->PressCancel();
  });
}

// The picker opens on /srv with the product appended in its edit. Selecting /opt rewrites the edit
// to /opt plus the product, which becomes the result. `initial` is updated to the chosen parent,
// without the product.
TEST_F(FolderBrowserTest, PickingAParentAppendsTheProductFolder) {
  std::wstring initial = In("/srv");
  std::wstring shown, afterPick;
  std::optional<fs::path> startSelection;
  WhenPickerOpens([&](platform::FolderPickerWindow& picker) {
    startSelection = picker.Selection();
    shown = picker.EditText();
    ASSERT_TRUE(picker.SetSelection(InRoot("/opt")));
    afterPick = picker.EditText();
    picker.PressOK();
  });
  FolderBrowser browser;
  const std::wstring result = browser.BrowseForFolder(initial, kProduct, L"Select 'Tessorand' Installation Folder.");
  EXPECT_EQ(startSelection, std::optional<fs::path>(InRoot("/srv")));
  EXPECT_EQ(shown, In("/srv/Tessorand 5"));
  EXPECT_EQ(afterPick, In("/opt/Tessorand 5"));
  EXPECT_EQ(result, In("/opt/Tessorand 5"));
  EXPECT_EQ(initial, In("/opt"));
  EXPECT_TRUE(boxes.shown.empty());
}

// For a missing initial folder the tree selects the nearest existing ancestor, /opt, while the
// edit keeps the whole path. `initial` becomes /opt/Quorvane, though that folder does not exist.
TEST_F(FolderBrowserTest, StartingInAMissingFolderKeepsItWhole) {
  std::wstring initial = In("/opt/Quorvane/Tessorand 5");
  std::wstring shown;
  std::optional<fs::path> startSelection;
  WhenPickerOpens([&](platform::FolderPickerWindow& picker) {
    startSelection = picker.Selection();
    shown = picker.EditText();
    picker.PressOK();
  });
  FolderBrowser browser;
  const std::wstring result = browser.BrowseForFolder(initial, kProduct, L"");
  EXPECT_EQ(startSelection, std::optional<fs::path>(InRoot("/opt"))) << "the nearest existing folder";
  EXPECT_EQ(shown, In("/opt/Quorvane/Tessorand 5"));
  EXPECT_EQ(result, In("/opt/Quorvane/Tessorand 5"));
  EXPECT_EQ(initial, In("/opt/Quorvane"));
}

// Selecting a folder that already ends with the product, in another case, appends nothing. The
// result keeps the folder's own case.
TEST_F(FolderBrowserTest, PickingAnExistingProductFolderAddsNoSecondOne) {
  fs::create_directories(InRoot("/opt/TESSORAND 5"));
  std::wstring initial = In("/srv");
  std::wstring afterPick;
  WhenPickerOpens([&](platform::FolderPickerWindow& picker) {
    ASSERT_TRUE(picker.SetSelection(InRoot("/opt/TESSORAND 5")));
    afterPick = picker.EditText();
    picker.PressOK();
  });
  FolderBrowser browser;
  const std::wstring result = browser.BrowseForFolder(initial, kProduct, L"");
  EXPECT_EQ(afterPick, In("/opt/TESSORAND 5"));
  EXPECT_EQ(result, In("/opt/TESSORAND 5"));
  EXPECT_EQ(initial, In("/opt"));
}

// Each wildcard text shows a warning and leaves the picker open, two boxes in all. Cancel returns
// an empty string and leaves `initial` as it was.
TEST_F(FolderBrowserTest, WildcardInTheTypedFolderKeepsThePickerOpenAfterAWarning) {
  std::wstring initial = In("/srv");
  bool stillOpen = false;
  WhenPickerOpens([&](platform::FolderPickerWindow& picker) {
    picker.SetEditText(In("/opt/Tess*"));
    picker.PressOK();
    stillOpen = picker.IsOpen();
    picker.SetEditText(In("/opt/Tess?"));
    picker.PressOK();
    picker.PressCancel();
  });
  FolderBrowser browser;
  const std::wstring result = browser.BrowseForFolder(initial, kProduct, L"");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(result, L"") << "cancelled";
  EXPECT_EQ(initial, In("/srv")) << "a cancelled browse changes nothing";
}

// A typed folder that does not exist is accepted as is, and nothing is created on disk.
TEST_F(FolderBrowserTest, TypedNewFolderWithValidCharactersIsTaken) {
  std::wstring initial = In("/srv");
  WhenPickerOpens([&](platform::FolderPickerWindow& picker) {
    picker.SetEditText(In("/srv/New/Tessorand 5"));
    picker.PressOK();
  });
  FolderBrowser browser;
  EXPECT_EQ(browser.BrowseForFolder(initial, kProduct, L""), In("/srv/New/Tessorand 5"));
  EXPECT_EQ(initial, In("/srv/New"));
  EXPECT_FALSE(fs::exists(InRoot("/srv/New"))) << "browsing creates nothing";
}

// In Start Menu mode the tree is rooted at Root, so /opt cannot be selected. The edit shows
// relative text. An absolute folder outside is refused with one warning and the picker stays open.
// A relative text resolves against Root's parent. `relative` receives that text and `initial` its
// parent.
TEST_F(FolderBrowserTest, StartMenuTreeIsRootedAndTypedFoldersStayInTheStartMenu) {
  std::wstring initial = In("/usr/local/share/applications/Quorvane/Tessorand 5");
  std::wstring shown;
  bool outsideSelectable = true;
  bool openAfterOutside = false;
  WhenPickerOpens([&](platform::FolderPickerWindow& picker) {
    shown = picker.EditText();
    outsideSelectable = picker.SetSelection(InRoot("/opt"));
    picker.SetEditText(In("/opt/Tessorand 5"));
    picker.PressOK();
    openAfterOutside = picker.IsOpen();
    picker.SetEditText(L"applications/Games/Tessorand 5");
    picker.PressOK();
  });
  FolderBrowser browser;
  std::wstring relative;
  const std::wstring result = browser.BrowseForStartMenuFolder(initial, kProduct, L"", &relative);
  EXPECT_EQ(shown, L"applications/Quorvane/Tessorand 5");
  EXPECT_FALSE(outsideSelectable);
  EXPECT_TRUE(openAfterOutside);
  EXPECT_EQ(boxes.shown.size(), 1u) << "the folder outside the Start Menu is refused";
  EXPECT_EQ(result, In("/usr/local/share/applications/Games/Tessorand 5"));
  EXPECT_EQ(relative, L"applications/Games/Tessorand 5");
  EXPECT_EQ(initial, In("/usr/local/share/applications/Games"));
}

}  // namespace
}  // namespace qvtest
