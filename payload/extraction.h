#pragma once
// The extraction: turns the payload stream into files. It decompresses the
// payload in one pass, collects and decodes the table, expands every
// destination, then writes each file as its bytes arrive and proves it by
// reading it back against its CRC-32. Before each file the handler decides
// whether it is written, skipped or the extraction stops; every step is
// announced to it as a notification.

#include <cstdint>
#include <fstream>
#include <ios>
#include <istream>
#include <memory>
#include <vector>

#include "payload/memory_streams.h"
#include "payload/notification.h"
#include "payload/path_macros.h"

// Extracts the payload in `stream` (positioned at its start). True when every
// byte of every file was handled and verified; false after a failure
// notification. Files already written, and a partial current file, stay on
// disk: removing them is the caller's rollback.
//
// Beyond the table's data, entries of length 0 that follow the last byte of
// file data are announced and created when the stream ends, like any other.
bool ExtractPayload(std::istream& stream, const ExtractionPaths& paths, const notification_handler& handler);

// The output device the decompressor feeds; one per extraction.
class PayloadSink {
 public:
  PayloadSink(const ExtractionPaths& paths, notification_handler handler);
  PayloadSink(const PayloadSink&) = delete;
  PayloadSink& operator=(const PayloadSink&) = delete;

  // Consumes up to `count` decompressed bytes and returns how many it took.
  // It takes fewer only at the end of the header and at the end of a file;
  // the caller offers the rest again. Once an error has left a call, every
  // later call takes its whole count without effect.
  std::streamsize Write(const char* bytes, std::streamsize count);

  // At the end of the stream: processes the entries of length 0 that follow
  // the last byte of file data.
  void FinishEmptyEntries();

  std::uint64_t HeaderLength() const { return headerLength_; }
  std::uint64_t BytesDone() const { return bytesDone_; }
  std::uint64_t BytesTotal() const { return bytesTotal_; }
  std::uint32_t Index() const { return index_; }
  bool Started() const { return started_; }
  bool Failed() const { return failed_; }
  const std::vector<PayloadEntry>& Table() const { return table_; }
  const std::vector<SharedFolder>& SharedFolders() const { return sharedFolders_; }
  // The entry being written or skipped, or nullptr.
  const PayloadEntry* Current() const;

 private:
  std::streamsize WriteHeader(const char* bytes, std::streamsize count);
  std::streamsize WriteFile(const char* bytes, std::streamsize count);
  void DecodeHeader();
  void OpenOutput(const PayloadEntry& entry);
  void CloseOutput();
  void GrantSharedFolders(const boost::filesystem::path& folder);
  // Sends `n`; raises interrupted when the handler answers abort.
  notification::result Notify(notification n);

  ExtractionPaths paths_;
  notification_handler handler_;
  std::vector<PayloadEntry> table_;
  std::uint64_t headerLength_ = 0;
  std::uint64_t bytesDone_ = 0;
  std::uint64_t bytesTotal_ = 0;
  std::unique_ptr<qv::memstream> header_;  // the header while it is collected
  std::unique_ptr<std::ofstream> file_;    // the current entry's output file
  std::uint32_t index_ = 0;
  std::uint64_t remaining_ = 0;
  bool started_ = false;
  bool skipping_ = false;
  bool failed_ = false;
  std::vector<SharedFolder> sharedFolders_;
};
