// Linux: resources live in a block appended to the ELF file, which the loader ignores.
//
// Layout of the block, all integers little-endian, offsets relative to the
// first byte of the block:
//
//   [padding][data of each entry][padding][directory][trailer]
//
//   directory entry, 28 bytes:  u32 type, u32 name, u16 language,
//                               u16 reserved (0), u64 offset, u64 size
//   trailer, 32 bytes, the last bytes of the file:
//                               u64 block size (from its first byte to the end of the file),
//                               u64 directory offset, u32 entry count,
//                               u32 format version (1), 8 bytes magic "QVRSRC\r\n"
//
// The directory ends where the trailer begins. Entry data lies before the
// directory, entries never overlap, and the same type, name and language
// never appear twice. Entry data starts at file offsets that are multiples of
// 16, so a mapped resource is aligned in memory as well.
#include "platform/resources.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <set>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

namespace platform {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'V', 'R', 'S', 'R', 'C', '\r', '\n'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint64_t kTrailerSize = 32;
constexpr std::uint64_t kDirectoryEntrySize = 28;
constexpr std::uint64_t kDataAlignment = 16;

std::error_code SystemError(int error) { return {error, std::generic_category()}; }
std::error_code Malformed() { return std::make_error_code(std::errc::invalid_argument); }

template <typename T>
T ReadLe(const std::uint8_t* p) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return value;
}

template <typename T>
void AppendLe(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct DirectoryEntry {
  std::uint32_t type = 0;
  std::uint32_t name = 0;
  std::uint16_t language = 0;
  std::uint64_t offset = 0;  // from the start of the file, once located
  std::uint64_t size = 0;
};

// Where the program ends and what the block holds.
struct BlockLayout {
  std::uint64_t programSize = 0;
  std::vector<DirectoryEntry> entries;
};

// Finds and checks the block at the end of `size` bytes. No magic at the end
// means no block; anything inconsistent behind the magic is refused.
bool LocateBlock(const std::uint8_t* data, std::uint64_t size, BlockLayout& layout, std::error_code& ec) {
  layout = BlockLayout{size, {}};
  if (size < kTrailerSize) return true;
  const std::uint8_t* trailer = data + (size - kTrailerSize);
  if (!std::equal(kMagic.begin(), kMagic.end(), trailer + 24)) return true;

  const auto blockSize = ReadLe<std::uint64_t>(trailer);
  const auto directoryOffset = ReadLe<std::uint64_t>(trailer + 8);
  const auto count = ReadLe<std::uint32_t>(trailer + 16);
  const auto version = ReadLe<std::uint32_t>(trailer + 20);
  if (version != kFormatVersion || blockSize < kTrailerSize || blockSize > size) {
    ec = Malformed();
    return false;
  }
  const std::uint64_t room = blockSize - kTrailerSize;
  if (count > room / kDirectoryEntrySize || directoryOffset != room - count * kDirectoryEntrySize) {
    ec = Malformed();
    return false;
  }
  const std::uint64_t blockStart = size - blockSize;
  const std::uint8_t* directory = data + blockStart + directoryOffset;
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>> seen;
  std::vector<DirectoryEntry> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = directory + i * kDirectoryEntrySize;
    DirectoryEntry e;
    e.type = ReadLe<std::uint32_t>(p);
    e.name = ReadLe<std::uint32_t>(p + 4);
    e.language = ReadLe<std::uint16_t>(p + 8);
    const auto reserved = ReadLe<std::uint16_t>(p + 10);
    const auto offset = ReadLe<std::uint64_t>(p + 12);
    e.size = ReadLe<std::uint64_t>(p + 20);
    // Offsets and sizes are checked without ever adding two untrusted values.
    if (reserved != 0 || offset > directoryOffset || e.size > directoryOffset - offset ||
        !seen.emplace(e.type, e.name, e.language).second) {
      ec = Malformed();
      return false;
    }
    e.offset = blockStart + offset;
    entries.push_back(e);
  }
  std::vector<const DirectoryEntry*> byOffset;
  for (const auto& e : entries)
    if (e.size > 0) byOffset.push_back(&e);
  std::sort(byOffset.begin(), byOffset.end(),
            [](const DirectoryEntry* a, const DirectoryEntry* b) { return a->offset < b->offset; });
  for (std::size_t i = 1; i < byOffset.size(); ++i) {
    if (byOffset[i]->offset - byOffset[i - 1]->offset < byOffset[i - 1]->size) {
      ec = Malformed();
      return false;
    }
  }
  layout.programSize = blockStart;
  layout.entries = std::move(entries);
  return true;
}

