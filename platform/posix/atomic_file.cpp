// Linux: whole-file writes through a new file renamed over the target.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/file_descriptor.h"

namespace platform {

// Gives readers either the old content or the new, never a partial file: the bytes go into a
// hidden sibling named after the target, get their mode and reach the disk, and only then does one
// rename replace the target. On any failure the sibling is unlinked and `ec` keeps the first
// error.
bool WriteFileAtomically(const boost::filesystem::path& target, const std::vector<std::uint8_t>& bytes,
                         std::uint32_t mode, std::error_code& ec) {
  ec.clear();
  boost::filesystem::path folder = target.parent_path();
  // A bare file name lives in the current folder; the sibling must share the target's folder so
  // that the rename stays within one file system.
  if (folder.empty()) folder = ".";
  // mkostemp creates the name exclusively, readable by the owner only.
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  posix::FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!out.Valid()) {
    ec = posix::ErrnoCode(errno);
    return false;
  }
  bool ok = posix::WriteAll(out.Get(), bytes.data(), bytes.size(), ec);
  // mkostemp leaves the file at 0600, so the wanted bits (masked to 07777) come afterwards; fsync
  // precedes the rename so the new name never points at unwritten data.
  if (ok && (::fchmod(out.Get(), static_cast<mode_t>(mode & 07777)) != 0 || ::fsync(out.Get()) != 0)) {
    ec = posix::ErrnoCode(errno);
    ok = false;
  }
  // A close error only counts when nothing failed before, so an earlier `ec` is not overwritten.
  if (!out.Close() && ok) {
    ec = posix::ErrnoCode(errno);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ec = posix::ErrnoCode(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace platform
