// The built setup program, run unattended in a fresh machine root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "app/install_settings.h"
#include "platform/named_mutex.h"
#include "support/locale_environment.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::HasSubstr;

const std::string kSetup = "InstallTessorand5.01a";
const std::string kLockFolder = "run/qv";
const std::string kLockFile = "run/qv/Global%5C.{5ead623c-dfcd-474d-8e3c-e6978cac039e}";

// Everything below the root: relative path -> type and size.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
    const std::string relative = it->path().lexically_relative(root).string();
    const fs::file_status status = fs::symlink_status(it->path());
    if (fs::is_directory(status))
      entries[relative] = "folder";
    else if (fs::is_regular_file(status))
      entries[relative] = "file " + std::to_string(fs::file_size(it->path()));
    else
      entries[relative] = "other";
  }
  return entries;
}

// Runs `program` as the unprivileged user 65534 (nobody); returns its exit
// status and collects its output.
int RunAsNobody(const std::string& program, const std::vector<std::string>& args, std::string& output) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(120);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SetupProgramTest : public qvtest::MachineRootTest {
 protected:
  ~SetupProgramTest() override {
    boost::system::error_code ignored;
    fs::remove_all(spare_, ignored);
  }

  // A copy of the setup program with an empty payload, outside the root: the
  // built one carries the demo product and would install it, while these
  // tests look at start-up alone.
  std::string SetupWithoutPayload() {
    fs::create_directories(spare_);
    WriteFile(spare_ / "empty.payload", "");
    const fs::path setup = spare_ / kSetup;
    EXPECT_EQ(qvtest::RunProgram(qvtest::BuiltProgram("qv-mksetup"),
                                 {(spare_ / "empty.payload").string(), setup.string()}),
              0);
    return setup.string();
  }

  qvtest::ScopedLocaleEnvironment english_{"en_US.UTF-8"};
  fs::path spare_ = fs::temp_directory_path() / fs::unique_path("qv-setup-%%%%-%%%%");
};

// Another copy holds the installer mutex: the start is refused with the
// system's message for ERROR_BUSY, captioned with the program's version, and
// nothing on the disk or in the registry changes.
TEST_F(SetupProgramTest, ASecondCopyIsRefusedWhileTheFirstHoldsTheMutex) {
  platform::NamedMutex firstCopy(InstallerMutexName);
  ASSERT_TRUE(firstCopy.TryTake());
  const auto before = Snapshot(Root());
  EXPECT_EQ(before.size(), 3u) << "only the lock folder: run, run/qv and the lock file";
  EXPECT_EQ(before.count(kLockFile), 1u);

  std::string output;
  EXPECT_EQ(qvtest::RunProgram(qvtest::BuiltProgram(kSetup), {"--unattended"}, &output), 2);
  EXPECT_EQ(output, "Install 2.04a: The requested resource is in use.\n");
  EXPECT_EQ(Snapshot(Root()), before);

  // When the first copy has ended, the next start gets past the check.
  firstCopy.Release();
  EXPECT_NE(qvtest::RunProgram(qvtest::BuiltProgram(kSetup), {"--unattended"}, &output), 2);
  EXPECT_THAT(output, ::testing::Not(HasSubstr("in use")));
}

// Start-up writes nothing before the wizard: only the lock folder appears.
// Nothing is installed yet by the unattended run, which says so with exit 1.
TEST_F(SetupProgramTest, AStartThatPassesTheChecksWritesOnlyTheLockFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs administrator rights";
  const std::string setup = SetupWithoutPayload();
  EXPECT_TRUE(Snapshot(Root()).empty());
  std::string output;
  EXPECT_EQ(qvtest::RunProgram(setup, {"--unattended"}, &output), 1) << output;
  const auto after = Snapshot(Root());
  EXPECT_EQ(after.size(), 3u);
  EXPECT_EQ(after.count(kLockFolder), 1u);
  EXPECT_EQ(after.count(kLockFile), 1u);
}

// A user locale the machine does not have is no reason to fail: the program
// starts with the classic locale and still uses UTF-8 file names.
TEST_F(SetupProgramTest, AMissingUserLocaleDoesNotStopTheProgram) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs administrator rights";
  const struct {
    const char* lcAll;
    const char* lang;
  } rows[] = {{nullptr, "xx_NOWHERE.UTF-8"}, {"xx_NOWHERE.UTF-8", "C"}};
  const std::string setup = SetupWithoutPayload();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lcAll ? row.lcAll : row.lang);
    qvtest::ScopedLocaleEnvironment missing(row.lcAll, nullptr, row.lang);
    std::string output;
    EXPECT_EQ(qvtest::RunProgram(setup, {"--unattended"}, &output), 1) << output;
    // The unattended run gets as far as the installation, which has no payload here.
    EXPECT_THAT(output, HasSubstr("Preparing Installation...Failed\n"));
    EXPECT_THAT(output, ::testing::Not(HasSubstr("Initialization Error")));
  }
}

TEST_F(SetupProgramTest, UnknownArgumentsAreRefusedBeforeAnythingElse) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"--unattended", "extra"}}) {
    std::string output;
    EXPECT_EQ(qvtest::RunProgram(qvtest::BuiltProgram(kSetup), args, &output), 2);
    EXPECT_THAT(output, HasSubstr("unknown argument '" + args.back() + "'"));
  }
  EXPECT_TRUE(Snapshot(Root()).empty());
}

// A user without administrator rights gets message 1126 in the user's
// language, captioned with the installer's title. The lock folder exists, as
// after any earlier run by an administrator.
TEST_F(SetupProgramTest, AUserWithoutAdministratorRightsIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to switch to another user";
  platform::NamedMutex{InstallerMutexName};
  ::chmod(Root().c_str(), 0755);
  const auto before = Snapshot(Root());
  std::string output;
  EXPECT_EQ(RunAsNobody(qvtest::BuiltProgram(kSetup), {"--unattended"}, output), 2);
  EXPECT_EQ(output,
            "Installer \xE2\x80\x93 Tessorand 5.01a: "
            "You should have Administrator Rights in order to proceed to Installation.\n");
  EXPECT_EQ(Snapshot(Root()), before);
}

}  // namespace
