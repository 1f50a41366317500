// qv-reg, run as a built program against the registry of a fresh machine root.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {

namespace fs = boost::filesystem;
using platform::RegistryKey;
using platform::RegValue;

class QvRegTest : public qvtest::MachineRootTest {
 protected:
  // Runs the built qv-reg and returns its exit status. The collected text is copied out only when
  // output is given.
  int Reg(const std::vector<std::string>& args, std::string* output = nullptr) {
    std::string collected;
    const int status = qvtest::RunProgram(qvtest::BuiltProgram("qv-reg"), args, &collected);
    if (output) *output = collected;
    return status;
  }
  // This is the database file qv-reg reads and writes, placed inside the fixture's machine root
  // through InRoot.
  fs::path Database() const { return InRoot("/var/lib/qv-registry/registry.db"); }

  // Reads through the library rather than through the tool, so a test sees what was really stored.
  // A missing key or value records a failure and yields an empty RegValue, which then fails the
  // comparison instead of stopping the test.
  RegValue Read(const std::wstring& path, const std::wstring& name) {
    std::error_code ec;
    auto key = RegistryKey::Open(path, false, ec);
    EXPECT_TRUE(key) << ec.message();
    if (!key) return {};
    auto value = key->QueryValue(name, ec);
    EXPECT_TRUE(value) << platform::ToUtf8(name) << ": " << ec.message();
    return value ? *value : RegValue{};
  }
};

TEST_F(QvRegTest, AddedValuesReachTheRegistryWithTheirExactBytes) {
  std::string out;
  // HKLM is accepted as a short form of HKEY_LOCAL_MACHINE, and the key is created when it is
  // missing.
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\Quorvane", "Tessorand 5 Path", "REG_SZ", "/opt/Quorvane/Tessorand 5/tessorand"},
                &out),
            0)
      << out;
  EXPECT_EQ(out, "The operation completed successfully.\n");
  const std::string uninstall = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5";
  ASSERT_EQ(Reg({"add", uninstall, "QvLanguage", "REG_DWORD", "2"}, &out), 0) << out;
  // Command and type names match in any case, and a DWORD may be written in hex. 0xFFFFFFFF is the
  // largest value that fits.
  ASSERT_EQ(Reg({"ADD", uninstall, "NoModify", "reg_dword", "0xFFFFFFFF"}, &out), 0) << out;
  // Two hex digits make one byte, in either case, so "00ff10Ab" gives the four bytes read back
  // below.
  ASSERT_EQ(Reg({"add", uninstall, "Blob", "REG_BINARY", "00ff10Ab"}, &out), 0) << out;
  // An empty hex string is a valid binary value with no bytes.
  ASSERT_EQ(Reg({"add", uninstall, "Empty", "REG_BINARY", ""}, &out), 0) << out;
  ASSERT_EQ(Reg({"add", uninstall, "Expand", "REG_EXPAND_SZ", "%TEMP%\\\u00e9t\u00e9"}, &out), 0) << out;
  // An empty value name addresses the key's default value.
  ASSERT_EQ(Reg({"add", uninstall, "", "REG_SZ", ""}, &out), 0) << out;

  EXPECT_EQ(Read(L"Software\\Quorvane", L"Tessorand 5 Path"),
            RegValue::FromString(L"/opt/Quorvane/Tessorand 5/tessorand"));
  // Strings are stored as two-byte units plus a terminator. The path has 35 characters, so (35 +
  // 1) * 2 = 72 bytes.
  EXPECT_EQ(Read(L"Software\\Quorvane", L"Tessorand 5 Path").data.size(), (35u + 1) * 2);
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5";
  EXPECT_EQ(Read(key, L"QvLanguage"), RegValue::FromDword(2));
  EXPECT_EQ(Read(key, L"NoModify"), RegValue::FromDword(0xFFFFFFFF));
  // Type 3 is what a value added as REG_BINARY reads back with.
  EXPECT_EQ(Read(key, L"Blob"), (RegValue{3, {0x00, 0xff, 0x10, 0xab}}));
  EXPECT_EQ(Read(key, L"Empty"), (RegValue{3, {}}));
  EXPECT_EQ(Read(key, L"Expand"), RegValue::FromString(L"%TEMP%\\\u00e9t\u00e9", platform::RegType::ExpandString));
  EXPECT_EQ(Read(key, L""), RegValue::FromString(L""));

  // Adding again under another spelling replaces the value.
  ASSERT_EQ(Reg({"add", "hklm\\SOFTWARE\\quorvane", "TESSORAND 5 PATH", "REG_SZ", "/opt/other"}, &out), 0) << out;
  // Reading back with the first spelling finds the new text. Key path and value name match without
  // regard to case, so no second value was made.
  EXPECT_EQ(Read(L"Software\\Quorvane", L"Tessorand 5 Path"), RegValue::FromString(L"/opt/other"));
}

