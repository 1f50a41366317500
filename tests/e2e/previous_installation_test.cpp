// The built setup program over an earlier installation of the product,
// unattended: a reinstallation of the same version, an update over 5.0.1.3,
// and a newer version that it refuses to replace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "app/file_version_info.h"
#include "e2e/end_to_end_fixture.h"
#include "e2e/machine_snapshot.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The record lines of a log (after its six header lines), each reduced to
// its kind word and path: the index changes when records are merged.
std::vector<std::string> Records(const std::vector<std::string>& lines) {
  std::vector<std::string> records;
  for (std::size_t i = 6; i < lines.size(); ++i) records.push_back(lines[i].substr(5));
  return records;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class PreviousInstallationTest : public EndToEndTest {};

// The second run takes the folders of the first from its log, writes the
// product's files again but leaves the shared data as the users changed
// it, and merges the two logs: every record once.
TEST_F(PreviousInstallationTest, AReinstallationKeepsTheFoldersAndMergesTheLog) {
  const fs::path folder = InRoot("/srv/Tessorand");
  const fs::path menu = InRoot("/usr/local/share/applications/Tessorand");
  ASSERT_EQ(Install(DefaultSetup(), {"--folder", folder.string(), "--menu-folder", menu.string()}).exitStatus, 0);
  const std::vector<std::string> first = Records(LogLines(folder));
  WriteFile(SharedFolder() / "Units.txt", "mm\t1\n# changed by a user\n");
  fs::remove(folder / "Lang" / "de.lng");

  const ProgramRun run = Install(DefaultSetup());
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  const std::string shown = Shown(run.output);
  EXPECT_THAT(shown, HasSubstr("Installation Folder: R/srv/Tessorand.\n"));
  EXPECT_THAT(shown, HasSubstr("(Folder R/usr/local/share/applications/Tessorand)"));
  EXPECT_EQ(Count(shown, "Copying File  "), 5u) << "the shared data is not written again:\n" << shown;
  EXPECT_THAT(run.output, Not(HasSubstr("Failed")));

  EXPECT_EQ(ReadFile(folder / "Lang" / "de.lng"), ReadFile(ManifestSource("de.lng"))) << "written again";
  EXPECT_EQ(ReadFile(SharedFolder() / "Units.txt"), "mm\t1\n# changed by a user\n");
  EXPECT_TRUE(fs::exists(menu / "Tessorand 5.01a.desktop"));
  EXPECT_FALSE(fs::exists(MenuFolder()));
  EXPECT_EQ(Query("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5", "UninstallString"),
            std::pair(std::string("REG_SZ"), (folder / "Uninstall").string()));
  EXPECT_FALSE(Query("Software\\Quorvane\\Tessorand 5", "UpdatedFrom"));

  const std::vector<std::string> lines = LogLines(folder);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "// Install Tessorand 5.01a -- Update (Tessorand 5.01a)");
  std::vector<std::string> second = Records(lines);
  std::vector<std::string> sortedFirst = first;
  std::sort(sortedFirst.begin(), sortedFirst.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, sortedFirst) << "the same changes, each once";
  // The shared files, which this run left alone, keep their records from the
  // first log, ahead of this run's.
  const std::vector<std::string> merged = Records(lines);
  const auto shared = std::find(merged.begin(), merged.end(), "0103:1 -- " + (SharedFolder() / "Units.txt").string());
  const auto program = std::find(merged.begin(), merged.end(), "0101:1 -- " + (folder / "Tessorand").string());
  ASSERT_NE(shared, merged.end());
  ASSERT_NE(program, merged.end());
  EXPECT_LT(shared, program);
  EXPECT_TRUE(fs::is_empty(InRoot("/tmp")));
}

