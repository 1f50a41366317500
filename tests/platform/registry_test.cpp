// The registry on its real SQLite database, inside a fresh machine root.
#include "platform/registry.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <functional>
#include <set>

#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {

namespace fs = boost::filesystem;
using platform::KeyDisposition;
using platform::RegistryKey;
using platform::RegType;
using platform::RegValue;

// The product key path shared by BuildProductKeys and the delete, save, restore and permission
// tests; the sibling "Other" sits under the same parent, so each test can show that the sibling is
// spared.
constexpr const wchar_t* kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5";

// Renders each byte as two lowercase hex digits, so dumps and byte-layout checks compare as plain
// text; for example {0x04, 0x03} gives "0403".
std::string Hex(const std::vector<std::uint8_t>& data) {
  std::string out;
  char buffer[3];
  for (std::uint8_t b : data) {
    // The buffer holds the two digits plus the NUL that snprintf always writes, so three bytes are
    // exactly enough for "%02x" of one byte.
    std::snprintf(buffer, sizeof buffer, "%02x", b);
    out += buffer;
  }
  return out;
}

// Each int is narrowed to uint8_t, so the literals passed are meant to lie in 0..255; 0xfe stays
// 0xfe.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// Builds a value from a raw type number and raw bytes, so tests can make types and malformed data
// that no RegValue factory produces.
RegValue Value(std::uint32_t type, std::vector<std::uint8_t> data) { return RegValue{type, std::move(data)}; }

// The key and everything below it, in creation order, as read back from the
// database through fresh read-only handles.
std::string Dump(const std::wstring& path) {
  std::error_code ec;
  // Opened read-only (false), so dumping never creates a key; a failed open returns the error
  // message in angle brackets, which makes a mismatch between two dumps show the reason.
  auto key = RegistryKey::Open(path, false, ec);
  if (!key) return "<" + ec.message() + ">";
  std::string out = "[" + platform::ToUtf8(key->Path()) + "]\n";
  for (const auto& name : key->ValueNames(ec)) {
    const auto value = key->QueryValue(name, ec);
    // One line per value, as name=type:hex, with "?" for a value that cannot be read; two dumps
    // are equal only when names, order, types and bytes all match.
    out += platform::ToUtf8(name) + "=" + (value ? std::to_string(value->type) + ":" + Hex(value->data) : "?") + "\n";
  }
  // Recurses with the full path of each subkey; at the root (empty path) the bare subkey name is
  // the path, because a leading backslash is refused.
  for (const auto& sub : key->SubkeyNames(ec)) out += Dump(path.empty() ? sub : path + L"\\" + sub);
  return out;
}

