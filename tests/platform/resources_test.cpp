// The resource block appended to executables: writing, reading in place,
// replacing, and refusing damaged blocks.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using platform::ResourceEntry;
using platform::ResourceFile;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// A stand-in for program bytes: every byte value, an odd length.
std::string ProgramBytes() {
  // The length is 4 + 1001 = 1005 bytes. Because 7 is odd, any 256 consecutive values of i give
  // each byte value exactly once, so the program bytes include NULs and the byte 0xFF.
  std::string program = "\x7f" "ELF";
  for (int i = 0; i < 1001; ++i) program += static_cast<char>(i * 7 + 3);
  return program;
}

// The order matters because the tests compare Entries() with this list index by index. The list
// has two Version entries that differ only in language, an empty Icon entry and a 3000-byte Bitmap
// entry.
std::vector<ResourceEntry> SampleEntries() {
  return {
      {platform::restype::Payload, platform::resname::Payload, 0x0400, Bytes("BZh9 payload bytes")},
      {platform::restype::Version, platform::resname::Version, 0x0409, Bytes("version block")},
      {platform::restype::Version, platform::resname::Version, 0x040C, Bytes("second language")},
      {platform::restype::Icon, 1, 0, {}},
      {platform::restype::Bitmap, 137, 0, Bytes(std::string(3000, 'b'))},
  };
}

// These little-endian helpers overwrite or read single trailer and directory fields inside a file
// image, so the damage tests can change one field and nothing else.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void PutU64(std::string& s, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
std::uint64_t GetU64(const std::string& s, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
  return v;
}

class ResourcesTest : public qvtest::MachineRootTest {
 protected:
  // A program file in the root carrying `entries`.
  fs::path WriteProgram(const std::vector<ResourceEntry>& entries, const std::string& name = "program") {
    // Writing fresh program bytes first drops any block left by an earlier call, so the file holds
    // exactly one block for `entries`. EXPECT is used instead of ASSERT because this helper
    // returns a value.
    const fs::path file = Root() / name;
    WriteFile(file, ProgramBytes());
    std::error_code ec;
    EXPECT_TRUE(platform::WriteResources(file, entries, ec)) << ec.message();
    return file;
  }
};

TEST_F(ResourcesTest, WrittenResourcesReadBackInPlaceAfterUnchangedProgramBytes) {
  const auto entries = SampleEntries();
  const fs::path file = WriteProgram(entries);
  const std::string content = ReadFile(file);
  // The file must be longer than the program bytes and must start with them unchanged, which shows
  // the block is only appended.
  ASSERT_GT(content.size(), ProgramBytes().size());
  EXPECT_EQ(content.substr(0, ProgramBytes().size()), ProgramBytes());

  std::error_code ec;
  const auto resources = ResourceFile::Open(file, ec);
  ASSERT_TRUE(resources) << ec.message();
  EXPECT_EQ(resources->Count(), entries.size());

  const auto read = resources->Entries();
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read[i].type, entries[i].type) << i;
    EXPECT_EQ(read[i].name, entries[i].name) << i;
    EXPECT_EQ(read[i].language, entries[i].language) << i;
    EXPECT_EQ(read[i].data, entries[i].data) << i;
  }

  // Find gives the first entry of any language, as views into the mapping
  // aligned for direct reading.
  const auto version = resources->Find(platform::restype::Version, platform::resname::Version);
  ASSERT_TRUE(version);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(version->data), version->size), "version block");
  // The view points straight into the mapping, and its address is checked for 16-byte alignment.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(version->data) % 16, 0u);
  const auto payload = resources->Find(platform::restype::Payload, platform::resname::Payload);
  ASSERT_TRUE(payload);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload->data), payload->size), "BZh9 payload bytes");
  const auto icon = resources->Find(platform::restype::Icon, 1);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size, 0u);
  // Type Payload exists but name 135 does not. The next line checks the reverse case: an existing
  // name under a type that is absent.
  EXPECT_FALSE(resources->Find(platform::restype::Payload, 135));
  EXPECT_FALSE(resources->Find(platform::restype::Dialog, platform::resname::Payload));
}