// An update over 5.0.1.3: the product's files are replaced, the product is
// told which version it replaced, and the log says so on its third line.
TEST_F(PreviousInstallationTest, AnUpdateReplacesTheOlderVersionAndTellsTheProduct) {
  ASSERT_EQ(Install(OlderSetup()).exitStatus, 0);
  EXPECT_EQ(FileVersionInfo(MainProgram()).FixedFileVersion(), 0x0005000000010003u);
  EXPECT_EQ(Query("Software\\Quorvane\\Tessorand 5", "Version"), std::pair(std::string("REG_SZ"), std::string("5.0.1.3")));
  WriteFile(UserFolder() / "Preferences.ini", "[View]\nGrid=0\n");

  const ProgramRun run = Install(DefaultSetup());
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("Failed")));
  EXPECT_EQ(FileVersionInfo(MainProgram()).FixedFileVersion(), 0x0005000000010006u);
  EXPECT_EQ(FileVersionInfo(Uninstaller()).FixedFileVersion(), 0x0005000000010006u);
  EXPECT_EQ(ReadFile(MainProgram()), ReadFile(Release("5.0.1.6") / "Tessorand"));
  // The registration run got " /update=0005000000010003" and recorded it.
  EXPECT_EQ(Query("Software\\Quorvane\\Tessorand 5", "UpdatedFrom"),
            std::pair(std::string("REG_SZ"), std::string("5.0.1.3")));
  EXPECT_EQ(Query("Software\\Quorvane\\Tessorand 5", "Version"), std::pair(std::string("REG_SZ"), std::string("5.0.1.6")));
  EXPECT_EQ(Query("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5", "DisplayVersion"),
            std::pair(std::string("REG_SZ"), std::string("5.0.1.6")));
  EXPECT_EQ(ReadFile(UserFolder() / "Preferences.ini"), "[View]\nGrid=0\n") << "the user's data stays";

  const std::vector<std::string> lines = LogLines(InstallFolder());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "// Install Tessorand 5.01a -- Update (Tessorand 5.01a)");
  EXPECT_TRUE(fs::is_empty(InRoot("/tmp")));
}

// Files of the kind FirstInstallOnly are written by a first installation
// and a reinstallation, never by an update.
TEST_F(PreviousInstallationTest, FirstInstallOnlyFilesAreLeftOutOfAnUpdate) {
  WriteFile(Work() / "Tutorial.tsd", "Tessorand document 1\nTitle: Tutorial\n");
  const fs::path setup = SetupFromManifest(DefaultManifest() + "FirstInstallOnly\t<InstallPath>\\Samples\tTutorial.tsd\n");
  const fs::path tutorial = InstallFolder() / "Samples" / "Tutorial.tsd";
  const std::string announced = "Copying File  \"" + tutorial.string() + "\"";

  // An update over 5.0.1.3 passes the file by, without a word.
  ASSERT_EQ(Install(OlderSetup()).exitStatus, 0);
  ProgramRun run = Install(setup);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr(announced)));
  EXPECT_FALSE(fs::exists(tutorial.parent_path()));
  for (const std::string& line : LogLines(InstallFolder())) EXPECT_THAT(line, Not(HasSubstr("Tutorial.tsd")));

  // The same version again (a reinstallation) writes it.
  run = Install(setup);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr(announced + "...OK\n"));
  EXPECT_EQ(ReadFile(tutorial), "Tessorand document 1\nTitle: Tutorial\n");
  EXPECT_THAT(Records(LogLines(InstallFolder())), Contains("0104:1 -- " + tutorial.string()));
}

// A newer version of the product is installed: the setup program refuses
// with exit code 2 before it changes anything, whatever the newer version.
TEST_F(PreviousInstallationTest, ANewerVersionIsNeverReplaced) {
  ASSERT_EQ(Install(DefaultSetup()).exitStatus, 0);
  const struct {
    const char* version;
    const char* shown;
  } rows[] = {{"5.0.1.7", "5.01b"}, {"5.1.0.0", "5.1"}, {"6.0.0.0", "6.0"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    std::string output;
    ASSERT_EQ(RunProgram(BuiltProgram("qv-setversion"),
                         {MainProgram().string(), "--file-version", row.version, "--translation", "040904b0", "--string",
                          "ProductName=Tessorand", "--string", std::string("ProductVersion=") + row.shown},
                         &output),
              0)
        << output;
    const MachineSnapshot before = TakeSnapshot(Root());
    const ProgramRun run = Install(DefaultSetup());
    EXPECT_EQ(run.exitStatus, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr(std::string("A more recent Version (Tessorand ") + row.shown +
                                      ") is already installed."));
    EXPECT_THAT(run.output, Not(HasSubstr("Preparing Installation")));
    EXPECT_THAT(Difference(before, TakeSnapshot(Root())), IsEmpty());
  }
}

}  // namespace
}  // namespace qvtest
