#pragma once
// Path macros of payload destinations ("<InstallPath>\Lang") and their
// expansion into folders of this machine. Payload paths follow Windows rules
// on every platform: "\" and "/" both separate elements, a drive ("C:") or a
// server ("\\server") is a root name, and a first element in angle brackets
// names a macro. Only after expansion is a path a native file-system path.

#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

// The three texts the installation hands to the extraction, in this order.
struct ExtractionPaths {
  std::wstring InstallFolder;       // full path of the installation folder
  std::wstring ExamplesFolderName;  // normally a relative folder name ("Tessorand Examples")
  std::wstring TemporaryFolder;     // the installation's private temporary folder; may be empty
};

// A per-machine folder that the installation creates below a shared location
// and opens to all users once it exists.
struct SharedFolder {
  std::wstring Path;
  bool Granted = false;
};

// A payload path split by Windows rules; empty names (doubled or trailing
// separators) are dropped.
struct PayloadPath {
  std::wstring RootName;  // "C:" or "\\server", else empty
  bool RootDirectory = false;
  std::vector<std::wstring> Names;

  static PayloadPath Parse(const std::wstring& text);
  bool Empty() const { return RootName.empty() && !RootDirectory && Names.empty(); }
  // A drive or share path: both a root name and a root directory.
  bool IsAbsolute() const { return !RootName.empty() && RootDirectory; }
  // The same path in this machine's form. A rooted path lands inside the
  // machine root; a root name, meaningless here, becomes a plain first element.
  boost::filesystem::path ToNative() const;
};

// Expands `folder` (a PayloadEntry's DestinationFolder) into a folder of this
// machine. The macros, compared without regard to letter case:
//   <InstallPath> <SamplePath> <ProgramFiles> <ProgramCommon> <CommonData> <UserData>
//   <CommonDocuments> <Documents> <CommonDesktop> <Desktop> <WinDir> <System> <Temporary>
// A folder without a macro comes back unchanged (in native form); an unknown
// macro contributes nothing, leaving the remaining elements. Folders created
// below <CommonData>, <CommonDocuments> and <CommonDesktop>, and the examples
// folder of <SamplePath>, are appended to `sharedFolders`. A shell folder that
// cannot be named raises unexpected_error.
boost::filesystem::path ExpandDestinationFolder(const std::wstring& folder, const ExtractionPaths& paths,
                                                std::vector<SharedFolder>& sharedFolders);

// The shell folder of `csidl` (platform/shell_folders.h), or when that yields
// nothing and `useFallback` is set, the one of `fallbackCsidl`. Raises
// unexpected_error when no folder results.
std::wstring GetShellFolder(int csidl, int fallbackCsidl, bool useFallback);

// Appends `folder` unless an element naming the same folder (SamePath) is present.
void AddSharedFolder(std::vector<SharedFolder>& sharedFolders, const boost::filesystem::path& folder);
