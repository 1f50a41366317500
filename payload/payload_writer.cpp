/*
 * Encodes the payload format: the header is built in memory as little-endian fields and UTF-16LE
 * texts, and then the header and the file bytes go through one bzip2 compressor chain held by
 * PayloadWriter. WritePayloadFromFiles makes two passes over the files. The first learns each
 * file's size and CRC-32 for the header, and the second streams the bytes and checks that they
 * still match. A PayloadWriter needs WriteHeader, then the file bytes in table order, then Finish.
 */
#include "payload/payload_writer.h"

#include <cerrno>
#include <fstream>
#include <limits>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include "payload/crc32.h"
#include "platform/text.h"

namespace fs = boost::filesystem;
namespace io = boost::iostreams;

namespace {

template <typename T>
void AppendLe(std::vector<char>& out, T value) {
  // Lowest byte first: a u32 of 0x01020304 appends 04 03 02 01.
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

void AppendText(std::vector<char>& out, const std::wstring& text) {
  const std::vector<std::uint8_t> bytes = platform::ToUtf16LeBytes(text);
  if (bytes.size() / 2 > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("payload text too long");
  AppendLe(out, static_cast<std::uint32_t>(bytes.size() / 2));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Size and CRC-32 of a file's content, read in blocks.
struct FileSummary {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

template <typename Consumer>
FileSummary ReadFile(const fs::path& file, Consumer&& consume) {
  // Cleared so that errno after a failed open reflects that open alone; when nothing set it,
  // ENOENT is reported.
  errno = 0;
  std::ifstream in(file.native(), std::ios::binary);
  if (!in) throw fs::filesystem_error("cannot open", file, {errno ? errno : ENOENT, boost::system::generic_category()});
  FileSummary summary;
  qv::Crc32 crc;
  std::vector<char> block(1 << 16);
  // The last read comes up short and sets eof and fail together, so its gcount bytes are still
  // counted before the loop ends; an empty file makes one read of zero bytes.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    crc.Update(block.data(), got);
    consume(block.data(), got);
    summary.size += got;
  }
  // Stopping without reaching end of file, or with badbit, means a read error.
  if (in.bad() || !in.eof())
    throw fs::filesystem_error("cannot read", file, {errno ? errno : EIO, boost::system::generic_category()});
  summary.crc = crc.Value();
  return summary;
}

}  // namespace

std::vector<char> EncodePayloadHeader(const std::vector<PayloadEntry>& table) {
  if (table.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many payload entries");
  std::vector<char> records;
  for (const PayloadEntry& entry : table) {
    AppendText(records, entry.SourcePath);
    AppendText(records, entry.DestinationFolder);
    AppendLe(records, entry.Kind);
    AppendLe(records, entry.Size);
    AppendLe(records, entry.Crc32);
  }
  std::vector<char> header;
  header.reserve(PayloadHeaderFixedSize + records.size());
  // HeaderLength counts its own 8 bytes. One entry with a 5-unit SourcePath and a 13-unit
  // DestinationFolder makes a 60-byte record (4+10, 4+26, 4+8+4), so the field holds 72.
  AppendLe(header, static_cast<std::uint64_t>(PayloadHeaderFixedSize + records.size()));
  AppendLe(header, static_cast<std::uint32_t>(table.size()));
  header.insert(header.end(), records.begin(), records.end());
  return header;
}

struct PayloadWriter::Impl {
  explicit Impl(std::ostream& target) : out(target) {
    // Pushed first, so writes pass through the compressor before they reach target.
    stream.push(io::bzip2_compressor(io::bzip2_params(9)));
    stream.push(target);
  }
  std::ostream& out;
  io::filtering_ostream stream;
};

PayloadWriter::PayloadWriter(std::ostream& out) : impl_(std::make_unique<Impl>(out)) {}

PayloadWriter::~PayloadWriter() = default;

void PayloadWriter::WriteHeader(const std::vector<PayloadEntry>& table) {
  const std::vector<char> header = EncodePayloadHeader(table);
  Write(header.data(), header.size());
}

void PayloadWriter::Write(const char* data, std::size_t size) {
  impl_->stream.write(data, static_cast<std::streamsize>(size));
  if (!impl_->stream) throw std::runtime_error("cannot write the payload");
}

void PayloadWriter::Finish() {
  impl_->stream.reset();  // closes the compressor, which writes the end of the stream
  impl_->out.flush();
  if (!impl_->out) throw std::runtime_error("cannot write the payload");
}

void WritePayloadFromFiles(std::vector<PayloadEntry>& table, const std::vector<fs::path>& files, std::ostream& out) {
  if (files.size() != table.size()) throw std::invalid_argument("one file per payload entry");
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The header precedes the file bytes in the stream, so every size and CRC must be known before
    // anything is written.
    const FileSummary summary = ReadFile(files[i], [](const char*, std::size_t) {});
    table[i].Size = summary.size;
    table[i].Crc32 = summary.crc;
  }
  PayloadWriter writer(out);
  writer.WriteHeader(table);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const FileSummary again =
        ReadFile(files[i], [&writer](const char* data, std::size_t size) { writer.Write(data, size); });
    // A changed file is noticed only after its new bytes went into the stream; the table keeps the
    // first pass's values.
    if (again.size != table[i].Size || again.crc != table[i].Crc32)
      throw std::runtime_error("file changed while the payload was written: " + files[i].string());
  }
  writer.Finish();
}
