// qv-mksetup run as a child process on real files in a temporary root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "platform/resources.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

class MkSetupTest : public qvtest::MachineRootTest {
 protected:
  static std::string Tool() { return qvtest::BuiltProgram("qv-mksetup"); }

  int Run(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string collected;
    const int status = qvtest::RunProgram(Tool(), args, &collected);
    if (output) *output = collected;
    return status;
  }

  // A program file carrying an old payload, an icon and a version blob.
  fs::path Program() {
    const fs::path file = Root() / "program";
    // The literal is split after "\x7f" because a hex escape keeps consuming hex digits and "E" is
    // one. Written as one literal, it would become a single out-of-range escape instead of 0x7f
    // followed by "ELF". These 18 bytes are what the tests later compare to show that the
    // program's own bytes survive.
    WriteFile(file, std::string("\x7f" "ELF program bytes"));
    // These permissions are set so that the payload test can compare the output's permissions
    // against them at the end.
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe);
    std::error_code ec;
    // The three entries differ in type and language, so a test can tell which one was replaced.
    // The payload starts as the three bytes "old".
    EXPECT_TRUE(platform::WriteResources(
        file,
        {{platform::restype::Payload, platform::resname::Payload, 0x0409, {'o', 'l', 'd'}},
         {platform::restype::Version, platform::resname::Version, 0x0407, std::vector<std::uint8_t>(40, 0x56)},
         {platform::restype::Icon, 128, 0, std::vector<std::uint8_t>(100, 0xAB)}},
        ec))
        << ec.message();
    return file;
  }

  // On an unreadable file this records a failed expectation and returns an empty list, so size
  // comparisons in the caller fail instead of the test stopping here.
  static std::vector<platform::ResourceEntry> Resources(const fs::path& file) {
    std::error_code ec;
    const auto resources = platform::ResourceFile::Open(file, ec);
    EXPECT_TRUE(resources) << file << ": " << ec.message();
    return resources ? resources->Entries() : std::vector<platform::ResourceEntry>{};
  }

  // Directory order is unspecified, so the result is only compared against a single name or
  // against emptiness.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    return names;
  }
};

TEST_F(MkSetupTest, ReplacesThePayloadAndKeepsTheRest) {
  const fs::path program = Program();
  std::string payload = "BZh9";
  // Appends 100000 bytes after the "BZh9" header. Since 31 is odd, i * 31 % 256 runs through all
  // 256 byte values, including zero at i = 0 (i = 1 gives 31, i = 9 gives 279 % 256 = 23). The
  // payload must therefore be carried byte for byte, not as text.
  for (int i = 0; i < 100000; ++i) payload += static_cast<char>(i * 31 % 256);
  WriteFile(Root() / "payload.bz2", payload);
  const fs::path output = Root() / "out" / "setup";
  // The output gets its own folder so the listing below can show that nothing but the output was
  // written there.
  fs::create_directories(output.parent_path());
  std::string message;
  ASSERT_EQ(Run({"--from", program.string(), (Root() / "payload.bz2").string(), output.string()}, &message), 0)
      << message;
  // The folder holds only "setup", so no temporary or side file is left beside it.
  EXPECT_EQ(Names(output.parent_path()), std::vector<std::string>{"setup"});

  std::error_code ec;
  const auto resources = platform::ResourceFile::Open(output, ec);
  ASSERT_TRUE(resources) << ec.message();
  const auto view = resources->Find(platform::restype::Payload, platform::resname::Payload);
  ASSERT_TRUE(view.has_value());
  // The comparison is between whole std::string objects whose length comes from the view, so
  // embedded zero bytes count.
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(view->data), view->size) == payload) << "carried as it is";

  const auto entries = resources->Entries();
  // Three entries means the payload was replaced, not added next to the old one.
  ASSERT_EQ(entries.size(), 3u);
  int payloads = 0;
  for (const auto& e : entries) {
    if (e.type == platform::restype::Payload) {
      ++payloads;
      // 0x0409 is the language Program() gave the old payload, so the new entry takes over the
      // language of the entry it replaces.
      EXPECT_EQ(e.language, 0x0409) << "the replaced payload's language";
    }
    if (e.type == platform::restype::Version) {
      EXPECT_EQ(e.data, std::vector<std::uint8_t>(40, 0x56));
    }
    if (e.type == platform::restype::Icon) {
      EXPECT_EQ(e.data, std::vector<std::uint8_t>(100, 0xAB));
    }
  }
  EXPECT_EQ(payloads, 1);
  // 18 is the length of "\x7f" plus "ELF program bytes", which shows the bytes ahead of the
  // resources were copied unchanged.
  EXPECT_EQ(ReadFile(output).substr(0, 18), std::string("\x7f" "ELF program bytes"));
  // The output takes the source program's permissions, including the group bits set in Program().
  EXPECT_EQ(fs::status(output).permissions(), fs::status(program).permissions());
  // Index 0 is the payload Program() wrote first; the source program must still hold "old" after
  // the run.
  EXPECT_EQ(Resources(program)[0].data, (std::vector<std::uint8_t>{'o', 'l', 'd'})) << "the source is untouched";
}

