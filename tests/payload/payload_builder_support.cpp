/*
 * Builds payload bytes and records installer notifications for the payload tests. A list of
 * FileSpec values becomes a table of PayloadEntry values (TableOf), which EncodePayloadHeader
 * turns into a header; RawPayload appends each file's bytes after it, Compress runs the result
 * through PayloadWriter, and BuildPayload chains the two. CompressWithBzip2Tool instead runs the
 * external bzip2 on slices of the raw bytes and joins the compressed streams. PayloadRootTest
 * clears HOME and the XDG folders for the fixture's lifetime, and Recorder turns each notification
 * into a short string that an optional Script answers.
 */
#include "payload_builder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <boost/filesystem/operations.hpp>

#include "payload/crc32.h"
#include "payload/payload_writer.h"
#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace fs = boost::filesystem;

namespace qvtest {

// The base SetUp runs first, then HOME and both XDG variables are saved and unset, so the code
// under test sees only the home set here; TearDown restores them from saved_.
void PayloadRootTest::SetUp() {
  MachineRootTest::SetUp();
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    const char* value = std::getenv(name);
    // An unset variable is stored as nullopt, so TearDown can tell it from one set to an empty
    // string and unset it again.
    saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    unsetenv(name);
  }
  SetHome(InRoot("/home/tester"));
  paths_.InstallFolder = InRoot("/opt/Quorvane/Tessorand").wstring();
  paths_.ExamplesFolderName = L"Tessorand Examples";
  paths_.TemporaryFolder = InRoot("/tmp/quorvane_{1}").wstring();
}

// Variables are restored before the base TearDown runs.
void PayloadRootTest::TearDown() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  MachineRootTest::TearDown();
}

// Keeps home_ and HOME in step; the third setenv argument 1 overwrites any value already there.
void PayloadRootTest::SetHome(const fs::path& home) {
  home_ = home;
  setenv("HOME", home_.c_str(), 1);
}

// Deterministic pseudo-random bytes: the seed is spread into a 64-bit state, and each byte steps a
// linear congruential generator (wrapping modulo 2^64) and keeps the top 8 bits. The same size and
// seed always give the same bytes, and a shorter size gives a prefix of a longer one.
std::string NoiseBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& b : bytes) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The high bits are kept because the low bits of a power-of-two-modulus generator repeat with
    // short periods.
    b = static_cast<char>(state >> 56);
  }
  return bytes;
}

// One entry per FileSpec, in order; Size is the data length and Crc32 is computed from the data
// unless the spec supplies crc, which lets a spec carry a checksum that differs from its data.
std::vector<PayloadEntry> TableOf(const std::vector<FileSpec>& files) {
  std::vector<PayloadEntry> table;
  for (const FileSpec& file : files) {
    PayloadEntry entry;
    entry.SourcePath = file.source;
    entry.DestinationFolder = file.folder;
    entry.Kind = file.kind;
    entry.Size = file.data.size();
    entry.Crc32 = file.crc ? *file.crc : qv::Crc32Of(file.data.data(), file.data.size());
    table.push_back(entry);
  }
  return table;
}

// Header first, then every file's bytes back to back in table order with no padding; files of 3
// and 5 bytes give the header followed by 8 bytes.
std::string RawPayload(const std::vector<FileSpec>& files) {
  const std::vector<char> header = EncodePayloadHeader(TableOf(files));
  std::string raw(header.begin(), header.end());
  for (const FileSpec& file : files) raw += file.data;
  return raw;
}

// Finish is called before str() so whatever it writes is in the result.
std::string Compress(const std::string& raw) {
  std::ostringstream out;
  PayloadWriter writer(out);
  writer.Write(raw.data(), raw.size());
  writer.Finish();
  return out.str();
}

std::string BuildPayload(const std::vector<FileSpec>& files) { return Compress(RawPayload(files)); }

