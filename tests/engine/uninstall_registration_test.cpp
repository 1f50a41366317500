// The product's entry in the installed programs list, read back through
// the registry and through qv-reg; journalled before it is written.
#include "engine/uninstall_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "app/languages.h"
#include "app/previous_installation.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using platform::RegistryKey;
using platform::RegValue;

// Registry path of the product's entry; Value reopens it for every read, so each check sees what
// is stored at that moment.
constexpr wchar_t kProductKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5";
// These paths are never created on disk; the registration only stores them as text, so DisplayIcon
// becomes kMain followed by ",0".
const std::wstring kMain = L"/opt/Quorvane/Tessorand 5/Tessorand";
const std::wstring kUninstaller = L"/opt/Quorvane/Tessorand 5/Uninstall";

class UninstallRegistrationTest : public qvtest::MachineRootTest {
 protected:
  void SetUp() override {
    MachineRootTest::SetUp();
    // Backups of the journal go to the temporary directory of the machine.
    fs::create_directories(InRoot("/tmp"));
    fs::permissions(InRoot("/tmp"), fs::perms(01777));
    // The skip comes after /tmp is prepared; without root every test in this fixture is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "writing the registry needs root";
    // German is chosen here, which is why QvLanguage is expected as 2 in the tests below.
    SetCurrentLanguage(kGerman);
  }
  void TearDown() override {
    SetCurrentLanguage(kFrench);
    MachineRootTest::TearDown();
  }
  // Gives nullopt when the key is absent; with the key present a missing value also compares
  // false, as the Publisher check after the rollback relies on.
  static std::optional<RegValue> Value(const std::wstring& name) {
    std::error_code ec;
    auto key = RegistryKey::Open(kProductKey, false, ec);
    if (!key) return std::nullopt;
    return key->QueryValue(name, ec);
  }
  InstallSettings settings_;
};

// The twelve values in their order, types and exact bytes, and the
// installed program path value beside them, as qv-reg shows them.
TEST_F(UninstallRegistrationTest, TheTwelveValuesAreWrittenInOrderWithTheirExactBytes) {
  // The uninstall entry is written first, then the separate path value under Software\Quorvane;
  // both are read back below.
  ASSERT_TRUE(WriteUninstallRegistration(kMain, kUninstaller, settings_));
  ASSERT_TRUE(RecordInstalledProgramPath(kMain));

  std::string out;
  // The whole qv-reg listing is compared as one string, so a change in the order, type or spelling
  // of any value fails here.
  ASSERT_EQ(qvtest::RunProgram(qvtest::BuiltProgram("qv-reg"), {"query", "HKLM\\" + platform::ToUtf8(kProductKey)}, &out),
            0)
      << out;
  EXPECT_EQ(out,
            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5\n"
            "    DisplayName    REG_SZ    Tessorand 5.01a\n"
            "    UninstallString    REG_SZ    /opt/Quorvane/Tessorand 5/Uninstall\n"
            "    DisplayIcon    REG_SZ    /opt/Quorvane/Tessorand 5/Tessorand,0\n"
            "    DisplayVersion    REG_SZ    5.0.1.6\n"
            "    Publisher    REG_SZ    Quorvane\n"
            "    URLInfoAbout    REG_SZ    https://www.quorvane.example\n"
            "    HelpLink    REG_SZ    https://www.quorvane.example\n"
            "    URLUpdateInfo    REG_SZ    https://www.quorvane.example\n"
            "    HelpTelephone    REG_SZ    +33 1 99 00 12 34\n"
            "    NoModify    REG_DWORD    0x1\n"
            "    NoRepair    REG_DWORD    0x1\n"
            "    QvLanguage    REG_DWORD    0x2\n");
  ASSERT_EQ(qvtest::RunProgram(qvtest::BuiltProgram("qv-reg"), {"query", "HKLM\\Software\\Quorvane"}, &out), 0) << out;
  EXPECT_EQ(out,
            "HKEY_LOCAL_MACHINE\\Software\\Quorvane\n"
            "    Tessorand 5 Path    REG_SZ    /opt/Quorvane/Tessorand 5/Tessorand\n");

  // Texts: UTF-16LE with their NUL, (characters + 1) * 2 bytes; numbers: 4
  // bytes little-endian.
  struct Row {
    const wchar_t* name;
    RegValue value;
    std::size_t bytes;
  };
  // Text sizes follow (characters + 1) * 2; for example "Tessorand 5.01a" has 15 characters, plus
  // the NUL makes 16, giving 32 bytes. Type 1 is REG_SZ and type 4 is REG_DWORD.
  const Row rows[] = {
      {L"DisplayName", RegValue{1, platform::ToUtf16LeBytes(std::wstring(L"Tessorand 5.01a") + L'\0')}, 32},
      {L"UninstallString", RegValue::FromString(kUninstaller), (kUninstaller.size() + 1) * 2},
      {L"DisplayIcon", RegValue::FromString(kMain + L",0"), (kMain.size() + 3) * 2},
      {L"DisplayVersion", RegValue::FromString(L"5.0.1.6"), 16},
      {L"Publisher", RegValue::FromString(L"Quorvane"), 18},
      {L"HelpTelephone", RegValue::FromString(L"+33 1 99 00 12 34"), 36},
      {L"NoModify", RegValue{4, {1, 0, 0, 0}}, 4},
      {L"NoRepair", RegValue{4, {1, 0, 0, 0}}, 4},
      {L"QvLanguage", RegValue{4, {2, 0, 0, 0}}, 4},
  };
  for (const Row& row : rows) {
    const auto value = Value(row.name);
    ASSERT_TRUE(value) << platform::ToUtf8(row.name);
    EXPECT_EQ(*value, row.value) << platform::ToUtf8(row.name);
    // Pins the byte count separately, so a stray extra NUL or a missing one is reported with the
    // value's name.
    EXPECT_EQ(value->data.size(), row.bytes) << platform::ToUtf8(row.name);
  }

  // Journalled as a new key: no backup, a rollback deletes it.
  ASSERT_EQ(settings_.Journal.Records.size(), 1u);
  // A single record for the whole key, not one per value.
  const JournalRecord& record = settings_.Journal.Records[0];
  EXPECT_EQ(record.Kind, static_cast<std::int32_t>(JournalRecordKind::UninstallKey));
  EXPECT_TRUE(record.Done);
  // KeyExisted false with no backup is what lets a rollback delete the key outright instead of
  // restoring it.
  EXPECT_FALSE(record.KeyExisted);
  EXPECT_TRUE(record.BackupPath.empty());
  EXPECT_FALSE(settings_.Journal.PendingOutcome);
}