TEST_F(QvRegTest, QueryShowsTheKeyItsValuesAndItsSubkeys) {
  {
    std::error_code ec;
    // The values are written through the library so that query's formatting is tested on its own,
    // including types the add calls above never use.
    auto key = RegistryKey::Create(L"Software\\Quorvane", nullptr, ec);
    ASSERT_TRUE(key) << ec.message();
    ASSERT_TRUE(key->SetValue(L"Tessorand 5 Path", RegValue::FromString(L"/opt/Quorvane/Tessorand 5/tessorand"), ec));
    ASSERT_TRUE(key->SetValue(L"", RegValue::FromString(L"default"), ec));
    ASSERT_TRUE(key->SetValue(L"QvLanguage", RegValue::FromDword(0x1f), ec));
    ASSERT_TRUE(key->SetValue(L"Blob", RegValue{3, {0x00, 0xab, 0x10}}, ec));
    ASSERT_TRUE(key->SetValue(L"Folder", RegValue::FromString(L"%ProgramFiles%", platform::RegType::ExpandString), ec));
    // Read as two-byte units, this data is a, NUL, b, c, NUL, NUL. The query prints the inner NUL
    // as \0 and drops the final terminators, giving "a\0bc".
    ASSERT_TRUE(key->SetValue(L"List", RegValue{7, {'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}}, ec));
    // The eight bytes are read little-endian: the low half is 1 and the high half is 2, so 2 *
    // 2^32 + 1 = 0x200000001.
    ASSERT_TRUE(key->SetValue(L"Big", RegValue{11, {1, 0, 0, 0, 2, 0, 0, 0}}, ec));
    // 0x99 is 153, a type without a name, so it prints as REG_TYPE_153 with its data in hex.
    ASSERT_TRUE(key->SetValue(L"Odd", RegValue{0x99, {0x42}}, ec));
    ASSERT_TRUE(RegistryKey::Create(L"Software\\Quorvane\\Tessorand 5", nullptr, ec)) << ec.message();
    ASSERT_TRUE(RegistryKey::Create(L"Software\\Quorvane\\Other", nullptr, ec)) << ec.message();
  }
  std::string out;
  ASSERT_EQ(Reg({"query", "hkey_local_machine\\software\\QUORVANE"}, &out), 0) << out;
  // Values appear in the order they were set, and the default value shows as "(Default)". DWORDs
  // print in lowercase hex and binary data in uppercase hex. After a blank line come the subkeys
  // in creation order, not sorted. The key itself prints with its stored spelling, not as typed.
  EXPECT_EQ(out,
            "HKEY_LOCAL_MACHINE\\Software\\Quorvane\n"
            "    Tessorand 5 Path    REG_SZ    /opt/Quorvane/Tessorand 5/tessorand\n"
            "    (Default)    REG_SZ    default\n"
            "    QvLanguage    REG_DWORD    0x1f\n"
            "    Blob    REG_BINARY    00AB10\n"
            "    Folder    REG_EXPAND_SZ    %ProgramFiles%\n"
            "    List    REG_MULTI_SZ    a\\0bc\n"
            "    Big    REG_QWORD    0x200000001\n"
            "    Odd    REG_TYPE_153    42\n"
            "\n"
            "HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Tessorand 5\n"
            "HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Other\n");

  // One value, named in any case; the line shows the name as asked for.
  ASSERT_EQ(Reg({"query", "HKLM\\Software\\Quorvane", "tessorand 5 path"}, &out), 0) << out;
  EXPECT_EQ(out,
            "HKEY_LOCAL_MACHINE\\Software\\Quorvane\n"
            "    tessorand 5 path    REG_SZ    /opt/Quorvane/Tessorand 5/tessorand\n");

  // The root's only subkey here is Software, and the root has no values, so just the blank line
  // separates the two parts.
  ASSERT_EQ(Reg({"query", "HKLM"}, &out), 0) << out;
  EXPECT_EQ(out, "HKEY_LOCAL_MACHINE\n\nHKEY_LOCAL_MACHINE\\Software\n");
}

TEST_F(QvRegTest, DeleteRemovesAValueOrAWholeKey) {
  std::string out;
  // Adding to a nested path creates the keys in between.
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\Quorvane\\Tessorand 5\\Sub", "x", "REG_DWORD", "1"}, &out), 0) << out;
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\Quorvane\\Tessorand 5", "Keep", "REG_DWORD", "1"}, &out), 0) << out;
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\Quorvane\\Tessorand 5", "Drop", "REG_DWORD", "1"}, &out), 0) << out;
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\Quorvane\\Sibling", "y", "REG_DWORD", "1"}, &out), 0) << out;

  // The value name matches without regard to case.
  ASSERT_EQ(Reg({"delete", "HKLM\\Software\\Quorvane\\Tessorand 5", "drop"}, &out), 0) << out;
  EXPECT_EQ(out, "The operation completed successfully.\n");
  // Failing to find a key or value exits with 1 and names what was missing.
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\Quorvane\\Tessorand 5", "Drop"}, &out), 1);
  EXPECT_EQ(out, "qv-reg: the value \"Drop\" was not found in HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Tessorand 5\n");
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\Quorvane\\Tessorand 5", "Keep"}, &out), 0) << out;

  // Deleting a key removes its subkeys with it, while the sibling key stays.
  ASSERT_EQ(Reg({"delete", "HKLM\\Software\\Quorvane\\Tessorand 5"}, &out), 0) << out;
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\Quorvane\\Tessorand 5\\Sub"}, &out), 1);
  EXPECT_EQ(out, "qv-reg: the key HKEY_LOCAL_MACHINE\\Software\\Quorvane\\Tessorand 5\\Sub was not found\n");
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\Quorvane\\Sibling", "y"}, &out), 0) << out;

  // A second delete of the same key fails with status 1, and so does deleting an absent value.
  EXPECT_EQ(Reg({"delete", "HKLM\\Software\\Quorvane\\Tessorand 5"}, &out), 1);
  EXPECT_EQ(Reg({"delete", "HKLM\\Software\\Quorvane\\Sibling", "nothing"}, &out), 1);
}

TEST_F(QvRegTest, UsageErrorsExitWithTwoAndChangeNothing) {
  // These cases cover other roots such as HKCU and HKLMX, and a missing data argument. They also
  // cover DWORDs that are not plain decimal or 0x hex or do not fit 32 bits, binary data with an
  // odd count or a non-hex digit, and deleting the root key itself.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", "HKLM\\Software"},
      {"query"},
      {"query", "HKLM\\Software", "v", "extra"},
      {"query", "HKCU\\Software"},
      {"add", "HKEY_CURRENT_USER\\Software", "v", "REG_SZ", "x"},
      {"add", "HKLMX\\Software", "v", "REG_SZ", "x"},
      {"add", "HKLM\\Software", "v", "REG_SZ"},
      {"add", "HKLM\\Software", "v", "REG_FOO", "1"},
      {"add", "HKLM\\Software", "v", "REG_DWORD", "12x"},
      {"add", "HKLM\\Software", "v", "REG_DWORD", "4294967296"},
      {"add", "HKLM\\Software", "v", "REG_DWORD", "0x"},
      {"add", "HKLM\\Software", "v", "REG_DWORD", "-1"},
      {"add", "HKLM\\Software", "v", "REG_DWORD", ""},
      {"add", "HKLM\\Software", "v", "REG_BINARY", "abc"},
      {"add", "HKLM\\Software", "v", "REG_BINARY", "0g"},
      {"delete", "HKLM"},
  };
  for (const auto& args : cases) {
    std::string out;
    std::string line;
    // Brackets around each argument make empty strings visible in the failure message.
    for (const auto& a : args) line += "[" + a + "]";
    EXPECT_EQ(Reg(args, &out), 2) << line << "\n" << out;
    EXPECT_NE(out.find("usage: qv-reg"), std::string::npos) << line;
  }
  std::string out;
  // The refusal of another root names HKLM as the one accepted.
  Reg({"query", "HKCU\\Software"}, &out);
  EXPECT_NE(out.find("HKLM"), std::string::npos) << out;
  // No usage error creates the database or any folder on its way.
  EXPECT_FALSE(fs::exists(InRoot("/var")));

  EXPECT_EQ(Reg({"--help"}, &out), 0);
  // rfind from position 0 only matches at the start, so help must begin with the usage line and
  // exit with 0.
  EXPECT_EQ(out.rfind("usage: qv-reg", 0), 0u);
}

TEST_F(QvRegTest, ADamagedDatabaseIsNamedAndLeftAlone) {
  // 8192 bytes of 'x' are not a database the tool can read.
  const std::string garbage(8192, 'x');
  WriteFile(Database(), garbage);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"query", "HKLM\\Software"}, {"add", "HKLM\\Software", "v", "REG_DWORD", "1"}, {"delete", "HKLM\\Software"}}) {
    std::string out;
    EXPECT_EQ(Reg(args, &out), 1) << args[0];
    // Each command, including the two that would change the registry, fails with 1 and names the
    // database file.
    EXPECT_NE(out.find(Database().string() + ": damaged, or not a registry database"), std::string::npos) << out;
  }
  // The damaged file is neither repaired nor overwritten.
  EXPECT_EQ(ReadFile(Database()), garbage);
}

