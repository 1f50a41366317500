// qv-reg: queries, adds and deletes values of this machine's registry
// (HKEY_LOCAL_MACHINE, under QV_MACHINE_ROOT when it is set), in the manner
// of the Windows "reg" command. Every argument is one word of the command,
// so names with blanks need only the shell's ordinary quoting.
//
// Exit status: 0 done, 1 a missing key or value or any other failure (with a
// message on standard error), 2 a usage error.

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

namespace {

using platform::RegistryKey;
using platform::RegType;
using platform::RegValue;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: qv-reg query KEY [VALUE]\n"
    "       qv-reg add KEY VALUE TYPE DATA\n"
    "       qv-reg delete KEY [VALUE]\n"
    "KEY is HKLM\\path or HKEY_LOCAL_MACHINE\\path. VALUE \"\" names the default value.\n"
    "TYPE is REG_SZ, REG_EXPAND_SZ, REG_DWORD (DATA decimal or 0x hex) or REG_BINARY\n"
    "(DATA hex digits, two per byte).\n";

constexpr const char* kDone = "The operation completed successfully.\n";

// Prints the problem with the usage text and returns exit status 2, so callers can return its
// result directly.
int Usage(const std::string& problem) {
  std::cerr << "qv-reg: " << problem << "\n" << kUsageText;
  return kUsage;
}

// Only ASCII letters are folded to lower case; all other bytes must be identical, and strings of
// different lengths never match.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "HKLM\Software\Quorvane" → "Software\Quorvane"; nothing for another root.
std::optional<std::wstring> KeyPath(const std::string& argument) {
  const std::size_t slash = argument.find('\\');
  const std::string root = argument.substr(0, slash);
  if (!SameLetters(root, "HKLM") && !SameLetters(root, "HKEY_LOCAL_MACHINE")) return std::nullopt;
  std::wstring path = slash == std::string::npos ? std::wstring() : platform::FromUtf8(argument.substr(slash + 1));
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

std::string FullName(const std::wstring& path) {
  // The empty path prints the bare root name without a backslash.
  return "HKEY_LOCAL_MACHINE" + (path.empty() ? std::string() : "\\" + platform::ToUtf8(path));
}

std::string TypeName(std::uint32_t type) {
  switch (static_cast<RegType>(type)) {
    case RegType::None: return "REG_NONE";
    case RegType::String: return "REG_SZ";
    case RegType::ExpandString: return "REG_EXPAND_SZ";
    case RegType::Binary: return "REG_BINARY";
    case RegType::Dword: return "REG_DWORD";
    case RegType::MultiString: return "REG_MULTI_SZ";
    case RegType::Qword: return "REG_QWORD";
  }
  // Types not listed above print as "REG_TYPE_" followed by the decimal number.
  return "REG_TYPE_" + std::to_string(type);
}

// Two upper-case hex digits per byte with no separators: bytes 0x0A and 0xFF give "0AFF". The
// three-byte buffer holds two digits plus the terminator.
std::string HexBytes(const std::vector<std::uint8_t>& data) {
  std::string out;
  char buffer[3];
  for (std::uint8_t b : data) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    out += buffer;
  }
  return out;
}

std::uint64_t LittleEndian(const std::vector<std::uint8_t>& data) {
  std::uint64_t number = 0;
  // Reads from the last byte down, so the first byte ends up lowest: bytes 78 56 34 12 give
  // 0x12345678. Callers first check that the size is 4 or 8.
  for (std::size_t i = data.size(); i-- > 0;) number = number << 8 | data[i];
  return number;
}

// Strings of UTF-16LE data, split at each NUL; a final unterminated piece counts.
std::vector<std::wstring> Strings(const std::vector<std::uint8_t>& data) {
  const std::wstring all = platform::FromUtf16LeBytes(data.data(), data.size());
  std::vector<std::wstring> pieces;
  std::size_t start = 0;
  // For example, "a\0b\0" gives {"a", "b"}, "a\0\0" gives {"a", ""}, "ab" gives {"ab"}, and no
  // data gives no pieces. An empty piece is kept only when a NUL follows it.
  for (std::size_t i = 0; i <= all.size(); ++i) {
    if (i == all.size() || all[i] == L'\0') {
      if (i > start || i < all.size()) pieces.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

std::string DataText(const RegValue& value) {
  char buffer[32];
  switch (static_cast<RegType>(value.type)) {
    case RegType::String:
    case RegType::ExpandString: {
      // A string shows only its first piece, up to the first NUL; empty data shows as an empty
      // string.
      const auto pieces = Strings(value.data);
      return pieces.empty() ? std::string() : platform::ToUtf8(pieces.front());
    }
    case RegType::MultiString: {
      // As "reg" shows it: the strings joined by the two characters "\0".
      auto pieces = Strings(value.data);
      while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
      std::string out;
      for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? "\\0" : "") + platform::ToUtf8(pieces[i]);
      return out;
    }
    case RegType::Dword:
      // A DWORD or QWORD of the wrong size breaks out to the hex dump. Otherwise the number is
      // shown in lower-case hex without padding, so bytes 01 00 00 00 give "0x1".
      if (value.data.size() != 4) break;
      std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(LittleEndian(value.data)));
      return buffer;
    case RegType::Qword:
      if (value.data.size() != 8) break;
      std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(LittleEndian(value.data)));
      return buffer;
    case RegType::None:
    case RegType::Binary:
      break;
  }
  return HexBytes(value.data);
}

std::string ValueLine(const std::wstring& name, const RegValue& value) {
  // Each field is preceded by four blanks, and the empty name shows as "(Default)".
  return "    " + (name.empty() ? std::string("(Default)") : platform::ToUtf8(name)) + "    " + TypeName(value.type) +
         "    " + DataText(value) + "\n";
}

// The message for a failed operation on `path` (and the value `name`).
int Fail(const std::error_code& ec, const std::wstring& path, const std::wstring* name = nullptr) {
  std::cerr << "qv-reg: ";
  // When a name is given, a missing entry is reported as a missing value rather than a missing
  // key. The other error conditions get their own wording, and every branch returns status 1.
  if (ec == std::errc::no_such_file_or_directory && name != nullptr)
    std::cerr << "the value \"" << platform::ToUtf8(*name) << "\" was not found in " << FullName(path);
  else if (ec == std::errc::no_such_file_or_directory)
    std::cerr << "the key " << FullName(path) << " was not found";
  else if (ec == std::errc::permission_denied)
    std::cerr << "changing the registry needs root rights (" << ec.message() << ")";
  else if (ec == std::errc::io_error)
    std::cerr << platform::RegistryDatabasePath().string() << ": damaged, or not a registry database (" << ec.message() << ")";
  else if (ec == std::errc::invalid_argument)
    std::cerr << "not a valid key or value name: " << FullName(path);
  else
    std::cerr << FullName(path) << ": " << ec.message();
  std::cerr << "\n";
  return kFailure;
}

int Query(const std::wstring& path, const std::optional<std::wstring>& name) {
  std::error_code ec;
  auto key = RegistryKey::Open(path, false, ec);
  if (!key) return Fail(ec, path);
  // The whole listing is collected first and printed only at the end, so a failure midway prints
  // the error without a partial listing. Names come from key->Path(), the path as the opened key
  // reports it.
  std::string out = FullName(key->Path()) + "\n";
  if (name) {
    const auto value = key->QueryValue(*name, ec);
    if (!value) return Fail(ec, key->Path(), &*name);
    out += ValueLine(*name, *value);
  } else {
    const auto names = key->ValueNames(ec);
    if (ec) return Fail(ec, key->Path());
    for (const std::wstring& each : names) {
      const auto value = key->QueryValue(each, ec);
      if (!value) return Fail(ec, key->Path(), &each);
      out += ValueLine(each, *value);
    }
    const auto subkeys = key->SubkeyNames(ec);
    if (ec) return Fail(ec, key->Path());
    // A blank line separates values from subkeys only when there are subkeys, and each subkey is
    // printed with its full name.
    if (!subkeys.empty()) out += "\n";
    for (const std::wstring& sub : subkeys)
      out += FullName(key->Path().empty() ? sub : key->Path() + L"\\" + sub) + "\n";
  }
  std::cout << out;
  return kSuccess;
}

std::optional<std::uint32_t> ParseDword(const std::string& text) {
  // "0x" needs at least one digit after it: "0x" alone is taken as decimal and refused at the "x".
  // No sign, blanks or suffix are accepted.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    number = number * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // The limit is checked after every digit in 64 bits, so the value never wraps: "4294967296" is
    // refused at its last digit.
    if (number > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

std::optional<std::vector<std::uint8_t>> ParseHex(const std::string& text) {
  // Digits must come in pairs: "0aFF" gives bytes 0x0A and 0xFF, and empty text gives an empty
  // value.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned byte = 0;
    for (char c : text.substr(i, 2)) {
      if (c >= '0' && c <= '9')
        byte = byte * 16 + static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        byte = byte * 16 + static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        byte = byte * 16 + static_cast<unsigned>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}

int Add(const std::wstring& path, const std::wstring& name, const std::string& type, const std::string& data) {
  // The type and data are checked before the registry is touched, so bad input is a usage error
  // (status 2) and creates no key.
  RegValue value;
  if (SameLetters(type, "REG_SZ") || SameLetters(type, "REG_EXPAND_SZ")) {
    value = RegValue::FromString(platform::FromUtf8(data),
                                 SameLetters(type, "REG_SZ") ? RegType::String : RegType::ExpandString);
  } else if (SameLetters(type, "REG_DWORD")) {
    const auto number = ParseDword(data);
    if (!number) return Usage("REG_DWORD data must be a decimal or 0x hex number below 2^32: " + data);
    value = RegValue::FromDword(*number);
  } else if (SameLetters(type, "REG_BINARY")) {
    auto bytes = ParseHex(data);
    if (!bytes) return Usage("REG_BINARY data must be hex digits, two per byte: " + data);
    value.type = static_cast<std::uint32_t>(RegType::Binary);
    value.data = std::move(*bytes);
  } else {
    return Usage("unknown type " + type);
  }
  std::error_code ec;
  auto key = RegistryKey::Create(path, nullptr, ec);
  if (!key) return Fail(ec, path);
  if (!key->SetValue(name, value, ec)) return Fail(ec, key->Path(), &name);
  std::cout << kDone;
  return kSuccess;
}

int Delete(const std::wstring& path, const std::optional<std::wstring>& name) {
  std::error_code ec;
  if (name) {
    // A value is deleted through the key opened with true for its second argument. Without a value
    // name, the whole key goes through DeleteTree.
    auto key = RegistryKey::Open(path, true, ec);
    if (!key) return Fail(ec, path);
    if (!key->DeleteValue(*name, ec)) return Fail(ec, key->Path(), &*name);
  } else {
    // The empty path is the root key, which is refused before any registry call.
    if (path.empty()) return Usage("HKEY_LOCAL_MACHINE itself cannot be deleted");
    if (!RegistryKey::DeleteTree(path, ec)) return Fail(ec, path);
  }
  std::cout << kDone;
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // "/?" is accepted as well, but only as the sole argument.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "/?")) {
    std::cout << kUsageText;
    return kSuccess;
  }
  if (args.empty()) return Usage("no operation given");
  const std::string& operation = args[0];
  // The operation word is matched without regard to case.
  const bool query = SameLetters(operation, "query");
  const bool add = SameLetters(operation, "add");
  const bool remove = SameLetters(operation, "delete");
  if (!query && !add && !remove) return Usage("unknown operation " + operation);
  // The conditional binds loosest, so this reads add ? (size != 5) : (size < 2 || size > 3). Add
  // therefore takes exactly KEY VALUE TYPE DATA, while query and delete take KEY and an optional
  // VALUE.
  if (add ? args.size() != 5 : args.size() < 2 || args.size() > 3) return Usage("wrong number of arguments");

  const auto path = KeyPath(args[1]);
  if (!path) return Usage("only keys of HKLM (HKEY_LOCAL_MACHINE) can be used: " + args[1]);
  std::optional<std::wstring> name;
  // An empty third argument is a real name (the default value), so whether the argument is
  // present, not whether it is empty, decides.
  if (args.size() >= 3) name = platform::FromUtf8(args[2]);

  if (query) return Query(*path, name);
  // For add, the count check guarantees that name holds a value here.
  if (add) return Add(*path, *name, args[3], args[4]);
  return Delete(*path, name);
}