// Runs `body` in a forked child and gives back its exit status (-1 if it
// did not exit normally). The child never returns into the test runner.
int InChild(const std::function<int()>& body) {
  // The child leaves through _exit, so gtest's teardown and static destructors never run a second
  // time in the forked copy.
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  // A fork failure, a failed wait and a death by signal all become -1, which cannot be confused
  // with a normal exit status of 0..255.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The tests run as root; this makes the calling (child) process "nobody".
bool DropToNobody() {
  // The order matters: supplementary groups and group ids are dropped while the process still has
  // root's rights, because once setresuid has run it can no longer change them.
  return setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0;
}

// Each test gets a fresh machine root from the fixture, so the registry database starts out
// absent.
class RegistryTest : public qvtest::MachineRootTest {
 protected:
  // Tests read this file's raw bytes to prove that a refused operation wrote nothing at all.
  fs::path Database() const { return InRoot("/var/lib/qv-registry/registry.db"); }

  // A failure is recorded as a non-fatal expectation and a default key is returned, so the test
  // goes on and its later checks show the consequences.
  RegistryKey MustCreate(const std::wstring& path, KeyDisposition* disposition = nullptr) {
    std::error_code ec;
    auto key = RegistryKey::Create(path, disposition, ec);
    EXPECT_TRUE(key) << ec.message();
    return key ? std::move(*key) : RegistryKey();
  }

  void MustSet(RegistryKey& key, const std::wstring& name, const RegValue& value) {
    std::error_code ec;
    EXPECT_TRUE(key.SetValue(name, value, ec)) << platform::ToUtf8(name) << ": " << ec.message();
  }

  // A key of the shape the installer writes, with a subkey, and a sibling.
  void BuildProductKeys() {
    // Covers strings, DWORDs and binary data containing NUL and 0xfe bytes, plus a two-level
    // subkey holding a default (empty-named) value.
    RegistryKey product = MustCreate(kUninstall);
    MustSet(product, L"DisplayName", RegValue::FromString(L"Tessorand 5.01a"));
    MustSet(product, L"UninstallString", RegValue::FromString(L"/opt/Quorvane/Tessorand 5/uninstall"));
    MustSet(product, L"NoModify", RegValue::FromDword(1));
    MustSet(product, L"QvLanguage", RegValue::FromDword(2));
    MustSet(product, L"Blob", Value(3, Bytes({0, 1, 0xfe, 0})));
    RegistryKey sub = MustCreate(std::wstring(kUninstall) + L"\\Components\\Core");
    MustSet(sub, L"", RegValue::FromString(L"default value"));
    RegistryKey sibling = MustCreate(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other");
    MustSet(sibling, L"DisplayName", RegValue::FromString(L"Other product"));
  }

  // create_directories does nothing when /tmp already exists, so Temp can be called for every
  // file.
  fs::path Temp(const std::string& name) {
    fs::create_directories(InRoot("/tmp"));
    return InRoot("/tmp") / name;
  }
};

// The expected sizes are UTF-16 units times two plus a two-byte NUL: "Tessorand 5.01a" has 15
// units, giving 15*2+2 = 32; "" gives only the 2-byte terminator.
TEST(RegValueTest, StringAndDwordDataHaveTheRegistryByteLayout) {
  struct Case {
    std::wstring text;
    std::size_t bytes;
  };
  const Case cases[] = {
      {L"", 2},
      {L"Tessorand 5.01a", 32},
      {L",0", 6},
      {L"\u00e9t\u00e9", 8},
      {L"\U0001D11E", 6},  // one character outside the BMP: a surrogate pair + NUL
  };
  // Every string must also come back unchanged through ToText, including the surrogate pair.
  for (const Case& c : cases) {
    const RegValue value = RegValue::FromString(c.text);
    EXPECT_EQ(value.type, 1u);
    ASSERT_EQ(value.data.size(), c.bytes) << platform::ToUtf8(c.text);
    // Both last bytes are zero: the terminator is one whole UTF-16 unit, not a single byte.
    EXPECT_EQ(value.data[c.bytes - 1], 0);
    EXPECT_EQ(value.data[c.bytes - 2], 0);
    EXPECT_EQ(value.ToText(), c.text);
  }
  EXPECT_EQ(RegValue::FromString(L"%TEMP%", RegType::ExpandString).type, 2u);
  // Little-endian UTF-16: 'A' is 41 00, U+00E9 is e9 00, then the terminator 00 00.
  EXPECT_EQ(Hex(RegValue::FromString(L"A\u00e9").data), "4100e9000000");
  // A DWORD is stored low byte first, so 0x01020304 becomes 04 03 02 01.
  EXPECT_EQ(Hex(RegValue::FromDword(0x01020304).data), "04030201");
  // A value near the top of the unsigned range round-trips, so ToDword neither sign-extends nor
  // truncates it.
  EXPECT_EQ(RegValue::FromDword(0xfffffffe).ToDword(), 0xfffffffeu);
}

// Text is accepted only for types 1 and 2 with an even byte count ending in a NUL unit, or with
// empty data, and it stops at the first NUL unit; a DWORD needs type 4 and exactly four bytes.
TEST(RegValueTest, TextAndNumberAreReadOnlyFromWellFormedData) {
  struct Case {
    const char* what;
    RegValue value;
    std::optional<std::wstring> text;
  };
  const Case cases[] = {
      {"REG_SZ", Value(1, Bytes({'a', 0, 'b', 0, 0, 0})), L"ab"},
      {"REG_EXPAND_SZ", Value(2, Bytes({'a', 0, 0, 0})), L"a"},
      {"empty data", Value(1, {}), L""},
      {"stops at the first NUL", Value(1, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0})), L"a"},
      {"no terminating NUL", Value(1, Bytes({'a', 0, 'b', 0})), std::nullopt},
      {"odd byte count", Value(1, Bytes({'a', 0, 0})), std::nullopt},
      {"REG_BINARY", Value(3, Bytes({'a', 0, 0, 0})), std::nullopt},
      {"REG_MULTI_SZ", Value(7, Bytes({'a', 0, 0, 0, 0, 0})), std::nullopt},
  };
  // A nullopt case must fail ToText, even when the bytes would decode, as in the types 3 and 7
  // cases.
  for (const Case& c : cases) EXPECT_EQ(c.value.ToText(), c.text) << c.what;

  // Three bytes, five bytes or the wrong type all give nullopt; only exactly four bytes of type 4
  // read back as a number.
  EXPECT_EQ(Value(4, Bytes({1, 0, 0, 0})).ToDword(), 1u);
  EXPECT_EQ(Value(4, Bytes({1, 0, 0})).ToDword(), std::nullopt);
  EXPECT_EQ(Value(4, Bytes({1, 0, 0, 0, 0})).ToDword(), std::nullopt);
  EXPECT_EQ(Value(3, Bytes({1, 0, 0, 0})).ToDword(), std::nullopt);
}

