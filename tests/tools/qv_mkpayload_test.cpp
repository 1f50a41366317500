// qv-mkpayload run as a child process on real files in a temporary root.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "payload/crc32.h"
#include "payload/decompression.h"
#include "payload/extraction.h"
#include "payload/payload_archive.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

// Each test gets its own root, and the tool's inputs and outputs are written inside it.
class MkPayloadTest : public qvtest::MachineRootTest {
 protected:
  static std::string Tool() { return qvtest::BuiltProgram("qv-mkpayload"); }

  // Output is always collected so RunProgram has a buffer, and it is handed on only when the
  // caller asked for it.
  int Run(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string collected;
    const int status = qvtest::RunProgram(Tool(), args, &collected);
    if (output) *output = collected;
    return status;
  }

  // Everything in `folder` except what is listed.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    // The entries are sorted so comparisons do not depend on the order in which the directory
    // lists them.
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The decompressed payload, its header decoded.
struct Decoded {
  std::vector<PayloadEntry> table;
  std::string data;  // everything after the header
};

// Decompresses the whole payload in memory, then reads the first eight bytes as a little-endian
// 64-bit header length. That length counts those eight bytes too. For example, a first byte of
// 0x40 with seven zeros gives a length of 64: the table is decoded from bytes 8 to 63, and the
// file data starts at byte 64. raw.at throws when fewer than eight bytes come out.
Decoded Decode(const std::string& compressed) {
  std::istringstream in(compressed);
  std::string raw;
  DecompressStream(in, [&raw](const char* bytes, std::streamsize n) { raw.append(bytes, static_cast<std::size_t>(n)); });
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(raw.at(static_cast<std::size_t>(i)));
  std::istringstream header(raw.substr(0, length));
  header.seekg(8);
  return {DecodePayloadTable(header, length), raw.substr(length)};
}

TEST_F(MkPayloadTest, BuildsThePayloadThatTheManifestDescribes) {
  const fs::path work = Root() / "work";
  const std::string program(70000, 'p');
  WriteFile(work / "bin" / "Tessorand", program);
  WriteFile(work / "lang" / "\u00e9t\u00e9.txt", "bonjour");
  WriteFile(work / "empty.dat", "");
  WriteFile(Root() / "elsewhere" / "shared.db", "shared");
  // The manifest covers full-line and indented comments, empty and blank lines, a CRLF ending,
  // kinds given by name and by number, and an absolute source. Relative sources are taken from the
  // manifest's folder. Destination folders keep their backslashes as written.
  const std::string manifest =
      "# The product\n"
      "\n"
      "MainProgram\t<InstallPath>\tbin/Tessorand\n"
      "   # an indented comment\n"
      "0\t<InstallPath>\\Donn\u00e9es\tlang/\u00e9t\u00e9.txt\r\n"
      "Temporary\t<Temporary>\tempty.dat\n"
      "3\t<CommonData>\\Quorvane\\Tessorand\t" + (Root() / "elsewhere" / "shared.db").string() + "\n"
      "\t \n";
  WriteFile(work / "manifest.txt", manifest);
  const fs::path output = Root() / "out" / "payload.bz2";
  fs::create_directories(output.parent_path());
  std::string message;
  ASSERT_EQ(Run({(work / "manifest.txt").string(), output.string()}, &message), 0) << message;
  // A successful run prints nothing.
  EXPECT_EQ(message, "");
  // Only the payload is in the output folder, so nothing temporary is left beside it.
  EXPECT_EQ(Names(output.parent_path()), std::vector<std::string>{"payload.bz2"});

  const std::string compressed = ReadFile(output);
  // "BZh" is the bzip2 stream signature and "9" its block-size digit.
  EXPECT_EQ(compressed.substr(0, 4), "BZh9");
  const Decoded decoded = Decode(compressed);
  struct Expected {
    std::wstring name;
    std::wstring folder;
    EntryKind kind;
    std::string data;
  };
  // Table order follows manifest order. Kind 0 reads back as Ordinary and kind 3 as SharedData.
  const Expected expected[] = {
      {L"Tessorand", L"<InstallPath>", EntryKind::MainProgram, program},
      {L"\u00e9t\u00e9.txt", L"<InstallPath>\\Donn\u00e9es", EntryKind::Ordinary, "bonjour"},
      {L"empty.dat", L"<Temporary>", EntryKind::Temporary, ""},
      {L"shared.db", L"<CommonData>\\Quorvane\\Tessorand", EntryKind::SharedData, "shared"},
  };
  ASSERT_EQ(decoded.table.size(), std::size(expected));
  std::string data;
  for (std::size_t i = 0; i < decoded.table.size(); ++i) {
    const PayloadEntry& entry = decoded.table[i];
    EXPECT_EQ(PayloadFileName(entry.SourcePath), expected[i].name) << i;
    EXPECT_EQ(entry.DestinationFolder, expected[i].folder) << i;
    // Kind is stored as a 32-bit number in the table, so the enumerator is cast before comparing.
    EXPECT_EQ(entry.Kind, static_cast<std::uint32_t>(expected[i].kind)) << i;
    EXPECT_EQ(entry.Size, expected[i].data.size()) << i;
    EXPECT_EQ(entry.Crc32, qv::Crc32Of(expected[i].data.data(), expected[i].data.size())) << i;
    data += expected[i].data;
  }
  // EXPECT_TRUE with == avoids printing the 70000-byte expected data on a failure, which EXPECT_EQ
  // would do.
  EXPECT_TRUE(decoded.data == data) << "the files follow the header in table order";
}

TEST_F(MkPayloadTest, ItsPayloadExtracts) {
  WriteFile(Root() / "src" / "a.txt", "alpha");
  WriteFile(Root() / "src" / "b.txt", std::string(10000, 'b'));
  WriteFile(Root() / "src" / "m.txt", "Ordinary\t<InstallPath>\ta.txt\nOrdinary\t<InstallPath>\\Sub\tb.txt\n");
  const fs::path output = Root() / "payload.bz2";
  std::string message;
  ASSERT_EQ(Run({(Root() / "src" / "m.txt").string(), output.string()}, &message), 0) << message;
  const std::string compressed = ReadFile(output);
  qv::imemstream stream(compressed.data(), compressed.size());
  // Only <InstallPath> appears in this manifest, so the other two locations stay empty. The
  // callback answers proceed to every notification.
  ExtractionPaths paths{(Root() / "install").wstring(), L"", L""};
  ASSERT_TRUE(ExtractPayload(stream, paths, [](notification) { return notification::proceed; }));
  EXPECT_EQ(ReadFile(Root() / "install" / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(Root() / "install" / "Sub" / "b.txt"), std::string(10000, 'b'));
}

TEST_F(MkPayloadTest, RefusesBadInputAndLeavesNoOutput) {
  const fs::path work = Root() / "work";
  WriteFile(work / "a.txt", "a");
  fs::create_directories(work / "folder");
  struct Case {
    const char* name;
    std::string manifest;  // written to work/m.txt unless empty
    std::string message;   // expected in the output
  };
  const std::string good = "Ordinary\t<InstallPath>\ta.txt\n";
  const Case cases[] = {
      {"an unknown kind name", good + "Bogus\t<InstallPath>\ta.txt\n", "m.txt:2: unknown kind \"Bogus\""},
      {"a kind number beyond the kinds", "6\t<InstallPath>\ta.txt\n", "m.txt:1: unknown kind \"6\""},
      {"a kind in other letter case", "ordinary\t<InstallPath>\ta.txt\n", "m.txt:1: unknown kind"},
      {"two fields", "# c\nOrdinary\t<InstallPath>\n", "m.txt:2: expected 3 tab-separated fields"},
      {"four fields", "Ordinary\t<InstallPath>\ta.txt\textra\n", "found 4"},
      {"fields separated by blanks", "Ordinary <InstallPath> a.txt\n", "found 1"},
      {"a missing source", good + good + "0\t<InstallPath>\tmissing.txt\n",
       "m.txt:3: source file not found: " + (work / "missing.txt").string()},
      {"a folder as source", "0\t<InstallPath>\tfolder\n", "m.txt:1: source is not a regular file"},
      {"an empty destination", "0\t\ta.txt\n", "m.txt:1: empty destination folder"},
      {"an empty source", "0\t<InstallPath>\t\n", "m.txt:1: empty source file"},
      {"a destination that is not UTF-8", "0\t<InstallPath>\\\xff\ta.txt\n", "m.txt:1: text that is not valid UTF-8"},
  };
  const fs::path output = Root() / "out" / "payload.bz2";
  // One output folder serves every case, so each case must leave it empty for the next to be
  // checked.
  fs::create_directories(output.parent_path());
  for (const Case& c : cases) {
    WriteFile(work / "m.txt", c.manifest);
    std::string message;
    EXPECT_EQ(Run({(work / "m.txt").string(), output.string()}, &message), 1) << c.name;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    // Each rejected manifest must leave the output folder empty, with no payload and no partial
    // file.
    EXPECT_TRUE(Names(output.parent_path()).empty()) << c.name;
  }
}

TEST_F(MkPayloadTest, AFailureKeepsAnEarlierOutputAsItWas) {
  const fs::path output = Root() / "payload.bz2";
  // The earlier file must survive byte for byte when the tool fails.
  WriteFile(output, "an earlier payload");
  WriteFile(Root() / "m.txt", "0\t<InstallPath>\tmissing.txt\n");
  EXPECT_EQ(Run({(Root() / "m.txt").string(), output.string()}), 1);
  EXPECT_EQ(ReadFile(output), "an earlier payload");
}

TEST_F(MkPayloadTest, UnreadableManifestsAndUnwritableOutputs) {
  WriteFile(Root() / "a.txt", "a");
  WriteFile(Root() / "m.txt", "0\t<InstallPath>\ta.txt\n");
  fs::create_directories(Root() / "dir");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Wrong argument counts exit with 2 and a usage line. Files that cannot be read or written exit
  // with 1.
  const Case cases[] = {
      {"a missing manifest", {(Root() / "none.txt").string(), (Root() / "p").string()}, 1,
       "cannot read the manifest " + (Root() / "none.txt").string()},
      {"a folder as manifest", {(Root() / "dir").string(), (Root() / "p").string()}, 1, "cannot read the manifest"},
      {"an output in a missing folder", {(Root() / "m.txt").string(), (Root() / "no" / "p").string()}, 1,
       "cannot create the output"},
      {"no arguments", {}, 2, "Usage: qv-mkpayload"},
      {"one argument", {(Root() / "m.txt").string()}, 2, "Usage: qv-mkpayload"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(Run(c.args, &message), c.status) << c.name;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
  }
  // The output named "p" in the root must not have been created by any case.
  EXPECT_FALSE(fs::exists(Root() / "p"));
}

}  // namespace
