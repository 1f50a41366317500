/*
 * Tests four pieces of the payload format. `CheckPayload` must consume one or more whole bzip2
 * streams from the current position to the very end. `OpenPayload` is tried on a program without a
 * payload. `DecodePayloadTable` reads the little-endian header table that follows its length
 * field, and `PayloadFileName` takes a file name from a stored source path. Valid payloads come
 * from the `payload_builder.h` helpers, and every refused table or name is expected to throw
 * `std::system_error` with `compress_errc::unexpected_error`.
 */
#include "payload/payload_archive.h"

#include <gtest/gtest.h>

#include <sstream>
#include <system_error>

#include "payload/compress_error.h"
#include "payload/payload_writer.h"
#include "payload_builder.h"
#include "support/machine_root_fixture.h"

namespace {

using qvtest::FileSpec;

// The sources use both separator styles, one absolute with a drive and one relative, and the two
// entries have different kinds.
const std::vector<FileSpec> kTwoFiles = {
    {L"C:\\build\\bin\\Tessorand.exe", L"<InstallPath>", std::string(5000, 'x'), 1, {}},
    {L"lang/fr.dll", L"<InstallPath>\\Lang", "bonjour", 0, {}},
};

class CheckPayloadTest : public qvtest::MachineRootTest {};

TEST_F(CheckPayloadTest, AcceptsExactlyTheWholeDecompressibleStreams) {
  const std::string good = qvtest::BuildPayload(kTwoFiles);
  const std::string raw = qvtest::RawPayload(kTwoFiles);
  std::string damaged = good;
  // XOR with 0x55 changes bits in the middle byte while leaving the stream's start and length
  // intact, so only block data is damaged.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  struct Case {
    const char* name;
    std::string payload;
    bool valid;
  };
  // Valid means the data ends exactly where a stream ends. Concatenated streams are accepted, even
  // when the cuts fall inside the header or a file. Any trailing byte, even a single zero, is
  // refused, as are empty input, a stream cut short, and bytes with no bzip2 header.
  const Case cases[] = {
      {"a payload of one stream", good, true},
      {"a payload without entries", qvtest::BuildPayload({}), true},
      {"streams made by the bzip2 tool, cut inside the header and a file",
       qvtest::CompressWithBzip2Tool(raw, {5, 100, 3000}, Root()), true},
      {"two streams back to back", good + good, true},
      {"an empty stream", "", false},
      {"compressed data that ends early", good.substr(0, good.size() - 10), false},
      {"only the stream's magic", "BZh9", false},
      {"bytes after the end of the stream", good + "garbage", false},
      {"a zero byte after the end of the stream", good + std::string(1, '\0'), false},
      {"a damaged block", damaged, false},
      {"data that is no bzip2 stream", raw, false},
  };
  for (const Case& c : cases) {
    qv::imemstream stream(c.payload.data(), c.payload.size());
    EXPECT_EQ(CheckPayload(stream), c.valid) << c.name;
    if (c.valid) {
      // On success the whole input has been consumed, so the next peek finds eof.
      EXPECT_EQ(stream.rdbuf()->sgetc(), std::char_traits<char>::eof()) << "left at its end: " << c.name;
    }
  }
}

// Checking starts at the current get position, so the four leading junk bytes make it fail. From
// offset 4 it succeeds, and a second run from the same offset gives the same answer.
TEST_F(CheckPayloadTest, ChecksFromTheCurrentPositionAndRewindsForASecondRun) {
  const std::string good = qvtest::BuildPayload(kTwoFiles);
  const std::string prefixed = "junk" + good;
  qv::imemstream stream(prefixed.data(), prefixed.size());
  EXPECT_FALSE(CheckPayload(stream));
  stream.clear();
  stream.seekg(4);
  EXPECT_TRUE(CheckPayload(stream));
  stream.clear();
  stream.seekg(4);
  EXPECT_TRUE(CheckPayload(stream));
}

TEST(OpenPayload, ProgramWithoutPayloadGivesAnEmptyStream) {
  // This test program carries no payload resource, so the stream spans zero bytes, which
  // `CheckPayload` refuses just like the empty case.
  qv::imemstream stream = OpenPayload();
  EXPECT_EQ(stream.size(), 0u);
  EXPECT_EQ(stream.rdbuf()->sgetc(), std::char_traits<char>::eof());
  EXPECT_FALSE(CheckPayload(stream));
}

// The table decoder reads a header whose HeaderLength field was already taken.
std::vector<PayloadEntry> Decode(const std::string& header) {
  std::istringstream in(header);
  // Skips the 8-byte length field, as `DecodePayloadTable` expects to start after it.
  in.seekg(8);
  std::uint64_t length = 0;
  // Assembles the little-endian 64-bit length starting from the most significant byte (index 7):
  // bytes 196, 0, …, 0 give 196.
  for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(header[static_cast<std::size_t>(i)]);
  return DecodePayloadTable(in, length);
}

