// Detection of an earlier installation: the installed program path value
// with its acceptance rules, the version comparison on real stamped files,
// the three places of the previous uninstall log, and the value every
// installation records.
#include "app/previous_installation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "app/version_resource.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using namespace std::string_literals;
using platform::RegistryKey;
using platform::RegType;
using platform::RegValue;

// Each log-search row deletes this key and rewrites its UninstallString, so one row's uninstaller
// never leaks into the next.
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5";

// Each test works on a machine root from the fixture and puts the program file at
// folder_/Tessorand, the path the rows record as the installed program.
class PreviousInstallationTest : public qvtest::MachineRootTest {
 protected:
  void SetUp() override {
    MachineRootTest::SetUp();
    // The skip comes after the base SetUp, so the root is still set up and torn down even when the
    // test does not run.
    if (::geteuid() != 0) GTEST_SKIP() << "writing the registry needs root";
    folder_ = InRoot("/opt/Quorvane/Tessorand 5");
    program_ = folder_ / "Tessorand";
  }

  // RegistryKey::Create opens the key or makes it, then one value is written; any failure ends the
  // calling test step with the error message.
  static void SetValue(const std::wstring& key, const std::wstring& name, const RegValue& value) {
    std::error_code ec;
    auto opened = RegistryKey::Create(key, nullptr, ec);
    ASSERT_TRUE(opened) << ec.message();
    ASSERT_TRUE(opened->SetValue(name, value, ec)) << ec.message();
  }
  // The RegValue overload lets a row store a wrong type or hand-made bytes, and the path overload
  // always writes a proper string.
  static void SetProgramPath(const RegValue& value) { SetValue(L"Software\\Quorvane", L"Tessorand 5 Path", value); }
  static void SetProgramPath(const fs::path& path) { SetProgramPath(RegValue::FromString(path.wstring())); }

  // A program file stamped with `version` ("ProductName" Tessorand,
  // "ProductVersion" `productVersion`), or without a version resource.
  void MakeProgram(std::optional<std::uint64_t> version, const std::wstring& productVersion = L"5.01") {
    // The bytes are written before the version check, so with no version the file still exists,
    // which is the case of a program that has no version resource.
    WriteFile(program_, "program bytes");
    if (!version) return;
    VersionResource resource;
    FixedFileInfo fixed;
    fixed.fileVersion = *version;
    fixed.productVersion = *version;
    resource.fixed = fixed;
    // The string table key is the translation's language and code page in hex, 0409 and 04b0
    // (1200), so the two must agree for the strings to be found.
    resource.translations = {{0x0409, 1200}};
    resource.stringTables = {{L"040904b0", {{L"ProductName", L"Tessorand"}, {L"ProductVersion", productVersion}}}};
    std::error_code ec;
    // WriteResources adds the version resource to the file just written.
    ASSERT_TRUE(platform::WriteResources(
        program_, {{platform::restype::Version, platform::resname::Version, 0x0409, *BuildVersionResource(resource)}},
        ec))
        << ec.message();
  }

  fs::path folder_;
  fs::path program_;
};

