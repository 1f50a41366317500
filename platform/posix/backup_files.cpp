// Linux: backups in the shared temporary directory, created exclusively.
#include "platform/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/machine_root.h"
#include "platform/posix/file_descriptor.h"
#include "platform/text.h"

namespace fs = boost::filesystem;

namespace platform {
namespace {

using posix::ErrnoCode;
using posix::FileDescriptor;

// Backup names carry a hexadecimal number of four digits.
constexpr unsigned kNameCount = 0x10000;

std::string BackupName(unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%04x.tmp", BackupPrefix, number % kNameCount);
  return name;
}

unsigned FirstNumber() { return std::random_device{}() % kNameCount; }

// Tries the backup names of `folder` in turn until `create` makes one that
// did not exist; `create` answers 0, or the errno of its failure.
template <class Create>
std::optional<fs::path> CreateUnique(const fs::path& folder, std::error_code& ec, Create create) {
  const unsigned first = FirstNumber();
  for (unsigned i = 0; i < kNameCount; ++i) {
    const fs::path path = folder / BackupName(first + i);
    const int error = create(path);
    if (error == 0) return path;
    if (error != EEXIST) {
      ec = ErrnoCode(error);
      return std::nullopt;
    }
  }
  ec = ErrnoCode(EEXIST);
  return std::nullopt;
}

// A new, empty regular file of the owner only, and its descriptor.
struct Placeholder {
  fs::path path;
  FileDescriptor fd;
};

std::optional<Placeholder> CreatePlaceholder(const fs::path& folder, std::error_code& ec) {
  Placeholder placeholder;
  std::optional<fs::path> path = CreateUnique(folder, ec, [&](const fs::path& candidate) {
    // O_EXCL with O_NOFOLLOW: a name someone else made, a link included, is never used.
    placeholder.fd = FileDescriptor(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return placeholder.fd.Valid() ? 0 : errno;
  });
  if (!path) return std::nullopt;
  placeholder.path = *path;
  return placeholder;
}

// A new symbolic link in `folder` pointing where `linkTarget` says; a link
// is created exclusively by its nature.
std::optional<fs::path> CreateUniqueLink(const fs::path& folder, const std::string& linkTarget,
                                         std::error_code& ec) {
  return CreateUnique(folder, ec, [&](const fs::path& candidate) {
    return ::symlink(linkTarget.c_str(), candidate.c_str()) == 0 ? 0 : errno;
  });
}

std::optional<std::string> ReadLink(const fs::path& path, std::error_code& ec) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
    ec = ErrnoCode(n < 0 ? errno : ENAMETOOLONG);
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(n));
  return target;
}

bool Stat(const fs::path& path, struct stat& info, std::error_code& ec) {
  if (::lstat(path.c_str(), &info) == 0) return true;
  ec = ErrnoCode(errno);
  return false;
}

// Only regular files and links are backed up; a folder stands in the way.
bool CheckKind(const struct stat& info, std::error_code& ec) {
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return true;
  ec = ErrnoCode(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  return false;
}

std::optional<Backup> CopyLink(const fs::path& source, const fs::path& folder, std::error_code& ec) {
  const std::optional<std::string> linkTarget = ReadLink(source, ec);
  if (!linkTarget) return std::nullopt;
  std::optional<fs::path> link = CreateUniqueLink(folder, *linkTarget, ec);
  if (!link) return std::nullopt;
  return Backup{*link, 0};
}

std::optional<Backup> MoveLink(const fs::path& source, const fs::path& folder, std::error_code& ec) {
  std::optional<Placeholder> placeholder = CreatePlaceholder(folder, ec);
  if (!placeholder) return std::nullopt;
  placeholder->fd.Close();
  // The link replaces the placeholder, a name that is ours.
  if (::rename(source.c_str(), placeholder->path.c_str()) == 0) return Backup{placeholder->path, 0};
  const int error = errno;
  ::unlink(placeholder->path.c_str());
  if (error != EXDEV) {
    ec = ErrnoCode(error);
    return std::nullopt;
  }
  std::optional<Backup> copy = CopyLink(source, folder, ec);
  if (copy && ::unlink(source.c_str()) != 0) {
    ec = ErrnoCode(errno);
    ::unlink(copy->Path.c_str());
    return std::nullopt;
  }
  return copy;
}

// Copies the regular file `source` into a new placeholder, mode 0600.
std::optional<Backup> CopyRegular(const fs::path& source, const struct stat& info, const fs::path& folder,
                                  std::error_code& ec) {
  FileDescriptor from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!from.Valid()) {
    ec = ErrnoCode(errno);
    return std::nullopt;
  }
  std::optional<Placeholder> placeholder = CreatePlaceholder(folder, ec);
  if (!placeholder) return std::nullopt;
  if (!posix::CopyInto(from.Get(), placeholder->fd.Get(), info, 0600, ec) || !placeholder->fd.Close()) {
    if (!ec) ec = ErrnoCode(errno);
    ::unlink(placeholder->path.c_str());
    return std::nullopt;
  }
  return Backup{placeholder->path, info.st_mode & 07777u};
}

}  // namespace

