#include "payload/extraction.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <boost/filesystem/operations.hpp>

#include "payload/compress_error.h"
#include "payload/decompression.h"
#include "payload/file_checks.h"
#include "platform/file_access.h"

namespace fs = boost::filesystem;

PayloadSink::PayloadSink(const ExtractionPaths& paths, notification_handler handler)
    : paths_(paths), handler_(std::move(handler)), header_(std::make_unique<qv::memstream>()) {}

const PayloadEntry* PayloadSink::Current() const {
  if (!started_ || index_ == 0 || index_ - 1 >= table_.size()) return nullptr;
  return &table_[index_ - 1];
}

std::streamsize PayloadSink::Write(const char* bytes, std::streamsize count) {
  if (failed_) return count;
  try {
    return index_ == 0 ? WriteHeader(bytes, count) : WriteFile(bytes, count);
  } catch (...) {
    failed_ = true;  // terminal: later calls, even while the decompressor closes, change nothing
    throw;
  }
}

void PayloadSink::FinishEmptyEntries() {
  if (failed_ || index_ == 0) return;
  try {
    while (!started_ && index_ - 1 < table_.size() && table_[index_ - 1].Size == 0) WriteFile(nullptr, 0);
  } catch (...) {
    failed_ = true;
    throw;
  }
}

notification::result PayloadSink::Notify(notification n) {
  const notification::result answer = handler_(std::move(n));
  if (answer == notification::abort) ThrowCompressError(compress_errc::interrupted);
  return answer;
}

std::streamsize PayloadSink::WriteHeader(const char* bytes, std::streamsize count) {
  const std::uint64_t buffered = header_->size();
  const auto offered = static_cast<std::uint64_t>(count);
  if (buffered < 8) {
    const std::uint64_t k = std::min(offered, 8 - buffered);
    header_->write(bytes, static_cast<std::streamsize>(k));
    if (header_->size() == 8) {
      unsigned char raw[8];
      header_->read(reinterpret_cast<char*>(raw), 8);
      headerLength_ = 0;
      for (int i = 7; i >= 0; --i) headerLength_ = (headerLength_ << 8) | raw[i];
      // Checked at once: the header is held in memory until it is complete.
      if (headerLength_ < PayloadHeaderFixedSize || headerLength_ > MaxPayloadHeaderLength)
        ThrowCompressError(compress_errc::unexpected_error);
    }
    return static_cast<std::streamsize>(k);
  }
  const std::uint64_t k = std::min(offered, headerLength_ - buffered);
  header_->write(bytes, static_cast<std::streamsize>(k));
  if (header_->size() == headerLength_) DecodeHeader();
  return static_cast<std::streamsize>(k);
}

void PayloadSink::DecodeHeader() {
  table_ = DecodePayloadTable(*header_, headerLength_);
  std::uint64_t total = headerLength_;
  for (PayloadEntry& entry : table_) {
    // A NUL would cut the path short where the system reads it.
    if (entry.DestinationFolder.find(L'\0') != std::wstring::npos) ThrowCompressError(compress_errc::unexpected_error);
    const fs::path folder = ExpandDestinationFolder(entry.DestinationFolder, paths_, sharedFolders_);
    entry.DestinationFolder = (folder / PayloadFileName(entry.SourcePath)).wstring();
    if (entry.Size > std::numeric_limits<std::uint64_t>::max() - total)
      ThrowCompressError(compress_errc::unexpected_error);
    total += entry.Size;
  }
  bytesTotal_ = total;
  bytesDone_ = headerLength_;
  Notify(notification::progress{bytesDone_, bytesTotal_});
  index_ = 1;
}

std::streamsize PayloadSink::WriteFile(const char* bytes, std::streamsize count) {
  if (index_ - 1 >= table_.size()) ThrowCompressError(compress_errc::unexpected_error);  // data beyond the last file
  const PayloadEntry& entry = table_[index_ - 1];
  if (!started_) {
    const notification::result answer = Notify(notification::file_starting{&entry});
    remaining_ = entry.Size;
    started_ = true;
    skipping_ = answer == notification::skip;
    if (!skipping_) OpenOutput(entry);
  }
  const std::uint64_t k = std::min(static_cast<std::uint64_t>(count), remaining_);
  if (!skipping_ && k > 0) {
    ClearCrtError();  // a failed write reports its own error, not an older one
    file_->write(bytes, static_cast<std::streamsize>(k));
  }
  remaining_ -= k;
  bytesDone_ += k;
  Notify(notification::progress{bytesDone_, bytesTotal_});
  if (remaining_ == 0) {
    if (!skipping_) {
      CloseOutput();
      if (FileCrc32(fs::path(entry.DestinationFolder)) != entry.Crc32)
        ThrowCompressError(compress_errc::invalid_checksum);
      Notify(notification::file_done{&entry});
    }
    started_ = false;
    ++index_;
    skipping_ = false;
  }
  return static_cast<std::streamsize>(k);
}

