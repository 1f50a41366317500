// Linux: programs started with posix_spawn from a Windows-style command line.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text.h"

extern char** environ;

namespace platform {
namespace {

// Nice value of a program started with a raised priority.
constexpr int kRaisedNice = -10;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The spawn attributes and file actions of one start, destroyed with it.
class SpawnSettings {
 public:
  SpawnSettings() {
    attributesReady_ = ::posix_spawnattr_init(&attributes_) == 0;
    actionsReady_ = ::posix_spawn_file_actions_init(&actions_) == 0;
  }
  ~SpawnSettings() {
    if (attributesReady_) ::posix_spawnattr_destroy(&attributes_);
    if (actionsReady_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // Default signal handling and an empty signal mask in the program, the
  // working folder entered, and every descriptor above standard error closed.
  int Prepare(const std::string& workingFolder) {
    if (!attributesReady_ || !actionsReady_) return ENOMEM;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    int error = ::posix_spawnattr_setsigmask(&attributes_, &none);
    if (error == 0) error = ::posix_spawnattr_setsigdefault(&attributes_, &all);
    if (error == 0) error = ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error == 0 && !workingFolder.empty())
      error = ::posix_spawn_file_actions_addchdir_np(&actions_, workingFolder.c_str());
    if (error == 0) error = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    return error;
  }

  const posix_spawnattr_t* Attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* Actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_{};
  posix_spawn_file_actions_t actions_{};
  bool attributesReady_ = false;
  bool actionsReady_ = false;
};

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
  std::vector<std::wstring> arguments;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();

  // The program: quotes group and are dropped, nothing is escaped.
  std::wstring program;
  bool quoted = false;
  for (; i < n && (quoted || !IsBlank(commandLine[i])); ++i) {
    if (commandLine[i] == L'"')
      quoted = !quoted;
    else
      program += commandLine[i];
  }
  if (n == 0) return arguments;
  arguments.push_back(std::move(program));

  for (;;) {
    while (i < n && IsBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::wstring argument;
    quoted = false;
    while (i < n && (quoted || !IsBlank(commandLine[i]))) {
      if (commandLine[i] == L'\\') {
        std::size_t backslashes = 0;
        while (i < n && commandLine[i] == L'\\') {
          ++backslashes;
          ++i;
        }
        if (i < n && commandLine[i] == L'"') {
          argument.append(backslashes / 2, L'\\');
          if (backslashes % 2 == 1) {
            argument += L'"';
            ++i;
          }
        } else {
          argument.append(backslashes, L'\\');
        }
      } else if (commandLine[i] == L'"') {
        if (quoted && i + 1 < n && commandLine[i + 1] == L'"') {
          argument += L'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += commandLine[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::optional<std::uint32_t> RunProgramAndWait(std::wstring_view commandLine,
                                               const boost::filesystem::path& workingFolder,
                                               const ProcessOptions& options, std::error_code& ec) {
  return RunProgramAndWait(SplitCommandLine(commandLine), workingFolder, options, ec);
}

std::optional<std::uint32_t> RunProgramAndWait(const std::vector<std::wstring>& words,
                                               const boost::filesystem::path& workingFolder,
                                               const ProcessOptions& options, std::error_code& ec) {
  ec.clear();
  if (words.empty() || words.front().empty() || words.front().front() != L'/') {
    ec = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  std::vector<std::string> arguments;
  for (const std::wstring& word : words) arguments.push_back(ToUtf8(word));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSettings settings;
  if (const int error = settings.Prepare(workingFolder.string())) {
    ec = std::error_code(error, std::generic_category());
    return std::nullopt;
  }
  // The child inherits the nice value of this thread when it is spawned, so
  // the priority is raised around the spawn: setting it on the child
  // afterwards would race with the child's first steps. Without the right to
  // lower the nice value the program runs with the ordinary priority.
  errno = 0;
  const int ownNice = ::getpriority(PRIO_PROCESS, 0);
  const bool raised = options.raisedPriority && errno == 0 && ownNice > kRaisedNice &&
                      ::setpriority(PRIO_PROCESS, 0, kRaisedNice) == 0;
  pid_t pid = -1;
  const int spawnError =
      ::posix_spawn(&pid, argv[0], settings.Actions(), settings.Attributes(), argv.data(), environ);
  if (raised) ::setpriority(PRIO_PROCESS, 0, ownNice);
  if (spawnError != 0) {
    ec = std::error_code(spawnError, std::generic_category());
    return std::nullopt;
  }

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid || !WIFEXITED(status)) return 0u;
  return static_cast<std::uint32_t>(WEXITSTATUS(status));
}

bool IsExitCode(std::uint32_t exitCode, std::int32_t value) {
  return exitCode == (static_cast<std::uint32_t>(value) & 0xFFu);
}

}  // namespace platform
