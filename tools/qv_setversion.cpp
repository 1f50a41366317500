// qv-setversion: writes or prints the version resource of a file.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/version_resource.h"
#include "platform/resources.h"
#include "platform/startup.h"
#include "platform/text.h"

namespace {

// Exit status for bad input, and for a file that cannot be read or written; main also returns it
// for any InputError.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Printed to standard output for --help, and to standard error after every usage error.
constexpr char kUsage[] =
    R"(Usage: qv-setversion FILE
       qv-setversion FILE --file-version A.B.C.D [--product-version A.B.C.D]
                     [--flags N] [--translation LLLLCCCC]... [--string NAME=VALUE]...

Without options, prints the version resource of FILE, one item per line:
  FileVersion: A.B.C.D
  ProductVersion: A.B.C.D
  FileFlags: 0xHHHHHHHH          (the flags masked by the flags mask)
  Translation: LLLLCCCC          (one line per translation)
  String LLLLCCCC NAME: VALUE    (one line per string value and table)
The first three lines are left out when the resource has no fixed
information. In values, a backslash prints as \\, a carriage return as \r
and a line feed as \n.

With --file-version, replaces the version resource of FILE and keeps its
other resources:
  --file-version A.B.C.D     file version (each part 0 to 65535)
  --product-version A.B.C.D  product version; the file version by default
  --flags N                  file flags, decimal or 0x hex; 0 by default
  --translation LLLLCCCC     language and code page as eight hex digits;
                             may be repeated; 040904b0 by default
  --string NAME=VALUE        a string value, written into the string table of
                             every translation; may be repeated

Exit status: 0 done, 1 bad input or a file that cannot be read or written
(the file is then unchanged), 2 wrong usage.
)";

// Thrown only by ParseArguments; main prints the message followed by the usage text and exits with
// kExitUsage (2).
struct UsageError {
  std::string message;
};

// Holds the command line as raw text. Values are checked later, in ResourceFromOptions, so a bad
// value exits with 1 while a malformed command exits with 2.
struct Options {
  std::string file;
  std::optional<std::string> fileVersion;
  std::optional<std::string> productVersion;
  std::optional<std::string> flags;
  std::vector<std::string> translations;
  std::vector<std::string> strings;
  bool help = false;

  // Any write option selects Stamp over Print, and then ParseArguments requires --file-version.
  bool Stamping() const {
    return fileVersion || productVersion || flags || !translations.empty() || !strings.empty();
  }
};

// Reads the arguments in one pass, and FILE may stand anywhere among the options. A repeated
// --file-version, --product-version or --flags keeps the last value, while --translation and
// --string accumulate.
Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Consumes the next argument and advances i past it, so the value is never read as an option
    // or as FILE. For example, "--flags -1" takes "-1" as the flags text. A value option given
    // last is a usage error.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError{"option " + std::string(arg) + " needs a value"};
      return argv[++i];
    };
    // A lone "-" does not match the option test (size > 1), so it is taken as the file name.
    if (arg == "--help" || arg == "-h") options.help = true;
    else if (arg == "--file-version") options.fileVersion = value();
    else if (arg == "--product-version") options.productVersion = value();
    else if (arg == "--flags") options.flags = value();
    else if (arg == "--translation") options.translations.push_back(value());
    else if (arg == "--string") options.strings.push_back(value());
    else if (arg.size() > 1 && arg[0] == '-') throw UsageError{"unknown option " + std::string(arg)};
    else if (options.file.empty()) options.file = arg;
    else throw UsageError{"more than one file given"};
  }
  // --help returns before the other checks, so "qv-setversion --help" works without a file and
  // hides any other usage error.
  if (options.help) return options;
  if (options.file.empty()) throw UsageError{"no file given"};
  // For example, "FILE --flags 1" is refused here because nothing says which file version to
  // write.
  if (options.Stamping() && !options.fileVersion) throw UsageError{"--file-version is required to write"};
  return options;
}

// The reason a value on the command line was refused.
struct InputError {
  std::string message;
};