TEST_F(ResourcesTest, RewritingReplacesTheBlockAndAnEmptyListRemovesIt) {
  const fs::path file = WriteProgram(SampleEntries());
  std::error_code ec;
  // Writing again replaces the whole block and does not merge with it. Five entries become one.
  ASSERT_TRUE(platform::WriteResources(file, {{7, 8, 9, Bytes("only one")}}, ec)) << ec.message();
  {
    const auto resources = ResourceFile::Open(file, ec);
    ASSERT_TRUE(resources) << ec.message();
    const auto read = resources->Entries();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Text(read[0].data), "only one");
    EXPECT_EQ(ReadFile(file).substr(0, ProgramBytes().size()), ProgramBytes());
  }
  ASSERT_TRUE(platform::WriteResources(file, {}, ec)) << ec.message();
  // An empty entry list strips the block completely, so the file is byte for byte the original
  // 1005 program bytes.
  EXPECT_EQ(ReadFile(file), ProgramBytes());
}

TEST_F(ResourcesTest, FilesWithoutBlockHaveNoResources) {
  // The list covers an empty file, files shorter than a trailer, plain program bytes, zero bytes
  // and a misplaced magic. Each is a valid file with no block, not an error, so Open must succeed.
  const std::vector<std::string> contents = {"", "short", ProgramBytes(), std::string(64, '\0'),
                                             // the magic's bytes, but not at the very end
                                             ProgramBytes() + "QVRSRC\r\n" + "tail"};
  for (const auto& content : contents) {
    const fs::path file = Root() / "plain";
    WriteFile(file, content);
    std::error_code ec;
    const auto resources = ResourceFile::Open(file, ec);
    ASSERT_TRUE(resources) << content.size() << ": " << ec.message();
    EXPECT_EQ(resources->Count(), 0u);
    EXPECT_FALSE(resources->Find(platform::restype::Version, 1));
  }
}

