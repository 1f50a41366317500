// The product's registration run with a real child process: a stand-in for
// the product (qv-test-product) records its arguments, working folder,
// descriptors and priority, and whether the installer mutex was free.
#include "engine/registration_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::ElementsAre;

TEST(RegistrationCommandLine, SwitchesAndQuotingAsTheProductExpectsThem) {
  struct Row {
    std::wstring program;
    std::uint64_t previousVersion;
    std::wstring line;
  };
  const Row rows[] = {
      {L"/opt/Tessorand", 0, L"/opt/Tessorand /Register /Background"},
      {L"/opt/Quorvane/Tessorand 5/Tessorand", 0, L"\"/opt/Quorvane/Tessorand 5/Tessorand\" /Register /Background"},
      {L"/opt/Tessorand", 0x0005000000010003, L"/opt/Tessorand /Register /Background /update=0005000000010003"},
      {L"/opt/T", 0xFFFFFFFFFFFFFFFF, L"/opt/T /Register /Background /update=ffffffffffffffff"},
      {L"/opt/T", 0x00000000000000AB, L"/opt/T /Register /Background /update=00000000000000ab"},
      {L"", 0, L" /Register /Background"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(RegistrationCommandLine(row.program, row.previousVersion), row.line) << platform::ToUtf8(row.line);
}

class RegistrationRunTest : public qvtest::MachineRootTest {
 protected:
  void SetUp() override {
    MachineRootTest::SetUp();
    record_ = Root() / "record.txt";
    ::setenv("QV_TEST_PRODUCT_RECORD", record_.c_str(), 1);
    ASSERT_TRUE(settings_.InstallerMutex.TryTake());
  }
  void TearDown() override {
    ::unsetenv("QV_TEST_PRODUCT_RECORD");
    ::unsetenv("QV_TEST_PRODUCT_EXIT");
    MachineRootTest::TearDown();
  }

  // The stand-in product installed as `path` (inside the root).
  fs::path Install(const std::string& path) {
    const fs::path program = InRoot(path);
    fs::create_directories(program.parent_path());
    fs::copy_file(qvtest::BuiltProgram("qv-test-product"), program, fs::copy_options::overwrite_existing);
    return program;
  }

  // The record of the last run: each key with its values in order.
  std::map<std::string, std::vector<std::string>> Record() const {
    std::map<std::string, std::vector<std::string>> entries;
    std::istringstream lines(ReadFile(record_));
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t equals = line.find('=');
      entries[line.substr(0, equals)].push_back(line.substr(equals + 1));
    }
    return entries;
  }

  const JournalRecord& LastRecord() const { return settings_.Journal.Records.back(); }

  fs::path record_;
  InstallSettings settings_;
};

// A first installation: no update switch; the program's folder as working
// folder; the installer mutex free while the product runs and taken again
// after; only standard descriptors inherited; exit code -10 is success.
TEST_F(RegistrationRunTest, TheProductGetsExactlyItsSwitchesAndFolder) {
  const fs::path program = Install("/opt/Quorvane/Tessorand 5/Tessorand");
  ::setenv("QV_TEST_PRODUCT_EXIT", "-10", 1);
  const int inheritable = ::open("/dev/null", O_RDONLY);  // left inheritable on purpose
  ASSERT_GE(inheritable, 0);

  EXPECT_TRUE(RunProductRegistration(program.wstring(), settings_));
  ::close(inheritable);

  auto record = Record();
  EXPECT_THAT(record["arg"], ElementsAre(program.string(), "/Register", "/Background"));
  EXPECT_THAT(record["cwd"], ElementsAre(program.parent_path().string()));
  EXPECT_THAT(record["mutex"], ElementsAre("free"));
  EXPECT_THAT(record["fd"], ::testing::Each(::testing::AnyOf("0", "1", "2")));
  if (::geteuid() == 0) {
    EXPECT_THAT(record["nice"], ElementsAre("-10"));
  }
  EXPECT_TRUE(settings_.InstallerMutex.Owned()) << "taken again after the run";

  ASSERT_EQ(settings_.Journal.Records.size(), 1u);
  EXPECT_EQ(LastRecord().Kind, static_cast<std::int32_t>(JournalRecordKind::ProductRegistration));
  EXPECT_TRUE(LastRecord().Done);
  EXPECT_TRUE(LastRecord().Path.empty());
  EXPECT_FALSE(settings_.Journal.PendingOutcome);
}

TEST_F(RegistrationRunTest, AnUpdatePassesThePreviousVersion) {
  const fs::path program = Install("/opt/Tessorand");
  settings_.PreviousVersion = 0x0005000000010003;
  ::setenv("QV_TEST_PRODUCT_EXIT", "-10", 1);
  EXPECT_TRUE(RunProductRegistration(program.wstring(), settings_));
  EXPECT_THAT(Record()["arg"], ElementsAre(program.string(), "/Register", "/Background", "/update=0005000000010003"));
}

// Only -10 counts as success; the outcome goes to the journal record, and
// the mutex is ours again whatever happened.
TEST_F(RegistrationRunTest, AnyOtherEndIsAFailure) {
  const fs::path program = Install("/opt/Tessorand");
  struct Row {
    const char* exitCode;
    bool registered;
  };
  for (const Row& row : {Row{"-10", true}, Row{"0", false}, Row{"10", false}, Row{"1", false}, Row{"-9", false}}) {
    ::setenv("QV_TEST_PRODUCT_EXIT", row.exitCode, 1);
    EXPECT_EQ(RunProductRegistration(program.wstring(), settings_), row.registered) << row.exitCode;
    EXPECT_EQ(LastRecord().Done, row.registered) << row.exitCode;
    EXPECT_TRUE(settings_.InstallerMutex.Owned());
  }
  EXPECT_EQ(settings_.Journal.Records.size(), 5u);
}

// A product that cannot be started, and a path that the command line could
// not carry unchanged, are failures recorded in the journal; nothing runs.
TEST_F(RegistrationRunTest, AProductThatCannotRunIsAFailure) {
  const fs::path quoted = Install("/opt/a\" /evil/Tessorand");
  const fs::path notExecutable = InRoot("/opt/plain/Tessorand");
  WriteFile(notExecutable, "not a program");
  struct Row {
    const char* what;
    std::wstring path;
  };
  const Row rows[] = {
      {"missing", InRoot("/opt/missing/Tessorand").wstring()},
      {"not executable", notExecutable.wstring()},
      {"empty", L""},
      {"relative", L"Tessorand"},
      {"a double quote in the path", quoted.wstring()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(record_);
    EXPECT_FALSE(RunProductRegistration(row.path, settings_));
    EXPECT_EQ(LastRecord().Kind, static_cast<std::int32_t>(JournalRecordKind::ProductRegistration));
    EXPECT_FALSE(LastRecord().Done);
    EXPECT_FALSE(settings_.Journal.PendingOutcome);
    EXPECT_TRUE(settings_.InstallerMutex.Owned());
    EXPECT_FALSE(fs::exists(record_)) << "nothing ran";
  }
}

}  // namespace
