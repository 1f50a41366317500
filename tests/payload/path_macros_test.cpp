/*
 * Tests `ExpandDestinationFolder`, which turns a payload destination folder (written with Windows
 * separators and an optional leading `<Macro>` element) into a path on this machine, and
 * `PayloadPath`, which splits such text. Every test runs inside the fixture's machine root with
 * its own home folder and extraction paths. For that reason, expected paths are written with the
 * markers @install, @home, @root and @temp, and are resolved against the fixture before comparing.
 * Besides returning the path, expansion appends to a `SharedFolder` list the folders it registers
 * for some macros. The tests check which folders are registered, that repeats are not added twice,
 * and that a user folder the shell cannot name throws.
 */
#include "payload/path_macros.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <system_error>

#include "payload/compress_error.h"
#include "platform/shell_folders.h"
#include "payload_builder.h"

namespace fs = boost::filesystem;

namespace {

class PathMacroTest : public qvtest::PayloadRootTest {
 protected:
  fs::path install() const { return Install(); }
};

// One row of the macro table: the input text, the expected path, and the `SharedFolder` paths
// expected in order, all written in the marker notation.
struct MacroCase {
  std::wstring folder;
  std::string expected;                 // "@install", "@home", "@root" or "@temp" start a path in those folders
  std::vector<std::string> registered;  // same notation
};

TEST_F(PathMacroTest, ExpandsEveryMacroOfTheTable) {
  // The Windows folder row compares against whatever `platform::SpecialFolder` reports, not
  // against a path built inside the root.
  const std::string windows = platform::SpecialFolder(platform::csidl::Windows, false)->string();
  // Separators of either kind, doubled or trailing, collapse: "<InstallPath>/Lang\\\\Sub\\" gives
  // @install/Lang/Sub. Registration depends on the macro. `<CommonDesktop>\A\B` registers each
  // element below the desktop (A, then A/B), `<SamplePath>\Data` registers only the examples
  // folder and not Data, and most macros register nothing.
  const MacroCase cases[] = {
      {L"<InstallPath>", "@install", {}},
      {L"<InstallPath>\\Lang", "@install/Lang", {}},
      {L"<InstallPath>/Lang\\\\Sub\\", "@install/Lang/Sub", {}},
      {L"<SamplePath>\\Data", "@home/Desktop/Tessorand Examples/Data", {"@home/Desktop/Tessorand Examples"}},
      {L"<ProgramFiles>\\Quorvane", "@root/opt/Quorvane", {}},
      {L"<ProgramCommon>", "@root/opt/common", {}},
      {L"<CommonData>\\Quorvane\\Tessorand", "@root/var/lib/Quorvane/Tessorand",
       {"@root/var/lib/Quorvane", "@root/var/lib/Quorvane/Tessorand"}},
      {L"<CommonData>", "@root/var/lib", {}},
      {L"<UserData>\\Quorvane\\Tessorand", "@home/.local/share/Quorvane/Tessorand", {}},
      // Linux has no all-users documents or desktop: the user's folders stand in.
      {L"<CommonDocuments>\\Quorvane", "@home/Documents/Quorvane", {"@home/Documents/Quorvane"}},
      {L"<Documents>\\Quorvane", "@home/Documents/Quorvane", {}},
      {L"<CommonDesktop>\\A\\B", "@home/Desktop/A/B", {"@home/Desktop/A", "@home/Desktop/A/B"}},
      {L"<Desktop>\\A", "@home/Desktop/A", {}},
      {L"<WinDir>\\Fonts", windows + "/Fonts", {}},
      {L"<System>", "@root/usr/lib", {}},
      {L"<Temporary>\\setup.tmp", "@temp/setup.tmp", {}},
  };
  for (const MacroCase& c : cases) {
    std::vector<SharedFolder> shared;
    const fs::path result = ExpandDestinationFolder(c.folder, paths_, shared);
    // Replaces a leading marker with the fixture's folder; `rfind(prefix, 0) == 0` is a
    // starts-with test, so "@install/Lang" becomes `Install()` + "/Lang". Text without a marker,
    // such as the Windows row, passes through unchanged, and an empty `TemporaryFolder` turns
    // @temp into an empty prefix.
    auto resolve = [&](std::string text) {
      const std::pair<const char*, std::string> prefixes[] = {{"@install", install().string()},
                                                              {"@home", home_.string()},
                                                              {"@root", Root().string()},
                                                              {"@temp", paths_.TemporaryFolder.empty() ? "" : fs::path(paths_.TemporaryFolder).string()}};
      for (const auto& [prefix, value] : prefixes)
        if (text.rfind(prefix, 0) == 0) return value + text.substr(std::string(prefix).size());
      return text;
    };
    EXPECT_EQ(result.string(), resolve(c.expected)) << fs::path(c.folder).string();
    // This is an ASSERT because the loop below indexes `c.registered` by `shared`'s size and would
    // run past its end on a mismatch.
    ASSERT_EQ(shared.size(), c.registered.size()) << fs::path(c.folder).string();
    for (std::size_t i = 0; i < shared.size(); ++i) {
      EXPECT_EQ(fs::path(shared[i].Path).string(), resolve(c.registered[i])) << fs::path(c.folder).string();
      // Expansion only registers folders; it never marks one as granted.
      EXPECT_FALSE(shared[i].Granted);
    }
  }
}

TEST_F(PathMacroTest, FoldersWithoutAKnownMacro) {
  struct Case {
    std::wstring folder;
    std::string expected;
  };
  // "<>" and "<Install Path>" (with a space) fall under the unknown-macro rule, so the second
  // leaves an empty path. Empty input also gives an empty path.
  const Case cases[] = {
      {L"", ""},
      {L"Lang\\Sub", "Lang/Sub"},                          // relative: kept
      {L"<Unknown>\\Lang", "Lang"},                        // unknown macro: only the rest
      {L"<>\\Lang", "Lang"},
      {L"<Install Path>", ""},
      {L"<InstallPath", "<InstallPath"},                   // no closing bracket: no macro
      {L"Lang\\<InstallPath>", "Lang/<InstallPath>"},      // only the first element can be one
      {L"\\opt\\Other", Root().string() + "/opt/Other"},  // rooted: inside the machine root
  };
  for (const Case& c : cases) {
    std::vector<SharedFolder> shared;
    EXPECT_EQ(ExpandDestinationFolder(c.folder, paths_, shared).string(), c.expected) << fs::path(c.folder).string();
    // No row starts with a known macro, so none of them registers a folder.
    EXPECT_TRUE(shared.empty());
  }
}

TEST_F(PathMacroTest, AMacroInOtherLetterCaseIsNoMacro) {
  // Spelled in another letter case, the first element is an unknown macro:
  // only the remaining elements are left.
  const std::pair<std::wstring, std::string> cases[] = {
      {L"<installpath>\\Lang", "Lang"},
      {L"<INSTALLPATH>", ""},
      {L"<commondata>\\Q", "Q"},
      {L"<TeMpOrArY>\\x\\y", "x/y"},
  };
  for (const auto& [folder, expected] : cases) {
    std::vector<SharedFolder> shared;
    EXPECT_EQ(ExpandDestinationFolder(folder, paths_, shared).string(), expected) << fs::path(folder).string();
    EXPECT_TRUE(shared.empty());
  }
}

TEST_F(PathMacroTest, TemporaryWithoutATemporaryFolderIsTheInstallFolder) {
  paths_.TemporaryFolder.clear();
  std::vector<SharedFolder> shared;
  // Compared as paths, so the check does not depend on how separators are spelled.
  EXPECT_EQ(ExpandDestinationFolder(L"<Temporary>\\x", paths_, shared), install() / "x");
}

TEST_F(PathMacroTest, SamplePathFollowsTheExamplesFolderName) {
  struct Case {
    std::wstring name;
    std::string expected;
    std::vector<std::string> registered;
  };
  const std::string desktop = (home_ / "Desktop").string();
  // A relative `ExamplesFolderName` is placed under the user's desktop and an absolute one is used
  // as it stands. An empty name puts Data directly on the desktop and registers nothing. A name
  // with two elements is still registered as a single entry for the whole folder.
  const Case cases[] = {
      {L"", desktop + "/Data", {}},
      {L"Tessorand Examples", desktop + "/Tessorand Examples/Data", {desktop + "/Tessorand Examples"}},
      {L"Quorvane\\Examples", desktop + "/Quorvane/Examples/Data", {desktop + "/Quorvane/Examples"}},
      {L"/srv/examples", "/srv/examples/Data", {}},
  };
  for (const Case& c : cases) {
    paths_.ExamplesFolderName = c.name;
    std::vector<SharedFolder> shared;
    EXPECT_EQ(ExpandDestinationFolder(L"<SamplePath>\\Data", paths_, shared).string(), c.expected);
    ASSERT_EQ(shared.size(), c.registered.size());
    for (std::size_t i = 0; i < shared.size(); ++i) EXPECT_EQ(fs::path(shared[i].Path).string(), c.registered[i]);
  }
}

// Entries are matched by the normalised path, so the second and third calls (the third written
// with '.' and '..') both name A\B again, and only A\C adds a third entry. Setting `Granted` on
// the first entry shows that a repeated call leaves the stored entry as it is rather than
// replacing it.
TEST_F(PathMacroTest, AFolderIsRegisteredOnce) {
  std::vector<SharedFolder> shared;
  ExpandDestinationFolder(L"<CommonDesktop>\\A\\B", paths_, shared);
  ASSERT_EQ(shared.size(), 2u);
  shared[0].Granted = true;
  ExpandDestinationFolder(L"<CommonDesktop>\\A\\B", paths_, shared);
  ExpandDestinationFolder(L"<CommonDesktop>/A/./B/../B", paths_, shared);
  ExpandDestinationFolder(L"<CommonDesktop>\\A\\C", paths_, shared);
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_TRUE(shared[0].Granted) << "an existing element is left as it is";
  EXPECT_EQ(fs::path(shared[2].Path), home_ / "Desktop" / "A" / "C");
}

TEST_F(PathMacroTest, AShellFolderThatCannotBeNamedIsAnError) {
  // A home folder too long for the shell's buffers names no user folder.
  SetHome(InRoot("/home/" + std::string(300, 'h')));
  struct Case {
    std::wstring folder;
    bool fails;
  };
  // Only macros that name a user folder fail; `<CommonData>`, `<InstallPath>` and `<ProgramFiles>`
  // resolve under the machine root or the install folder, which the long home path does not touch.
  const Case cases[] = {
      {L"<UserData>\\Q", true},   {L"<Documents>", true},     {L"<Desktop>", true},
      {L"<CommonDesktop>", true},  // its fallback is the user's desktop, which fails as well
      {L"<CommonDocuments>", true}, {L"<SamplePath>", true},  {L"<CommonData>\\Q", false},
      {L"<InstallPath>", false},    {L"<ProgramFiles>", false},
  };
  for (const Case& c : cases) {
    std::vector<SharedFolder> shared;
    if (c.fails) {
      try {
        ExpandDestinationFolder(c.folder, paths_, shared);
        ADD_FAILURE() << "expanded " << fs::path(c.folder).string();
      } catch (const std::system_error& e) {
        // The failure arrives as a `std::system_error` carrying `compress_errc::unexpected_error`,
        // not as an empty path.
        EXPECT_EQ(e.code(), make_error_code(compress_errc::unexpected_error));
      }
    } else {
      EXPECT_NO_THROW(ExpandDestinationFolder(c.folder, paths_, shared)) << fs::path(c.folder).string();
    }
  }
}

// The third argument lets the second folder stand in when the first cannot be named. The common
// desktop has no folder here, so true yields the user's desktop and false throws. Common
// application data does exist under the root, so that call returns it even though the fallback is
// allowed.
TEST_F(PathMacroTest, GetShellFolderFallsBackOnlyWhenAsked) {
  EXPECT_EQ(fs::path(GetShellFolder(platform::csidl::CommonDesktopDirectory, platform::csidl::DesktopDirectory, true)),
            home_ / "Desktop");
  EXPECT_THROW(GetShellFolder(platform::csidl::CommonDesktopDirectory, platform::csidl::DesktopDirectory, false),
               std::system_error);
  EXPECT_EQ(fs::path(GetShellFolder(platform::csidl::CommonAppData, platform::csidl::AppData, true)),
            Root() / "var" / "lib");
}

TEST(PayloadPath, SplitsByWindowsRules) {
  struct Case {
    std::wstring text;
    std::wstring rootName;
    bool rootDirectory;
    std::vector<std::wstring> names;
  };
  // Parse accepts either separator. A drive letter, or a double separator followed by a server
  // name, becomes `RootName`; a separator right after that sets `RootDirectory`. Empty elements
  // are dropped, so doubled and trailing separators vanish, while '..' and macro text stay as
  // plain names with nothing resolved.
  const Case cases[] = {
      {L"", L"", false, {}},
      {L"a\\b/c", L"", false, {L"a", L"b", L"c"}},
      {L"C:\\Program Files\\X", L"C:", true, {L"Program Files", L"X"}},
      {L"C:relative", L"C:", false, {L"relative"}},
      {L"\\\\server\\share\\x", L"\\\\server", true, {L"share", L"x"}},
      {L"//server/share", L"//server", true, {L"share"}},
      {L"\\rooted\\\\twice\\", L"", true, {L"rooted", L"twice"}},
      {L"<InstallPath>\\..\\x", L"", false, {L"<InstallPath>", L"..", L"x"}},
  };
  for (const Case& c : cases) {
    const PayloadPath path = PayloadPath::Parse(c.text);
    EXPECT_EQ(path.RootName, c.rootName) << fs::path(c.text).string();
    EXPECT_EQ(path.RootDirectory, c.rootDirectory) << fs::path(c.text).string();
    EXPECT_EQ(path.Names, c.names) << fs::path(c.text).string();
  }
  // `IsAbsolute` needs both a root name and a root directory: "\x" has no drive, and "C:x" is
  // relative to the drive.
  EXPECT_TRUE(PayloadPath::Parse(L"C:\\x").IsAbsolute());
  EXPECT_TRUE(PayloadPath::Parse(L"\\\\srv\\share").IsAbsolute());
  EXPECT_FALSE(PayloadPath::Parse(L"\\x").IsAbsolute());
  EXPECT_FALSE(PayloadPath::Parse(L"C:x").IsAbsolute());
}

}  // namespace
