#pragma once
// Document types: telling the system, for all users, which program opens the
// files of a type. On Windows a class under HKEY_CLASSES_ROOT; on Linux the
// freedesktop form, under the machine root:
//   <all-users data folder>/mime/packages/<Id>.xml   the type and its file
//                                                    name pattern (shared MIME info)
//   <all-users applications>/<Id>.desktop            an entry, hidden from the
//                                                    menus, that opens such files
// (the all-users data folder is /usr/local/share, the all-users applications
// folder /usr/local/share/applications). Both files are written whole or not
// at all. The desktop's caches (mime.cache, mimeinfo.cache) are the system's:
// they are rebuilt by its own tools, never written here.

#include <string>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {

struct DocumentType {
  std::wstring Id;           // name of the registration's files: lower-case letters, digits, "-"
  std::wstring MimeType;     // "application/x-..." : letters, digits and "-+." around one "/"
  std::wstring Extension;    // file name extension without its dot: letters and digits
  std::wstring Description;  // shown by file managers ("Tessorand document")
  std::wstring ProgramName;  // the program's name in "Open with" lists
};

// Registers `type` as opened by `program` (an absolute path), replacing an
// earlier registration of the same Id. False with `ec` set
// (invalid_argument) when a field does not have the form above, a text
// holds a control character or `program` is not absolute; or with the error
// of a file that cannot be written (a package whose entry could not be
// written is removed again).
// `createdFolders` receives the folders that had to be created for the
// registration's files, parents first, so that the caller can remove them
// again.
bool RegisterDocumentType(const DocumentType& type, const std::wstring& program,
                          std::vector<boost::filesystem::path>& createdFolders, std::error_code& ec);

// Removes the registration's files of `type` (not their folders); files
// already missing count as removed. `removed` receives the files deleted now. False with `ec` set
// when one could not be deleted (the others are still tried).
bool UnregisterDocumentType(const DocumentType& type, std::vector<boost::filesystem::path>& removed,
                            std::error_code& ec);

}  // namespace platform