TEST(DecodePayloadTable, DecodesEveryFieldOfEveryRecord) {
  std::vector<FileSpec> files = kTwoFiles;
  // These rows reach the edges of the fields: empty paths with a stored CRC, non-ASCII UTF-16
  // names, and the largest 32-bit kind.
  files.push_back({L"", L"", "", 5, 0xDEADBEEFu});
  files.push_back({L"\u00e9t\u00e9 \u4e2d.txt", L"<UserData>\\Quorvane", "z", 0xFFFFFFFFu, {}});
  const std::vector<PayloadEntry> expected = qvtest::TableOf(files);
  const std::vector<char> header = EncodePayloadHeader(expected);
  const auto table = Decode(std::string(header.begin(), header.end()));
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].SourcePath, expected[i].SourcePath) << i;
    EXPECT_EQ(table[i].DestinationFolder, expected[i].DestinationFolder) << i;
    EXPECT_EQ(table[i].Kind, expected[i].Kind) << i;
    EXPECT_EQ(table[i].Size, expected[i].Size) << i;
    EXPECT_EQ(table[i].Crc32, expected[i].Crc32) << i;
  }
}

TEST(DecodePayloadTable, HeaderLengthCountsTheWholeHeader) {
  // An empty table is the 8-byte length plus the 4-byte count, 12 bytes. Each record adds 24 fixed
  // bytes and 2 bytes per UTF-16 unit of both paths. For the two files: 12 + (24 + 2·(26+13)) +
  // (24 + 2·(11+18)) = 12 + 102 + 82 = 196. That fits in byte 0, which is why `header[1]` is 0.
  EXPECT_EQ(EncodePayloadHeader({}).size(), 12u);
  const std::vector<char> header = EncodePayloadHeader(qvtest::TableOf(kTwoFiles));
  std::size_t expected = 12;
  for (const FileSpec& f : kTwoFiles) expected += 24 + 2 * (f.source.size() + f.folder.size());
  EXPECT_EQ(header.size(), expected);
  EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(header[0])), expected);
  EXPECT_EQ(header[1], 0);
  EXPECT_EQ(static_cast<std::size_t>(header[8]), kTwoFiles.size());
}

TEST(DecodePayloadTable, RefusesHeadersThatDoNotHoldTheirRecords) {
  using qvtest::Le32;
  using qvtest::Le64;
  // A minimal 26-byte record: a source length of 1 with a single UTF-16 unit, an empty
  // destination, then 4-byte kind, 8-byte size and 4-byte CRC fields.
  const std::string record = Le32(1) + std::string("a\0", 2) + Le32(0) + Le32(0) + Le64(1) + Le32(0);
  struct Case {
    const char* name;
    std::string header;
  };
  // Each row breaks one rule. HeaderLength must lie between 12 and `MaxPayloadHeaderLength`. The
  // count must fit in the remaining bytes at 24 each. Every path length must stay inside
  // HeaderLength. The last row leaves 20 record bytes, which end before the CRC field.
  const Case cases[] = {
      {"HeaderLength shorter than its fixed part", Le64(11) + Le32(0)},
      {"HeaderLength beyond any sensible header", Le64(MaxPayloadHeaderLength + 1) + Le32(0)},
      {"HeaderLength of 2^64-1", Le64(~0ull) + Le32(0)},
      {"a count of entries that cannot fit", Le64(12 + 24) + Le32(0xFFFFFFFFu) + std::string(24, '\0')},
      {"one record more than the header holds", Le64(12 + record.size()) + Le32(2) + record},
      {"a source length running past the header", Le64(12 + 24) + Le32(1) + Le32(0x7FFFFFFFu) + std::string(20, '\0')},
      {"a destination length running past the header",
       Le64(12 + 24) + Le32(1) + Le32(0) + Le32(100) + std::string(16, '\0')},
      {"a record cut inside its sizes", Le64(12 + 20) + Le32(1) + std::string(20, '\0')},
  };
  for (const Case& c : cases) {
    try {
      Decode(c.header);
      ADD_FAILURE() << "accepted: " << c.name;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), make_error_code(compress_errc::unexpected_error)) << c.name;
    }
  }
}

TEST(PayloadFileName, TakesTheLastElementAndRefusesNamesThatAreNoFileName) {
  struct Case {
    std::wstring source;
    std::wstring name;  // empty: refused
  };
  // Only the last element is kept, split at either separator, so leading '..' elements or absolute
  // folders have no effect on the name. A last element that is '.', '..', or empty (from a
  // trailing separator or an empty source), or one that contains a NUL, is refused with a throw.
  const Case cases[] = {
      {L"Tessorand.exe", L"Tessorand.exe"},
      {L"C:\\build\\Release\\Tessorand.exe", L"Tessorand.exe"},
      {L"/home/builder/out/fr.dll", L"fr.dll"},
      {L"mixed/sep\\arators.txt", L"arators.txt"},
      {L"\\\\server\\share\\x.dat", L"x.dat"},
      {L"..\\..\\..\\etc\\passwd", L"passwd"},
      {L"/etc/passwd", L"passwd"},
      {L"..", L""},
      {L"a\\..", L""},
      {L"a/.", L""},
      {L"", L""},
      {L"folder\\", L""},
      {std::wstring(L"evil\0name", 9), L""},
  };
  for (const Case& c : cases) {
    if (c.name.empty()) {
      EXPECT_THROW(PayloadFileName(c.source), std::system_error) << "accepted a name from source of size " << c.source.size();
    } else {
      EXPECT_EQ(PayloadFileName(c.source), c.name);
    }
  }
}

}  // namespace
