// Linux: owned file descriptors and content copies.
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::posix {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// The self-check matters: without it the descriptor would be closed and then taken back from
// itself, leaving a closed number held as valid.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

// Release comes first, so the object is empty even when close fails and the number is never closed
// twice; an empty object closes successfully.
bool FileDescriptor::Close() {
  const int fd = Release();
  return fd < 0 || ::close(fd) == 0;
}

std::error_code ErrnoCode(int error) { return {error, std::generic_category()}; }

// write may take fewer bytes than asked or be interrupted; the loop advances past what was written
// and retries EINTR until every byte is out.
bool WriteAll(int fd, const void* data, std::size_t size, std::error_code& ec) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = ErrnoCode(errno);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reading stops at end of file (read returns 0); an interrupted read is retried rather than
// treated as failure.
bool CopyInto(int from, int to, const struct stat& info, mode_t mode, std::error_code& ec) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = ErrnoCode(errno);
      return false;
    }
    if (!WriteAll(to, buffer, static_cast<std::size_t>(n), ec)) return false;
  }
  // Only root may give the file back its owner; anyone else keeps the copy
  // as their own, which is all they can do.
  if (::fchown(to, info.st_uid, info.st_gid) != 0 && errno != EPERM) {
    ec = ErrnoCode(errno);
    return false;
  }
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ::futimens(to, times);
  // The permission bits go on after fchown, because a change of owner can clear set-user-ID and
  // set-group-ID bits; fsync comes last so the finished file is on disk.
  if (::fchmod(to, mode & 07777) != 0 || ::fsync(to) != 0) {
    ec = ErrnoCode(errno);
    return false;
  }
  return true;
}

}  // namespace platform::posix