TEST_F(QvRegTest, AUserWhoIsNotRootMayQueryButNotChange) {
  std::string out;
  ASSERT_EQ(Reg({"add", "HKLM\\Software\\Quorvane", "Tessorand 5 Path", "REG_SZ", "/opt/x"}, &out), 0) << out;
  // Opens the machine root to other users so the unprivileged child can reach the database.
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  const std::string before = ReadFile(Database());

  // In a child that is "nobody": each run's exit status, then 0 when the
  // messages were the expected ones.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child cannot report through gtest, so each check exits with its own code, which the parent
  // prints. _exit skips the atexit handlers and stdio flushing inherited from the test process.
  if (pid == 0) {
    // Groups are dropped before the user ID, because after giving up the user ID the process can
    // no longer change its groups. Exit code 100 means the drop failed, which happens when the
    // test does not run as root.
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
      _exit(100);
    std::string text;
    if (Reg({"add", "HKLM\\Software\\Quorvane", "Tessorand 5 Path", "REG_SZ", "/tmp/evil"}, &text) != 1) _exit(1);
    // The refusal must fail with 1, and its message carries the system error text.
    if (text != "qv-reg: changing the registry needs root rights (Permission denied)\n") _exit(2);
    if (Reg({"delete", "HKLM\\Software\\Quorvane"}, &text) != 1) _exit(3);
    if (Reg({"delete", "HKLM\\Software\\Quorvane", "Tessorand 5 Path"}, &text) != 1) _exit(4);
    // Reading needs no rights and still returns the value added as root.
    if (Reg({"query", "HKLM\\Software\\Quorvane", "Tessorand 5 Path"}, &text) != 0) _exit(5);
    if (text.find("REG_SZ    /opt/x") == std::string::npos) _exit(6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
  // The database is byte for byte what it was before the child ran.
  EXPECT_EQ(ReadFile(Database()), before);
}

}  // namespace
