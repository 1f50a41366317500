// Linux: document types as a shared MIME-info package and a desktop entry.
#include "platform/file_types.h"

#include <algorithm>
#include <optional>
#include <string>

#include <boost/filesystem/operations.hpp>

#include "platform/atomic_file.h"
#include "platform/posix/desktop_entry_text.h"
#include "platform/shell_folders.h"
#include "platform/text.h"

namespace platform {
namespace {

namespace fs = boost::filesystem;

// Registration files are written by the owner and readable by everyone.
constexpr std::uint32_t kFileMode = 0644;

bool IsAsciiAlnum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }

// The id becomes a file name, so only lowercase ASCII letters, digits and '-' pass, never first:
// "my-doc" passes, "-x", "My.doc" and "a/b" do not.
bool IsId(const std::wstring& text) {
  if (text.empty() || text.front() == L'-') return false;
  for (const wchar_t c : text)
    if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-')) return false;
  return true;
}

bool IsMimePart(const std::wstring& text) {
  if (text.empty()) return false;
  for (const wchar_t c : text)
    if (!IsAsciiAlnum(c) && c != L'-' && c != L'+' && c != L'.') return false;
  return true;
}

// Only the first '/' splits; a second one lands in the subtype, which rejects it: "text/x-foo"
// passes, "a/b/c" fails.
bool IsMimeType(const std::wstring& text) {
  const std::size_t slash = text.find(L'/');
  return slash != std::wstring::npos && IsMimePart(text.substr(0, slash)) && IsMimePart(text.substr(slash + 1));
}

// The extension goes straight into the glob "*.ext", so only ASCII letters and digits are allowed.
bool IsExtension(const std::wstring& text) {
  if (text.empty()) return false;
  for (const wchar_t c : text)
    if (!IsAsciiAlnum(c)) return false;
  return true;
}

// Characters below 0x20 and DEL are refused: a newline in a name or description would start a new
// line of the desktop entry.
bool HasControl(const std::wstring& text) {
  for (const wchar_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Escapes for element text and for values inside double quotes; an apostrophe needs nothing, since
// every attribute here is double-quoted.
std::string XmlText(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) {
    switch (c) {
      case L'&': out += "&amp;"; break;
      case L'<': out += "&lt;"; break;
      case L'>': out += "&gt;"; break;
      case L'"': out += "&quot;"; break;
      default: out += ToUtf8(std::wstring(1, c));
    }
  }
  return out;
}

struct Locations {
  fs::path package;
  fs::path entry;
};

// Both files are named after the id: for "foo" they are <data>/mime/packages/foo.xml and
// <applications>/foo.desktop. When either special folder is unknown there is nowhere to write.
std::optional<Locations> LocationsOf(const DocumentType& type) {
  const std::optional<fs::path> data = SpecialFolder(csidl::CommonStartMenu, false);
  const std::optional<fs::path> applications = SpecialFolder(csidl::CommonPrograms, false);
  if (!data || !applications) return std::nullopt;
  return Locations{*data / "mime" / "packages" / (type.Id + L".xml"), *applications / (type.Id + L".desktop")};
}

// Creates the missing folders of `folder`, parents first, adding each to
// `created` unless it is there already.
bool CreateFolders(const fs::path& folder, std::vector<fs::path>& created, std::error_code& ec) {
  // Walks upward to the first path that exists; symlink_status makes a dangling link count as
  // existing rather than be created over.
  std::vector<fs::path> missing;
  boost::system::error_code status;
  for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, status)); p = p.parent_path())
    missing.push_back(p);
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    boost::system::error_code error;
    // create_directory answers false without an error when the folder already exists, for instance
    // made meanwhile by another process, and that is accepted.
    if (!fs::create_directory(*p, error) && error) {
      ec = std::error_code(error.value(), std::generic_category());
      return false;
    }
    if (std::find(created.begin(), created.end(), *p) == created.end()) created.push_back(*p);
  }
  return true;
}

bool WriteText(const fs::path& file, const std::string& text, std::vector<fs::path>& created, std::error_code& ec) {
  return CreateFolders(file.parent_path(), created, ec) &&
         WriteFileAtomically(file, std::vector<std::uint8_t>(text.begin(), text.end()), kFileMode, ec);
}

// A file that is already gone succeeds without being added to `removed`, so the list names only
// files this call deleted.
bool RemoveFile(const fs::path& file, std::vector<fs::path>& removed, std::error_code& ec) {
  boost::system::error_code error;
  if (fs::remove(file, error)) {
    removed.push_back(file);
    return true;
  }
  if (!error) return true;  // already gone
  ec = std::error_code(error.value(), std::generic_category());
  return false;
}

}  // namespace

bool RegisterDocumentType(const DocumentType& type, const std::wstring& program, std::vector<fs::path>& createdFolders,
                          std::error_code& ec) {
  ec.clear();
  // Every value is checked before anything is written, so a bad type changes nothing on disk; the
  // program must be an absolute path.
  if (!IsId(type.Id) || !IsMimeType(type.MimeType) || !IsExtension(type.Extension) || HasControl(type.Description) ||
      HasControl(type.ProgramName) || type.ProgramName.empty() || HasControl(program) ||
      !fs::path(program).is_absolute()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::optional<Locations> at = LocationsOf(type);
  if (!at) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  const std::string package =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + ToUtf8(type.MimeType) + "\">\n"
      "    <comment>" + XmlText(type.Description) + "</comment>\n"
      "    <glob pattern=\"*." + ToUtf8(type.Extension) + "\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  // %f: the file to open follows the program as one argument.
  const std::string entry = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=" + posix::DesktopStringValue(type.ProgramName) + "\n"
                            "Exec=" + posix::DesktopExecProgram(program) + " %f\n"
                            "MimeType=" + ToUtf8(type.MimeType) + ";\n"
                            "NoDisplay=true\n";
  // The package goes first; if the entry then fails the package is removed again, while
  // `createdFolders` keeps the folders made so far for the caller.
  if (!WriteText(at->package, package, createdFolders, ec)) return false;
  if (!WriteText(at->entry, entry, createdFolders, ec)) {
    boost::system::error_code ignored;
    fs::remove(at->package, ignored);  // no half registration
    return false;
  }
  return true;
}

bool UnregisterDocumentType(const DocumentType& type, std::vector<fs::path>& removed, std::error_code& ec) {
  ec.clear();
  if (!IsId(type.Id)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::optional<Locations> at = LocationsOf(type);
  if (!at) return true;  // no such folders: nothing can be registered there
  // The entry goes first and the package is still tried when that fails; `ec` keeps the entry's
  // error and takes the package's only when the entry succeeded.
  bool ok = RemoveFile(at->entry, removed, ec);
  std::error_code packageError;
  if (!RemoveFile(at->package, removed, packageError)) {
    if (ok) ec = packageError;
    ok = false;
  }
  return ok;
}

}  // namespace platform