// Converts the UTF-8 text to wide characters and returns the 64-bit number ParseVersionNumber
// yields. A refusal becomes an InputError, so the exit status is 1.
std::uint64_t VersionArgument(const std::string& text) {
  if (auto v = ParseVersionNumber(platform::FromUtf8(text))) return *v;
  throw InputError{"malformed version '" + text + "' (expected A.B.C.D, each part 0 to 65535)"};
}

std::uint32_t FlagsArgument(const std::string& text) {
  // "0x" alone has size 2 and is read as decimal, where the 'x' then fails. "010" is decimal 10,
  // not octal.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  std::uint64_t value = 0;
  // Empty text, or a bare prefix such as "0x", has no digits and is refused.
  bool ok = !digits.empty();
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) {
      ok = false;
      break;
    }
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Overflow is checked after each digit, and the uint64_t holds any 32-bit value times 16 plus
    // 15, so the check itself cannot wrap. For example, "4294967296" fails at its last digit.
    if (value > 0xFFFFFFFFu) {
      ok = false;
      break;
    }
  }
  if (!ok) throw InputError{"bad flag number '" + text + "' (expected a 32-bit decimal or 0x hex number)"};
  return static_cast<std::uint32_t>(value);
}

// Requires fileVersion to be set, which ParseArguments guarantees whenever Stamping() is true.
VersionResource ResourceFromOptions(const Options& options) {
  VersionResource resource;
  FixedFileInfo fixed;
  fixed.fileVersion = VersionArgument(*options.fileVersion);
  fixed.productVersion = options.productVersion ? VersionArgument(*options.productVersion) : fixed.fileVersion;
  fixed.fileFlags = options.flags ? FlagsArgument(*options.flags) : 0;
  // Flags outside the usual set stay visible to readers that apply the mask.
  fixed.fileFlagsMask = kFileFlagsMask | fixed.fileFlags;
  resource.fixed = fixed;

  // With no --translation the list gets one default entry, so translations is never empty; Stamp
  // relies on this for front().
  const std::vector<std::string> translations =
      options.translations.empty() ? std::vector<std::string>{"040904b0"} : options.translations;
  for (const auto& text : translations) {
    const auto t = ParseTranslationKey(platform::FromUtf8(text));
    if (!t) throw InputError{"bad translation '" + text + "' (expected eight hex digits, e.g. 040904b0)"};
    // Translations are compared after parsing, so two spellings of the same key, such as upper-
    // and lower-case hex, count as duplicates.
    for (const auto& known : resource.translations)
      if (known == *t) throw InputError{"translation '" + text + "' given twice"};
    resource.translations.push_back(*t);
  }

  std::vector<VersionString> strings;
  for (const auto& text : options.strings) {
    // The text is split at the first '=', so "A=b=c" gives name "A" and value "b=c", and "A="
    // gives an empty value.
    const auto equals = text.find('=');
    if (equals == std::string::npos) throw InputError{"string '" + text + "' has no '=' (expected NAME=VALUE)"};
    if (equals == 0) throw InputError{"string '" + text + "' has an empty name"};
    VersionString s{platform::FromUtf8(text.substr(0, equals)), platform::FromUtf8(text.substr(equals + 1))};
    // Names are compared exactly after conversion, so "Name" and "name" are both kept.
    for (const auto& known : strings)
      if (known.name == s.name) throw InputError{"string '" + text.substr(0, equals) + "' given twice"};
    strings.push_back(std::move(s));
  }
  // Each translation gets its own table, keyed by the translation's eight-digit text, and each
  // table holds the same string list.
  for (const auto& t : resource.translations) resource.stringTables.push_back({TranslationKey(t), strings});
  return resource;
}

