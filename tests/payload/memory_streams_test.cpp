/*
 * Tests two streams through the standard stream interface: `qv::imemstream`, a read-only view over
 * bytes it does not own, and `qv::memstream`, a growable stream that can be both read and written.
 * Each test builds its own stream, drives it with ordinary reads, writes and seeks, and compares
 * what it sees with a `std::string`. `ReadAll` collects whatever lies between the current get
 * position and the end.
 */
#include "payload/memory_streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads in 64-byte blocks until a read delivers nothing. The `gcount()` test keeps the short final
// block, because `read()` reports failure on it but still hands over its bytes. The stream is left
// with eof and fail set, so callers must `clear()` it before seeking or writing again.
std::string ReadAll(std::istream& in) {
  std::string all;
  char block[64];
  while (in.read(block, sizeof block) || in.gcount() > 0) all.append(block, static_cast<std::size_t>(in.gcount()));
  return all;
}

TEST(ImemStream, ReadsTheViewInPlaceAndEndsAtItsEnd) {
  const std::string data = "payload bytes";
  qv::imemstream in(data.data(), data.size());
  EXPECT_EQ(in.rdbuf()->data(), data.data());  // a view, not a copy
  EXPECT_EQ(in.size(), data.size());
  EXPECT_EQ(ReadAll(in), data);
  // Past the last byte, `sgetc` peeks without advancing and finds nothing to return.
  EXPECT_EQ(in.rdbuf()->sgetc(), std::char_traits<char>::eof());
}

TEST(ImemStream, EmptyStreamMeetsEndOfFileAtOnce) {
  qv::imemstream in;
  char c;
  // A default-built stream holds zero bytes, so the very first read fails and delivers no
  // characters.
  EXPECT_FALSE(in.read(&c, 1));
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.gcount(), 0);
}

TEST(ImemStream, PositioningWithinTheViewAndRefusedOutsideIt) {
  const std::string data = "0123456789";
  qv::imemstream in(data.data(), data.size());
  struct Seek {
    std::streamoff offset;
    std::ios_base::seekdir dir;
    std::streamoff expected;  // -1: refused
  };
  // Each seek starts where the previous accepted one left off: beg 4 gives 4, cur +2 gives 6, and
  // end −1 gives 10 − 1 = 9. Offset 10 from beg is the end itself and is accepted, while 11, −1
  // and end +1 all lie outside [0, 10].
  const Seek seeks[] = {
      {4, std::ios_base::beg, 4},  {2, std::ios_base::cur, 6},   {-1, std::ios_base::end, 9},
      {0, std::ios_base::beg, 0},  {10, std::ios_base::beg, 10}, {11, std::ios_base::beg, -1},
      {-1, std::ios_base::beg, -1}, {1, std::ios_base::end, -1},
  };
  for (const Seek& s : seeks) {
    // A refused seek sets failbit, and while it is set the next `seekg` would do nothing.
    in.clear();
    const auto before = in.tellg();
    in.seekg(s.offset, s.dir);
    if (s.expected < 0) {
      EXPECT_TRUE(in.fail()) << s.offset;
      in.clear();
      // `tellg` returns −1 while failbit is set, hence the `clear()` above.
      EXPECT_EQ(in.tellg(), before) << "a refused seek keeps the position";
    } else {
      ASSERT_FALSE(in.fail()) << s.offset;
      EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), s.expected);
    }
  }
  in.seekg(3);
  char c = 0;
  in.get(c);
  EXPECT_EQ(c, '3');
}

TEST(ImemStream, AViewCannotBeWritten) {
  const std::string data = "abc";
  // Drives the buffer directly so the put side can be probed: a single character, a block, and a
  // put-side seek must all report failure.
  qv::membuf view(data.data(), data.size());
  EXPECT_EQ(view.sputc('x'), std::char_traits<char>::eof());
  EXPECT_EQ(view.sputn("xyz", 3), 0);
  EXPECT_EQ(view.pubseekoff(0, std::ios_base::beg, std::ios_base::out), std::streampos(-1));
  EXPECT_EQ(data, "abc");
}

TEST(ImemStream, MovingKeepsTheViewAndThePosition) {
  const std::string data = "0123456789";
  qv::imemstream first(data.data(), data.size());
  first.seekg(5);
  qv::imemstream second(std::move(first));
  EXPECT_EQ(ReadAll(second), "56789");
  qv::imemstream third;
  third = std::move(second);
  // The move carries over the eof and fail state that `ReadAll` left on `second`, so `third` needs
  // `clear()` before it can seek.
  third.clear();
  third.seekg(0);
  EXPECT_EQ(ReadAll(third), data);
}

TEST(MemStream, WritesAppendAndReadsStartAtTheBeginning) {
  qv::memstream stream;
  EXPECT_EQ(stream.size(), 0u);
  stream.write("head", 4);
  char part[3] = {};
  // Get and put positions are separate; the get position is still 0, so this returns the first two
  // written bytes.
  stream.read(part, 2);
  EXPECT_EQ(std::string(part, 2), "he");
  // A write after a read still appends; the reader then sees the new bytes.
  stream.write("er-and-more", 11);
  EXPECT_EQ(stream.size(), 15u);
  // Reading resumes at get position 2: of the 15 bytes, the 13 still unread are returned.
  EXPECT_EQ(ReadAll(stream), "ader-and-more");
}

TEST(MemStream, GrowsFarBeyondItsFirstBlock) {
  qv::memstream stream;
  std::string expected;
  // The pieces come to well over 100,000 bytes: the numbers take 108,890 and the '#' marks add
  // 6,667 more.
  for (int i = 0; i < 20000; ++i) {
    const std::string piece = std::to_string(i) + ";";
    stream.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    expected += piece;
    if (i % 3 == 0) {
      stream.put('#');
      expected += '#';
    }
  }
  EXPECT_EQ(stream.size(), expected.size());
  EXPECT_TRUE(ReadAll(stream) == expected);
}

TEST(MemStream, SeeksBothPositionsWithinWhatWasWritten) {
  qv::memstream stream;
  stream.write("0123456789", 10);
  stream.seekg(7);
  char c = 0;
  stream.get(c);
  EXPECT_EQ(c, '7');
  // Only the put position moves: the two bytes replace "23", and the size stays at 10.
  stream.seekp(2);
  stream.write("ab", 2);  // overwrites in place
  EXPECT_EQ(stream.size(), 10u);
  stream.seekg(0);
  EXPECT_EQ(ReadAll(stream), "01ab456789");
  stream.clear();
  // Position 11 is one past the 10 written bytes, so the seek is refused.
  stream.seekg(11);
  EXPECT_TRUE(stream.fail());
}

TEST(MemStream, MovingKeepsTheContent) {
  qv::memstream first;
  first.write("kept", 4);
  qv::memstream second(std::move(first));
  EXPECT_EQ(second.size(), 4u);
  EXPECT_EQ(ReadAll(second), "kept");
  // `ReadAll` left eof and fail set, and either one would block the write that follows.
  second.clear();
  second.write("+more", 5);
  second.seekg(0);
  EXPECT_EQ(ReadAll(second), "kept+more");
}

}  // namespace
