// Linux: encoding of registry key backups and their exclusive files.
#include "platform/posix/registry_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/crc.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/posix/registry_names.h"
#include "platform/text.h"

namespace platform::registry {
namespace {

// DecodeSavedKey compares these bytes one by one before it looks at anything else in a save.
constexpr char kMark[8] = {'Q', 'V', 'R', 'G', 'S', 'A', 'V', 'E'};
constexpr std::uint32_t kVersion = 1;
// Far above any real key; keeps a damaged size from asking for absurd memory.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

// Encoding and decoding both call this, so they compute the checksum the same way.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  boost::crc_32_type crc;
  crc.process_bytes(data, size);
  return crc.checksum();
}

class Writer {
 public:
  // Appends four bytes, lowest first: 0x01020304 becomes 04 03 02 01.
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  // A u32 byte count followed by the bytes unchanged; an empty vector writes only the four bytes
  // of its zero count.
  void Bytes(const std::vector<std::uint8_t>& bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  void Name(const std::wstring& name) { Bytes(ToUtf16LeBytes(name)); }
  // Values come first, then subkeys, with each subkey's name just before its content; the name of
  // `key` itself is never written.
  void Key(const SavedKey& key) {
    U32(static_cast<std::uint32_t>(key.values.size()));
    for (const SavedValue& v : key.values) {
      Name(v.name);
      U32(v.value.type);
      Bytes(v.value.data);
    }
    U32(static_cast<std::uint32_t>(key.subkeys.size()));
    for (const SavedKey& sub : key.subkeys) {
      Name(sub.name);
      Key(sub);
    }
  }
  std::vector<std::uint8_t> out;
};

// Reads from a byte range; every read checks the bytes that are left.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  bool U32(std::uint32_t& v) {
    if (end_ - p_ < 4) return false;
    v = static_cast<std::uint32_t>(p_[0]) | static_cast<std::uint32_t>(p_[1]) << 8 |
        static_cast<std::uint32_t>(p_[2]) << 16 | static_cast<std::uint32_t>(p_[3]) << 24;
    p_ += 4;
    return true;
  }
  bool Bytes(std::vector<std::uint8_t>& bytes) {
    std::uint32_t size;
    // The declared size is compared with the bytes left before anything is copied, so a damaged
    // count cannot read past the end.
    if (!U32(size) || static_cast<std::size_t>(end_ - p_) < size) return false;
    bytes.assign(p_, p_ + size);
    p_ += size;
    return true;
  }
  // A name must be valid UTF-16LE that decodes without replacement.
  bool Name(std::wstring& name) {
    std::vector<std::uint8_t> bytes;
    // UTF-16LE has two bytes per unit, so an odd count is refused before decoding.
    if (!Bytes(bytes) || bytes.size() % 2 != 0) return false;
    name = FromUtf16LeBytes(bytes.data(), bytes.size());
    return ToUtf16LeBytes(name) == bytes;
  }
  // Fills `key` as it reads and leaves a partial tree on failure, which is why DecodeSavedKey
  // decodes into a local.
  bool Key(SavedKey& key, std::size_t depth) {
    std::uint32_t count;
    // A second name that folds like an earlier one in the same key makes the save invalid, as the
    // database's unique folded names require.
    std::set<std::string> seen;
    if (!U32(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      SavedValue v;
      if (!Name(v.name) || !IsValidValueName(v.name) || !seen.insert(FoldName(v.name)).second) return false;
      if (!U32(v.value.type) || !Bytes(v.value.data)) return false;
      key.values.push_back(std::move(v));
    }
    seen.clear();
    if (!U32(count)) return false;
    // Refusing subkeys at kMaxDepth bounds the recursion of Key, whatever nesting a damaged file
    // claims.
    if (count > 0 && depth == kMaxDepth) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      SavedKey sub;
      if (!Name(sub.name) || !IsValidKeyName(sub.name) || !seen.insert(FoldName(sub.name)).second) return false;
      if (!Key(sub, depth + 1)) return false;
      key.subkeys.push_back(std::move(sub));
    }
    return true;
  }
  bool AtEnd() const { return p_ == end_; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Reads errno, so call it right after the failing call, before anything else can change errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

// Counts levels on the longest path down: a key whose only subkey has one subkey of its own gives
// 2.
std::size_t TreeDepth(const SavedKey& key) {
  std::size_t depth = 0;
  for (const SavedKey& sub : key.subkeys) depth = std::max(depth, 1 + TreeDepth(sub));
  return depth;
}

std::vector<std::uint8_t> EncodeSavedKey(const SavedKey& key) {
  Writer w;
  w.out.assign(std::begin(kMark), std::end(kMark));
  w.U32(kVersion);
  w.Key(key);
  w.U32(Crc32(w.out.data(), w.out.size()));
  return std::move(w.out);
}

bool DecodeSavedKey(const std::vector<std::uint8_t>& bytes, SavedKey& key, std::error_code& ec) {
  // Every early return leaves io_error; it is cleared only once the whole save has been accepted.
  ec = std::make_error_code(std::errc::io_error);
  constexpr std::size_t kFixed = sizeof kMark + 4 + 4;
  if (bytes.size() < kFixed || std::memcmp(bytes.data(), kMark, sizeof kMark) != 0) return false;
  Reader trailer(bytes.data() + bytes.size() - 4, 4);
  std::uint32_t crc = 0;
  trailer.U32(crc);
  if (crc != Crc32(bytes.data(), bytes.size() - 4)) return false;
  // Spans only the bytes between the mark and the CRC, so AtEnd below requires the key content to
  // fill them exactly.
  Reader reader(bytes.data() + sizeof kMark, bytes.size() - sizeof kMark - 4);
  std::uint32_t version = 0;
  if (!reader.U32(version) || version != kVersion) return false;
  SavedKey decoded;
  if (!reader.Key(decoded, 0) || !reader.AtEnd()) return false;
  key = std::move(decoded);
  ec.clear();
  return true;
}

bool WriteNewFile(const boost::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                  std::error_code& ec) {
  // The folder is usually the shared temporary folder: O_EXCL refuses an
  // existing name and, with O_NOFOLLOW, a symbolic link planted there.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // This call created nothing here, so there is nothing to remove.
  if (fd < 0) {
    ec = LastError();
    return false;
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    // write may store fewer bytes than asked; the loop goes on from `done` until every byte is
    // written.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ec = n < 0 ? LastError() : std::make_error_code(std::errc::io_error);
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // Flushes to disk before close, so success means the save has reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ec = LastError();
    ok = false;
  }
  // An error from close is reported only when nothing failed earlier, so `ec` keeps the first
  // error.
  if (::close(fd) != 0 && ok) {
    ec = LastError();
    ok = false;
  }
  // O_EXCL made this call the file's creator, so the removal touches only its own file; an error
  // from unlink is ignored.
  if (!ok) ::unlink(file.c_str());
  return ok;
}

bool ReadWholeFile(const boost::filesystem::path& file, std::vector<std::uint8_t>& bytes, std::error_code& ec) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ec = LastError();
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    ec = LastError();
  } else if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::io_error);
    ok = false;
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
    ec = std::make_error_code(std::errc::file_too_large);
    ok = false;
  }
  // Cleared even when `ok` is already false, so a failed call never leaves old contents in
  // `bytes`.
  bytes.clear();
  std::uint8_t buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ec = LastError();
      ok = false;
    } else if (n == 0) {
      break;
    } else if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
      ec = std::make_error_code(std::errc::file_too_large);
      ok = false;
    } else {
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace platform::registry
