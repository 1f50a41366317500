// The payload as the setup program sees it: its own resource, read in place.
// The parent test attaches a payload to a copy of this test program and runs
// the copy as a child process, which opens the payload of its own file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <boost/filesystem/operations.hpp>

#include "payload/crc32.h"
#include "payload/extraction.h"
#include "payload/payload_archive.h"
#include "payload_builder.h"
#include "platform/resources.h"

namespace fs = boost::filesystem;

namespace {

constexpr char kExpectedVariable[] = "QV_TEST_OWN_PAYLOAD";      // "<size> <crc>" of the attached payload
constexpr char kInstallVariable[] = "QV_TEST_OWN_PAYLOAD_INSTALL";  // where the child extracts it

class OwnPayloadTest : public qvtest::PayloadRootTest {};

TEST_F(OwnPayloadTest, TheProgramReadsItsOwnPayloadInPlace) {
  const fs::path carrier = Root() / "carrier";
  fs::copy_file(platform::SelfExecutablePath(), carrier);
  const std::string payload = qvtest::BuildPayload({{L"readme.txt", L"<InstallPath>", "from the resource", 0, {}},
                                                    {L"big.bin", L"<InstallPath>\\Data", qvtest::NoiseBytes(300000, 3), 0, {}}});
  std::error_code ec;
  ASSERT_TRUE(platform::WriteResources(
      carrier,
      {{platform::restype::Payload, platform::resname::Payload, platform::kNeutralResourceLanguage,
        std::vector<std::uint8_t>(payload.begin(), payload.end())}},
      ec))
      << ec.message();

  const std::string expected =
      std::to_string(payload.size()) + " " + std::to_string(qv::Crc32Of(payload.data(), payload.size()));
  setenv(kExpectedVariable, expected.c_str(), 1);
  setenv(kInstallVariable, Install().c_str(), 1);
  std::string output;
  const int status = qvtest::RunProgram(carrier.string(), {"--gtest_filter=OwnPayloadChild.*"}, &output);
  unsetenv(kExpectedVariable);
  unsetenv(kInstallVariable);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
  EXPECT_EQ(ReadFile(Install() / "readme.txt"), "from the resource");
  EXPECT_EQ(fs::file_size(Install() / "Data" / "big.bin"), 300000u);
}

// Runs only in the child that carries a payload.
TEST(OwnPayloadChild, OpensChecksAndExtractsThePayloadOfItsOwnFile) {
  const char* expected = std::getenv(kExpectedVariable);
  const char* install = std::getenv(kInstallVariable);
  if (expected == nullptr || install == nullptr) GTEST_SKIP() << "runs in the child process only";

  qv::imemstream stream = OpenPayload();
  const platform::ResourceFile* self = platform::ResourceFile::Self();
  ASSERT_NE(self, nullptr);
  const auto view = self->Find(platform::restype::Payload, platform::resname::Payload);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(static_cast<const void*>(stream.rdbuf()->data()), static_cast<const void*>(view->data))
      << "the stream lies over the mapped resource, not over a copy";
  EXPECT_EQ(std::to_string(stream.size()) + " " + std::to_string(qv::Crc32Of(view->data, view->size)),
            std::string(expected));

  ASSERT_TRUE(CheckPayload(stream));
  stream.clear();
  stream.seekg(0);
  const ExtractionPaths paths{fs::path(install).wstring(), L"", L""};
  EXPECT_TRUE(ExtractPayload(stream, paths, [](notification) { return notification::proceed; }));
}

}  // namespace
