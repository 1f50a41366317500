// qv-mkpayload: builds a payload from a manifest of files.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "payload/payload_archive.h"
#include "payload/payload_writer.h"
#include "platform/startup.h"
#include "platform/text.h"

namespace fs = boost::filesystem;

namespace {

// These are the exit codes the usage text promises: 1 for bad input or file trouble, 2 for wrong
// usage.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    R"(Usage: qv-mkpayload MANIFEST OUTPUT

Builds the payload OUTPUT (a bzip2 stream of the file table and the files)
from MANIFEST, which names one file per line with three fields separated by
tabs:
  KIND	DESTINATION FOLDER	SOURCE FILE
KIND is a number from 0 to 5 or its name: Ordinary, MainProgram, Uninstaller,
SharedData, FirstInstallOnly, Temporary. The destination folder normally
begins with a path macro ("<InstallPath>\Lang"). A relative source file is
taken from the manifest's folder. Lines that begin with "#" and blank lines
are skipped. Sizes and CRC-32 values are computed.

Exit status: 0 done, 1 bad input or a file that cannot be read or written
(no OUTPUT is then left behind), 2 wrong usage.
)";

// A refusal of the input, already worded for the user.
struct InputError {
  std::string message;
};

// Each name's position is its kind value, so reordering this list changes what every manifest
// means.
constexpr const char* kKindNames[] = {"Ordinary",   "MainProgram",      "Uninstaller",
                                      "SharedData", "FirstInstallOnly", "Temporary"};

// A kind is either the exact name or the decimal index as to_string writes it. "SharedData" and
// "3" both give 3, while "03" and "shareddata" are refused with a message listing every name.
std::uint32_t ParseKind(const std::string& text, const std::string& where) {
  for (std::uint32_t value = 0; value < std::size(kKindNames); ++value)
    if (text == kKindNames[value] || text == std::to_string(value)) return value;
  std::string known;
  for (const char* name : kKindNames) known += std::string(known.empty() ? "" : ", ") + name;
  throw InputError{where + "unknown kind \"" + text + "\" (expected 0 to 5 or one of " + known + ")"};
}

// Always returns at least one field: n tabs give n + 1 fields, and empty fields are kept. For
// example, "0\t\tb" yields {"0", "", "b"}, which then fails the empty-folder check.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Text counts as UTF-8 when converting it to wide characters and back reproduces the same bytes.
bool IsUtf8(const std::string& text) { return platform::ToUtf8(platform::FromUtf8(text)) == text; }

struct Manifest {
  std::vector<PayloadEntry> table;
  std::vector<fs::path> files;
};

Manifest ReadManifest(const fs::path& manifestPath) {
  std::ifstream in(manifestPath.native());
  if (!in) throw InputError{"cannot read the manifest " + manifestPath.string()};
  // Relative source files are resolved against the manifest's own folder, not the working
  // directory.
  const fs::path base = fs::absolute(manifestPath).parent_path();
  Manifest manifest;
  std::string line;
  // Every physical line is counted, skipped ones included, so the "file:line: " prefix of each
  // message points at the real line.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = manifestPath.string() + ":" + std::to_string(number) + ": ";
    // A final carriage return is dropped so that manifests with CRLF line ends parse the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != 3)
      throw InputError{where + "expected 3 tab-separated fields (kind, destination folder, source file), found " +
                       std::to_string(fields.size())};
    PayloadEntry entry;
    entry.Kind = ParseKind(fields[0], where);
    if (fields[1].empty()) throw InputError{where + "empty destination folder"};
    if (!IsUtf8(fields[1]) || !IsUtf8(fields[2])) throw InputError{where + "text that is not valid UTF-8"};
    entry.DestinationFolder = platform::FromUtf8(fields[1]);
    if (fields[2].empty()) throw InputError{where + "empty source file"};
    fs::path source(fields[2]);
    if (source.is_relative()) source = base / source;
    boost::system::error_code ec;
    // Errors from status are absorbed into ec, so a source that cannot be examined is reported as
    // not found.
    const fs::file_status status = fs::status(source, ec);
    if (!fs::exists(status)) throw InputError{where + "source file not found: " + source.string()};
    if (!fs::is_regular_file(status)) throw InputError{where + "source is not a regular file: " + source.string()};
    // The installer splits payload paths at "\" as well as "/".
    if (source.filename().string().find('\\') != std::string::npos)
      throw InputError{where + "a source file name with a backslash cannot be carried: " + source.string()};
    // The table and files are filled together, so each entry's source is the file at the same
    // index.
    entry.SourcePath = source.wstring();
    manifest.table.push_back(entry);
    manifest.files.push_back(source);
  }
  // Only a read error counts as a failure here; the normal end of file does not.
  if (in.bad()) throw InputError{"cannot read the manifest " + manifestPath.string()};
  return manifest;
}

// Writes the payload beside `output` and renames it into place, so that a
// failure leaves no partial output.
void WriteOutput(Manifest& manifest, const fs::path& output) {
  const fs::path folder = fs::absolute(output).parent_path();
  // The temporary file sits in the output's folder so the final rename stays on one file system.
  // Each % in the pattern is replaced by a random hex digit.
  const fs::path temporary = folder / fs::unique_path(".qv-mkpayload-%%%%-%%%%.tmp");
  try {
    {
      std::ofstream out(temporary.native(), std::ios::binary | std::ios::trunc);
      if (!out) throw InputError{"cannot create the output in " + folder.string()};
      WritePayloadFromFiles(manifest.table, manifest.files, out);
      // Closing flushes the stream, so a failed final write only shows up after close.
      out.close();
      if (!out) throw InputError{"cannot write " + output.string()};
    }
    // The output appears only once it is complete; until then, any earlier file of that name stays
    // as it was.
    fs::rename(temporary, output);
  } catch (...) {
    boost::system::error_code ignored;
    fs::remove(temporary, ignored);  // never leave a partial payload behind
    // The exception continues to main, which prints it and exits with status 1.
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8FileNames();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() != 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  // The three handlers word the message for InputError, for filesystem errors (path plus system
  // message) and for any other standard exception. Each of them ends in exit status 1.
  try {
    Manifest manifest = ReadManifest(args[0]);
    WriteOutput(manifest, args[1]);
    return 0;
  } catch (const InputError& e) {
    std::cerr << "qv-mkpayload: " << e.message << "\n";
  } catch (const fs::filesystem_error& e) {
    std::cerr << "qv-mkpayload: " << e.path1().string() << ": " << e.code().message() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "qv-mkpayload: " << e.what() << "\n";
  }
  return kExitFailure;
}
