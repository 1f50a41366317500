#pragma once
// The machine-wide registry (HKEY_LOCAL_MACHINE). On Windows it is the
// system registry; on Linux an embedded SQLite database under
// <machine root>/var/lib/qv-registry/ that keeps the same model: keys form a
// tree, key and value names compare case-insensitively (as the Windows
// registry does), and every value keeps its type and its exact bytes.
// Writing needs administrator rights (root on Linux); reading does not.
//
// Errors are reported as std::error_code in the generic category:
// no_such_file_or_directory for a missing key or value, permission_denied
// for a write without rights, io_error for a damaged database.

#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {

// Value types, with the numbers the Windows registry gives them.
enum class RegType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ: UTF-16LE with its terminating NUL
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  Dword = 4,         // REG_DWORD: 4 bytes, little-endian
  MultiString = 7,   // REG_MULTI_SZ
  Qword = 11,        // REG_QWORD
};

struct RegValue {
  std::uint32_t type = 0;  // a RegType number; other numbers are kept as they are
  std::vector<std::uint8_t> data;

  // REG_SZ / REG_EXPAND_SZ data for `text`: UTF-16LE plus the terminating NUL.
  static RegValue FromString(std::wstring_view text, RegType type = RegType::String);
  static RegValue FromDword(std::uint32_t value);
};

enum class KeyDisposition { CreatedNew, OpenedExisting };

struct RegistryState;  // the open database; defined by the platform implementation

// An open key of HKEY_LOCAL_MACHINE. Key paths are relative to HKLM and use
// "\" between elements ("Software\Quorvane"). A key is closed when its
// object is destroyed. Operations fail with an error code and never throw.
class RegistryKey {
 public:
  RegistryKey();
  ~RegistryKey();
  RegistryKey(RegistryKey&&) noexcept;
  RegistryKey& operator=(RegistryKey&&) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens an existing key; `writable` asks for write access (fails with
  // permission_denied for a user who may not write).
  static std::optional<RegistryKey> Open(std::wstring_view path, bool writable, std::error_code& ec);
  // Opens a key, creating it and its missing parents; tells which happened.
  static std::optional<RegistryKey> Create(std::wstring_view path, KeyDisposition* disposition,
                                           std::error_code& ec);
  // Deletes a key with all its subkeys and values.
  static bool DeleteTree(std::wstring_view path, std::error_code& ec);

  const std::wstring& Path() const;

  bool SetValue(std::wstring_view name, const RegValue& value, std::error_code& ec);
  std::optional<RegValue> QueryValue(std::wstring_view name, std::error_code& ec) const;
  bool DeleteValue(std::wstring_view name, std::error_code& ec);
  // Value names and subkey names, in the order they were created.
  std::vector<std::wstring> ValueNames(std::error_code& ec) const;
  std::vector<std::wstring> SubkeyNames(std::error_code& ec) const;

  // Writes this key's values and subkeys, recursively, to a new file (which
  // must not exist). RestoreFromFile replaces this key's whole content (values
  // and subkeys) by what the file holds; a file that is not such a save is
  // refused and nothing changes.
  bool SaveToFile(const boost::filesystem::path& file, std::error_code& ec) const;
  bool RestoreFromFile(const boost::filesystem::path& file, std::error_code& ec);

 private:
  std::shared_ptr<RegistryState> state_;
  std::int64_t id_ = 0;
  std::wstring path_;
  bool writable_ = false;
};

}  // namespace platform