std::optional<fs::path> TemporaryDirectory() {
  std::optional<fs::path> folder = EnvironmentPath("TMPDIR");
  if (!folder) folder = MachinePath("/tmp");
  if (ToUtf16(folder->wstring()).size() > MaxTemporaryDirectoryLength) return std::nullopt;
  return folder;
}

std::optional<Backup> MoveToBackup(const fs::path& source, const fs::path& folder, std::error_code& ec) {
  ec.clear();
  struct stat info {};
  if (!Stat(source, info, ec) || !CheckKind(info, ec)) return std::nullopt;
  if (S_ISLNK(info.st_mode)) return MoveLink(source, folder, ec);

  const mode_t mode = info.st_mode & 07777;
  std::optional<Placeholder> placeholder = CreatePlaceholder(folder, ec);
  if (!placeholder) return std::nullopt;
  // Owner only before the file enters the shared folder: it may come from a
  // folder that nobody else could enter.
  if (::chmod(source.c_str(), 0600) != 0) {
    ec = ErrnoCode(errno);
    ::unlink(placeholder->path.c_str());
    return std::nullopt;
  }
  if (::rename(source.c_str(), placeholder->path.c_str()) == 0) return Backup{placeholder->path, mode};

  int error = errno;
  if (error == EXDEV) {
    // Another file system: the copy is complete and on disk before the
    // original goes.
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (from.Valid() && posix::CopyInto(from.Get(), placeholder->fd.Get(), info, 0600, ec) &&
        placeholder->fd.Close() && ::unlink(source.c_str()) == 0)
      return Backup{placeholder->path, mode};
    error = ec ? ec.value() : errno;
  }
  ::unlink(placeholder->path.c_str());
  ::chmod(source.c_str(), mode);
  ec = ErrnoCode(error);
  return std::nullopt;
}

std::optional<Backup> CopyToBackup(const fs::path& source, const fs::path& folder, std::error_code& ec) {
  ec.clear();
  struct stat info {};
  if (!Stat(source, info, ec) || !CheckKind(info, ec)) return std::nullopt;
  if (S_ISLNK(info.st_mode)) return CopyLink(source, folder, ec);
  return CopyRegular(source, info, folder, ec);
}

std::optional<fs::path> FreeBackupName(const fs::path& folder, std::error_code& ec) {
  ec.clear();
  std::optional<Placeholder> placeholder = CreatePlaceholder(folder, ec);
  if (!placeholder) return std::nullopt;
  placeholder->fd.Close();
  if (::unlink(placeholder->path.c_str()) != 0) {
    ec = ErrnoCode(errno);
    return std::nullopt;
  }
  return placeholder->path;
}

bool RestoreBackup(const fs::path& backup, const fs::path& target, std::uint32_t mode, std::error_code& ec) {
  ec.clear();
  struct stat info {};
  if (!Stat(backup, info, ec) || !CheckKind(info, ec)) return false;
  // Held open so that the permission bits go to this file, wherever it is then.
  FileDescriptor from;
  if (S_ISREG(info.st_mode)) {
    from = FileDescriptor(::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.Valid()) {
      ec = ErrnoCode(errno);
      return false;
    }
  }
  if (::rename(backup.c_str(), target.c_str()) == 0) {
    if (from.Valid() && ::fchmod(from.Get(), static_cast<mode_t>(mode & 07777)) != 0) {
      ec = ErrnoCode(errno);
      return false;
    }
    return true;
  }
  if (errno != EXDEV) {
    ec = ErrnoCode(errno);
    return false;
  }

  // Another file system: a complete copy beside the target takes its place
  // in one rename, and only then does the backup go.
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  fs::path temporary;
  if (S_ISLNK(info.st_mode)) {
    const std::optional<std::string> linkTarget = ReadLink(backup, ec);
    if (!linkTarget) return false;
    std::optional<fs::path> link = CreateUniqueLink(folder, *linkTarget, ec);
    if (!link) return false;
    temporary = *link;
  } else {
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    FileDescriptor to(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!to.Valid()) {
      ec = ErrnoCode(errno);
      return false;
    }
    temporary = pattern;
    if (!posix::CopyInto(from.Get(), to.Get(), info, static_cast<mode_t>(mode), ec) || !to.Close()) {
      if (!ec) ec = ErrnoCode(errno);
      ::unlink(temporary.c_str());
      return false;
    }
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ec = ErrnoCode(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  ::unlink(backup.c_str());
  return true;
}

bool RemoveFile(const fs::path& path, std::error_code& ec) {
  ec.clear();
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  ec = ErrnoCode(errno);
  return false;
}

}  // namespace platform
