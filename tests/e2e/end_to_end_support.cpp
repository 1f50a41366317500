/*
 * Runs built programs as child processes over pipes and provides the end-to-end fixture around
 * them. SetUp pins a set of environment variables, makes a work folder beside the machine root,
 * and seeds the root with a home folder, a shared /tmp and the uninstall registry key; TearDown
 * restores the variables and removes the work folder. Spawn and WaitFor serve both RunWithInput,
 * which feeds input, collects all output and then waits, and RunningProgram, which keeps a child
 * running so a test can wait for lines of its output before Finish. The other helpers build setup
 * programs from manifests, run installations unattended, and read back the uninstall log and
 * registry values through built tools, with Shown masking the root path.
 */
#include "e2e/end_to_end_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "platform/registry.h"
#include "platform/text.h"
#include "support/child_process.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;

// Starts `program` with pipes on its standard input and on its output and
// error together. Returns its pid, or -1.
int Spawn(const fs::path& program, const std::vector<std::string>& arguments, int& input, int& output) {
  int in[2];
  int out[2];
  // O_CLOEXEC keeps every pipe end out of the executed program; the copies dup2 makes onto 0, 1
  // and 2 do not carry the flag, so only those survive execv.
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return -1;
  }
  const std::string path = program.string();
  // argv is built before fork, so the child only calls dup2, execv and _exit; the pointers stay
  // valid because path and arguments outlive the child's execv.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The parent closed the child's ends first, so a read on output reaches end of file once the
  // child and everything it started have closed stdout and stderr.
  input = in[1];
  output = out[0];
  return pid;
}

int WaitFor(int pid) {
  int status = 0;
  // Retries only when waitpid was interrupted by a signal. A child that did not exit normally, for
  // example one killed by a signal, yields -1.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The variables the tests set for every program they run, and their values.
const std::vector<std::pair<std::string, std::optional<std::string>>> kEnvironment = {
    {"HOME", "/home/tester"},  {"TMPDIR", std::nullopt},          {"XDG_DATA_HOME", std::nullopt},
    {"XDG_CONFIG_HOME", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
};

}  // namespace

ProgramRun RunWithInput(const fs::path& program, const std::vector<std::string>& arguments, const std::string& input) {
  // A program that does not read its input must not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  int in = -1;
  int out = -1;
  const int pid = Spawn(program, arguments, in, out);
  ProgramRun run;
  // When the program cannot be started, the default-constructed run is returned without writing or
  // waiting.
  if (pid < 0) return run;
  WriteText(in, input);
  ::close(in);
  // All output is drained before waitpid, so a child that writes a lot never blocks on a full pipe
  // while the test waits for it to exit.
  run.output = ReadAll(out);
  ::close(out);
  run.exitStatus = WaitFor(pid);
  return run;
}

RunningProgram::RunningProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  ::signal(SIGPIPE, SIG_IGN);
  pid_ = Spawn(program, arguments, input_, output_);
}

RunningProgram::~RunningProgram() {
  // A program that was never started or was already finished has pid_ <= 0 and is left alone.
  if (pid_ > 0) Finish();
}

bool RunningProgram::WaitForLine(const std::string& text) {
  char c;
  std::string line;
  // Reads one byte at a time so nothing past the matching line is consumed. Every byte also goes
  // to seen_. The loop ends false at end of file or after Finish has set output_ to -1. A last
  // line without '\n' is never tested against text.
  while (output_ >= 0 && ::read(output_, &c, 1) == 1) {
    seen_ += c;
    if (c != '\n') {
      line += c;
      continue;
    }
    // Matches anywhere within a complete line. For example, text "ready" matches the line "server
    // ready on 5\n".
    if (line.find(text) != std::string::npos) return true;
    line.clear();
  }
  return false;
}

int RunningProgram::Finish() {
  // A second call, or a call after a failed start, returns -1 without touching any descriptor.
  if (pid_ <= 0) return -1;
  ::close(input_);
  input_ = -1;
  // The rest of the output is read and discarded so the child cannot block on a full pipe before
  // it exits.
  ReadAll(output_);
  ::close(output_);
  output_ = -1;
  const int status = WaitFor(pid_);
  // Clearing pid_ keeps the destructor from finishing the same child again.
  pid_ = -1;
  return status;
}

