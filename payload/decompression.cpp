#include "payload/decompression.h"

#include <boost/iostreams/close.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/write.hpp>

namespace io = boost::iostreams;

namespace {

constexpr std::streamsize kChunk = 4096;

// The device the decompressor writes into.
class SinkDevice {
 public:
  using char_type = char;
  using category = io::sink_tag;

  explicit SinkDevice(const DecompressedSink& sink) : sink_(&sink) {}
  std::streamsize write(const char* bytes, std::streamsize count) {
    (*sink_)(bytes, count);
    return count;
  }

 private:
  const DecompressedSink* sink_;
};

}  // namespace

std::uint64_t DecompressStream(std::istream& stream, const DecompressedSink& sink) {
  io::bzip2_decompressor decompressor;  // default parameters: normal memory mode, 4096-byte buffer
  SinkDevice device(sink);
  std::streambuf* source = stream.rdbuf();
  std::uint64_t consumed = 0;
  char chunk[kChunk];
  for (;;) {
    const std::streamsize got = source ? source->sgetn(chunk, kChunk) : 0;
    if (got <= 0) break;
    consumed += static_cast<std::uint64_t>(got);
    std::streamsize done = 0;
    while (done < got) {
      const std::streamsize n = io::write(decompressor, device, chunk + done, got - done);
      // The decompressor takes every byte it is offered; refusing some would
      // mean data it silently dropped, which must not pass as a good payload.
      if (n <= 0) throw io::bzip2_error(io::bzip2::data_error);
      done += n;
    }
  }
  // Closing flushes the last output; with no complete stream behind it this
  // is libbzip2's unexpected end of data.
  io::close(decompressor, device, std::ios_base::out);
  return consumed;
}