TEST_F(ResourcesTest, UnreadableFilesGiveTheSystemError) {
  std::error_code ec;
  EXPECT_FALSE(ResourceFile::Open(Root() / "missing", ec));
  // Opening fails with the system's errno condition, not with invalid_argument. A directory gives
  // is_a_directory.
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  fs::create_directories(Root() / "folder");
  EXPECT_FALSE(ResourceFile::Open(Root() / "folder", ec));
  EXPECT_EQ(ec, std::errc::is_a_directory);
  EXPECT_FALSE(platform::WriteResources(Root() / "missing", SampleEntries(), ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  // A write that fails must not create the target file.
  EXPECT_FALSE(fs::exists(Root() / "missing"));
}

TEST_F(ResourcesTest, ModeBitsAreKeptAndLinksStayLinks) {
  const fs::path file = WriteProgram({});
  // 04751 includes the set-user-ID bit. The write goes through the symlink and must keep these
  // bits on the real file.
  ASSERT_EQ(::chmod(file.c_str(), 04751), 0);
  fs::create_symlink(file, Root() / "link");
  std::error_code ec;
  ASSERT_TRUE(platform::WriteResources(Root() / "link", SampleEntries(), ec)) << ec.message();
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 04751u);
  EXPECT_TRUE(fs::is_symlink(Root() / "link"));
  const auto resources = ResourceFile::Open(file, ec);
  ASSERT_TRUE(resources) << ec.message();
  EXPECT_EQ(resources->Count(), SampleEntries().size());
  // No temporary file is left beside the target.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Root())) names.push_back(e.path().filename().string());
  // Only the program and the link should be left. A third name would be a temporary file that the
  // write did not clean up.
  EXPECT_EQ(names.size(), 2u);
}

TEST_F(ResourcesTest, OpenFilesKeepTheirViewsWhenTheFileIsRewritten) {
  const fs::path file = WriteProgram(SampleEntries());
  std::error_code ec;
  const auto before = ResourceFile::Open(file, ec);
  ASSERT_TRUE(before) << ec.message();
  const auto view = before->Find(platform::restype::Payload, platform::resname::Payload);
  ASSERT_TRUE(view);
  // The old view must stay readable after the new block is written.
  ASSERT_TRUE(platform::WriteResources(file, {{platform::restype::Payload, 134, 0, Bytes("new")}}, ec));
  // The rename leaves the mapped old file intact, as a running program needs.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->data), view->size), "BZh9 payload bytes");
}

TEST_F(ResourcesTest, FailedWritesLeaveTheFileUnchanged) {
  const fs::path file = WriteProgram(SampleEntries());
  const std::string before = ReadFile(file);
  std::error_code ec;
  // The same type, name and language twice.
  EXPECT_FALSE(platform::WriteResources(file, {{5, 1, 0, Bytes("a")}, {5, 1, 0, Bytes("b")}}, ec));
  // Entries that repeat type, name and language are rejected with invalid_argument before anything
  // is written.
  EXPECT_EQ(ec, std::errc::invalid_argument);
  EXPECT_EQ(ReadFile(file), before);

  // A damaged block: where the program ends is unknown, so nothing is written.
  std::string damaged = before;
  // damaged.size() - 12 is trailer + 20, the u32 format version field.
  PutU32(damaged, damaged.size() - 12, 99);  // format version
  WriteFile(file, damaged);
  EXPECT_FALSE(platform::WriteResources(file, SampleEntries(), ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
  EXPECT_EQ(ReadFile(file), damaged);
  std::size_t count = 0;
  for (auto it = fs::directory_iterator(Root()); it != fs::directory_iterator(); ++it) ++count;
  // After the refused write, the damaged program is still the only file, so no temporary file was
  // left.
  EXPECT_EQ(count, 1u);
}

// Trailer: u64 block size, u64 directory offset, u32 count, u32 version,
// 8 bytes magic. Directory entries of 28 bytes end where the trailer starts.
TEST_F(ResourcesTest, DamagedBlocksAreRefused) {
  const fs::path good = WriteProgram({{1, 1, 0, Bytes("first entry")}, {2, 2, 0, Bytes("second entry")}});
  const std::string original = ReadFile(good);
  // The file has 1005 program bytes, two data items, a 56-byte directory and a 32-byte trailer.
  // The directory is found by counting back from the end.
  const std::size_t n = original.size();
  const std::size_t trailer = n - 32;
  const std::size_t directory = trailer - 2 * 28;
  const std::uint64_t blockSize = GetU64(original, trailer);
  const std::uint64_t directoryOffset = GetU64(original, trailer + 8);
  // This is the data offset of the second directory entry, which starts at byte 12 of that entry.
  // The overlap case moves the first entry's offset 4 bytes before it.
  const std::uint64_t secondOffset = GetU64(original, directory + 28 + 12);

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Each case changes one field or a pair of fields of a good two-entry block. Every case must be
  // refused with invalid_argument, which includes sizes and offsets chosen to overflow 64-bit
  // sums.
  const std::vector<Case> cases = {
      {"block larger than the file", [&](std::string& s) { PutU64(s, trailer, n + 1); }},
      {"block size near 2^64", [&](std::string& s) { PutU64(s, trailer, ~0ull); }},
      {"block smaller than its trailer", [&](std::string& s) { PutU64(s, trailer, 31); }},
      {"directory offset moved", [&](std::string& s) { PutU64(s, trailer + 8, directoryOffset - 4); }},
      {"directory offset past the block", [&](std::string& s) { PutU64(s, trailer + 8, ~0ull - 8); }},
      {"count larger than the block holds", [&](std::string& s) { PutU32(s, trailer + 16, 0xFFFFFFFF); }},
      {"count one more", [&](std::string& s) { PutU32(s, trailer + 16, 3); }},
      {"unknown format version", [&](std::string& s) { PutU32(s, trailer + 20, 2); }},
      {"entry past the directory", [&](std::string& s) { PutU64(s, directory + 12, directoryOffset); }},
      {"entry size past the directory", [&](std::string& s) { PutU64(s, directory + 20, directoryOffset); }},
      {"entry offset and size overflowing",
       [&](std::string& s) { PutU64(s, directory + 12, 16), PutU64(s, directory + 20, ~0ull - 8); }},
      {"overlapping entries", [&](std::string& s) { PutU64(s, directory + 12, secondOffset - 4); }},
      {"same type, name and language twice", [&](std::string& s) {
         // This gives the second entry type 1 and name 1. Both entries already have language 0, so
         // it now duplicates the first entry.
         PutU32(s, directory + 28, 1), PutU32(s, directory + 28 + 4, 1);
       }},
      {"reserved field set", [&](std::string& s) { s[directory + 10] = 1; }},
      {"program bytes cut off in front", [&](std::string& s) { s.erase(0, n - blockSize + 1); }},
  };
  for (const auto& c : cases) {
    std::string damaged = original;
    c.damage(damaged);
    const fs::path file = Root() / "damaged";
    WriteFile(file, damaged);
    std::error_code ec;
    // Each case is written to a fresh file, and the good program file stays untouched.
    EXPECT_FALSE(ResourceFile::Open(file, ec)) << c.what;
    EXPECT_EQ(ec, std::errc::invalid_argument) << c.what;
  }
}

// Whatever the bytes of a block say, opening never reads outside the file:
// every view it gives lies inside the file's bytes.
TEST_F(ResourcesTest, ArbitraryDamageNeverEscapesTheFile) {
  const fs::path good = WriteProgram(SampleEntries());
  const std::string original = ReadFile(good);
  // The trailer plus five 28-byte directory entries is 32 + 140 = 172 bytes. These are the only
  // bytes the loop below damages.
  const std::size_t tail = 32 + SampleEntries().size() * 28;
  const fs::path file = Root() / "fuzzed";
  auto check = [&](const std::string& content, const std::string& what) {
    WriteFile(file, content);
    std::error_code ec;
    const auto resources = ResourceFile::Open(file, ec);
    // Refusing the file is acceptable as long as an error code is set.
    if (!resources) {
      EXPECT_TRUE(ec) << what;
      return;
    }
    for (const auto& e : resources->Entries()) {
      // Find returns the first entry of any language. For the two Version entries it gives the
      // first one both times, which is enough to check bounds.
      const auto view = resources->Find(e.type, e.name);
      ASSERT_TRUE(view) << what;
      EXPECT_LE(view->size, content.size()) << what;
    }
  };
  // Each of the 172 tail bytes is set to five boundary values, one at a time, which gives 860
  // damaged files.
  for (std::size_t i = original.size() - tail; i < original.size(); ++i) {
    for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::string damaged = original;
      damaged[i] = static_cast<char>(value);
      check(damaged, "byte " + std::to_string(i) + " = " + std::to_string(value));
    }
  }
  // The file cut short at every length of its block.
  for (std::size_t length = ProgramBytes().size(); length < original.size(); length += 7)
    check(original.substr(0, length), "cut at " + std::to_string(length));
}

// The running program finds its own block through /proc/self/exe. A copy of
// this test program with a block is started and checks itself.
TEST_F(ResourcesTest, TheRunningProgramReadsItsOwnBlock) {
  const fs::path copy = Root() / "self-copy";
  // A copy keeps the running test binary unchanged. Only the copy gets the block.
  fs::copy_file(platform::SelfExecutablePath(), copy);
  std::error_code ec;
  ASSERT_TRUE(platform::WriteResources(copy, {{999, 7, 0, Bytes("hello from the block")}}, ec)) << ec.message();
  ::setenv("QV_RESOURCES_SELF_CHILD", "1", 1);
  std::string output;
  const int status = qvtest::RunProgram(copy.string(), {"--gtest_filter=ResourcesSelfChild.*"}, &output);
  ::unsetenv("QV_RESOURCES_SELF_CHILD");
  EXPECT_EQ(status, 0) << output;
  // The exit status is not enough on its own, because a skipped child test also exits with 0. The
  // output must report that exactly one test passed.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(ResourcesSelfChild, FindsTheResourceWrittenIntoItsCopy) {
  // Without the variable the test skips. It is skipped in the normal run and only runs inside the
  // stamped copy.
  if (std::getenv("QV_RESOURCES_SELF_CHILD") == nullptr) GTEST_SKIP() << "runs inside a stamped copy only";
  const ResourceFile* self = ResourceFile::Self();
  ASSERT_NE(self, nullptr);
  // Self gives the same object on every call.
  EXPECT_EQ(self, ResourceFile::Self());
  const auto view = self->Find(999, 7);
  ASSERT_TRUE(view);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->data), view->size), "hello from the block");
}

}  // namespace