// A registration over an existing one: the twelve values are overwritten,
// others are kept, and the former content is saved first so that a
// rollback brings it back unchanged.
TEST_F(UninstallRegistrationTest, AnExistingEntryIsSavedThenOverwrittenKeepingOtherValues) {
  {
    std::error_code ec;
    // The earlier entry has an old DisplayName, a value the registration does not write
    // (InstallSource) and a different QvLanguage.
    auto key = RegistryKey::Create(kProductKey, nullptr, ec);
    ASSERT_TRUE(key) << ec.message();
    ASSERT_TRUE(key->SetValue(L"DisplayName", RegValue::FromString(L"Tessorand 5.01"), ec));
    ASSERT_TRUE(key->SetValue(L"InstallSource", RegValue::FromString(L"/media/cd"), ec));
    ASSERT_TRUE(key->SetValue(L"QvLanguage", RegValue::FromDword(0), ec));
  }
  ASSERT_TRUE(WriteUninstallRegistration(kMain, kUninstaller, settings_));
  EXPECT_EQ(Value(L"DisplayName"), RegValue::FromString(L"Tessorand 5.01a"));
  EXPECT_EQ(Value(L"QvLanguage"), RegValue::FromDword(2));
  EXPECT_EQ(Value(L"InstallSource"), RegValue::FromString(L"/media/cd"));

  ASSERT_EQ(settings_.Journal.Records.size(), 1u);
  EXPECT_TRUE(settings_.Journal.Records[0].KeyExisted);
  // The backup file must exist on disk before the overwrite, since the rollback below reads the
  // former content from it.
  ASSERT_FALSE(settings_.Journal.Records[0].BackupPath.empty());
  EXPECT_TRUE(fs::exists(fs::path(settings_.Journal.Records[0].BackupPath)));

  // After the rollback the key holds exactly its former content: the old values return and
  // Publisher, added by the registration, is gone.
  settings_.Journal.Rollback();
  EXPECT_EQ(Value(L"DisplayName"), RegValue::FromString(L"Tessorand 5.01"));
  EXPECT_EQ(Value(L"QvLanguage"), RegValue::FromDword(0));
  EXPECT_EQ(Value(L"InstallSource"), RegValue::FromString(L"/media/cd"));
  EXPECT_FALSE(Value(L"Publisher"));
}

TEST_F(UninstallRegistrationTest, EmptyPathsStillGiveTheirValues) {
  ASSERT_TRUE(WriteUninstallRegistration(L"", L"", settings_)) << "an empty uninstaller path is written as such";
  // An empty uninstaller path still yields a REG_SZ holding just the two-byte NUL.
  EXPECT_EQ(Value(L"UninstallString"), (RegValue{1, {0, 0}}));
  EXPECT_EQ(Value(L"DisplayIcon"), RegValue::FromString(L",0"));
  // A new registration journalled as created, rolled back by deleting it.
  settings_.Journal.Rollback();
  std::error_code ec;
  // The rollback deletes only the product's key; the parent Uninstall key created for it stays.
  EXPECT_FALSE(RegistryKey::Open(kProductKey, false, ec));
  EXPECT_TRUE(RegistryKey::Open(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", false, ec));
}

// Without the right to write the registry: no key, no value and no journal
// record; the result is false.
TEST_F(UninstallRegistrationTest, WithoutWriteAccessNothingIsCreated) {
  ::chmod(Root().c_str(), 0755);
  // Both cases are run: with the parent Uninstall key missing, and with it already present.
  for (const bool uninstallKeyExists : {false, true}) {
    SCOPED_TRACE(uninstallKeyExists ? "Uninstall key present" : "fresh registry");
    std::error_code ec;
    if (uninstallKeyExists) {
      ASSERT_TRUE(RegistryKey::Create(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", nullptr, ec));
    }
    // The attempt runs in a child as nobody, so the test process keeps root; the report string
    // carries both the result and the record count back.
    const qvtest::ChildReport child = qvtest::RunInChild(
        [](std::string& report) {
          InstallSettings settings;
          const bool ok = WriteUninstallRegistration(kMain, kUninstaller, settings);
          report = std::string(ok ? "written" : "refused") + " " + std::to_string(settings.Journal.Records.size());
        },
        /*asNobody=*/true);
    EXPECT_EQ(child.exitStatus, 0);
    // "refused 0": the call failed and left no journal record behind.
    EXPECT_EQ(child.text, "refused 0");
    EXPECT_FALSE(RegistryKey::Open(kProductKey, false, ec));
  }
}

}  // namespace
