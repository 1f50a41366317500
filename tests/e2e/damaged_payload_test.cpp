// A setup program whose payload is damaged in its third file (one byte of
// the first language file changed, its CRC-32 no longer matching): the
// installation fails at that file and undoes everything, so that the machine
// is exactly as before - on a fresh machine and over earlier installations,
// whose replaced files come back with their content and modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>
#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include "e2e/end_to_end_fixture.h"
#include "e2e/machine_snapshot.h"
#include "payload/payload_archive.h"
#include "payload/payload_writer.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;
namespace io = boost::iostreams;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The default payload with one byte in the middle of its third file changed.
std::string DamagedPayload(const fs::path& payloadFile) {
  std::ifstream file(payloadFile.string(), std::ios::binary);
  io::filtering_istream decompressed;
  decompressed.push(io::bzip2_decompressor());
  decompressed.push(file);
  std::ostringstream rawStream;
  io::copy(decompressed, rawStream);
  std::string raw = rawStream.str();

  std::uint64_t headerLength = 0;
  std::memcpy(&headerLength, raw.data(), sizeof headerLength);  // little-endian, as this machine
  std::istringstream header(raw.substr(sizeof headerLength, headerLength - sizeof headerLength));
  const std::vector<PayloadEntry> table = DecodePayloadTable(header, headerLength);
  EXPECT_GE(table.size(), 3u);
  const std::uint64_t third = headerLength + table[0].Size + table[1].Size;
  raw[third + table[2].Size / 2] ^= 0x20;

  std::ostringstream compressed;
  PayloadWriter writer(compressed);
  writer.Write(raw.data(), raw.size());
  writer.Finish();
  return compressed.str();
}

// What is installed before the damaged setup program runs.
enum class Installed { Nothing, SameVersion, OlderVersion };

class DamagedPayloadTest : public EndToEndTest, public ::testing::WithParamInterface<Installed> {
 protected:
  fs::path DamagedSetup() {
    const fs::path payload = Work() / "damaged.payload";
    const fs::path setup = Work() / "damaged" / "InstallTessorand5.01a";
    WriteFile(payload, DamagedPayload(Release("5.0.1.6") / "Tessorand.payload"));
    fs::create_directories(setup.parent_path());
    std::string output;
    EXPECT_EQ(RunProgram(BuiltProgram("qv-mksetup"), {payload.string(), setup.string()}, &output), 0) << output;
    return setup;
  }
};

TEST_P(DamagedPayloadTest, EverythingIsUndoneAndTheMachineIsAsBefore) {
  const fs::path setup = DamagedSetup();
  if (GetParam() != Installed::Nothing) {
    ASSERT_EQ(Install(GetParam() == Installed::SameVersion ? DefaultSetup() : OlderSetup()).exitStatus, 0);
  }
  const MachineSnapshot before = TakeSnapshot(Root());
  // The picture holds the earlier installation, down to the program's mode.
  const bool installed = GetParam() != Installed::Nothing;
  EXPECT_EQ(before.files.count("opt/Quorvane/Tessorand 5/Tessorand"), installed ? 1u : 0u);
  EXPECT_EQ(before.registry.count("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5"),
            installed ? 1u : 0u);
  if (installed) {
    EXPECT_THAT(before.files.at("opt/Quorvane/Tessorand 5/Tessorand"), HasSubstr("mode 0555"));
  }

  const ProgramRun run = Install(setup);
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  const std::string shown = Shown(run.output);
  EXPECT_THAT(shown, HasSubstr("Copying File  \"R/opt/Quorvane/Tessorand 5/Uninstall\"...OK\n"
                               "Copying File  \"R/opt/Quorvane/Tessorand 5/Lang/fr.lng\"...Failed\n"
                               "Installation failed (Error Code 3).\n"));
  EXPECT_THAT(shown, Not(HasSubstr("de.lng")));
  EXPECT_THAT(Difference(before, TakeSnapshot(Root())), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Histories, DamagedPayloadTest,
                         ::testing::Values(Installed::Nothing, Installed::SameVersion, Installed::OlderVersion),
                         [](const ::testing::TestParamInfo<Installed>& row) {
                           switch (row.param) {
                             case Installed::Nothing: return std::string("OnAFreshMachine");
                             case Installed::SameVersion: return std::string("OverTheSameVersion");
                             case Installed::OlderVersion: return std::string("OverAnOlderVersion");
                           }
                           return std::string();
                         });

}  // namespace
}  // namespace qvtest
