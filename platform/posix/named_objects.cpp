// Linux: the folder and file names of named objects.
#include "platform/posix/named_objects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "platform/machine_root.h"
#include "platform/text.h"

namespace platform::posix {
namespace fs = boost::filesystem;

namespace {

constexpr wchar_t kGlobalPrefix[] = L"Global\\";

// Each byte of the UTF-8 name outside the kept set becomes "%" and two upper-case hex digits, so
// "\" (0x5C) gives "%5C". Because "%" is escaped as well, two different names never map to the
// same file name.
std::string Escaped(std::wstring_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : ToUtf8(name)) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '{' || c == '}' || c == '_' || c == '-';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

std::wstring NamedObjectFullName(std::wstring_view name, bool global) {
  return global ? kGlobalPrefix + std::wstring(name) : std::wstring(name);
}

std::string NamedObjectFileName(std::wstring_view name, bool global) {
  // The "Global\" prefix is escaped too, so a global file name starts with "Global%5C" and can
  // never equal a per-user name, which starts with "Local.".
  if (global) return Escaped(NamedObjectFullName(name, true));
  return "Local." + std::to_string(::geteuid()) + "." + Escaped(name);
}

int OpenNamedObjectFolder() {
  const fs::path folder = MachinePath("/run/qv");
  boost::system::error_code ec;
  // Errors here are ignored; a failure shows up when mkdir or open fails below.
  fs::create_directories(folder.parent_path(), ec);
  // Only a folder made just now gets the mode forced; an existing folder keeps its mode.
  // O_NOFOLLOW below refuses a link in the folder's place.
  if (::mkdir(folder.c_str(), 01777) == 0) ::chmod(folder.c_str(), 01777);  // past the umask
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace platform::posix
