#pragma once
// Writing payloads: the format's encoder, shared by the payload tool, the
// tests and the benchmark.

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "payload/payload_archive.h"

// The decompressed header of `table`: HeaderLength, EntryCount and the
// records. Raises std::length_error for a text too long for its count field.
std::vector<char> EncodePayloadHeader(const std::vector<PayloadEntry>& table);

// Writes one bzip2 stream (block size 9) into `out`. The caller writes the
// header and then the files' bytes, in table order, and calls Finish.
class PayloadWriter {
 public:
  explicit PayloadWriter(std::ostream& out);
  ~PayloadWriter();
  PayloadWriter(const PayloadWriter&) = delete;
  PayloadWriter& operator=(const PayloadWriter&) = delete;

  void WriteHeader(const std::vector<PayloadEntry>& table);
  // Decompressed bytes, appended as they are.
  void Write(const char* data, std::size_t size);
  // Ends the bzip2 stream. Raises std::runtime_error when `out` failed on the way.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A whole payload from files: fills in every entry's Size and Crc32 from
// `files` (one per entry, same order), then writes the header and the files.
// A file that cannot be read raises boost::filesystem::filesystem_error
// naming it; one that changes between the two readings raises
// std::runtime_error.
void WritePayloadFromFiles(std::vector<PayloadEntry>& table, const std::vector<boost::filesystem::path>& files,
                           std::ostream& out);
