#pragma once
// The payload: one bzip2 stream (or several back to back) stored as resource
// type 260, name 134 of the setup program. Decompressed, it is a header
// (u64 HeaderLength, u32 EntryCount, then EntryCount PayloadEntry records)
// followed by the files' bytes in table order. All integers are
// little-endian; texts are UTF-16LE without terminator.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "payload/memory_streams.h"

// How the install worker treats an entry. The archive and the extraction
// carry the value without looking at it.
enum class EntryKind : std::uint32_t {
  Ordinary = 0,
  MainProgram = 1,
  Uninstaller = 2,
  SharedData = 3,
  FirstInstallOnly = 4,
  Temporary = 5,
};

// One file of the payload table.
struct PayloadEntry {
  std::wstring SourcePath;         // path on the building machine; only its file name is used
  std::wstring DestinationFolder;  // folder with a path macro; the full destination file once expanded
  std::uint32_t Kind = 0;          // an EntryKind value
  std::uint64_t Size = 0;
  std::uint32_t Crc32 = 0;
};

// Bytes of the fixed part of a header (HeaderLength and EntryCount) and of a record without its texts.
inline constexpr std::uint64_t PayloadHeaderFixedSize = 12;
inline constexpr std::uint64_t PayloadRecordFixedSize = 24;
// Larger headers are refused before anything is allocated for them: a header
// of this size already describes hundreds of thousands of files.
inline constexpr std::uint64_t MaxPayloadHeaderLength = 64ull << 20;

// A stream over resource `type`/`name` of the running program, read in place.
// A missing or empty resource gives an empty stream; no error is raised.
qv::imemstream LoadResourceStream(std::uint32_t type, std::uint32_t name);

// The setup program's payload: resource type 260 (platform::restype::Payload),
// name 134 (platform::resname::Payload).
qv::imemstream OpenPayload();

// Whether the whole payload decompresses, from the stream's current position,
// and its compressed data ends exactly at the end of the stream. Leaves the
// stream at its end; rewind it before extracting.
bool CheckPayload(std::istream& stream);

// Decodes the file table from `header`, positioned just past the HeaderLength
// field; `headerLength` is that field. Raises unexpected_error (compress
// category) for a header shorter than its fixed part, longer than
// MaxPayloadHeaderLength, or whose records run past headerLength - all
// checked before anything is allocated for them.
std::vector<PayloadEntry> DecodePayloadTable(std::istream& header, std::uint64_t headerLength);

// The file name that an entry's SourcePath contributes: its last element,
// with "\" and "/" both separating. Raises unexpected_error when that name
// could leave its destination folder or cannot be a file name (empty, "." or
// "..", or holding a NUL).
std::wstring PayloadFileName(const std::wstring& sourcePath);