// Escapes the UTF-8 bytes so that each printed item stays on one line. A backslash is doubled, so
// the text backslash-n prints as \\n and a line feed prints as \n.
std::string Printable(std::wstring_view text) {
  std::string out;
  for (char c : platform::ToUtf8(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// An invalid_argument code is reported as a damaged block; any other code uses its system message.
std::string ErrorText(const std::error_code& ec) {
  if (ec == std::errc::invalid_argument) return "damaged resource block";
  return ec.message();
}

// Each failure (file not opened, no version resource, unparsable resource) prints one message and
// returns 1. Nothing goes to standard output until the resource has parsed.
int Print(const Options& options) {
  std::error_code ec;
  const auto resources = platform::ResourceFile::Open(options.file, ec);
  if (!resources) {
    std::cerr << "qv-setversion: " << options.file << ": " << ErrorText(ec) << "\n";
    return kExitFailure;
  }
  const auto view = resources->Find(platform::restype::Version, platform::resname::Version);
  if (!view) {
    std::cerr << "qv-setversion: " << options.file << ": no version resource\n";
    return kExitFailure;
  }
  const auto resource = ParseVersionResource(view->data, view->size);
  if (!resource) {
    std::cerr << "qv-setversion: " << options.file << ": damaged version resource\n";
    return kExitFailure;
  }
  if (resource->fixed) {
    const FixedFileInfo& f = *resource->fixed;
    char flags[16];
    // Only the flag bits that the mask allows are shown. "0x" plus eight hex digits plus the
    // terminator needs 11 bytes, within the 16 allowed.
    std::snprintf(flags, sizeof flags, "0x%08x", static_cast<unsigned>(f.fileFlags & f.fileFlagsMask));
    std::cout << "FileVersion: " << platform::ToUtf8(VersionNumberText(f.fileVersion)) << "\n"
              << "ProductVersion: " << platform::ToUtf8(VersionNumberText(f.productVersion)) << "\n"
              << "FileFlags: " << flags << "\n";
  }
  for (const auto& t : resource->translations) std::cout << "Translation: " << platform::ToUtf8(TranslationKey(t)) << "\n";
  for (const auto& table : resource->stringTables)
    for (const auto& s : table.strings)
      std::cout << "String " << Printable(table.key) << " " << Printable(s.name) << ": " << Printable(s.value) << "\n";
  // A failed write to standard output, such as a closed pipe, turns a complete listing into exit
  // status 1.
  return std::cout.good() ? 0 : kExitFailure;
}

// The new block is built and every value checked before the file is opened, so an InputError
// thrown here leaves the file untouched.
int Stamp(const Options& options) {
  const VersionResource resource = ResourceFromOptions(options);
  const auto block = BuildVersionResource(resource);
  // BuildVersionResource gives no block when the result would exceed 65535 bytes.
  if (!block) throw InputError{"the version resource would be larger than 65535 bytes"};

  std::error_code ec;
  const auto resources = platform::ResourceFile::Open(options.file, ec);
  if (!resources) {
    std::cerr << "qv-setversion: " << options.file << ": " << ErrorText(ec) << "\n";
    return kExitFailure;
  }
  // The new version resource takes the place of the old one (of any
  // language); every other resource is kept as it is.
  platform::ResourceEntry entry{platform::restype::Version, platform::resname::Version,
                                resource.translations.front().language, *block};
  std::vector<platform::ResourceEntry> entries;
  // The first version entry, of any language, is replaced in its place, and any further version
  // entries are dropped. The new entry takes the language of the first translation.
  bool placed = false;
  for (auto& e : resources->Entries()) {
    if (e.type == entry.type && e.name == entry.name) {
      if (!placed) entries.push_back(entry);
      placed = true;
    } else {
      entries.push_back(std::move(e));
    }
  }
  // When the file had no version resource, the new one is appended after all the others.
  if (!placed) entries.push_back(entry);
  if (!platform::WriteResources(options.file, entries, ec)) {
    std::cerr << "qv-setversion: " << options.file << ": " << ErrorText(ec) << "\n";
    return kExitFailure;
  }
  return 0;
}

}  // namespace

// File names are switched to UTF-8 first, since every path below comes from argv. UsageError exits
// with 2 and InputError with 1; other exceptions are not caught here.
int main(int argc, char** argv) {
  platform::UseUtf8FileNames();
  try {
    const Options options = ParseArguments(argc, argv);
    if (options.help) {
      std::cout << kUsage;
      return 0;
    }
    return options.Stamping() ? Stamp(options) : Print(options);
  } catch (const UsageError& e) {
    std::cerr << "qv-setversion: " << e.message << "\n" << kUsage;
    return kExitUsage;
  } catch (const InputError& e) {
    std::cerr << "qv-setversion: " << e.message << "\n";
    return kExitFailure;
  }
}