TEST_F(MkSetupTest, TakesTheSetupProgramBuiltBesideIt) {
  // Without --from, the tool takes this built program as its setup program, so it has to exist.
  const std::string setup = qvtest::BuiltProgram("InstallTessorand5.01a");
  ASSERT_TRUE(fs::exists(setup)) << setup;
  WriteFile(Root() / "payload.bz2", "BZh9 payload");
  const fs::path output = Root() / "InstallTessorand5.01a";
  std::string message;
  ASSERT_EQ(Run({(Root() / "payload.bz2").string(), output.string()}, &message), 0) << message;
  std::vector<platform::ResourceEntry> before = Resources(setup);
  std::vector<platform::ResourceEntry> after = Resources(output);
  // Drops payload entries from both lists, leaving only the resources that must come through
  // unchanged and in the same order.
  for (auto* list : {&before, &after})
    list->erase(std::remove_if(list->begin(), list->end(),
                               [](const auto& e) { return e.type == platform::restype::Payload; }),
                list->end());
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].type, after[i].type);
    EXPECT_EQ(before[i].name, after[i].name);
    EXPECT_TRUE(before[i].data == after[i].data);
  }
  std::error_code ec;
  const auto resources = platform::ResourceFile::Open(output, ec);
  ASSERT_TRUE(resources);
  const auto view = resources->Find(platform::restype::Payload, platform::resname::Payload);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->data), view->size), "BZh9 payload");
  // Masking with owner_exe leaves a nonzero value exactly when the owner may execute the output.
  EXPECT_NE(fs::status(output).permissions() & fs::perms::owner_exe, fs::perms::no_perms);
}

TEST_F(MkSetupTest, RefusesWhatItCannotReadAndLeavesNoOutput) {
  const fs::path program = Program();
  WriteFile(Root() / "payload.bz2", "BZh9");
  // A resource block whose trailer points outside the file.
  std::string broken = "program";
  // The 32 zero bytes appended after "program" form the trailer. The three replace calls write
  // fields at trailer offsets 0, 20 and 24, and the last is the eight-byte marker that ends the
  // file.
  broken += std::string(32, '\0');
  broken.replace(broken.size() - 32, 8, std::string("\xff\xff\x00\x00\x00\x00\x00\x00", 8));
  broken.replace(broken.size() - 12, 4, std::string("\x01\x00\x00\x00", 4));
  broken.replace(broken.size() - 8, 8, "QVRSRC\r\n");
  WriteFile(Root() / "broken", broken);
  const fs::path out = Root() / "out";
  fs::create_directories(out);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string payload = (Root() / "payload.bz2").string();
  const std::string output = (out / "setup").string();
  // Status 1 means an input could not be read or the output could not be written; status 2 means
  // bad usage. Each message is matched as a substring, so any path included in it must match
  // exactly.
  const Case cases[] = {
      {"a missing payload", {"--from", program.string(), (Root() / "none").string(), output}, 1,
       "cannot read the payload " + (Root() / "none").string()},
      {"a folder as payload", {"--from", program.string(), out.string(), output}, 1, "cannot read the payload"},
      {"a missing setup program", {"--from", (Root() / "none").string(), payload, output}, 1,
       "cannot read the setup program " + (Root() / "none").string()},
      {"a damaged resource block", {"--from", (Root() / "broken").string(), payload, output}, 1,
       "cannot read the setup program"},
      {"an output in a missing folder", {"--from", program.string(), payload, (Root() / "no" / "setup").string()}, 1,
       "cannot write"},
      {"--from without a file", {"--from"}, 2, "Usage: qv-mksetup"},
      {"one argument", {payload}, 2, "Usage: qv-mksetup"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(Run(c.args, &message), c.status) << c.name;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    // After every case the output folder must still be empty; no partial setup file is left
    // behind.
    EXPECT_TRUE(Names(out).empty()) << c.name;
  }
}

}  // namespace