// cuts are end offsets into raw, taken in ascending order; raw.size() is appended as the last end,
// so cuts {10} on 25 bytes compress [0,10) and [10,25) separately and return the two .bz2 outputs
// concatenated. Each piece is a file piece0, piece1 and so on in workFolder, and -f lets bzip2
// overwrite a .bz2 left by an earlier call.
std::string CompressWithBzip2Tool(const std::string& raw, const std::vector<std::size_t>& cuts,
                                  const fs::path& workFolder) {
  std::string result;
  std::size_t start = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(raw.size());
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const fs::path piece = workFolder / ("piece" + std::to_string(i));
    {
      // The inner scope closes the stream, so the piece is flushed to disk before bzip2 reads it.
      std::ofstream out(piece.string(), std::ios::binary);
      out.write(raw.data() + start, static_cast<std::streamsize>(ends[i] - start));
    }
    std::string output;
    // A nonzero exit throws with the program's captured output in the message.
    if (RunProgram("bzip2", {"-9", "-f", piece.string()}, &output) != 0) throw std::runtime_error("bzip2: " + output);
    std::ifstream in(piece.string() + ".bz2", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    result += bytes.str();
    start = ends[i];
  }
  return result;
}

// Little-endian, lowest byte first: 0x01020304 gives 04 03 02 01. Le64 does the same over 8 bytes.
std::string Le32(std::uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string Le64(std::uint64_t value) {
  std::string out;
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

Recorder::Recorder(fs::path root, Script script) : root_(std::move(root)), script_(std::move(script)) {}

// The handler captures this, so it must not outlive the Recorder. Each notification is recorded
// before the script sees it, and without a script the answer is always proceed.
notification_handler Recorder::Handler() {
  return [this](notification n) {
    events_.push_back(Describe(n));
    return script_ ? script_(events_.back()) : notification::proceed;
  };
}

// rfind at position 0 is a starts-with test, so every event beginning with "progress" is dropped
// and the rest keep their order.
std::vector<std::string> Recorder::Steps() const {
  std::vector<std::string> steps;
  for (const std::string& e : events_)
    if (e.rfind("progress", 0) != 0) steps.push_back(e);
  return steps;
}

// Strips the machine root prefix so expectations can name paths as on a real system: with root /r,
// "/r/opt/x" shows as "/opt/x". An empty root leaves the text unchanged.
std::string Recorder::Shown(const std::wstring& path) const {
  std::string text = platform::ToUtf8(path);
  const std::string root = root_.string();
  if (!root.empty() && text.rfind(root, 0) == 0) text = text.substr(root.size());
  return text;
}

// One string per notification alternative; a failure gives its error category name and code value,
// plus the shown path when it has one.
std::string Recorder::Describe(const notification& n) const {
  struct Visitor {
    const Recorder* self;
    std::string operator()(const notification::begin&) const { return "begin"; }
    std::string operator()(const notification::end& e) const {
      return "end " + std::to_string(e.compressed) + " " + std::to_string(e.total);
    }
    std::string operator()(const notification::file_starting& e) const {
      return "file_starting " + self->Shown(e.entry->DestinationFolder);
    }
    std::string operator()(const notification::file_done& e) const {
      return "file_done " + self->Shown(e.entry->DestinationFolder);
    }
    std::string operator()(const notification::progress& e) const {
      return "progress " + std::to_string(e.done) + " " + std::to_string(e.total);
    }
    std::string operator()(const notification::failure& e) const {
      std::string text = "failure " + std::string(e.error.category().name()) + ":" + std::to_string(e.error.value());
      if (!e.path.empty()) text += " " + self->Shown(e.path);
      return text;
    }
  };
  return std::visit(Visitor{this}, n.as_variant());
}

// Answers with answer only for an event string exactly equal to event, and proceed for every other
// one.
Recorder::Script AnswerAt(const std::string& event, notification::result answer) {
  return [event, answer](const std::string& seen) { return seen == event ? answer : notification::proceed; };
}

}  // namespace qvtest
