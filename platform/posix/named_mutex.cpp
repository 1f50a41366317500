// Linux: named mutexes as flock-held lock files under <machine root>/run/qv/.
#include "platform/named_mutex.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/named_objects.h"

namespace platform {
namespace {

// One open descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Opens (creating if needed) the lock file `name` in the folder; -1 on failure.
int OpenLockFile(int folder, const std::string& name) {
  // Never follow a link, never block on a FIFO someone put in our place.
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::openat(folder, name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      ::fchmod(fd, 0666);  // past the umask: other users must open it too
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = ::openat(folder, name.c_str(), kFlags);
    if (fd >= 0) return fd;
    if (errno != ENOENT) return -1;  // removed between the two calls: try again
  }
  return -1;
}

}  // namespace

struct NamedMutex::Handle {
  explicit Handle(int descriptor) : fd(descriptor) {}
  Descriptor fd;
};

NamedMutex::NamedMutex(std::wstring_view name, bool takeAtCreation, bool global)
    : fullName_(posix::NamedObjectFullName(name, global)) {
  const std::string fileName = posix::NamedObjectFileName(name, global);
  Descriptor folder(posix::OpenNamedObjectFolder());
  if (folder.Get() >= 0) {
    Descriptor file(OpenLockFile(folder.Get(), fileName));
    struct stat status {};
    if (file.Get() >= 0 && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode))
      handle_ = std::make_unique<Handle>(file.Release());
  }
  if (takeAtCreation) TryTake();
}

NamedMutex::~NamedMutex() { Release(); }

bool NamedMutex::HasHandle() const { return handle_ != nullptr; }

bool NamedMutex::TryTake() {
  if (!handle_) return false;
  if (owned_) return true;
  int result;
  do {
    result = ::flock(handle_->fd.Get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  owned_ = (result == 0);
  return owned_;
}

void NamedMutex::Release() {
  if (owned_ && handle_) ::flock(handle_->fd.Get(), LOCK_UN);
  owned_ = false;
}

}  // namespace platform
