// The product's uninstaller, started as the "UninstallString" value names
// it: after any history of installations it leaves the machine exactly as it
// was before the first one; it asks first unless told --unattended; it
// refuses while the product or a setup program runs; and it keeps what the
// installation did not put there, saying so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include "app/install_settings.h"
#include "e2e/end_to_end_fixture.h"
#include "e2e/machine_snapshot.h"
#include "platform/named_mutex.h"
#include "support/child_process.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5";
const std::string kRemoved = "Tessorand 5.01a has been removed from this computer.\n";

class UninstallerTest : public EndToEndTest {
 protected:
  // The uninstaller as the list of installed programs names it.
  fs::path RegisteredUninstaller() const {
    const auto value = Query(kUninstallKey, "UninstallString");
    EXPECT_TRUE(value);
    return value ? fs::path(value->second) : fs::path();
  }
};

// The installations that happen before the uninstallation.
struct History {
  const char* name;
  std::vector<std::vector<std::string>> runs;  // per run: "older" or "default", then its options

  friend void PrintTo(const History& history, std::ostream* out) { *out << history.name; }
};

class UninstallAfterHistoryTest : public UninstallerTest, public ::testing::WithParamInterface<History> {};

TEST_P(UninstallAfterHistoryTest, TheMachineIsAsBeforeTheFirstInstallation) {
  const MachineSnapshot before = TakeSnapshot(Root());
  for (std::vector<std::string> run : GetParam().runs) {
    const fs::path setup = run.front() == "older" ? OlderSetup() : DefaultSetup();
    run.erase(run.begin());
    for (std::string& option : run)
      if (option.starts_with("/")) option = InRoot(option).string();
    const ProgramRun installed = Install(setup, run);
    ASSERT_EQ(installed.exitStatus, 0) << installed.output;
  }
  ASSERT_THAT(Difference(before, TakeSnapshot(Root())), Not(IsEmpty()));

  const ProgramRun run = RunWithInput(RegisteredUninstaller(), {"--unattended"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, EndsWith(kRemoved));
  EXPECT_THAT(run.output, Not(HasSubstr("Kept: ")));
  EXPECT_THAT(Difference(before, TakeSnapshot(Root())), IsEmpty()) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Histories, UninstallAfterHistoryTest,
    ::testing::Values(History{"OneInstallation", {{"default"}}},
                      History{"ChosenFoldersWithoutDesktopShortcut",
                              {{"default", "--folder", "/srv/Tessorand", "--menu-folder", "/usr/share/applications/Tess",
                                "--no-desktop-shortcut", "--language", "de"}}},
                      History{"Reinstallation", {{"default", "--no-menu-shortcut"}, {"default"}}},
                      History{"Update", {{"older"}, {"default"}}}),
    [](const ::testing::TestParamInfo<History>& row) { return std::string(row.param.name); });

// Started without --unattended, the uninstaller asks on its terminal and
// removes nothing unless the answer is yes.
TEST_F(UninstallerTest, AsksBeforeItRemovesAnything) {
  ASSERT_EQ(Install(DefaultSetup()).exitStatus, 0);
  const MachineSnapshot installed = TakeSnapshot(Root());
  const std::string question = "Remove Tessorand 5.01a and all of its components from this computer? [y/N] ";
  for (const char* answer : {"n\n", "\n", "", "maybe\n"}) {
    SCOPED_TRACE(::testing::PrintToString(answer));
    const ProgramRun run = RunWithInput(RegisteredUninstaller(), {}, answer);
    EXPECT_EQ(run.exitStatus, 3) << run.output;
    EXPECT_THAT(run.output, HasSubstr(question));
    EXPECT_THAT(run.output, EndsWith("Nothing was removed.\n"));
    EXPECT_THAT(Difference(installed, TakeSnapshot(Root())), IsEmpty());
  }
  const ProgramRun run = RunWithInput(RegisteredUninstaller(), {}, "y\n");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string shown = Shown(run.output);
  EXPECT_THAT(shown, HasSubstr(question + "Removed: "));
  // It tells what it removed, newest change first.
  for (const char* line : {"Removed: R/usr/local/share/applications/quorvane-tessorand.desktop\n",
                           "Removed: HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Tessorand 5\n",
                           "Removed: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                           "Tessorand 5\n",
                           "Removed: HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Tessorand 5 Path\n",
                           "Removed: R/home/tester/Desktop/Tessorand 5.01a.desktop\n",
                           "Removed: R/opt/Quorvane/Tessorand 5/Tessorand\n",
                           "Removed: R/opt/Quorvane/Tessorand 5/Uninstall.ulog\nRemoved: R/opt/Quorvane/Tessorand 5\n"})
    EXPECT_THAT(shown, HasSubstr(line));
  EXPECT_LT(shown.find("Uninstall\\Tessorand 5\n"), shown.find("Desktop/Tessorand 5.01a.desktop\n"));
  EXPECT_THAT(shown, EndsWith(kRemoved));
  EXPECT_FALSE(fs::exists(InstallFolder()));
}

// Nothing is removed while the product runs, while a setup program (or
// another uninstaller) runs, for a user without administrator rights, or
// without the log beside the uninstaller.
TEST_F(UninstallerTest, RefusesWhenItMustNotRun) {
  const struct {
    const char* name;
    std::function<std::shared_ptr<void>()> hold;
    bool asNobody;
    const char* message;
  } rows[] = {
      {"the product runs",
       [this]() -> std::shared_ptr<void> {
         auto product = std::make_shared<RunningProgram>(MainProgram(), std::vector<std::string>{});
         EXPECT_TRUE(product->WaitForLine("Press Enter to quit."));
         return product;
       },
       false, "Tessorand is running; close it, then uninstall again"},
      {"a setup program runs",
       []() -> std::shared_ptr<void> {
         auto mutex = std::make_shared<platform::NamedMutex>(InstallerMutexName);
         EXPECT_TRUE(mutex->TryTake());
         return mutex;
       },
       false, "a setup program or another uninstaller is running"},
      {"a user without administrator rights", [] { return std::shared_ptr<void>(); }, true,
       "administrator rights are needed to uninstall Tessorand 5.01a"},
  };
  ASSERT_EQ(Install(DefaultSetup()).exitStatus, 0);
  ::chmod(Root().c_str(), 0755);  // the unprivileged user must reach the program
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::shared_ptr<void> holding = row.hold();
    const MachineSnapshot before = TakeSnapshot(Root());
    ProgramRun run;
    if (row.asNobody)
      run.exitStatus = RunProgramAsNobody(Uninstaller().string(), {"--unattended"}, run.output);
    else
      run = RunWithInput(Uninstaller(), {"--unattended"});
    EXPECT_EQ(run.exitStatus, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr(row.message));
    EXPECT_THAT(Difference(before, TakeSnapshot(Root())), IsEmpty());
  }

  // Without its log it knows nothing to remove.
  const fs::path log = InstallFolder() / "Uninstall.ulog";
  fs::rename(log, Work() / "Uninstall.ulog");
  const ProgramRun run = RunWithInput(Uninstaller(), {"--unattended"});
  EXPECT_EQ(run.exitStatus, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr("there is no uninstall log at " + log.string()));

  // Once nothing stands in the way, it runs.
  fs::rename(Work() / "Uninstall.ulog", log);
  EXPECT_EQ(RunWithInput(Uninstaller(), {"--unattended"}).exitStatus, 0);
}