void EndToEndTest::SetUp() {
  MachineRootTest::SetUp();
  for (const auto& [name, value] : kEnvironment) {
    const char* old = std::getenv(name.c_str());
    // The previous value, or nullopt when unset, is saved before it is changed, so TearDown can
    // restore exactly what was there.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  // The work folder sits beside the root, not inside it, so it never appears in what the root
  // holds. It is created before the skip so TearDown's removal always has a path.
  work_ = Root().string() + "-work";
  fs::create_directories(work_);
  if (::geteuid() != 0) GTEST_SKIP() << "installing needs administrator rights";

  // What every machine has before the product comes: the user's home, a
  // temporary directory shared by all users and the list of installed programs.
  fs::create_directories(Home());
  fs::create_directories(InRoot("/tmp"));
  ::chmod(InRoot("/tmp").c_str(), 01777);
  std::error_code ec;
  // The uninstall key is created up front because every machine is expected to have it before an
  // installation runs.
  ASSERT_TRUE(platform::RegistryKey::Create(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", nullptr, ec))
      << ec.message();
}

void EndToEndTest::TearDown() {
  for (const auto& [name, value] : saved_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  boost::system::error_code ignored;
  fs::remove_all(work_, ignored);
  MachineRootTest::TearDown();
}

fs::path EndToEndTest::DefaultSetup() { return BuiltProgram("InstallTessorand5.01a"); }

fs::path EndToEndTest::OlderSetup() { return Release("5.0.1.3") / "InstallTessorand5.01a"; }

fs::path EndToEndTest::Release(const std::string& version) {
  // Demo releases sit in a folder named "demo" beside the build's binary folder, one subfolder per
  // version string.
  return fs::path(QV_BIN_DIR).parent_path() / "demo" / version;
}

std::string EndToEndTest::DefaultManifest() { return ReadFile(Release("5.0.1.6") / "payload.manifest"); }

fs::path EndToEndTest::ManifestSource(const std::string& name) {
  std::istringstream in(DefaultManifest());
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.rfind('\t');
    // Empty lines, lines starting with '#', and lines without a tab carry no source.
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    // The source is the text after the last tab. For "Kind\t<InstallPath>\tsrc/a.txt", source is
    // "src/a.txt" and it matches the name "a.txt".
    const fs::path source = line.substr(tab + 1);
    if (source.filename() == name) return source;
  }
  // The failure is recorded without stopping the test, and the empty path returned makes any later
  // read of it fail too.
  ADD_FAILURE() << name << " is not in the manifest";
  return {};
}

fs::path EndToEndTest::SetupFromManifest(const std::string& manifest) {
  const fs::path manifestFile = Work() / "payload.manifest";
  const fs::path payload = Work() / "Tessorand.payload";
  const fs::path setup = Work() / "setup" / "InstallTessorand5.01a";
  WriteFile(manifestFile, manifest);
  fs::create_directories(setup.parent_path());
  std::string output;
  // Both tools run in order, the payload first since qv-mksetup reads it. EXPECT rather than
  // ASSERT lets the setup path be returned even when a step fails, so the installation that
  // follows shows the outcome.
  EXPECT_EQ(RunProgram(BuiltProgram("qv-mkpayload"), {manifestFile.string(), payload.string()}, &output), 0)
      << output;
  EXPECT_EQ(RunProgram(BuiltProgram("qv-mksetup"), {payload.string(), setup.string()}, &output), 0) << output;
  return setup;
}

ProgramRun EndToEndTest::Install(const fs::path& setup, const std::vector<std::string>& options) {
  // Every installation is unattended; caller options follow the switch.
  std::vector<std::string> arguments{"--unattended"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return RunWithInput(setup, arguments);
}

std::vector<std::string> EndToEndTest::LogLines(const fs::path& folder) {
  const std::string bytes = ReadFile(folder / "Uninstall.ulog");
  // Fewer than two bytes, including a missing log, gives no lines. Otherwise the first two bytes
  // are skipped and the rest is decoded as UTF-16LE.
  if (bytes.size() < 2) return {};
  const std::string text = platform::ToUtf8(
      platform::FromUtf16LeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 2, bytes.size() - 2));
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Lines are split only at "\r\n". For "a\r\nb\r\n" the result is {"a", "b"}.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Trailing text with no "\r\n" is kept with a marker, so "a\r\nb" gives {"a", "(unterminated)
  // b"} and any comparison with an expected log fails visibly.
  if (start != text.size()) lines.push_back("(unterminated) " + text.substr(start));
  return lines;
}

std::optional<std::pair<std::string, std::string>> EndToEndTest::Query(const std::string& key,
                                                                       const std::string& value) const {
  std::string output;
  // A failed qv-reg run, such as a missing key, yields nullopt, the same as a missing value.
  if (RunProgram(BuiltProgram("qv-reg"), {"query", "HKLM\\" + key, value}, &output) != 0) return std::nullopt;
  // "    NAME    TYPE    DATA" under the key's own line.
  const std::string prefix = "    " + value + "    ";
  const std::size_t at = output.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t typeStart = at + prefix.size();
  const std::size_t typeEnd = output.find("    ", typeStart);
  const std::size_t lineEnd = output.find('\n', typeStart);
  // A value with empty data has no second gap before the line end, so only the type is taken. For
  // "    Empty    REG_SZ\n", the result is {"REG_SZ", ""}.
  if (typeEnd == std::string::npos || typeEnd > lineEnd) return std::pair{output.substr(typeStart, lineEnd - typeStart), std::string()};
  return std::pair{output.substr(typeStart, typeEnd - typeStart), output.substr(typeEnd + 4, lineEnd - typeEnd - 4)};
}

std::string EndToEndTest::Shown(std::string text) const {
  // Every occurrence of the root path is replaced by "R", so with root "/tmp/m", "/tmp/m/opt/x"
  // becomes "R/opt/x" and expectations need not know the root.
  for (std::size_t at; (at = text.find(Root().string())) != std::string::npos;)
    text.replace(at, Root().string().size(), "R");
  return text;
}

}  // namespace qvtest
