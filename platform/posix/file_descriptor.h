#pragma once
// Linux: an owned file descriptor and the copy helpers that backups and
// atomic writes share.

#include <sys/stat.h>

#include <system_error>

namespace platform::posix {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  // Closes now; false with errno set when close reports an error.
  bool Close();

 private:
  int fd_ = -1;
};

std::error_code ErrnoCode(int error);

// Writes every byte; false with `ec` set otherwise.
bool WriteAll(int fd, const void* data, std::size_t size, std::error_code& ec);

// Copies everything from `from` (at its current position) into `to`, then
// gives `to` the owner (where permitted) and the modification time of
// `info` and the permission bits `mode`, and flushes it to disk.
bool CopyInto(int from, int to, const struct stat& info, mode_t mode, std::error_code& ec);

}  // namespace platform::posix