// Builds a block for `entries`, to follow `programSize` bytes of program.
bool BuildBlock(std::uint64_t programSize, const std::vector<ResourceEntry>& entries,
                std::vector<std::uint8_t>& block, std::error_code& ec) {
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>> seen;
  for (const auto& e : entries) {
    if (!seen.emplace(e.type, e.name, e.language).second) {
      ec = std::make_error_code(std::errc::invalid_argument);
      return false;
    }
  }
  if (entries.size() > std::numeric_limits<std::uint32_t>::max()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  block.clear();
  auto padTo = [&](std::uint64_t alignment) {
    while ((programSize + block.size()) % alignment != 0) block.push_back(0);
  };
  std::vector<std::uint64_t> offsets;
  for (const auto& e : entries) {
    padTo(kDataAlignment);
    offsets.push_back(block.size());
    block.insert(block.end(), e.data.begin(), e.data.end());
  }
  padTo(8);
  const std::uint64_t directoryOffset = block.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    AppendLe<std::uint32_t>(block, entries[i].type);
    AppendLe<std::uint32_t>(block, entries[i].name);
    AppendLe<std::uint16_t>(block, entries[i].language);
    AppendLe<std::uint16_t>(block, 0);
    AppendLe<std::uint64_t>(block, offsets[i]);
    AppendLe<std::uint64_t>(block, entries[i].data.size());
  }
  AppendLe<std::uint64_t>(block, block.size() + kTrailerSize);
  AppendLe<std::uint64_t>(block, directoryOffset);
  AppendLe<std::uint32_t>(block, static_cast<std::uint32_t>(entries.size()));
  AppendLe<std::uint32_t>(block, kFormatVersion);
  block.insert(block.end(), kMagic.begin(), kMagic.end());
  return true;
}

// An open file descriptor, closed when the object goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the error close gives (a late write error on some file systems).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A read-only private mapping of a whole regular file.
class Mapping {
 public:
  Mapping() = default;
  ~Mapping() {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  // Maps the file behind `fd`; `info` receives its status.
  bool Map(int fd, struct stat& info, std::error_code& ec) {
    if (::fstat(fd, &info) != 0) {
      ec = SystemError(errno);
      return false;
    }
    if (S_ISDIR(info.st_mode)) {
      ec = SystemError(EISDIR);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      ec = Malformed();
      return false;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ == 0) return true;
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      ec = SystemError(errno);
      size_ = 0;
      return false;
    }
    data_ = static_cast<const std::uint8_t*>(p);
    return true;
  }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, std::error_code& ec) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = SystemError(errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

struct ResourceFile::Impl {
  Mapping mapping;
  BlockLayout layout;
};

ResourceFile::ResourceFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ResourceFile::~ResourceFile() = default;

std::unique_ptr<ResourceFile> ResourceFile::Open(const boost::filesystem::path& file, std::error_code& ec) {
  ec.clear();
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    ec = SystemError(errno);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  struct stat info {};
  if (!impl->mapping.Map(fd.get(), info, ec)) return nullptr;
  if (!LocateBlock(impl->mapping.data(), impl->mapping.size(), impl->layout, ec)) return nullptr;
  return std::unique_ptr<ResourceFile>(new ResourceFile(std::move(impl)));
}

const ResourceFile* ResourceFile::Self() {
  // /proc/self/exe names the very file that was started, even when it has
  // been renamed or replaced on disk since.
  static const std::unique_ptr<ResourceFile> self = [] {
    std::error_code ec;
    return Open("/proc/self/exe", ec);
  }();
  return self.get();
}

std::optional<ResourceFile::View> ResourceFile::Find(std::uint32_t type, std::uint32_t name) const {
  for (const auto& e : impl_->layout.entries) {
    if (e.type == type && e.name == name)
      return View{impl_->mapping.data() + e.offset, static_cast<std::size_t>(e.size)};
  }
  return std::nullopt;
}

std::vector<ResourceEntry> ResourceFile::Entries() const {
  std::vector<ResourceEntry> result;
  for (const auto& e : impl_->layout.entries) {
    const std::uint8_t* p = impl_->mapping.data() + e.offset;
    result.push_back({e.type, e.name, e.language, std::vector<std::uint8_t>(p, p + e.size)});
  }
  return result;
}

std::size_t ResourceFile::Count() const { return impl_->layout.entries.size(); }

bool WriteResources(const boost::filesystem::path& file, const std::vector<ResourceEntry>& entries,
                    std::error_code& ec) {
  ec.clear();
  // Replace the file a link names, not the link itself.
  boost::system::error_code bec;
  const boost::filesystem::path target = boost::filesystem::canonical(file, bec);
  if (bec) {
    ec = SystemError(bec.value());
    return false;
  }

  FileDescriptor source(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) {
    ec = SystemError(errno);
    return false;
  }
  Mapping mapping;
  struct stat info {};
  if (!mapping.Map(source.get(), info, ec)) return false;
  BlockLayout layout;
  if (!LocateBlock(mapping.data(), mapping.size(), layout, ec)) return false;
  std::vector<std::uint8_t> block;
  if (!entries.empty() && !BuildBlock(layout.programSize, entries, block, ec)) return false;

  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) {
    ec = SystemError(errno);
    return false;
  }
  const bool written = WriteAll(out.get(), mapping.data(), layout.programSize, ec) &&
                       WriteAll(out.get(), block.data(), block.size(), ec);
  bool ok = written;
  if (ok && ::fchmod(out.get(), info.st_mode & 07777) != 0) {
    ec = SystemError(errno);
    ok = false;
  }
  if (ok && ::fsync(out.get()) != 0) {
    ec = SystemError(errno);
    ok = false;
  }
  if (!out.Close() && ok) {
    ec = SystemError(errno);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ec = SystemError(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

boost::filesystem::path SelfExecutablePath() {
  boost::system::error_code ec;
  return boost::filesystem::read_symlink("/proc/self/exe", ec);
}

}  // namespace platform
