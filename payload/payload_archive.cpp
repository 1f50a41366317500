#include "payload/payload_archive.h"

#include <exception>

#include "payload/compress_error.h"
#include "payload/decompression.h"
#include "platform/resources.h"
#include "platform/text.h"

qv::imemstream LoadResourceStream(std::uint32_t type, std::uint32_t name) {
  const platform::ResourceFile* self = platform::ResourceFile::Self();
  if (self == nullptr) return {};
  const auto view = self->Find(type, name);
  if (!view || view->size == 0) return {};
  // The view stays mapped for the life of the process, so the stream reads
  // the resource in place and nothing is copied.
  return qv::imemstream(reinterpret_cast<const char*>(view->data), view->size);
}

qv::imemstream OpenPayload() { return LoadResourceStream(platform::restype::Payload, platform::resname::Payload); }

bool CheckPayload(std::istream& stream) {
  try {
    DecompressStream(stream, [](const char*, std::streamsize) {});
  } catch (const std::exception&) {
    return false;
  }
  // The compressed data must end exactly where the resource ends.
  return stream.good() && std::istream::traits_type::eq_int_type(stream.rdbuf()->sgetc(),
                                                                 std::istream::traits_type::eof());
}

namespace {

// Reads the fixed-size fields of the header, counting what is left of it.
class HeaderReader {
 public:
  HeaderReader(std::istream& in, std::uint64_t left) : in_(in), left_(left) {}

  std::uint64_t Left() const { return left_; }

  template <typename T>
  T Read() {
    unsigned char bytes[sizeof(T)];
    Take(bytes, sizeof(T));
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
    return value;
  }

  // A UTF-16LE text of `chars` code units; the length is checked against
  // what is left before any memory is reserved for it.
  std::wstring ReadText(std::uint32_t chars) {
    const std::uint64_t bytes = 2ull * chars;
    if (bytes > left_) ThrowCompressError(compress_errc::unexpected_error);
    std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
    if (!raw.empty()) Take(raw.data(), raw.size());
    return platform::FromUtf16LeBytes(raw.data(), raw.size());
  }

 private:
  void Take(unsigned char* out, std::size_t n) {
    if (n > left_) ThrowCompressError(compress_errc::unexpected_error);
    in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    if (static_cast<std::size_t>(in_.gcount()) != n) ThrowCompressError(compress_errc::unexpected_error);
    left_ -= n;
  }

  std::istream& in_;
  std::uint64_t left_;
};

}  // namespace

std::vector<PayloadEntry> DecodePayloadTable(std::istream& header, std::uint64_t headerLength) {
  if (headerLength < PayloadHeaderFixedSize || headerLength > MaxPayloadHeaderLength)
    ThrowCompressError(compress_errc::unexpected_error);
  HeaderReader reader(header, headerLength - 8);
  const auto count = reader.Read<std::uint32_t>();
  // Every record takes at least its fixed part, so a count that cannot fit is
  // refused before the table is sized for it.
  if (count > reader.Left() / PayloadRecordFixedSize) ThrowCompressError(compress_errc::unexpected_error);
  std::vector<PayloadEntry> table(count);
  for (PayloadEntry& entry : table) {
    entry.SourcePath = reader.ReadText(reader.Read<std::uint32_t>());
    entry.DestinationFolder = reader.ReadText(reader.Read<std::uint32_t>());
    entry.Kind = reader.Read<std::uint32_t>();
    entry.Size = reader.Read<std::uint64_t>();
    entry.Crc32 = reader.Read<std::uint32_t>();
  }
  return table;
}

std::wstring PayloadFileName(const std::wstring& sourcePath) {
  const auto cut = sourcePath.find_last_of(L"\\/");
  std::wstring name = cut == std::wstring::npos ? sourcePath : sourcePath.substr(cut + 1);
  if (name.empty() || name == L"." || name == L".." || name.find(L'\0') != std::wstring::npos)
    ThrowCompressError(compress_errc::unexpected_error);
  return name;
}