void PayloadSink::OpenOutput(const PayloadEntry& entry) {
  const fs::path target(entry.DestinationFolder);
  boost::system::error_code ec;
  // A symbolic link in the destination's place is replaced, not written
  // through: in a folder open to all users anyone could have planted it to
  // aim the installer at a file elsewhere.
  if (fs::is_symlink(fs::symlink_status(target, ec))) fs::remove(target);
  if (fs::exists(fs::status(target, ec))) {
    MakeWritable(target);
  } else {
    const fs::path parent = target.parent_path();
    if (!parent.empty() && !fs::exists(fs::status(parent, ec))) fs::create_directories(parent);
  }
  GrantSharedFolders(target.parent_path());
  header_.reset();  // the header is no longer needed once the first file is written
  ClearCrtError();
  file_ = std::make_unique<std::ofstream>(target.native(), std::ios::binary | std::ios::out | std::ios::trunc);
  // From here any failure of the file stream raises at once (a file that did
  // not open raises right now).
  file_->exceptions(std::ios::failbit | std::ios::badbit);
}

void PayloadSink::CloseOutput() {
  // Closing reports nothing: bytes that could not be flushed leave a short
  // file, which the checksum test then refuses.
  file_->exceptions(std::ios::goodbit);
  file_->close();
  file_.reset();
}

void PayloadSink::GrantSharedFolders(const fs::path& folder) {
  fs::path walk = folder;
  for (SharedFolder& shared : sharedFolders_) {
    if (shared.Granted) continue;
    // The search for a later folder goes on from where the search for the
    // previous one stopped; outer folders come first in the list.
    try {
      for (;;) {
        boost::system::error_code ec;
        if (!fs::is_directory(fs::status(walk, ec))) break;
        if (SamePath(walk, fs::path(shared.Path))) {
          shared.Granted = true;
          // A file system without access lists, or a machine without the
          // users group, leaves the folder as it is; the installation goes on.
          std::error_code grantError;
          platform::GrantUsersAccess(walk, platform::access::FileAllAccess,
                                     platform::access::ObjectInherit | platform::access::ContainerInherit,
                                     grantError);
          break;
        }
        walk = walk.parent_path();
      }
    } catch (const std::exception&) {
      // A file-system error abandons this folder only; the next one is tried.
      continue;
    }
  }
}

bool ExtractPayload(std::istream& stream, const ExtractionPaths& paths, const notification_handler& handler) {
  std::unique_ptr<PayloadSink> sink;
  std::error_code error;
  std::wstring path;
  try {
    handler(notification::begin{});
    sink = std::make_unique<PayloadSink>(paths, handler);
    const std::uint64_t consumed = DecompressStream(stream, [&sink](const char* bytes, std::streamsize count) {
      while (count > 0) {
        const std::uint32_t before = sink->Index();
        const std::streamsize taken = sink->Write(bytes, count);
        // Taking nothing always finishes an empty entry; anything else would never end.
        if (taken == 0 && sink->Index() == before) ThrowCompressError(compress_errc::unexpected_error);
        bytes += taken;
        count -= taken;
      }
    });
    sink->FinishEmptyEntries();
    if (sink->BytesTotal() != 0 && sink->BytesDone() == sink->BytesTotal()) {
      handler(notification::end{consumed, sink->BytesTotal()});
      sink.reset();
      return true;
    }
    ThrowCompressError(compress_errc::unexpected_error);  // the data stopped short of the table
  } catch (const std::exception& e) {
    error = ErrorFromException(e);  // first, while errno still speaks of the failed call
    if (sink && sink->Current() != nullptr) path = sink->Current()->DestinationFolder;
    if (path.empty())
      if (const auto* fileError = dynamic_cast<const fs::filesystem_error*>(&e)) path = fileError->path1().wstring();
  }
  handler(notification::failure{error, path});
  sink.reset();  // an open output file is closed where it stands
  return false;
}