// What the installation did not put there stays, and the uninstaller says
// so: a user's file in the installation folder keeps that folder (and its
// parents), registry entries that another installation took over keep
// theirs. Everything else goes.
TEST_F(UninstallerTest, KeepsWhatIsNotThisInstallations) {
  const MachineSnapshot before = TakeSnapshot(Root());
  ASSERT_EQ(Install(DefaultSetup()).exitStatus, 0);
  WriteFile(InstallFolder() / "My tiling.tsd", "Tessorand document 1\n");
  std::string output;
  ASSERT_EQ(RunProgram(BuiltProgram("qv-reg"),
                       {"add", "HKLM\\Software\\Quorvane", "Tessorand 5 Path", "REG_SZ", "/opt/Elsewhere/Tessorand"},
                       &output),
            0)
      << output;

  const ProgramRun run = RunWithInput(Uninstaller(), {"--unattended"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string shown = Shown(run.output);
  EXPECT_THAT(shown, HasSubstr("Kept: R/opt/Quorvane/Tessorand 5 (not empty)\n"));
  EXPECT_THAT(shown, HasSubstr("Kept: HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Tessorand 5 Path (it names another program)\n"));
  EXPECT_THAT(shown, EndsWith(kRemoved));

  EXPECT_EQ(ReadFile(InstallFolder() / "My tiling.tsd"), "Tessorand document 1\n");
  const MachineSnapshot after = TakeSnapshot(Root());
  MachineSnapshot expected = before;
  for (const char* folder : {"opt", "opt/Quorvane", "opt/Quorvane/Tessorand 5"})
    expected.files[folder] = after.files.at(folder);
  expected.files["opt/Quorvane/Tessorand 5/My tiling.tsd"] = after.files.at("opt/Quorvane/Tessorand 5/My tiling.tsd");
  expected.registry["Software\\Quorvane"] = after.registry.at("Software\\Quorvane");
  EXPECT_THAT(Difference(expected, after), IsEmpty());
}

// The Uninstall key of another installation of the product (its
// "UninstallString" names another uninstaller) is not this one's to remove.
TEST_F(UninstallerTest, LeavesTheUninstallKeyOfAnotherInstallation) {
  ASSERT_EQ(Install(DefaultSetup()).exitStatus, 0);
  std::string output;
  ASSERT_EQ(RunProgram(BuiltProgram("qv-reg"),
                       {"add", "HKLM\\" + kUninstallKey, "UninstallString", "REG_SZ", "/opt/Elsewhere/Uninstall"},
                       &output),
            0)
      << output;
  const ProgramRun run = RunWithInput(Uninstaller(), {"--unattended"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Kept: HKEY_LOCAL_MACHINE\\" + kUninstallKey + " (it does not name this uninstaller)\n"));
  EXPECT_EQ(Query(kUninstallKey, "UninstallString"),
            std::pair(std::string("REG_SZ"), std::string("/opt/Elsewhere/Uninstall")));
  EXPECT_EQ(Query(kUninstallKey, "DisplayName"), std::pair(std::string("REG_SZ"), std::string("Tessorand 5.01a")));
  EXPECT_FALSE(fs::exists(InstallFolder()));
}

}  // namespace
}  // namespace qvtest