TEST_F(RegistryTest, ValuesComeBackWithTheirTypeAndExactBytes) {
  // Entry i holds i*7 modulo 256, so neighbouring bytes always differ by 7 and a shifted or
  // truncated copy would not compare equal.
  std::vector<std::uint8_t> large(200000);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  const std::pair<std::wstring, RegValue> values[] = {
      {L"DisplayName", RegValue::FromString(L"Tessorand 5.01a")},
      {L"Empty text", RegValue::FromString(L"")},
      {L"Expand", RegValue::FromString(L"%ProgramFiles%\\Quorvane", RegType::ExpandString)},
      {L"NoModify", RegValue::FromDword(1)},
      {L"Empty binary", Value(3, {})},
      {L"Zeros", Value(3, Bytes({0, 0, 0}))},
      {L"Multi", Value(7, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}))},
      {L"Qword", Value(11, Bytes({1, 2, 3, 4, 5, 6, 7, 8}))},
      {L"Odd type number", Value(0x12345, Bytes({9}))},
      {L"REG_SZ without NUL", Value(1, Bytes({'x', 0}))},
      {L"Large", Value(3, large)},
      {L"", RegValue::FromString(L"the default value")},
  };
  {
    // The writing handle ends with this scope, so every read below goes through a fresh handle
    // backed by the database.
    RegistryKey key = MustCreate(L"Software\\Quorvane");
    for (const auto& [name, value] : values) MustSet(key, name, value);
  }
  std::error_code ec;
  auto key = RegistryKey::Open(L"Software\\Quorvane", false, ec);
  ASSERT_TRUE(key) << ec.message();
  for (const auto& [name, value] : values) {
    const auto read = key->QueryValue(name, ec);
    ASSERT_TRUE(read) << platform::ToUtf8(name) << ": " << ec.message();
    EXPECT_EQ(read->type, value.type) << platform::ToUtf8(name);
    EXPECT_EQ(read->data, value.data) << platform::ToUtf8(name);
  }
  // All twelve values, the empty name included, appear as names, so no two of them collapse into
  // one entry.
  EXPECT_EQ(key->ValueNames(ec).size(), std::size(values));

  // A missing value gives no_such_file_or_directory, not an empty result.
  EXPECT_FALSE(key->QueryValue(L"Missing", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

// Case is ignored under simple Unicode folding, which covers Cyrillic, Greek and a character
// outside the BMP; ß folds only to itself, never to "ss".
TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  RegistryKey key = MustCreate(L"Software\\Quorvane\\\u00c4rger \u039c\u0395\u03a3\u0391");
  MustSet(key, L"Tessorand 5 Path", RegValue::FromString(L"/opt/first"));
  MustSet(key, L"\u041f\u0420\u0418\u0412\u0415\u0422", RegValue::FromDword(1));  // ПРИВЕТ
  MustSet(key, L"\U00010400", RegValue::FromDword(2));                             // Deseret capital
  MustSet(key, L"stra\u00dfe", RegValue::FromDword(3));

  std::error_code ec;
  // Another spelling of each element and value: the same key and values.
  auto other = RegistryKey::Open(L"SOFTWARE\\quorvane\\\u00e4RGER \u03bc\u03b5\u03c3\u03b1", true, ec);
  ASSERT_TRUE(other) << ec.message();
  // Path returns the spelling stored at creation, not the one passed to Open.
  EXPECT_EQ(other->Path(), L"Software\\Quorvane\\\u00c4rger \u039c\u0395\u03a3\u0391");

  struct Case {
    std::wstring name;
    std::optional<std::wstring> found;  // the spelling kept, or missing
  };
  const Case cases[] = {
      {L"TESSORAND 5 PATH", L"Tessorand 5 Path"},
      {L"\u043f\u0440\u0438\u0432\u0435\u0442", L"\u041f\u0420\u0418\u0412\u0415\u0422"},  // привет
      {L"\U00010428", L"\U00010400"},                                                  // Deseret small
      {L"STRA\u00dfE", L"stra\u00dfe"},
      {L"strasse", std::nullopt},  // simple folding: ß is not "ss"
  };
  for (const Case& c : cases) {
    // Only presence is checked here; the kept spellings are checked through ValueNames below.
    EXPECT_EQ(other->QueryValue(c.name, ec).has_value(), c.found.has_value()) << platform::ToUtf8(c.name);
  }

  // Setting a value under another spelling replaces it in place.
  ASSERT_TRUE(other->SetValue(L"tessorand 5 path", RegValue::FromString(L"/opt/second"), ec)) << ec.message();
  std::vector<std::wstring> expected;
  for (const Case& c : cases)
    if (c.found) expected.push_back(*c.found);
  // Order and spellings are unchanged after the replacement: Tessorand 5 Path, ПРИВЕТ, Deseret
  // capital, straße, which is also creation order.
  EXPECT_EQ(key.ValueNames(ec), expected);
  EXPECT_EQ(key.QueryValue(L"Tessorand 5 Path", ec)->ToText(), L"/opt/second");

  // Deletion by another spelling removes the value that the first handle sees.
  ASSERT_TRUE(other->DeleteValue(L"\u043f\u0440\u0438\u0432\u0435\u0442", ec)) << ec.message();
  EXPECT_FALSE(key.QueryValue(L"\u041f\u0420\u0418\u0412\u0415\u0422", ec));

  // Keys likewise: a second spelling opens the first key, "strasse" is another.
  KeyDisposition disposition{};
  // The key is discarded; only the disposition matters here.
  MustCreate(L"software\\QUORVANE", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::OpenedExisting);
  MustCreate(L"Software\\Stra\u00dfe", &disposition);
  // "STRASSE" does not match "Straße", so it becomes a third subkey, and its disposition is the
  // one checked next.
  MustCreate(L"Software\\STRASSE", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::CreatedNew);
  auto software = RegistryKey::Open(L"Software", false, ec);
  ASSERT_TRUE(software);
  EXPECT_EQ(software->SubkeyNames(ec), (std::vector<std::wstring>{L"Quorvane", L"Stra\u00dfe", L"STRASSE"}));
}

// The disposition describes only the last path element: the parent created implicitly earlier
// reports OpenedExisting, and the empty path, the root, always exists.
TEST_F(RegistryTest, CreateReportsWhetherTheLastKeyIsNew) {
  KeyDisposition disposition{};
  RegistryKey first = MustCreate(L"Software\\Quorvane\\Tessorand 5", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::CreatedNew);
  EXPECT_EQ(first.Path(), L"Software\\Quorvane\\Tessorand 5");

  MustCreate(L"Software\\Quorvane\\Tessorand 5", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::OpenedExisting);
  MustCreate(L"Software\\Quorvane", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::OpenedExisting);
  MustCreate(L"Software\\Quorvane\\Tessorand 6", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::CreatedNew);
  MustCreate(L"", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::OpenedExisting);

  std::error_code ec;
  auto quorvane = RegistryKey::Open(L"Software\\Quorvane", false, ec);
  ASSERT_TRUE(quorvane) << ec.message();
  // Subkeys are listed in creation order.
  EXPECT_EQ(quorvane->SubkeyNames(ec), (std::vector<std::wstring>{L"Tessorand 5", L"Tessorand 6"}));
}

TEST_F(RegistryTest, MalformedPathsAndNamesAreRefused) {
  // One "K" plus 512 more "\\K" gives 513 elements, one beyond the allowed depth.
  const std::wstring tooDeep = [] {
    std::wstring path = L"K";
    for (int i = 1; i < 513; ++i) path += L"\\K";
    return path;
  }();
  // Refused: empty elements at either end or in the middle, a 256-character element, an embedded
  // NUL (the explicit length 9 keeps it in the string), a lone high surrogate, and excess depth.
  const std::wstring paths[] = {
      L"\\Software", L"Software\\", L"Software\\\\Quorvane", std::wstring(256, L'k'),
      std::wstring(L"Soft\0ware", 9), std::wstring(1, static_cast<wchar_t>(0xD800)), tooDeep,
  };
  for (const std::wstring& path : paths) {
    std::error_code ec;
    EXPECT_FALSE(RegistryKey::Create(path, nullptr, ec));
    EXPECT_EQ(ec, std::errc::invalid_argument) << platform::ToUtf8(path);
    EXPECT_FALSE(RegistryKey::Open(path, false, ec));
    EXPECT_EQ(ec, std::errc::invalid_argument) << platform::ToUtf8(path);
  }
  // The deepest and longest allowed still work.
  MustCreate(tooDeep.substr(2));
  MustCreate(std::wstring(255, L'k'));

  RegistryKey key = MustCreate(L"Software");
  std::error_code ec;
  // Value names follow the same rules: no NUL, and at most 16383 characters, as the next two calls
  // show.
  EXPECT_FALSE(key.SetValue(std::wstring(L"a\0b", 3), RegValue::FromDword(1), ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
  EXPECT_FALSE(key.SetValue(std::wstring(16384, L'v'), RegValue::FromDword(1), ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
  EXPECT_TRUE(key.SetValue(std::wstring(16383, L'v'), RegValue::FromDword(1), ec)) << ec.message();

  // Create and Open accept the empty path, but the root itself can never be deleted.
  EXPECT_FALSE(RegistryKey::DeleteTree(L"", ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
}

TEST_F(RegistryTest, NamesWithQuotesAndSqlTextAreData) {
  // The name contains a quote and SQL text; it must be stored and found as an ordinary name.
  const std::wstring name = L"x'); DROP TABLE registry_keys; --";
  RegistryKey key = MustCreate(L"Software\\" + name);
  MustSet(key, name, RegValue::FromString(name));
  std::error_code ec;
  // Reopened under another case of "Software", so the lookup of the odd name goes through the
  // case-insensitive match too.
  auto reopened = RegistryKey::Open(L"software\\" + name, false, ec);
  ASSERT_TRUE(reopened) << ec.message();
  EXPECT_EQ(reopened->QueryValue(name, ec)->ToText(), name);
}

// The path to delete is given in another case; the parent's own value and the sibling subtree must
// survive unchanged.
TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelowAndLeavesSiblings) {
  BuildProductKeys();
  const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  RegistryKey parent = MustCreate(uninstall);
  MustSet(parent, L"Parent value", RegValue::FromDword(7));
  const std::string siblingBefore = Dump(uninstall + L"\\Other");

  std::error_code ec;
  ASSERT_TRUE(RegistryKey::DeleteTree(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tessorand 5", ec))
      << ec.message();
  EXPECT_FALSE(RegistryKey::Open(kUninstall, false, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(RegistryKey::Open(std::wstring(kUninstall) + L"\\Components\\Core", false, ec));
  EXPECT_EQ(Dump(uninstall + L"\\Other"), siblingBefore);
  // Only the sibling remains under the parent.
  EXPECT_EQ(parent.SubkeyNames(ec), std::vector<std::wstring>{L"Other"});
  EXPECT_EQ(parent.QueryValue(L"Parent value", ec)->ToDword(), 7u);

  // Created again, the key is new and empty: nothing of the old tree is left.
  KeyDisposition disposition{};
  RegistryKey again = MustCreate(std::wstring(kUninstall) + L"\\Components\\Core", &disposition);
  EXPECT_EQ(disposition, KeyDisposition::CreatedNew);
  EXPECT_TRUE(again.ValueNames(ec).empty());
  // Creating the deep path again also recreates Components, and all three keys come back with no
  // values.
  EXPECT_EQ(Dump(kUninstall), "[" + platform::ToUtf8(kUninstall) + "]\n[" + platform::ToUtf8(kUninstall) +
                                  "\\Components]\n[" + platform::ToUtf8(kUninstall) + "\\Components\\Core]\n");

  // Deleting a path that does not exist fails rather than doing nothing silently.
  EXPECT_FALSE(RegistryKey::DeleteTree(L"Software\\Nothing", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

// A handle refers to the key it was opened on, not to its path: after the key is deleted and
// recreated, the old handle fails with no_such_file_or_directory and writes nothing into the new
// key.
TEST_F(RegistryTest, AHandleToADeletedKeyNeverReachesItsSuccessor) {
  RegistryKey old = MustCreate(L"Software\\Quorvane");
  MustSet(old, L"Kept", RegValue::FromDword(1));
  std::error_code ec;
  ASSERT_TRUE(RegistryKey::DeleteTree(L"Software\\Quorvane", ec)) << ec.message();
  RegistryKey successor = MustCreate(L"Software\\Quorvane");

  EXPECT_FALSE(old.SetValue(L"Stray", RegValue::FromDword(2), ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(old.QueryValue(L"Kept", ec));
  // The result is ignored; only the error code is checked.
  old.ValueNames(ec);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(successor.ValueNames(ec).empty());
}

// With no database, reads report absence: the root opens and lists no subkeys without an error,
// and nothing is created on disk, not even the folder.
TEST_F(RegistryTest, ReadingAMissingRegistryCreatesNothing) {
  std::error_code ec;
  EXPECT_FALSE(RegistryKey::Open(L"Software\\Quorvane", false, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  auto root = RegistryKey::Open(L"", false, ec);
  ASSERT_TRUE(root) << ec.message();
  EXPECT_TRUE(root->SubkeyNames(ec).empty());
  EXPECT_FALSE(ec);
  EXPECT_FALSE(root->QueryValue(L"x", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(RegistryKey::DeleteTree(L"Software", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(InRoot("/var/lib/qv-registry")));

  // The same handle sees a registry written since.
  MustCreate(L"Software\\Quorvane");
  // The same root handle sees a database created after it was opened, so absence is not remembered
  // in the handle.
  EXPECT_EQ(root->SubkeyNames(ec), std::vector<std::wstring>{L"Software"});
}

TEST_F(RegistryTest, TheDatabaseIsReadableByAllAndWritableByItsCreator) {
  // Under umask 077, modes left to the default would come out as 0600 and 0700; expecting 0644 and
  // 0755 shows that they are set explicitly. The umask is put back at once.
  const mode_t old = umask(077);  // the modes must not depend on the umask
  MustCreate(L"Software");
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(Database().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_uid, geteuid());
  for (const char* folder : {"/var", "/var/lib", "/var/lib/qv-registry"}) {
    ASSERT_EQ(stat(InRoot(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
  }
}

// QV_MACHINE_ROOT is read at every open: after switching it, the first root's key is gone and a
// new database appears in the second root.
TEST_F(RegistryTest, EachOpenUsesTheMachineRootOfThatMoment) {
  MustCreate(L"Software\\InFirstRoot");
  const fs::path second = Root() / "second";
  fs::create_directories(second);
  setenv("QV_MACHINE_ROOT", second.c_str(), 1);
  std::error_code ec;
  EXPECT_FALSE(RegistryKey::Open(L"Software\\InFirstRoot", false, ec));
  MustCreate(L"Software\\InSecondRoot");
  EXPECT_TRUE(fs::exists(second / "var/lib/qv-registry/registry.db"));
  // Set back, the first root is used again and the second root's key is not visible there.
  setenv("QV_MACHINE_ROOT", Root().c_str(), 1);
  EXPECT_TRUE(RegistryKey::Open(L"Software\\InFirstRoot", false, ec));
  EXPECT_FALSE(RegistryKey::Open(L"Software\\InSecondRoot", false, ec));
}

// Restore replaces the key's whole content, values and subkeys alike; the dump of the parent also
// proves the sibling is untouched.
TEST_F(RegistryTest, RestoreBringsBackExactlyTheSavedKey) {
  BuildProductKeys();
  const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  const std::string before = Dump(uninstall);
  const std::string productBefore = Dump(kUninstall);
  const fs::path backup = Temp("qv1A2B.tmp");

  std::error_code ec;
  auto product = RegistryKey::Open(kUninstall, true, ec);
  ASSERT_TRUE(product) << ec.message();
  ASSERT_TRUE(product->SaveToFile(backup, ec)) << ec.message();
  struct stat st {};
  ASSERT_EQ(stat(backup.c_str(), &st), 0);
  // The backup is readable only by its owner.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // What a reinstallation does to the key, and more.
  MustSet(*product, L"DisplayName", RegValue::FromString(L"Tessorand 5.02"));
  MustSet(*product, L"NewValue", RegValue::FromDword(9));
  ASSERT_TRUE(product->DeleteValue(L"Blob", ec));
  RegistryKey added = MustCreate(std::wstring(kUninstall) + L"\\Added\\Deeper");
  MustSet(added, L"x", RegValue::FromDword(1));
  ASSERT_TRUE(RegistryKey::DeleteTree(std::wstring(kUninstall) + L"\\Components", ec));
  ASSERT_NE(Dump(kUninstall), productBefore);

  ASSERT_TRUE(product->RestoreFromFile(backup, ec)) << ec.message();
  EXPECT_EQ(Dump(uninstall), before);
  EXPECT_EQ(product->Path(), kUninstall);
  EXPECT_TRUE(fs::exists(backup));  // the caller removes its backup

  // A save of a key without content restores to an empty key.
  RegistryKey empty = MustCreate(L"Software\\Empty");
  const fs::path emptyBackup = Temp("qv1A2C.tmp");
  ASSERT_TRUE(empty.SaveToFile(emptyBackup, ec)) << ec.message();
  MustCreate(L"Software\\Empty\\Sub");
  MustSet(empty, L"v", RegValue::FromDword(1));
  ASSERT_TRUE(empty.RestoreFromFile(emptyBackup, ec)) << ec.message();
  // Restoring an empty save deletes both the value and the subkey added since.
  EXPECT_EQ(Dump(L"Software\\Empty"), "[Software\\Empty]\n");

  // Restored into another key, the content lands there and the source stays.
  RegistryKey copy = MustCreate(L"Software\\Copy");
  ASSERT_TRUE(copy.RestoreFromFile(backup, ec)) << ec.message();
  std::string expected = productBefore;
  const std::string from = platform::ToUtf8(kUninstall);
  // The search restarts at the point of each replacement, and "Software\\Copy" cannot contain the
  // product path, so the loop ends once each occurrence is rewritten.
  for (std::size_t at = 0; (at = expected.find(from, at)) != std::string::npos;)
    expected.replace(at, from.size(), "Software\\Copy");
  EXPECT_EQ(Dump(L"Software\\Copy"), expected);
  EXPECT_EQ(Dump(uninstall), before);
}

// The backup file is only ever created new: an existing file, a link to a file and a dangling link
// all give file_exists, and nothing is written through a link.
TEST_F(RegistryTest, SaveNeverFollowsOrReplacesAnExistingName) {
  RegistryKey key = MustCreate(L"Software\\Quorvane");
  MustSet(key, L"v", RegValue::FromDword(1));
  const fs::path existing = Temp("existing.tmp");
  WriteFile(existing, "someone else's file");
  const fs::path victim = Temp("victim");
  WriteFile(victim, "must stay");
  const fs::path linkToFile = Temp("link-to-file.tmp");
  fs::create_symlink(victim, linkToFile);
  const fs::path dangling = Temp("dangling.tmp");
  const fs::path danglingTarget = Temp("would-be-created");
  fs::create_symlink(danglingTarget, dangling);

  for (const fs::path& target : {existing, linkToFile, dangling}) {
    std::error_code ec;
    EXPECT_FALSE(key.SaveToFile(target, ec)) << target;
    EXPECT_EQ(ec, std::errc::file_exists) << target;
  }
  EXPECT_EQ(ReadFile(existing), "someone else's file");
  EXPECT_EQ(ReadFile(victim), "must stay");
  EXPECT_TRUE(fs::is_symlink(linkToFile));
  // The dangling link's target was not created, so the link was not followed either.
  EXPECT_FALSE(fs::exists(danglingTarget));

  std::error_code ec;
  EXPECT_FALSE(key.SaveToFile(Temp("no-such-folder") / "x.tmp", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

// A restore checks the whole file first: every damaged or foreign variant gives io_error, and the
// registry's bytes stay exactly as they were.
TEST_F(RegistryTest, RestoreRefusesFilesThatAreNotIntactSaves) {
  BuildProductKeys();
  std::error_code ec;
  auto product = RegistryKey::Open(kUninstall, true, ec);
  ASSERT_TRUE(product) << ec.message();
  const fs::path good = Temp("good.tmp");
  ASSERT_TRUE(product->SaveToFile(good, ec)) << ec.message();
  const std::string saved = ReadFile(good);
  // The change makes the database differ from the save, so a restore that went through even partly
  // would alter the bytes compared at the end.
  MustSet(*product, L"DisplayName", RegValue::FromString(L"changed after the save"));
  const std::string registryBefore = ReadFile(Database());
  const std::string dumpBefore = Dump(L"");

  std::string flipped = saved;
  // Flips one bit in the middle of the save.
  flipped[saved.size() / 2] ^= 0x10;
  std::string appended = saved + "x";
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"text", "Windows Registry Editor Version 5.00\r\n"},
      {"truncated", saved.substr(0, saved.size() - 5)},
      {"one bit changed", flipped},
      {"bytes appended", appended},
      {"only the mark", saved.substr(0, 8)},
      {"a registry database", registryBefore},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path file = Temp("bad" + std::to_string(n++) + ".tmp");
    WriteFile(file, c.content);
    EXPECT_FALSE(product->RestoreFromFile(file, ec)) << c.what;
    EXPECT_EQ(ec, std::errc::io_error) << c.what;
  }
  EXPECT_FALSE(product->RestoreFromFile(Temp("missing.tmp"), ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  const fs::path link = Temp("link.tmp");
  fs::create_symlink(good, link);
  EXPECT_FALSE(product->RestoreFromFile(link, ec));
  // Temp("") is the /tmp folder itself.
  EXPECT_FALSE(product->RestoreFromFile(Temp(""), ec));  // a folder

  auto readOnly = RegistryKey::Open(kUninstall, false, ec);
  ASSERT_TRUE(readOnly);
  // Even for root, restoring through a read-only handle is refused with permission_denied.
  EXPECT_FALSE(readOnly->RestoreFromFile(good, ec));
  EXPECT_EQ(ec, std::errc::permission_denied);

  EXPECT_EQ(ReadFile(Database()), registryBefore);
  EXPECT_EQ(Dump(L""), dumpBefore);
}

TEST_F(RegistryTest, WritersInSeveralProcessesAtOnceLoseNothing) {
  // The children also race to create the database itself.
  constexpr int kChildren = 4;
  constexpr int kKeys = 60;
  // The children block on read until every write end is closed; read then returns 0, so each child
  // first closes its own copy of the write end.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    const pid_t pid = fork();
    // A failed fork stops the loop; the size check after every wait reports it.
    if (pid < 0) break;  // judged below, once the started children have ended
    if (pid == 0) {
      close(gate[1]);
      char c;
      // Any byte or read error instead of end-of-file ends the child with 250.
      if (read(gate[0], &c, 1) != 0) _exit(250);  // all start when the gate closes
      int createdNew = 0;
      for (int i = 0; i < kKeys; ++i) {
        std::error_code ec;
        KeyDisposition disposition{};
        auto key = RegistryKey::Create(L"Software\\Race\\K" + std::to_wstring(i), &disposition, ec);
        // The codes 251, 252 and 253 name the failing step; a normal end returns the number of
        // keys this child created new, which is at most kKeys, so it fits in an exit status.
        if (!key) _exit(251);
        if (disposition == KeyDisposition::CreatedNew) ++createdNew;
        if (!key->SetValue(L"child " + std::to_wstring(child), RegValue::FromDword(static_cast<std::uint32_t>(i)), ec))
          _exit(252);
        auto shared = RegistryKey::Open(L"Software\\Race", true, ec);
        if (!shared ||
            !shared->SetValue(L"c" + std::to_wstring(child) + L"_" + std::to_wstring(i), RegValue::FromDword(1), ec))
          _exit(253);
      }
      _exit(createdNew);
    }
    children.push_back(pid);
  }
  // Closing the parent's write end opens the gate for every child at once.
  close(gate[0]);
  close(gate[1]);
  // Every child is waited for before anything is judged, so that none
  // outlives the test and writes into a removed machine root.
  std::vector<int> statuses;
  for (pid_t pid : children) {
    int status = 0;
    statuses.push_back(waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  ASSERT_EQ(children.size(), static_cast<std::size_t>(kChildren)) << "fork failed";
  int totalCreated = 0;
  for (int status : statuses) {
    // Counts lie in 0..kKeys, so the failure codes 250..253 and -1 can never pass as counts.
    ASSERT_TRUE(status >= 0 && status <= kKeys) << "child failed with " << status;
    totalCreated += status;
  }
  // The disposition counts must sum to 60, so each key was reported CreatedNew by exactly one
  // process.
  EXPECT_EQ(totalCreated, kKeys);  // each key created exactly once

  std::error_code ec;
  auto race = RegistryKey::Open(L"Software\\Race", false, ec);
  ASSERT_TRUE(race) << ec.message();
  // Every child wrote its own name for every key: 4 * 60 = 240 values on the shared key.
  EXPECT_EQ(race->ValueNames(ec).size(), static_cast<std::size_t>(kChildren * kKeys));
  EXPECT_EQ(race->SubkeyNames(ec).size(), static_cast<std::size_t>(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    auto key = RegistryKey::Open(L"Software\\Race\\K" + std::to_wstring(i), false, ec);
    ASSERT_TRUE(key) << ec.message();
    EXPECT_EQ(key->ValueNames(ec).size(), static_cast<std::size_t>(kChildren));
  }
}

TEST_F(RegistryTest, OnlyRootWritesAndEveryoneReads) {
  BuildProductKeys();
  const fs::path backup = Temp("backup.tmp");
  {
    std::error_code ec;
    auto product = RegistryKey::Open(kUninstall, false, ec);
    ASSERT_TRUE(product && product->SaveToFile(backup, ec)) << ec.message();
  }
  // Lets other users reach the database through the machine root, so the reading checks in the
  // child can succeed.
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  const std::string before = ReadFile(Database());

  // Each write attempt of a user who is not root, by number.
  using Attempt = std::function<std::error_code()>;
  // Each attempt's position plus one becomes the child's exit code if that attempt is not refused
  // with permission_denied.
  const std::vector<Attempt> attempts = {
      [] {
        std::error_code ec;
        RegistryKey::Create(L"Software\\Intruder", nullptr, ec);
        return ec;
      },
      [] {
        std::error_code ec;
        RegistryKey::Create(kUninstall, nullptr, ec);
        return ec;
      },
      [] {
        std::error_code ec;
        RegistryKey::Open(kUninstall, true, ec);
        return ec;
      },
      [] {
        std::error_code ec;
        RegistryKey::DeleteTree(kUninstall, ec);
        return ec;
      },
      [] {
        std::error_code ec;
        auto key = RegistryKey::Open(kUninstall, false, ec);
        // Even through a read-only handle that the user may open, the write must be refused.
        if (key) key->SetValue(L"DisplayName", RegValue::FromString(L"hijacked"), ec);
        return ec;
      },
      [] {
        std::error_code ec;
        auto key = RegistryKey::Open(kUninstall, false, ec);
        if (key) key->DeleteValue(L"DisplayName", ec);
        return ec;
      },
      [&backup] {
        std::error_code ec;
        auto key = RegistryKey::Open(kUninstall, false, ec);
        if (key) key->RestoreFromFile(backup, ec);
        return ec;
      },
  };
  const int result = InChild([&] {
    // 100 separates a failure to drop rights from a failed attempt numbered 1..7.
    if (!DropToNobody()) return 100;
    for (std::size_t i = 0; i < attempts.size(); ++i)
      if (attempts[i]() != std::errc::permission_denied) return static_cast<int>(i + 1);
    // Reading needs no rights.
    std::error_code ec;
    // Read in lower case, so case-insensitive lookup works for a user who is not root too.
    auto key = RegistryKey::Open(L"software\\microsoft\\windows\\currentversion\\uninstall\\tessorand 5", false, ec);
    if (!key) return 101;
    const auto name = key->QueryValue(L"DisplayName", ec);
    if (!name || name->ToText() != L"Tessorand 5.01a") return 102;
    if (key->SubkeyNames(ec) != std::vector<std::wstring>{L"Components"}) return 103;
    return 0;
  });
  EXPECT_EQ(result, 0) << "attempt " << result << " was not refused as it should be";
  EXPECT_EQ(ReadFile(Database()), before);
}

TEST_F(RegistryTest, AUserWhoIsNotRootCannotCreateTheRegistry) {
  // The machine root is made writable for all, so the refusal cannot come from the file system
  // alone.
  ASSERT_EQ(chmod(Root().c_str(), 0777), 0);  // even where the user could create files
  const int result = InChild([] {
    if (!DropToNobody()) return 100;
    std::error_code ec;
    RegistryKey::Create(L"Software", nullptr, ec);
    if (ec != std::errc::permission_denied) return 1;
    // A writable open of the root is refused as well, and no handle is returned.
    auto root = RegistryKey::Open(L"", true, ec);
    if (root || ec != std::errc::permission_denied) return 2;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(InRoot("/var")));
}

// Every operation on a damaged or foreign database fails with io_error, the file is left byte for
// byte as it was, and no SQLite rollback journal is left beside it.
TEST_F(RegistryTest, DamagedAndForeignDatabasesAreRefusedAndLeftAlone) {
  // A real registry with everything after its first page overwritten.
  BuildProductKeys();
  std::string damaged = ReadFile(Database());
  ASSERT_GT(damaged.size(), 4096u);
  // Keeps the first 4096 bytes intact and fills every later byte with 0xff.
  for (std::size_t i = 4096; i < damaged.size(); ++i) damaged[i] = '\xff';

  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"not a database", std::string(8192, 'x')},
      {"short text", "hello"},
      {"another program's database", ReadFile(fs::path(QV_TEST_DATA_DIR) / "registry/foreign.db")},
      {"a layout version we do not know", ReadFile(fs::path(QV_TEST_DATA_DIR) / "registry/future_version.db")},
      {"damaged pages", damaged},
  };
  for (const Case& c : cases) {
    // An empty read of a data file stops the test instead of silently checking some other case.
    ASSERT_FALSE(c.content.empty()) << c.what;
    WriteFile(Database(), c.content);
    std::error_code ec;
    EXPECT_FALSE(RegistryKey::Open(kUninstall, false, ec)) << c.what;
    EXPECT_EQ(ec, std::errc::io_error) << c.what;
    EXPECT_FALSE(RegistryKey::Open(kUninstall, true, ec)) << c.what;
    EXPECT_EQ(ec, std::errc::io_error) << c.what;
    EXPECT_FALSE(RegistryKey::Create(L"Software\\Quorvane", nullptr, ec)) << c.what;
    EXPECT_EQ(ec, std::errc::io_error) << c.what;
    EXPECT_FALSE(RegistryKey::DeleteTree(kUninstall, ec)) << c.what;
    EXPECT_EQ(ec, std::errc::io_error) << c.what;
    EXPECT_EQ(ReadFile(Database()), c.content) << c.what;
    EXPECT_FALSE(fs::exists(Database().string() + "-journal")) << c.what;
  }
}

}  // namespace
