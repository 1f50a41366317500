#pragma once
// Resources of an executable: typed, numbered blobs that travel inside the
// program file. On Windows they are the PE resources; on Linux a resource
// block appended to the executable (entries of type, name, language, offset
// and size, then a trailer), read in place through a read-only memory map so
// that a large payload is never copied.
//
// Errors are std::error_code values in the generic category: the system's
// errno for a file that cannot be read or written, invalid_argument for a
// resource block that is malformed (truncated, pointing outside the file,
// overlapping entries, an unknown format version) or for entries that cannot
// be written (the same type, name and language twice).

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

// Names of the resources the program looks up by number.
namespace resname {
inline constexpr std::uint32_t Version = 1;   // the version resource
inline constexpr std::uint32_t Payload = 134; // the product's compressed archive
}  // namespace resname

// Language of resources that are not tied to one language (0x0400).
inline constexpr std::uint16_t kNeutralResourceLanguage = 0x0400;

// One resource to write into a file.
struct ResourceEntry {
  std::uint32_t type = 0;
  std::uint32_t name = 0;
  std::uint16_t language = 0;
  std::vector<std::uint8_t> data;
};

// The resources of one file, mapped read-only for as long as the object
// lives. Views returned by Find stay valid for the object's lifetime; the
// bytes are never copied.
class ResourceFile {
 public:
  ~ResourceFile();
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  // Opens `file` and reads its resource block. A file without a block opens
  // with no resources. A block that is malformed is refused with
  // invalid_argument; a file that cannot be read (missing, a folder, no
  // rights) gives the system's error. Never crashes on damaged input.
  static std::unique_ptr<ResourceFile> Open(const boost::filesystem::path& file, std::error_code& ec);
  // The running program's own resources, opened once on first use and kept
  // for the life of the process; nullptr when they cannot be read.
  static const ResourceFile* Self();

  struct View {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
  };
  // The first resource of that type and name (any language), or nothing.
  std::optional<View> Find(std::uint32_t type, std::uint32_t name) const;
  // Every entry in block order, data copied; used by the tools that rewrite a block.
  std::vector<ResourceEntry> Entries() const;
  // Number of resources in the block.
  std::size_t Count() const;

 private:
  struct Impl;
  explicit ResourceFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Replaces the resources of `file` by `entries` (an empty list removes the
// block), keeping the file's own content (the program bytes before the old
// block) unchanged. Written to a new file beside it and renamed over it, so a
// failure leaves the file as it was and a running copy of the program keeps
// its own mapping; mode bits are kept and a symbolic link is followed to the
// file it names. Refuses a file whose present block is malformed.
bool WriteResources(const boost::filesystem::path& file, const std::vector<ResourceEntry>& entries,
                    std::error_code& ec);

// Path of the running program's own file.
boost::filesystem::path SelfExecutablePath();

}  // namespace platform
