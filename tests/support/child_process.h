#pragma once
// Forked child processes for tests that need real processes: a body run in
// a child (optionally as the unprivileged user 65534) whose report comes
// back through a pipe, and a child that stays alive, tells when it is
// ready and ends when told to, or is killed.
//
// Children end with _exit, so that nothing of the test program (GoogleTest,
// static objects) runs twice; a body destroys what it must destroy itself.

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

inline constexpr uid_t kNobody = 65534;

// Writes all of `text` to `fd`.
inline void WriteText(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads until the other end is closed.
inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Drops to user and group 65534 for good; false when not permitted.
inline bool BecomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// Runs `program` with `args` as user 65534, its standard output and error
// collected into `output`; returns its exit status (-1 when it did not exit
// normally, 120 when the user could not be switched, 121 when it could not
// be started).
inline int RunProgramAsNobody(const std::string& program, const std::vector<std::string>& args,
                              std::string& output) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    if (!BecomeNobody()) ::_exit(120);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  ::close(fds[1]);
  output = ReadAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ChildReport {
  int exitStatus = -1;  // -1 when the child did not exit normally
  std::string text;     // what the body wrote to its report
};

// Runs `body` in a child process and returns what it reported. With
// `asNobody` the child first becomes user 65534 (exit status 120 when it
// cannot).
inline ChildReport RunInChild(const std::function<void(std::string& report)>& body, bool asNobody = false) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (asNobody && !BecomeNobody()) ::_exit(120);
    std::string report;
    body(report);
    WriteText(fds[1], report);
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildReport result;
  result.text = ReadAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A child that runs `setUp`, reports its one-line answer, then waits for
// Finish (it then runs `tearDown` and exits 0) or Kill. Destroying the
// object kills a child that still runs.
class LingeringChild {
 public:
  explicit LingeringChild(std::function<std::string()> setUp, std::function<void()> tearDown = {}) {
    int up[2];
    int down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      WriteText(up[1], setUp() + "\n");
      char go;
      const bool told = ::read(down[0], &go, 1) == 1;
      if (told && tearDown) tearDown();
      ::_exit(told ? 0 : 3);
    }
    ::close(up[1]);
    ::close(down[0]);
    fromChild_ = up[0];
    toChild_ = down[1];
  }
  ~LingeringChild() {
    if (pid_ > 0) Kill();
    if (fromChild_ >= 0) ::close(fromChild_);
    if (toChild_ >= 0) ::close(toChild_);
  }
  LingeringChild(const LingeringChild&) = delete;
  LingeringChild& operator=(const LingeringChild&) = delete;

  // The child's answer line (without its line feed); waits for it.
  std::string Answer() {
    if (!answer_.empty() || fromChild_ < 0) return answer_;
    char c;
    while (::read(fromChild_, &c, 1) == 1 && c != '\n') answer_ += c;
    return answer_;
  }
  // Lets the child run its tear-down and end; returns its exit status.
  int Finish() {
    Answer();
    const char go = 'x';
    if (::write(toChild_, &go, 1) != 1) return -1;
    return Wait();
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  pid_t Pid() const { return pid_; }

 private:
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
  std::string answer_;
};

}  // namespace qvtest
