#include "platform/named_mutex.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using platform::NamedMutex;

constexpr wchar_t kName[] = L".{5ead623c-dfcd-474d-8e3c-e6978cac039e}";

// A child process that opens its own NamedMutex of `name`, tries to take it,
// tells the parent the answer ('1' or '0') and then waits until the parent
// writes to it or ends it.
class MutexChild {
 public:
  explicit MutexChild(const std::wstring& name) {
    int toParent[2];
    int toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toParent[0]);
      ::close(toChild[1]);
      NamedMutex mutex(name);
      const char answer = mutex.TryTake() ? '1' : '0';
      if (::write(toParent[1], &answer, 1) != 1) ::_exit(3);
      char go;
      if (::read(toChild[0], &go, 1) < 0) ::_exit(4);
      ::_exit(0);  // no destructor: the kernel drops the lock with the process
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    fromChild_ = toParent[0];
    toChild_ = toChild[1];
  }
  ~MutexChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (fromChild_ >= 0) ::close(fromChild_);
    if (toChild_ >= 0) ::close(toChild_);
  }
  MutexChild(const MutexChild&) = delete;
  MutexChild& operator=(const MutexChild&) = delete;

  // The child's answer: true when it took the mutex.
  bool Took() {
    char answer = 0;
    return ::read(fromChild_, &answer, 1) == 1 && answer == '1';
  }
  // Lets the child end on its own and waits for it.
  void Finish() {
    const char go = 'x';
    EXPECT_EQ(::write(toChild_, &go, 1), 1);
    EXPECT_EQ(Wait(), 0);
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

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
};

class NamedMutexTest : public qvtest::MachineRootTest {};

TEST_F(NamedMutexTest, IsCreatedNotOwnedAsAWorldUsableLockFile) {
  NamedMutex mutex(kName);
  EXPECT_TRUE(mutex.HasHandle());
  EXPECT_FALSE(mutex.Owned());
  EXPECT_EQ(mutex.FullName(), std::wstring(L"Global\\") + kName);

  // The "\" of the global prefix is escaped in the file name.
  const fs::path folder = InRoot("/run/qv");
  const fs::path file = folder / "Global%5C.{5ead623c-dfcd-474d-8e3c-e6978cac039e}";
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 01777u);
  ASSERT_EQ(::stat(file.c_str(), &status), 0) << file;
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0666u);
}

TEST_F(NamedMutexTest, TwoObjectsOfOneProcessExcludeEachOther) {
  NamedMutex first(kName);
  NamedMutex second(kName);
  EXPECT_TRUE(first.TryTake());
  EXPECT_TRUE(first.TryTake()) << "taking a mutex one owns again succeeds";
  EXPECT_FALSE(second.TryTake());
  EXPECT_FALSE(second.Owned());

  first.Release();
  EXPECT_FALSE(first.Owned());
  EXPECT_TRUE(second.TryTake());
  EXPECT_FALSE(first.TryTake());

  {
    NamedMutex third(kName, /*takeAtCreation=*/false);
    EXPECT_FALSE(third.TryTake());
  }
  second.Release();
  NamedMutex taken(kName, /*takeAtCreation=*/true);
  EXPECT_TRUE(taken.Owned());
}

TEST_F(NamedMutexTest, DestructionReleasesTheMutex) {
  NamedMutex waiting(kName);
  {
    NamedMutex holder(kName);
    ASSERT_TRUE(holder.TryTake());
    EXPECT_FALSE(waiting.TryTake());
  }
  EXPECT_TRUE(waiting.TryTake());
}

TEST_F(NamedMutexTest, NamesAndNamespacesAreDistinct) {
  NamedMutex global(kName);
  NamedMutex local(kName, false, /*global=*/false);
  NamedMutex other(L"Global\\other/name");
  ASSERT_TRUE(global.TryTake());
  EXPECT_TRUE(local.TryTake()) << "a per-user name is another object";
  EXPECT_TRUE(other.TryTake());
  EXPECT_EQ(local.FullName(), kName);
  // "/" and "\" never reach the file system as separators.
  EXPECT_TRUE(fs::exists(InRoot("/run/qv/Global%5CGlobal%5Cother%2Fname")));
}

TEST_F(NamedMutexTest, ASecondProcessCannotTakeAHeldMutex) {
  NamedMutex mine(kName);
  ASSERT_TRUE(mine.TryTake());
  MutexChild child(kName);
  EXPECT_FALSE(child.Took());
  child.Finish();
  EXPECT_TRUE(mine.Owned());
}

// The holder ends without releasing: by exiting, or killed with SIGKILL. The
// kernel drops its lock and the mutex counts as abandoned, hence taken.
TEST_F(NamedMutexTest, AHolderThatEndsLeavesTheMutexToTheNextProcess) {
  for (const bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "exited");
    NamedMutex mine(kName);
    MutexChild child(kName);
    ASSERT_TRUE(child.Took());
    EXPECT_FALSE(mine.TryTake());
    if (kill)
      child.Kill();
    else
      child.Finish();
    EXPECT_TRUE(mine.TryTake());
  }
}

// Something other than a regular file in place of the lock file (put there by
// another user of the shared folder) is never followed or waited on: the
// mutex has no handle and cannot be taken.
TEST_F(NamedMutexTest, ForeignObjectsInPlaceOfTheLockFileAreRefused) {
  const fs::path folder = InRoot("/run/qv");
  const fs::path target = Root() / "target";
  WriteFile(target, "x");
  struct Case {
    const char* what;
    void (*make)(const fs::path& file, const fs::path& target);
  };
  const Case cases[] = {
      {"symbolic link", [](const fs::path& file, const fs::path& to) { fs::create_symlink(to, file); }},
      {"dangling link", [](const fs::path& file, const fs::path& to) { fs::create_symlink(to / "missing", file); }},
      {"fifo", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }},
      {"folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring name = L"hostile" + std::to_wstring(n++);
    fs::create_directories(folder);
    c.make(folder / ("Global%5C" + std::string(name.begin(), name.end())), target);
    NamedMutex mutex(name);
    EXPECT_FALSE(mutex.HasHandle());
    EXPECT_FALSE(mutex.TryTake());
  }
  EXPECT_FALSE(fs::exists(target.string() + "/missing"));
  EXPECT_EQ(ReadFile(target), "x");
}

}  // namespace
