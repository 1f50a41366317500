#pragma once
// The one decompression loop behind CheckPayload and ExtractPayload: the
// compressed stream is read in 4096-byte chunks and fed through Boost's
// bzip2_decompressor with default parameters (several bzip2 streams back to
// back are decompressed one after the other).

#include <cstdint>
#include <functional>
#include <ios>
#include <istream>

// Receives decompressed bytes, at most 4096 at a time; must take them all.
using DecompressedSink = std::function<void(const char* bytes, std::streamsize count)>;

// Decompresses `stream` from its current position to its end into `sink` and
// returns the number of compressed bytes read. A damaged stream, one that
// stops before its end marker, or bytes after the last stream that are no
// bzip2 stream raise boost::iostreams::bzip2_error; so does an empty stream.
std::uint64_t DecompressStream(std::istream& stream, const DecompressedSink& sink);
