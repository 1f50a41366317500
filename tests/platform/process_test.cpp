// Programs started from a command line: the Windows splitting rules, the
// working folder, exit codes, descriptors and priority, with real children.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using platform::ProcessOptions;
using platform::RunProgramAndWait;
using platform::SplitCommandLine;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Row {
    std::wstring line;
    std::vector<std::wstring> words;
  };
  const Row rows[] = {
      {L"", {}},
      {L"/opt/p", {L"/opt/p"}},
      {L"/opt/p /Register /Background", {L"/opt/p", L"/Register", L"/Background"}},
      {L"\"/opt/Quorvane/Tessorand 5/p\" /Register", {L"/opt/Quorvane/Tessorand 5/p", L"/Register"}},
      // The program: quotes group, backslashes are ordinary.
      {L"/opt/a\\\"b c", {L"/opt/a\\b c"}},
      {L"C:\\dir\\p.exe  x", {L"C:\\dir\\p.exe", L"x"}},
      // Arguments: blanks and tabs separate, runs of them count once.
      {L"p a\t\tb   c ", {L"p", L"a", L"b", L"c"}},
      {L"p \"a b\" c\"d e\"f", {L"p", L"a b", L"cd ef"}},
      {L"p \"\"", {L"p", L""}},
      // Backslashes before a quote: 2n give n and a grouping quote, 2n+1
      // give n and a literal quote; elsewhere they are literal.
      {L"p a\\\\b a\\\"b \"a\\\\\" b", {L"p", L"a\\\\b", L"a\"b", L"a\\", L"b"}},
      {L"p \\\\\\\"x", {L"p", L"\\\"x"}},
      // A doubled quote inside a group is a literal quote.
      {L"p \"a\"\"b\"", {L"p", L"a\"b"}},
  };
  for (const Row& row : rows) EXPECT_EQ(SplitCommandLine(row.line), row.words) << platform::ToUtf8(row.line);
}

class ProcessTest : public qvtest::MachineRootTest {
 protected:
  // Runs /bin/sh with `script` and returns the exit code.
  static std::optional<std::uint32_t> Shell(const std::string& script, const fs::path& folder = "/",
                                            ProcessOptions options = {}) {
    std::error_code ec;
    auto code = RunProgramAndWait({L"/bin/sh", L"-c", platform::FromUtf8(script)}, folder, options, ec);
    EXPECT_EQ(code.has_value(), !ec) << ec.message();
    return code;
  }
};

TEST_F(ProcessTest, TheProgramGetsItsArgumentsAndWorkingFolderAndItsExitCodeComesBack) {
  const fs::path folder = InRoot("/opt/Quorvane/Tessorand 5");
  fs::create_directories(folder);
  const fs::path script = folder / "record.sh";
  WriteFile(script, "#!/bin/sh\npwd > record\nfor a in \"$0\" \"$@\"; do echo \"[$a]\" >> record; done\nexit 246\n");
  fs::permissions(script, fs::owner_all);

  std::error_code ec;
  const std::wstring line = L"\"" + script.wstring() + L"\" /Register \"two words\" a\\\"b";
  const auto code = RunProgramAndWait(line, folder, ProcessOptions{}, ec);
  ASSERT_TRUE(code) << ec.message();
  EXPECT_EQ(*code, 246u);
  EXPECT_TRUE(platform::IsExitCode(*code, -10));
  EXPECT_EQ(ReadFile(folder / "record"),
            folder.string() + "\n[" + script.string() + "]\n[/Register]\n[two words]\n[a\"b]\n");
}

TEST_F(ProcessTest, ExitCodesAsTheProgramReturnedThem) {
  EXPECT_EQ(Shell("exit 0"), 0u);
  EXPECT_EQ(Shell("exit 10"), 10u);
  EXPECT_EQ(Shell("kill -9 $$"), 0u) << "a program killed by a signal has no exit code";
  struct Row {
    std::uint32_t exitCode;
    std::int32_t value;
    bool same;
  };
  for (const Row& row : {Row{246, -10, true}, Row{10, -10, false}, Row{0, -10, false}, Row{0, 0, true},
                         Row{255, -1, true}, Row{246, 246, true}})
    EXPECT_EQ(platform::IsExitCode(row.exitCode, row.value), row.same) << row.exitCode << " " << row.value;
}

TEST_F(ProcessTest, ProgramsThatCannotStartAreReportedNotRun) {
  const fs::path marker = InRoot("/ran");
  struct Row {
    std::wstring line;
    fs::path folder;
    std::errc error;
  };
  const Row rows[] = {
      {L"", "/", std::errc::invalid_argument},
      {L"sh -c \"touch " + marker.wstring() + L"\"", "/", std::errc::invalid_argument},  // never searched for
      {L"/no/such/program", "/", std::errc::no_such_file_or_directory},
      {L"/bin/sh -c \"touch " + marker.wstring() + L"\"", InRoot("/missing"), std::errc::no_such_file_or_directory},
      {L"\"" + Root().wstring() + L"\"", "/", std::errc::permission_denied},  // a folder
  };
  for (const Row& row : rows) {
    std::error_code ec;
    EXPECT_FALSE(RunProgramAndWait(row.line, row.folder, ProcessOptions{}, ec)) << platform::ToUtf8(row.line);
    EXPECT_EQ(ec, std::make_error_code(row.error)) << platform::ToUtf8(row.line) << ": " << ec.message();
  }
  EXPECT_FALSE(fs::exists(marker));
}

// Only standard input, output and error reach the program, whatever the
// caller left open and inheritable.
TEST_F(ProcessTest, NoOtherDescriptorIsInherited) {
  const int inheritable = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(inheritable, 0);
  const int high = ::dup2(inheritable, 57);
  ASSERT_EQ(high, 57);
  EXPECT_EQ(Shell("[ -e /proc/$$/fd/" + std::to_string(inheritable) + " ] && exit 1; [ -e /proc/$$/fd/57 ] && exit 2; "
                  "[ -e /proc/$$/fd/2 ] || exit 3; exit 0"),
            0u);
  ::close(inheritable);
  ::close(high);
}

TEST_F(ProcessTest, ARaisedPriorityWhereTheSystemAllowsIt) {
  errno = 0;
  const int own = ::getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  // The exit code carries the program's nice value, shifted to be positive.
  EXPECT_EQ(Shell("exit $(( $(nice) + 20 ))"), static_cast<std::uint32_t>(own + 20));
  const bool mayRaise = ::geteuid() == 0;
  const auto raised = Shell("exit $(( $(nice) + 20 ))", "/", ProcessOptions{.raisedPriority = true});
  if (mayRaise)
    EXPECT_EQ(raised, own > -10 ? 10u : static_cast<std::uint32_t>(own + 20));
  else
    EXPECT_EQ(raised, static_cast<std::uint32_t>(own + 20)) << "refused: the ordinary priority";
}

}  // namespace
