/*
 * Checks qv::Crc32Of against known check values, and checks that a qv::Crc32 fed by several Update
 * calls gives the same Value as one call over the whole buffer. It also checks that eight threads
 * computing the same checksum at once all agree.
 */
#include "payload/crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct CrcCase {
  std::string data;
  std::uint32_t crc;
};

// Check values of the zlib / IEEE 802.3 CRC-32.
const CrcCase kCrcCases[] = {
    {"", 0x00000000u},
    {"a", 0xE8B7BE43u},
    {"123456789", 0xCBF43926u},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    {std::string(1, '\0'), 0xD202EF8Du},
    {std::string(32, '\xFF'), 0xFF6CAB0Bu},
};

TEST(Crc32, MatchesKnownValues) {
  for (const CrcCase& c : kCrcCases) {
    EXPECT_EQ(qv::Crc32Of(c.data.data(), c.data.size()), c.crc) << "data of length " << c.data.size();
  }
}

TEST(Crc32, PiecesGiveTheSameValueAsTheWhole) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  // The first and last runs pass zero bytes to one of the two Update calls, and that must leave
  // the value unchanged.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    qv::Crc32 crc;
    crc.Update(text.data(), cut);
    crc.Update(text.data() + cut, text.size() - cut);
    EXPECT_EQ(crc.Value(), 0x414FA339u) << "cut at " << cut;
  }
}

TEST(Crc32, ConcurrentCallersAgree) {
  std::string data(100000, '\0');
  // Fills a varied byte pattern; every thread reads this one shared buffer, and each result must
  // equal the single-threaded value.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7919 % 251);
  const std::uint32_t expected = qv::Crc32Of(data.data(), data.size());
  std::vector<std::uint32_t> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] { results[t] = qv::Crc32Of(data.data(), data.size()); });
  for (auto& thread : threads) thread.join();
  for (std::uint32_t r : results) EXPECT_EQ(r, expected);
}

}  // namespace
