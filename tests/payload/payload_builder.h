#pragma once
// Builds small payloads for the tests with the same writer the payload tool
// uses, and records what an extraction tells its handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "payload/notification.h"
#include "payload/path_macros.h"
#include "payload/payload_archive.h"
#include "support/machine_root_fixture.h"

namespace qvtest {

// A machine root with a home folder of its own (no XDG overrides) and the
// extraction paths of an installation into <root>/opt/Quorvane/Tessorand.
class PayloadRootTest : public MachineRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  boost::filesystem::path Install() const { return boost::filesystem::path(paths_.InstallFolder); }
  // Points HOME somewhere else inside the root.
  void SetHome(const boost::filesystem::path& home);

  boost::filesystem::path home_;
  ExtractionPaths paths_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Bytes that bzip2 cannot shrink, the same for the same seed.
std::string NoiseBytes(std::size_t size, std::uint32_t seed);

// One file of a test payload.
struct FileSpec {
  std::wstring source;  // SourcePath; its last element is the file name
  std::wstring folder;  // DestinationFolder
  std::string data;
  std::uint32_t kind = 0;
  std::optional<std::uint32_t> crc;  // stored instead of the real CRC-32
};

// The table of `files`, sizes and CRC-32 filled in.
std::vector<PayloadEntry> TableOf(const std::vector<FileSpec>& files);
// The decompressed payload: header, then every file's data.
std::string RawPayload(const std::vector<FileSpec>& files);
// `raw` as one bzip2 stream, through PayloadWriter.
std::string Compress(const std::string& raw);
// Compress(RawPayload(files)).
std::string BuildPayload(const std::vector<FileSpec>& files);
// `raw` cut into pieces at `cuts`, each piece compressed by the bzip2
// command-line tool, the streams concatenated.
std::string CompressWithBzip2Tool(const std::string& raw, const std::vector<std::size_t>& cuts,
                                  const boost::filesystem::path& workFolder);
// A little-endian u32/u64 as bytes.
std::string Le32(std::uint32_t value);
std::string Le64(std::uint64_t value);

// Records every notification as a line of text, with paths shown relative to
// `root`:
//   "begin", "end C T", "file_starting P", "file_done P", "progress D T",
//   "failure CATEGORY:VALUE P"
// and answers by `script` (proceed when it is empty).
class Recorder {
 public:
  using Script = std::function<notification::result(const std::string& event)>;
  explicit Recorder(boost::filesystem::path root, Script script = {});

  notification_handler Handler();
  const std::vector<std::string>& Events() const { return events_; }
  // Events other than progress.
  std::vector<std::string> Steps() const;
  // The last event.
  std::string Last() const { return events_.empty() ? std::string() : events_.back(); }

 private:
  std::string Describe(const notification& n) const;
  std::string Shown(const std::wstring& path) const;

  boost::filesystem::path root_;
  Script script_;
  std::vector<std::string> events_;
};

// A script that answers `answer` to the event `event` and proceeds otherwise.
Recorder::Script AnswerAt(const std::string& event, notification::result answer);

}  // namespace qvtest
