// Linux: named mutexes as flock-held lock files under <machine root>/run/qv/.
#include "platform/named_mutex.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "platform/machine_root.h"
#include "platform/text.h"

namespace platform {
namespace fs = boost::filesystem;

namespace {

constexpr wchar_t kGlobalPrefix[] = L"Global\\";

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

// A file name that stands for the object name: letters, digits and ".{}_-"
// are kept, every other byte of its UTF-8 form becomes %XX, so that "\", "/"
// and control characters never reach the file system.
std::string EscapedFileName(std::wstring_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : ToUtf8(name)) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '{' || c == '}' || c == '_' || c == '-';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// The shared lock folder, created world-writable and sticky (like /tmp) so
// that every user can add lock files but none can remove another's.
int OpenLockFolder() {
  const fs::path folder = MachinePath("/run/qv");
  boost::system::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 01777) == 0) ::chmod(folder.c_str(), 01777);  // past the umask
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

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

NamedMutex::NamedMutex(std::wstring_view name, bool takeAtCreation, bool global) {
  std::string fileName;
  if (global) {
    fullName_ = kGlobalPrefix;
    fullName_ += name;
    fileName = EscapedFileName(fullName_);
  } else {
    // A per-user name: the user id keeps users apart in the shared folder.
    fullName_ = name;
    fileName = "Local." + std::to_string(::geteuid()) + "." + EscapedFileName(name);
  }
  Descriptor folder(OpenLockFolder());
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