TEST_F(PreviousInstallationTest, TheStateComesFromTheInstalledProgramsVersion) {
  // Stamped and NoVersionResource leave a file at the recorded path, Folder leaves a directory
  // there, DeletedFile records a path whose file is gone, and NoValue leaves a file that no value
  // points to.
  enum class Shape { Stamped, NoVersionResource, Folder, DeletedFile, NoValue };
  struct Row {
    const char* what;
    Shape shape;
    std::uint64_t version;
    PreviousInstallState state;
    std::uint64_t previousVersion;
    const wchar_t* text;
  };
  const Row rows[] = {
      {"5.0.1.5", Shape::Stamped, 0x0005000000010005, PreviousInstallState::Older, 0x0005000000010005,
       L"Tessorand 5.01"},
      {"4.9.9.9", Shape::Stamped, 0x0004000900090009, PreviousInstallState::Older, 0x0004000900090009,
       L"Tessorand 5.01"},
      {"5.0.1.6", Shape::Stamped, 0x0005000000010006, PreviousInstallState::Same, 0, L""},
      {"5.0.1.7", Shape::Stamped, 0x0005000000010007, PreviousInstallState::Newer, 0, L"Tessorand 5.01"},
      {"5.1.0.0", Shape::Stamped, 0x0005000100000000, PreviousInstallState::Newer, 0, L"Tessorand 5.01"},
      // The low word pair alone is larger, the high one decides.
      {"4.0.65535.65535", Shape::Stamped, 0x0004000000000000 | 0xFFFFFFFF, PreviousInstallState::Older,
       0x00040000FFFFFFFF, L"Tessorand 5.01"},
      {"no version resource", Shape::NoVersionResource, 0, PreviousInstallState::Same, 0, L""},
      {"a folder", Shape::Folder, 0, PreviousInstallState::Same, 0, L""},
      {"a deleted file", Shape::DeletedFile, 0, PreviousInstallState::None, 0, L""},
      {"no value", Shape::NoValue, 0, PreviousInstallState::None, 0, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The folder and the Quorvane key are both cleared on each pass, so a file or value from the
    // row before cannot decide this row.
    fs::remove_all(folder_);
    std::error_code ec;
    RegistryKey::DeleteTree(L"Software\\Quorvane", ec);
    switch (row.shape) {
      case Shape::Stamped: MakeProgram(row.version); break;
      case Shape::NoVersionResource: MakeProgram(std::nullopt); break;
      case Shape::Folder: fs::create_directories(program_); break;
      // The program is stamped and then removed, so the value names a path that once held a
      // versioned file and the state still has to be None.
      case Shape::DeletedFile: MakeProgram(0x0005000000010005); fs::remove(program_); break;
      case Shape::NoValue: MakeProgram(0x0005000000010005); break;
    }
    if (row.shape != Shape::NoValue) SetProgramPath(program_);

    // ReadInstalledProgramPath reads the registry each time it is called, which lets every row see
    // its own value.
    const PreviousInstallation found = DetectPreviousInstallation(ReadInstalledProgramPath());
    EXPECT_EQ(found.State, row.state);
    EXPECT_EQ(found.Version, row.previousVersion);
    EXPECT_EQ(found.VersionText, row.text);
  }
}

// The value is taken only as a text of the right type and shape that names
// something existing; anything else means no installed program.
TEST_F(PreviousInstallationTest, TheInstalledProgramPathValueMustBeAWellFormedExistingPath) {
  MakeProgram(std::nullopt);
  const fs::path literal = InRoot("/opt/%ProgramFiles%/p");  // never expanded
  WriteFile(literal, "x");
  // These are the path's UTF-16LE bytes with no terminating NUL pair.
  std::vector<std::uint8_t> noNul = platform::ToUtf16LeBytes(program_.wstring());
  // A correct string's bytes plus one extra byte give an odd length, which no UTF-16 text can
  // have.
  std::vector<std::uint8_t> odd = RegValue::FromString(program_.wstring()).data;
  odd.push_back(0);
  // The bytes are the path, a NUL, junk, and then the closing NUL pair; only the part before the
  // first NUL may be taken.
  std::vector<std::uint8_t> embedded = platform::ToUtf16LeBytes(program_.wstring() + L"\0junk"s);
  embedded.insert(embedded.end(), {0, 0});
  struct Row {
    const char* what;
    std::optional<RegValue> value;
    std::wstring expected;
  };
  // The type numbers match the row names: 1 is REG_SZ, 3 REG_BINARY and 7 REG_MULTI_SZ; only the
  // text types with a well-formed terminated body that names an existing path give a result.
  const Row rows[] = {
      {"REG_SZ", RegValue::FromString(program_.wstring()), program_.wstring()},
      {"REG_EXPAND_SZ, not expanded", RegValue::FromString(literal.wstring(), RegType::ExpandString),
       literal.wstring()},
      {"text up to its first NUL", RegValue{1, embedded}, program_.wstring()},
      {"REG_BINARY", RegValue{3, RegValue::FromString(program_.wstring()).data}, L""},
      {"REG_MULTI_SZ", RegValue{7, RegValue::FromString(program_.wstring()).data}, L""},
      {"odd length", RegValue{1, odd}, L""},
      {"no terminating NUL", RegValue{1, noNul}, L""},
      {"empty", RegValue{1, {}}, L""},
      {"a path that does not exist", RegValue::FromString(program_.wstring() + L".old"), L""},
      {"no value", std::nullopt, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::error_code ec;
    RegistryKey::DeleteTree(L"Software\\Quorvane", ec);
    // The no value row writes nothing after the delete, so the key is absent altogether.
    if (row.value) SetProgramPath(*row.value);
    EXPECT_EQ(ReadInstalledProgramPath(), row.expected);
  }
}

TEST_F(PreviousInstallationTest, ADamagedRegistryMeansNoInstalledProgram) {
  MakeProgram(0x0005000000010005);
  SetProgramPath(program_);
  // The recorded value shows the database exists; it is then replaced by a file of a foreign
  // format, and reading must give an empty path, not an error.
  const fs::path database = platform::RegistryDatabasePath();
  ASSERT_TRUE(fs::exists(database));
  fs::remove(database);
  fs::copy_file(fs::path(QV_TEST_DATA_DIR) / "registry" / "foreign.db", database);
  EXPECT_EQ(ReadInstalledProgramPath(), L"");
  EXPECT_EQ(DetectPreviousInstallation(ReadInstalledProgramPath()).State, PreviousInstallState::None);
}

// The path is read once per process: an installation made while the
// program runs does not change what start-up found.
TEST_F(PreviousInstallationTest, TheInstalledProgramPathIsReadOnce) {
  MakeProgram(0x0005000000010005);
  SetProgramPath(program_);
  // InstalledProgramPath keeps its first result for the process, so the check runs in a child and
  // the parent's cached value is never filled.
  const qvtest::ChildReport child = qvtest::RunInChild([&](std::string& report) {
    const std::wstring first = InstalledProgramPath();
    std::error_code ec;
    RegistryKey::DeleteTree(L"Software\\Quorvane", ec);
    report = platform::ToUtf8(first) + "|" + platform::ToUtf8(InstalledProgramPath()) + "|" +
             platform::ToUtf8(ReadInstalledProgramPath());
  });
  // The second cached read still gives the program after the key is gone, while a fresh read gives
  // empty text.
  EXPECT_EQ(child.text, program_.string() + "|" + program_.string() + "|");
}

TEST_F(PreviousInstallationTest, RecordingThePathWritesAStringWithItsNul) {
  // The é makes the stored bytes hold a non-ASCII UTF-16 unit; the path has 37 characters, so the
  // value must be (37 + 1) × 2 = 76 bytes.
  const std::wstring path = L"/opt/Quorvane/Tessorand 5/Tessorand \u00e9";
  ASSERT_TRUE(RecordInstalledProgramPath(path));
  std::error_code ec;
  // The key is opened in different letter case than it was written, and it must still be found.
  auto key = RegistryKey::Open(L"SOFTWARE\\quorvane", false, ec);
  ASSERT_TRUE(key) << ec.message();
  // Exactly one value name shows that recording writes nothing beside the path.
  EXPECT_EQ(key->ValueNames(ec), std::vector<std::wstring>{L"Tessorand 5 Path"});
  const auto value = key->QueryValue(L"Tessorand 5 Path", ec);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, 1u);
  EXPECT_EQ(value->data.size(), (path.size() + 1) * 2);
  EXPECT_EQ(*value, RegValue::FromString(path));
  // Recording again replaces the value.
  ASSERT_TRUE(RecordInstalledProgramPath(program_.wstring()));
  EXPECT_EQ(*key->QueryValue(L"Tessorand 5 Path", ec), RegValue::FromString(program_.wstring()));
}

// Without the right to write the registry the value is not recorded, and
// the caller learns it; nothing is created.
TEST_F(PreviousInstallationTest, RecordingWithoutRightsFails) {
  ::chmod(Root().c_str(), 0755);
  // The child runs as nobody; exit status 0 together with "refused" shows the call returned false
  // and did not crash.
  const qvtest::ChildReport child = qvtest::RunInChild(
      [](std::string& report) { report = RecordInstalledProgramPath(L"/opt/p") ? "recorded" : "refused"; },
      /*asNobody=*/true);
  EXPECT_EQ(child.exitStatus, 0);
  EXPECT_EQ(child.text, "refused");
  std::error_code ec;
  // No Quorvane key may be left behind by the refused attempt.
  EXPECT_FALSE(RegistryKey::Open(L"Software\\Quorvane", false, ec));
}

TEST_F(PreviousInstallationTest, ThePreviousLogIsLookedForInThreePlacesInOrder) {
  const fs::path setupFolder = InRoot("/media/setup");
  const fs::path elsewhere = InRoot("/srv/old");
  fs::create_directories(setupFolder);
  fs::create_directories(folder_);
  const fs::path uninstaller = folder_ / "Uninstall";
  // The places are bits, so a row can put logs in several places at once; UninstallerFolder and
  // ProgramFolder both write inUninstaller, since those folders coincide.
  enum Place { UninstallerFolder = 1, SetupFolder = 2, ProgramFolder = 4, Elsewhere = 8 };
  struct Row {
    const char* what;
    std::optional<RegValue> uninstallString;
    int logsIn;
    fs::path expected;
  };
  const fs::path inUninstaller = folder_ / "Uninstall.ulog";
  const fs::path inSetup = setupFolder / "Uninstall.ulog";
  const fs::path inElsewhere = elsewhere / "Uninstall.ulog";
  const RegValue plain = RegValue::FromString(uninstaller.wstring());
  // In the quoted and with arguments rows the text is not taken as a plain path to the
  // uninstaller, so the search goes on to the setup folder or the program folder.
  const RegValue quoted = RegValue::FromString(L"\"" + uninstaller.wstring() + L"\"");
  const RegValue other = RegValue::FromString((elsewhere / "Uninstall").wstring());
  // The order is the uninstaller's folder, then the setup folder, then the program's folder. For
  // example, the row with the uninstaller elsewhere has logs in all three places and returns the
  // one beside that uninstaller.
  const Row rows[] = {
      {"beside the uninstaller", plain, UninstallerFolder | SetupFolder, inUninstaller},
      {"the uninstaller elsewhere comes first", other, Elsewhere | SetupFolder | ProgramFolder, inElsewhere},
      {"quoted: the setup folder", quoted, UninstallerFolder | SetupFolder, inSetup},
      {"quoted: the program folder", quoted, ProgramFolder, inUninstaller},
      {"with arguments: the program folder", RegValue::FromString(uninstaller.wstring() + L" /S"), ProgramFolder,
       inUninstaller},
      {"not a text", RegValue{3, plain.data}, SetupFolder, inSetup},
      {"no Uninstall key: the setup folder", std::nullopt, SetupFolder | ProgramFolder, inSetup},
      {"no log anywhere", plain, 0, fs::path()},
      {"a relative uninstaller is no place", RegValue::FromString(L"Uninstall"), UninstallerFolder, fs::path()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::error_code ec;
    RegistryKey::DeleteTree(kUninstallKey, ec);
    for (const fs::path& log : {inUninstaller, inSetup, inElsewhere}) fs::remove(log);
    if (row.uninstallString) SetValue(kUninstallKey, L"UninstallString", *row.uninstallString);
    if (row.logsIn & (UninstallerFolder | ProgramFolder)) WriteFile(inUninstaller, "log");
    if (row.logsIn & SetupFolder) WriteFile(inSetup, "log");
    if (row.logsIn & Elsewhere) WriteFile(inElsewhere, "log");
    // The program folder and the uninstaller's are the same here; the
    // program path stands for the third place.
    const std::wstring programPath = (row.logsIn & ProgramFolder) && !(row.logsIn & UninstallerFolder)
                                         ? program_.wstring()
                                         : (InRoot("/nowhere") / "Tessorand").wstring();
    // A log found in the current folder would be a relative place: never.
    const fs::path current = fs::current_path();
    // With folder_ as the current folder, a relative "Uninstall" would resolve to the existing
    // inUninstaller, so an empty result shows relative places are ignored; the old folder is
    // restored after each row.
    fs::current_path(folder_);
    EXPECT_EQ(FindPreviousUninstallLog(programPath, setupFolder), row.expected);
    fs::current_path(current);
  }
}

TEST_F(PreviousInstallationTest, ThePageAsksForTheStateAndTheVersionText) {
  InstallSettings settings;
  // ScopedSettings makes settings the current ones that GetPreviousInstallState reads, so changing
  // the fields in the loop changes its answer.
  ScopedSettings current(settings);
  for (const PreviousInstallState state : {PreviousInstallState::None, PreviousInstallState::Same,
                                           PreviousInstallState::Older, PreviousInstallState::Newer}) {
    settings.PreviousInstallState = state;
    settings.PreviousVersionText = L"Tessorand 5.01";
    std::wstring text = L"untouched";
    EXPECT_EQ(GetPreviousInstallState(&text), state);
    // The text is written only for Older and Newer; for None and Same the caller's string keeps
    // its old contents.
    const bool withText = state == PreviousInstallState::Older || state == PreviousInstallState::Newer;
    EXPECT_EQ(text, withText ? L"Tessorand 5.01" : L"untouched");
    // The call without an argument must give the same state.
    EXPECT_EQ(GetPreviousInstallState(), state);
  }
}

}  // namespace
