#pragma once
// Resources of an executable: typed, numbered blobs that travel inside the
// program file. On Windows they are the PE resources; on Linux a resource
// block appended to the executable (entries of type, name, language, offset
// and size, then a trailer), read in place through a read-only memory map so
// that a large payload is never copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {

// Resource types used by the program, with their Windows numbers.
namespace restype {
inline constexpr std::uint32_t Bitmap = 2;
inline constexpr std::uint32_t Icon = 3;
inline constexpr std::uint32_t Dialog = 5;
inline constexpr std::uint32_t String = 6;
inline constexpr std::uint32_t GroupIcon = 14;
inline constexpr std::uint32_t Version = 16;
inline constexpr std::uint32_t Manifest = 24;
inline constexpr std::uint32_t Payload = 260;
}  // namespace restype

// One resource to write into a file.
struct ResourceEntry {
  std::uint32_t type = 0;
  std::uint32_t name = 0;
  std::uint16_t language = 0;
  std::vector<std::uint8_t> data;
};

// The resources of one file, mapped read-only for as long as the object
// lives. Views returned by Find stay valid for the object's lifetime.
class ResourceFile {
 public:
  ~ResourceFile();
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  // Opens `file` and reads its resource block. A file without a block opens
  // with no resources. A block that is truncated, points outside the file or
  // is otherwise malformed is refused with an error (invalid_argument or
  // io_error); a file that cannot be read gives the system's error.
  static std::unique_ptr<ResourceFile> Open(const boost::filesystem::path& file, std::error_code& ec);
  // The running program's own resources, opened once and kept for the life of
  // the process; nullptr when they cannot be read.
  static const ResourceFile* Self();

  struct View {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
  };
  // The first resource of that type and name (any language), or nothing.
  std::optional<View> Find(std::uint32_t type, std::uint32_t name) const;
  // Every entry, data copied; used by the tools that rewrite a block.
  std::vector<ResourceEntry> Entries() const;

  struct Impl;

 private:
  explicit ResourceFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Replaces the resources of `file` by `entries`, keeping the file's own
// content (the program) unchanged. Written to a new file beside it and renamed
// over it, so that a failure leaves the file as it was; mode bits are kept.
bool WriteResources(const boost::filesystem::path& file, const std::vector<ResourceEntry>& entries,
                    std::error_code& ec);

// Path of the running program's own file.
boost::filesystem::path SelfExecutablePath();

}  // namespace platform
