// Linux: named counters as flock-held holder files under <machine root>/run/qv/.
#include "platform/named_semaphore.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/named_objects.h"

namespace platform {
namespace {

using posix::FileDescriptor;

// Never follow a link, never block on a FIFO someone put in our place.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr int kCreateAttempts = 8;

int Flock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// A name no other holder file has: the process id and 64 random bits.
std::string NewHolderName(const std::string& prefix) {
  static std::mt19937_64 generator{std::random_device{}()};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%ld.%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(generator()));
  return prefix + suffix;
}

// Whether `name` in `folder` is still the file open as `fd`: a counter may
// have taken a fresh, not yet locked file for a stale one and removed it.
bool StillLinked(int folder, const std::string& name, int fd) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && open.st_nlink > 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

}  // namespace

struct NamedSemaphore::Handle {
  struct Count {
    std::string name;
    FileDescriptor fd;  // holds the exclusive lock
  };

  Handle(int folderFd, std::string holderPrefix) : folder(folderFd), prefix(std::move(holderPrefix)) {}

  // Counts the holder files whose lock someone holds, removing stale ones.
  bool CountHolders(std::uint32_t& count) const {
    FileDescriptor listing(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.Valid()) return false;
    DIR* directory = ::fdopendir(listing.Get());
    if (directory == nullptr) return false;
    listing.Release();  // now owned by `directory`
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory)) {
      const std::string name = entry->d_name;
      if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    ::closedir(directory);

    count = 0;
    for (const std::string& name : names) {
      FileDescriptor fd(::openat(folder.Get(), name.c_str(), kOpenFlags));
      struct stat status {};
      if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
      if (Flock(fd.Get(), LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it: its holder has ended. Removing it while we hold
        // the lock is safe, since a holder always checks after locking that
        // its file is still linked.
        ::unlinkat(folder.Get(), name.c_str(), 0);
      } else if (errno == EWOULDBLOCK) {
        ++count;
      }
    }
    return true;
  }

  // Creates and locks a new holder file.
  bool AddCount() {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      std::string name = NewHolderName(prefix);
      FileDescriptor fd(::openat(folder.Get(), name.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0444));
      if (!fd.Valid()) {
        if (errno == EEXIST) continue;
        return false;
      }
      ::fchmod(fd.Get(), 0444);  // past the umask: every counter must open it
      // A counter that opened the file before it was locked takes it for
      // stale and removes it; anyone else holding a lock on it has no
      // business there. Either way the name is given up for another.
      if (Flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        ::unlinkat(folder.Get(), name.c_str(), 0);
        continue;
      }
      if (!StillLinked(folder.Get(), name, fd.Get())) continue;
      counts.push_back({std::move(name), std::move(fd)});
      return true;
    }
    return false;
  }

  // Gives back the newest own count; in a forked child the files belong to
  // the parent, so only the descriptor is closed.
  bool TakeCount() {
    if (counts.empty()) return false;
    if (::getpid() == owner) ::unlinkat(folder.Get(), counts.back().name.c_str(), 0);
    counts.pop_back();
    return true;
  }

  FileDescriptor folder;
  std::string prefix;  // object file name + "#"
  pid_t owner = ::getpid();
  std::vector<Count> counts;
};

NamedSemaphore::NamedSemaphore(std::wstring_view name, bool global)
    : fullName_(posix::NamedObjectFullName(name, global)) {
  FileDescriptor folder(posix::OpenNamedObjectFolder());
  // "#" never appears in an object's file name (it would be escaped), so
  // holder files of different objects cannot be mistaken for each other.
  if (folder.Valid()) handle_ = std::make_unique<Handle>(folder.Release(), posix::NamedObjectFileName(name, global) + "#");
}

NamedSemaphore::~NamedSemaphore() {
  if (handle_)
    while (handle_->TakeCount()) {
    }
}

bool NamedSemaphore::Release(std::uint32_t* previousCount) {
  if (!handle_) return false;
  std::uint32_t count = 0;
  if (!handle_->CountHolders(count) || count >= 0x7FFFFFFF) return false;
  if (!handle_->AddCount()) return false;
  if (previousCount != nullptr) *previousCount = count;
  return true;
}

bool NamedSemaphore::TryTake() { return handle_ && handle_->TakeCount(); }

std::uint32_t NamedSemaphore::Held() const { return handle_ ? static_cast<std::uint32_t>(handle_->counts.size()) : 0; }

bool NamedSemaphore::HasHandle() const { return handle_ != nullptr; }

}  // namespace platform
