#pragma once
// The machine-wide registry (HKEY_LOCAL_MACHINE). On Windows it is the
// system registry; on Linux an embedded SQLite database under
// <machine root>/var/lib/qv-registry/ that keeps the same model: keys form a
// tree, key and value names compare case-insensitively (Unicode simple case
// folding, as the Windows registry does) and keep the spelling they were
// created with, and every value keeps its type number and its exact bytes.
// Writing needs administrator rights (root on Linux); reading does not, and
// a registry that was never written reads as empty.
//
// Errors are reported as std::error_code in the generic category:
//   no_such_file_or_directory  missing key or value (also a key deleted
//                              while it was open)
//   permission_denied          a write without rights, or through a key
//                              opened for reading only
//   invalid_argument           a malformed key path or name
//   io_error                   a damaged database, a database that is not a
//                              registry, or a backup file that is not one of
//                              our saves (or is damaged)
//   file_exists                SaveToFile onto a name that exists (also a
//                              symbolic link)
// and the errno of a failed file or database operation otherwise.

#include <cstdint>
#include <memory>
#include <optional>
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

  // REG_SZ / REG_EXPAND_SZ data for `text`: UTF-16LE plus the terminating
  // NUL, so (characters + 1) * 2 bytes.
  static RegValue FromString(std::wstring_view text, RegType type = RegType::String);
  // REG_DWORD data: 4 bytes, little-endian.
  static RegValue FromDword(std::uint32_t value);

  // The text of a REG_SZ or REG_EXPAND_SZ value whose byte length is even and
  // which, when not empty, ends in a NUL; the text stops at its first NUL.
  // Anything else gives nothing.
  std::optional<std::wstring> ToText() const;
  // The number held by a REG_DWORD value of exactly 4 bytes; else nothing.
  std::optional<std::uint32_t> ToDword() const;

  friend bool operator==(const RegValue&, const RegValue&) = default;
};

enum class KeyDisposition { CreatedNew, OpenedExisting };

struct RegistryState;  // the open database; defined by the platform implementation

// An open key of HKEY_LOCAL_MACHINE. Key paths are relative to HKLM and use
// "\" between elements ("Software\Quorvane"); the empty path is HKLM itself.
// An element is 1 to 255 characters without "\"; a value name is 0 to 16383
// characters (the empty name is the key's default value); neither may hold a
// NUL. A key is closed when its object is destroyed. Operations report
// failures through `ec` (cleared on success) and throw nothing but
// std::bad_alloc.
class RegistryKey {
 public:
  RegistryKey();
  ~RegistryKey();
  RegistryKey(RegistryKey&&) noexcept;
  RegistryKey& operator=(RegistryKey&&) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens an existing key; `writable` asks for write access (fails with
  // permission_denied for a user who may not write). Each call opens the
  // registry of the machine root current at that moment.
  static std::optional<RegistryKey> Open(std::wstring_view path, bool writable, std::error_code& ec);
  // Opens a key for writing, creating it and its missing parents; tells
  // whether the last element was created or already existed. Two processes
  // creating the same key at once see exactly one CreatedNew.
  static std::optional<RegistryKey> Create(std::wstring_view path, KeyDisposition* disposition,
                                           std::error_code& ec);
  // Deletes a key with all its subkeys and values; HKLM itself cannot be deleted.
  static bool DeleteTree(std::wstring_view path, std::error_code& ec);

  // The key's path relative to HKLM, each element spelled as it was created.
  const std::wstring& Path() const;

  // Sets a value, replacing one of the same name (whose spelling is kept).
  bool SetValue(std::wstring_view name, const RegValue& value, std::error_code& ec);
  std::optional<RegValue> QueryValue(std::wstring_view name, std::error_code& ec) const;
  bool DeleteValue(std::wstring_view name, std::error_code& ec);
  // Value names and subkey names, in the order they were created.
  std::vector<std::wstring> ValueNames(std::error_code& ec) const;
  std::vector<std::wstring> SubkeyNames(std::error_code& ec) const;

  // Writes this key's values and subkeys, recursively, to a new file, created
  // exclusively with mode 0600: an existing name, a symbolic link included,
  // makes the save fail (file_exists) and is left alone. A save that fails
  // leaves no file behind. Needs no write access to the registry.
  bool SaveToFile(const boost::filesystem::path& file, std::error_code& ec) const;
  // Replaces this key's whole content (values and subkeys) by what the file
  // holds, in one transaction; the key itself keeps its name. A file that is
  // not one of our saves, or is damaged, is refused (io_error) and nothing
  // changes. Needs a key opened for writing.
  bool RestoreFromFile(const boost::filesystem::path& file, std::error_code& ec);

 private:
  // The checks every operation starts with: an open key, a valid value name
  // (when one is given) and, for a change, write access.
  bool Usable(const std::wstring_view* valueName, bool forWriting, std::error_code& ec) const;

  std::shared_ptr<RegistryState> state_;
  std::int64_t id_ = 0;
  std::wstring path_;
  bool writable_ = false;
};

// Where this platform keeps the registry when it is a file of its own (the
// SQLite database under the current machine root on Linux), for messages;
// empty where the system keeps it.
boost::filesystem::path RegistryDatabasePath();

}  // namespace platform
