/*
 * Drives ExtractPayload over compressed payloads built by the qvtest helpers, with a Recorder as
 * the notification handler. The tests check the order of begin, file_starting, file_done,
 * progress, end and failure events, the files left on disk, and the effect of abort, skip and
 * proceed answers at each point. ExtractionTest wraps a payload string in an in-memory stream and
 * maps absolute install paths into the fixture's root. Malformed streams, wrong checksums, blocked
 * output paths, handler exceptions, escaping file names and links at the destination each end in
 * one failure event. The last tests call PayloadSink::Write directly.
 */
#include "payload/extraction.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

#include "payload/compress_error.h"
#include "payload/payload_writer.h"
#include "payload_builder.h"
#include "platform/file_access.h"

namespace fs = boost::filesystem;

namespace {

using qvtest::FileSpec;
using qvtest::Recorder;
using Steps = std::vector<std::string>;

// This is <InstallPath> as the expected event strings spell it; kA, kE and kB are where the three
// entries of ThreeFiles land.
const std::string kInstall = "/opt/Quorvane/Tessorand";
const std::string kA = kInstall + "/Tessorand.exe";
const std::string kE = kInstall + "/Lang/empty.txt";
const std::string kB = kInstall + "/Lang/fr.txt";

// A program, an empty file in the middle, and a small file last.
std::vector<FileSpec> ThreeFiles() {
  // Sources use drive-letter, relative and forward-slash forms, and folders mix both separators;
  // only each source's file name lands under its folder, as kA, kE and kB show.
  return {
      {L"C:\\build\\Tessorand.exe", L"<InstallPath>", qvtest::NoiseBytes(5000, 1), 1, {}},
      {L"lang\\empty.txt", L"<InstallPath>\\Lang", "", 0, {}},
      {L"/build/lang/fr.txt", L"<InstallPath>/Lang", "bonjour", 0, {}},
  };
}

// Adds the extraction call and path helpers to PayloadRootTest, whose paths_ and Root() every
// extraction here uses.
class ExtractionTest : public qvtest::PayloadRootTest {
 protected:
  // Runs the whole extraction from memory with the recorder's handler and returns ExtractPayload's
  // success flag.
  bool Extract(const std::string& payload, Recorder& recorder) {
    qv::imemstream stream(payload.data(), payload.size());
    return ExtractPayload(stream, paths_, recorder.Handler());
  }
  // Maps an absolute path, as events show it, onto the same path below the fixture's root.
  fs::path At(const std::string& absolute) const { return InRoot(absolute); }
  bool Exists(const std::string& absolute) const { return fs::exists(At(absolute)); }
};

TEST_F(ExtractionTest, WritesEveryFileAndReportsEachStep) {
  const auto files = ThreeFiles();
  const std::string payload = qvtest::BuildPayload(files);
  // The header size comes from encoding the same table, so the total is header plus 5000 bytes of
  // A, 0 of E and 7 of "bonjour".
  const std::uint64_t header = EncodePayloadHeader(qvtest::TableOf(files)).size();
  const std::uint64_t total = header + 5000 + 7;
  Recorder recorder(Root());
  ASSERT_TRUE(Extract(payload, recorder));
  // Steps leaves out the progress events that Events keeps; end carries the compressed bytes read
  // and the uncompressed total.
  EXPECT_EQ(recorder.Steps(), (Steps{"begin", "file_starting " + kA, "file_done " + kA, "file_starting " + kE,
                                     "file_done " + kE, "file_starting " + kB, "file_done " + kB,
                                     "end " + std::to_string(payload.size()) + " " + std::to_string(total)}));
  EXPECT_EQ(ReadFile(At(kA)), files[0].data);
  EXPECT_EQ(ReadFile(At(kE)), "");
  EXPECT_EQ(ReadFile(At(kB)), "bonjour");

  // Progress: first the header, last everything, never backwards.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  // Picks the progress events out of all events; any other event fails the sscanf match and is
  // passed over.
  for (const std::string& e : recorder.Events()) {
    unsigned long long done = 0, all = 0;
    if (std::sscanf(e.c_str(), "progress %llu %llu", &done, &all) == 2) progress.emplace_back(done, all);
  }
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), std::make_pair(header, total));
  // The last report has everything done, and the total stays the same from the first report on.
  EXPECT_EQ(progress.back(), std::make_pair(total, total));
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_LE(progress[i - 1].first, progress[i].first);
    EXPECT_EQ(progress[i].second, total);
  }
}

TEST_F(ExtractionTest, AnEmptyEntryInTheMiddleIsDoneWhenTheNextEntryBegins) {
  Recorder recorder(Root());
  ASSERT_TRUE(Extract(qvtest::BuildPayload(ThreeFiles()), recorder));
  const auto& events = recorder.Events();
  // Events run file_done A, file_starting E, progress, file_done E, file_starting B, so
  // starting[-2] is the last progress before A was done.
  const auto starting = std::find(events.begin(), events.end(), "file_starting " + kE);
  ASSERT_NE(starting, events.end());
  // Announced, one progress without a change, done, then the next entry.
  ASSERT_GE(events.end() - starting, 4);
  EXPECT_EQ(starting[1].rfind("progress", 0), 0u);
  EXPECT_EQ(starting[1], starting[-2]) << "an empty file adds no bytes";
  EXPECT_EQ(starting[2], "file_done " + kE);
  EXPECT_EQ(starting[3], "file_starting " + kB);
  EXPECT_TRUE(fs::is_regular_file(At(kE)));
}

TEST_F(ExtractionTest, APayloadWithoutEntries) {
  const std::string payload = qvtest::BuildPayload({});
  Recorder recorder(Root());
  ASSERT_TRUE(Extract(payload, recorder));
  // A table with no entries still encodes to a 12-byte header, so the single progress and the end
  // both report 12 as the total.
  EXPECT_EQ(recorder.Events(), (Steps{"begin", "progress 12 12", "end " + std::to_string(payload.size()) + " 12"}));
}

TEST_F(ExtractionTest, EmptyEntriesAfterTheLastDataAreCreatedWhenTheStreamEnds) {
  // The first payload holds only an empty entry; the second ends with two empty entries after the
  // last data byte, one of them in a folder that must still be created.
  const std::vector<FileSpec> cases[] = {
      {{L"only.txt", L"<InstallPath>", "", 0, {}}},
      {{L"a.txt", L"<InstallPath>", "data", 0, {}},
       {L"z1.txt", L"<InstallPath>", "", 0, {}},
       {L"z2.txt", L"<InstallPath>\\Deep", "", 0, {}}},
  };
  for (const auto& files : cases) {
    // Starts each case from an empty install folder, so files of the previous case cannot satisfy
    // the checks.
    fs::remove_all(Install());
    Recorder recorder(Root());
    ASSERT_TRUE(Extract(qvtest::BuildPayload(files), recorder));
    const Steps steps = recorder.Steps();
    EXPECT_EQ(steps.back().rfind("end ", 0), 0u);
    // That is begin and end, plus a file_starting and a file_done for every entry, including the
    // empty ones met only when the stream ends.
    EXPECT_EQ(steps.size(), 2 + 2 * files.size());
    // Holds in both cases: the first writes only.txt and the second writes Deep/z2.txt.
    EXPECT_TRUE(fs::is_regular_file(Install() / "only.txt") || fs::is_regular_file(Install() / "Deep" / "z2.txt"));
    if (files.size() == 3) {
      // Deep/z2.txt is the last file started, just before its file_done and the end.
      EXPECT_EQ(steps[steps.size() - 3], "file_starting " + kInstall + "/Deep/z2.txt");
      EXPECT_TRUE(fs::is_regular_file(Install() / "z1.txt"));
      EXPECT_TRUE(fs::is_regular_file(Install() / "Deep" / "z2.txt"));
    }
  }
}

TEST_F(ExtractionTest, AnswersAtEachPoint) {
  const std::string payload = qvtest::BuildPayload(ThreeFiles());
  const std::uint64_t header = EncodePayloadHeader(qvtest::TableOf(ThreeFiles())).size();
  // The header progress carries the total header + 5000 + 7; aborting on it stops before any file
  // starts.
  const std::string headerProgress = "progress " + std::to_string(header) + " " + std::to_string(header + 5007);
  // A failure appends a path only once that file has been opened; aborting on file_starting, even
  // of the empty entry, gives no path.
  const std::string interrupted = "failure compress:5";
  const std::string end = "end " + std::to_string(payload.size()) + " " + std::to_string(header + 5007);
  const std::string sA = "file_starting " + kA, dA = "file_done " + kA;
  const std::string sE = "file_starting " + kE, dE = "file_done " + kE;
  const std::string sB = "file_starting " + kB, dB = "file_done " + kB;
  // Aborts at the first progress after a file began: in the middle of its data.
  const Recorder::Script abortInsideA = [sA, seen = false](const std::string& e) mutable {
    if (e == sA) seen = true;
    return seen && e.rfind("progress", 0) == 0 ? notification::abort : notification::proceed;
  };
  struct Case {
    const char* name;
    Recorder::Script script;
    bool result;
    Steps steps;
    std::vector<std::string> present;  // files on disk afterwards (of A, E, B)
  };
  // Abort on begin or end is ignored; abort anywhere else returns false and leaves whatever was
  // already written, including a partly written A. Skip acts only on file_starting, where the
  // entry then gets no file_done and no file; an answer of any other value proceeds.
  const Case cases[] = {
      {"proceed everywhere", {}, true, {"begin", sA, dA, sE, dE, sB, dB, end}, {kA, kE, kB}},
      {"abort on begin is ignored", qvtest::AnswerAt("begin", notification::abort), true,
       {"begin", sA, dA, sE, dE, sB, dB, end}, {kA, kE, kB}},
      {"abort on end is ignored", qvtest::AnswerAt(end, notification::abort), true,
       {"begin", sA, dA, sE, dE, sB, dB, end}, {kA, kE, kB}},
      {"abort after the header", qvtest::AnswerAt(headerProgress, notification::abort), false,
       {"begin", interrupted}, {}},
      {"abort a file before it is opened", qvtest::AnswerAt(sA, notification::abort), false,
       {"begin", sA, interrupted}, {}},
      {"abort inside a file", abortInsideA, false, {"begin", sA, interrupted + " " + kA}, {kA}},
      {"abort when a file is done", qvtest::AnswerAt(dA, notification::abort), false,
       {"begin", sA, dA, interrupted + " " + kA}, {kA}},
      {"abort an empty file", qvtest::AnswerAt(sE, notification::abort), false,
       {"begin", sA, dA, sE, interrupted}, {kA}},
      {"abort when the last file is done", qvtest::AnswerAt(dB, notification::abort), false,
       {"begin", sA, dA, sE, dE, sB, dB, interrupted + " " + kB}, {kA, kE, kB}},
      {"skip a file", qvtest::AnswerAt(sA, notification::skip), true, {"begin", sA, sE, dE, sB, dB, end}, {kE, kB}},
      {"skip an empty file", qvtest::AnswerAt(sE, notification::skip), true, {"begin", sA, dA, sE, sB, dB, end},
       {kA, kB}},
      {"skip the last file", qvtest::AnswerAt(sB, notification::skip), true, {"begin", sA, dA, sE, dE, sB, end},
       {kA, kE}},
      {"an unknown answer proceeds", qvtest::AnswerAt(sA, static_cast<notification::result>(7)), true,
       {"begin", sA, dA, sE, dE, sB, dB, end}, {kA, kE, kB}},
      {"skip anywhere else proceeds", qvtest::AnswerAt(dA, notification::skip), true,
       {"begin", sA, dA, sE, dE, sB, dB, end}, {kA, kE, kB}},
  };
  for (const Case& c : cases) {
    // Clears the install folder, so the presence checks see only this case's output.
    fs::remove_all(Install());
    Recorder recorder(Root(), c.script);
    EXPECT_EQ(Extract(payload, recorder), c.result) << c.name;
    EXPECT_EQ(recorder.Steps(), c.steps) << c.name;
    for (const std::string& file : {kA, kE, kB}) {
      const bool expected = std::find(c.present.begin(), c.present.end(), file) != c.present.end();
      EXPECT_EQ(Exists(file), expected) << c.name << ": " << file;
    }
  }
}

TEST_F(ExtractionTest, ASkippedFileStillAdvancesProgress) {
  const std::string payload = qvtest::BuildPayload(ThreeFiles());
  Recorder recorder(Root(), qvtest::AnswerAt("file_starting " + kA, notification::skip));
  ASSERT_TRUE(Extract(payload, recorder));
  const auto& events = recorder.Events();
  const auto starting = std::find(events.begin(), events.end(), "file_starting " + kA);
  const auto next = std::find(events.begin(), events.end(), "file_starting " + kE);
  // At least two events lie between the two file_starting events: progress reports for A's bytes
  // as they are read and discarded.
  EXPECT_GE(next - starting, 3) << "the skipped bytes are reported as they pass";
}

TEST_F(ExtractionTest, MalformedPayloads) {
  const auto files = ThreeFiles();
  // The raw payload is the header followed by the file bytes; rawWithoutB drops the 7 bytes of
  // "bonjour".
  const std::string raw = qvtest::RawPayload(files);
  const std::string good = qvtest::Compress(raw);
  const std::string rawWithoutB = raw.substr(0, raw.size() - 7);
  struct Case {
    const char* name;
    std::string payload;
    std::string failure;  // last event
    Steps before;         // steps before the failure
  };
  const std::string sA = "file_starting " + kA, dA = "file_done " + kA;
  const std::string sE = "file_starting " + kE, dE = "file_done " + kE;
  const std::string sB = "file_starting " + kB, dB = "file_done " + kB;
  // Input that is not a complete bzip2 stream fails right after begin. A valid stream whose
  // content disagrees with the table fails with the other code, and names a file only when one was
  // open. HeaderLength 5 states a header shorter than its fixed part, and substr(0, 5) cuts inside
  // the 8-byte HeaderLength.
  const Case cases[] = {
      {"an empty stream", "", "failure compress:6", {"begin"}},
      {"no bzip2 data at all", raw, "failure compress:6", {"begin"}},
      {"the stream stops early", good.substr(0, good.size() / 2), "failure compress:6", {"begin"}},
      {"more data than the table announces", qvtest::Compress(raw + "extra"), "failure compress:7",
       {"begin", sA, dA, sE, dE, sB, dB}},
      {"the data stops inside a file", qvtest::Compress(raw.substr(0, raw.size() - 3)),
       "failure compress:7 " + kB, {"begin", sA, dA, sE, dE, sB}},
      {"the data stops between two files", qvtest::Compress(rawWithoutB), "failure compress:7",
       {"begin", sA, dA, sE, dE}},
      {"the header is incomplete", qvtest::Compress(raw.substr(0, 30)), "failure compress:7", {"begin"}},
      {"the header is shorter than its fixed part", qvtest::Compress(qvtest::Le64(5) + qvtest::Le32(0)),
       "failure compress:7", {"begin"}},
      {"only part of HeaderLength", qvtest::Compress(raw.substr(0, 5)), "failure compress:7", {"begin"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(Install());
    Recorder recorder(Root());
    EXPECT_FALSE(Extract(c.payload, recorder)) << c.name;
    Steps expected = c.before;
    expected.push_back(c.failure);
    EXPECT_EQ(recorder.Steps(), expected) << c.name;
  }
}

TEST_F(ExtractionTest, BytesAfterTheStreamFailAsADecompressionError) {
  // Garbage after the end of the compressed stream makes decompression fail, and no end event is
  // sent.
  const std::string payload = qvtest::BuildPayload(ThreeFiles()) + "trailing garbage";
  Recorder recorder(Root());
  EXPECT_FALSE(Extract(payload, recorder));
  EXPECT_EQ(recorder.Last().rfind("failure compress:6", 0), 0u) << recorder.Last();
  for (const std::string& e : recorder.Events()) EXPECT_NE(e.rfind("end", 0), 0u);
}

TEST_F(ExtractionTest, ADecompressionErrorNamesTheFileBeingWritten) {
  // Larger than one bzip2 block, so that the first block's data reaches the
  // file before the damage is met.
  const std::vector<FileSpec> files = {{L"big.bin", L"<InstallPath>", qvtest::NoiseBytes(2'000'000, 7), 0, {}}};
  const std::string good = qvtest::BuildPayload(files);
  Recorder recorder(Root());
  EXPECT_FALSE(Extract(good.substr(0, good.size() * 3 / 4), recorder));
  EXPECT_EQ(recorder.Last(), "failure compress:6 " + kInstall + "/big.bin");
  // The failure leaves the partly written file in place.
  EXPECT_GT(fs::file_size(Install() / "big.bin"), 0u) << "what was written stays";
}

TEST_F(ExtractionTest, StreamsWrittenByTheBzip2ToolWork) {
  const auto files = ThreeFiles();
  const std::string raw = qvtest::RawPayload(files);
  const std::size_t header = EncodePayloadHeader(qvtest::TableOf(files)).size();
  // These are offsets into the raw data: 4 falls inside the 8-byte HeaderLength, header is where
  // A's data starts, header + 4999 is one byte before A ends, and header + 5000 is where B's data
  // begins after the empty E.
  const std::vector<std::vector<std::size_t>> cutSets = {
      {}, {4}, {header}, {header + 100, header + 4999}, {3, header - 1, header + 5000}};
  for (const auto& cuts : cutSets) {
    fs::remove_all(Install());
    const std::string payload = qvtest::CompressWithBzip2Tool(raw, cuts, Root());
    Recorder recorder(Root());
    EXPECT_TRUE(Extract(payload, recorder)) << cuts.size() << " cuts: " << recorder.Last();
    EXPECT_EQ(ReadFile(At(kA)), files[0].data);
    EXPECT_EQ(ReadFile(At(kB)), "bonjour");
    // The end event's total equals raw.size(), that is header plus every file's bytes.
    EXPECT_EQ(recorder.Last(), "end " + std::to_string(payload.size()) + " " + std::to_string(raw.size()));
  }
}

TEST_F(ExtractionTest, AWrongChecksumFailsAfterTheFileIsWrittenAndClosed) {
  auto files = ThreeFiles();
  // Gives B a checksum its 7 bytes do not match; the check comes after B is written and closed, so
  // file_done B never comes and the bytes stay.
  files[2].crc = 0x12345678u;
  Recorder recorder(Root());
  EXPECT_FALSE(Extract(qvtest::BuildPayload(files), recorder));
  EXPECT_EQ(recorder.Steps(), (Steps{"begin", "file_starting " + kA, "file_done " + kA, "file_starting " + kE,
                                     "file_done " + kE, "file_starting " + kB, "failure compress:3 " + kB}));
  EXPECT_EQ(ReadFile(At(kB)), "bonjour");
}

TEST_F(ExtractionTest, AReadOnlyDestinationIsOverwritten) {
  // A longer read-only file at B's place must be replaced whole, not partly overwritten, and must
  // end writable by its owner.
  WriteFile(At(kB), "an older and longer text");
  fs::permissions(At(kB), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Recorder recorder(Root());
  ASSERT_TRUE(Extract(qvtest::BuildPayload(ThreeFiles()), recorder)) << recorder.Last();
  EXPECT_EQ(ReadFile(At(kB)), "bonjour");
  EXPECT_NE(fs::status(At(kB)).permissions() & fs::perms::owner_write, fs::perms::no_perms);
}

TEST_F(ExtractionTest, MissingParentFoldersAreCreated) {
  // Both entries need folders that do not exist yet; <CommonData> lands under /var/lib in the
  // fixture's root.
  const std::vector<FileSpec> files = {{L"deep.txt", L"<InstallPath>\\a\\b\\c", "deep", 0, {}},
                                       {L"data.txt", L"<CommonData>\\Quorvane\\Tessorand", "shared", 3, {}}};
  Recorder recorder(Root());
  ASSERT_TRUE(Extract(qvtest::BuildPayload(files), recorder)) << recorder.Last();
  EXPECT_EQ(ReadFile(Install() / "a" / "b" / "c" / "deep.txt"), "deep");
  EXPECT_EQ(ReadFile(InRoot("/var/lib/Quorvane/Tessorand/data.txt")), "shared");
}

TEST_F(ExtractionTest, OutputThatCannotBeCreatedFailsWithTheSystemError) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int error;
  };
  // A file named Lang blocks E, the first entry below that folder, with ENOTDIR, and a folder at
  // B's own path gives EISDIR. Both failures are reported in the generic category with the blocked
  // entry's path.
  const Case cases[] = {
      {"a file where the folder should be", [&] { WriteFile(At(kInstall + "/Lang"), "in the way"); }, ENOTDIR},
      {"a folder where the file should be", [&] { fs::create_directories(At(kB)); }, EISDIR},
  };
  for (const Case& c : cases) {
    fs::remove_all(Install());
    c.prepare();
    Recorder recorder(Root());
    EXPECT_FALSE(Extract(qvtest::BuildPayload(ThreeFiles()), recorder)) << c.name;
    const std::string shownPath = std::string(c.error == ENOTDIR ? kE : kB);
    EXPECT_EQ(recorder.Last(), "failure generic:" + std::to_string(c.error) + " " + shownPath) << c.name;
  }
}

TEST_F(ExtractionTest, ErrorsOfTheHandlerEndTheExtraction) {
  const std::string payload = qvtest::BuildPayload(ThreeFiles());
  struct Case {
    const char* name;
    std::string at;
    std::function<void()> raise;
    std::string failure;
  };
  // The handler throws instead of answering. A compress-category system_error keeps its code, an
  // exception of no known kind becomes compress:7, and a generic system error while A is open is
  // reported with A's path.
  const Case cases[] = {
      {"the payload check of begin", "begin",
       [] { throw std::system_error(make_error_code(compress_errc::payload_check_failed)); }, "failure compress:4"},
      {"an error of no known kind", "file_starting " + kA, [] { throw std::runtime_error("x"); },
       "failure compress:7"},
      {"a system error while a file is written", "file_done " + kA,
       [] { throw std::system_error(EACCES, std::generic_category()); }, "failure generic:13 " + kA},
  };
  for (const Case& c : cases) {
    fs::remove_all(Install());
    // Throws at the chosen event and proceeds at every other.
    Recorder recorder(Root(), [&c](const std::string& e) {
      if (e == c.at) c.raise();
      return notification::proceed;
    });
    EXPECT_FALSE(Extract(payload, recorder)) << c.name;
    EXPECT_EQ(recorder.Last(), c.failure) << c.name;
  }
  // The last case fails at file_done of A, so E is never created.
  EXPECT_FALSE(Exists(kE)) << "nothing after the failure";
}

TEST_F(ExtractionTest, FileNamesCannotLeaveTheirDestinationFolder) {
  struct Case {
    std::wstring source;
    std::wstring folder;
    std::string lands;  // empty: refused before any file
  };
  // Leading parent steps, absolute sources and drive-letter sources reduce to the file name inside
  // the folder. A name with no file part, or an embedded NUL in the name or the folder, refuses
  // the whole payload before the install folder is created. The explicit lengths 8 and 17 keep
  // each NUL inside its string.
  const Case cases[] = {
      {L"..\\..\\..\\escaped.txt", L"<InstallPath>", kInstall + "/escaped.txt"},
      {L"/etc/escaped.txt", L"<InstallPath>", kInstall + "/escaped.txt"},
      {L"C:\\Windows\\escaped.txt", L"<InstallPath>\\Sub", kInstall + "/Sub/escaped.txt"},
      {L"..", L"<InstallPath>", ""},
      {L"sub\\..", L"<InstallPath>", ""},
      {L"sub/", L"<InstallPath>", ""},
      {std::wstring(L"cut\0.txt", 8), L"<InstallPath>", ""},
      {L"fine.txt", std::wstring(L"<InstallPath>\\a\0b", 17), ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(Install());
    const std::vector<FileSpec> files = {{c.source, c.folder, "payload data", 0, {}}};
    Recorder recorder(Root());
    const bool ok = Extract(qvtest::BuildPayload(files), recorder);
    if (c.lands.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(recorder.Steps(), (Steps{"begin", "failure compress:7"}));
      EXPECT_FALSE(fs::exists(Install()));
    } else {
      EXPECT_TRUE(ok) << recorder.Last();
      EXPECT_EQ(ReadFile(At(c.lands)), "payload data");
    }
  }
  // No case wrote outside the install folder.
  EXPECT_FALSE(fs::exists(InRoot("/escaped.txt")));
  EXPECT_FALSE(fs::exists(InRoot("/etc/escaped.txt")));
}

TEST_F(ExtractionTest, ALinkInTheDestinationsPlaceIsReplacedNotFollowed) {
  // The link at B points outside the install folder and the link at E points to a missing file;
  // both links must become regular files, and neither target may be touched.
  const fs::path outside = InRoot("/elsewhere/important.txt");
  WriteFile(outside, "keep me");
  fs::create_directories(At(kInstall + "/Lang"));
  fs::create_symlink(outside, At(kB));
  fs::create_symlink(InRoot("/elsewhere/dangling.txt"), At(kE));
  Recorder recorder(Root());
  ASSERT_TRUE(Extract(qvtest::BuildPayload(ThreeFiles()), recorder)) << recorder.Last();
  EXPECT_EQ(ReadFile(outside), "keep me");
  EXPECT_FALSE(fs::exists(InRoot("/elsewhere/dangling.txt")));
  EXPECT_FALSE(fs::is_symlink(At(kB)));
  EXPECT_EQ(ReadFile(At(kB)), "bonjour");
}

TEST_F(ExtractionTest, AnUnnamedShellFolderFailsBeforeTheFirstFile) {
  // A home path with a 300-character component makes the <UserData> folder of b.txt fail. The
  // failure comes right after begin, before a.txt is written, so every entry's folder is resolved
  // before the first file.
  SetHome(InRoot("/home/" + std::string(300, 'h')));
  const std::vector<FileSpec> files = {{L"a.txt", L"<InstallPath>", "a", 0, {}},
                                       {L"b.txt", L"<UserData>\\Quorvane", "b", 0, {}}};
  Recorder recorder(Root());
  EXPECT_FALSE(Extract(qvtest::BuildPayload(files), recorder));
  EXPECT_EQ(recorder.Steps(), (Steps{"begin", "failure compress:7"}));
  EXPECT_FALSE(fs::exists(Install() / "a.txt"));
}

// Users access of a path, or a skip when this file system keeps no ACLs.
#define EXPECT_USERS_ACCESS(path, expectedPresent)                                  \
  do {                                                                              \
    std::error_code ec_;                                                            \
    const auto access_ = platform::ReadUsersAccess(path, ec_);                      \
    if (ec_) GTEST_SKIP() << "no access lists here: " << ec_.message();             \
    EXPECT_EQ(access_.has_value(), expectedPresent) << path;                        \
  } while (false)

// Each extraction of a file below <CommonData>\Quorvane\Tessorand grants one more folder of the
// path, outermost first, with inheritance.
TEST_F(ExtractionTest, TheGrantWalkOpensNestedSharedFoldersOneFileAtATime) {
  const fs::path outer = InRoot("/var/lib/Quorvane");
  const fs::path inner = outer / "Tessorand";
  const FileSpec first{L"one.dat", L"<CommonData>\\Quorvane\\Tessorand", "1", 3, {}};
  const FileSpec second{L"two.dat", L"<CommonData>\\Quorvane\\Tessorand", "2", 3, {}};

  // The first file below both folders grants the outer one only.
  {
    Recorder recorder(Root());
    ASSERT_TRUE(Extract(qvtest::BuildPayload({first}), recorder)) << recorder.Last();
    EXPECT_USERS_ACCESS(outer, true);
    EXPECT_USERS_ACCESS(inner, false);
    EXPECT_USERS_ACCESS(InRoot("/var/lib"), false);
  }
  // Removes the folders so that the second extraction walks from the start again.
  fs::remove_all(outer);
  // The next file grants the inner one, and files created after that inherit it.
  {
    Recorder recorder(Root());
    ASSERT_TRUE(Extract(qvtest::BuildPayload({first, second}), recorder)) << recorder.Last();
    std::error_code ec;
    for (const fs::path& folder : {outer, inner}) {
      const auto access = platform::ReadUsersAccess(folder, ec);
      ASSERT_TRUE(access.has_value()) << folder;
      EXPECT_TRUE(access->read && access->write && access->execute && access->inherited) << folder;
    }
    // one.dat was created before the inner folder was granted, so it has no entry of its own;
    // two.dat, created after the grant, inherits read and write but not execute.
    EXPECT_USERS_ACCESS(inner / "one.dat", false);
    const auto inheritedAccess = platform::ReadUsersAccess(inner / "two.dat", ec);
    ASSERT_TRUE(inheritedAccess.has_value());
    EXPECT_TRUE(inheritedAccess->read && inheritedAccess->write);
    EXPECT_FALSE(inheritedAccess->execute);
  }
}

// Write takes only up to the next boundary: first the 8-byte HeaderLength, then the rest of the
// header, then each file's data, so the caller must call again with the remainder.
TEST_F(ExtractionTest, SinkConsumesPartiallyAtTheEndOfTheHeaderAndOfEachFile) {
  const auto files = ThreeFiles();
  const std::string raw = qvtest::RawPayload(files);
  const std::size_t header = EncodePayloadHeader(qvtest::TableOf(files)).size();
  Recorder recorder(Root());
  PayloadSink sink(paths_, recorder.Handler());
  const char* p = raw.data();
  std::streamsize left = static_cast<std::streamsize>(raw.size());
  // Advances p and left by what the sink took, as a caller looping over Write would.
  auto write = [&] {
    const std::streamsize taken = sink.Write(p, left);
    p += taken;
    left -= taken;
    return taken;
  };
  EXPECT_EQ(write(), 8);  // HeaderLength first
  EXPECT_EQ(sink.HeaderLength(), header);
  EXPECT_EQ(write(), static_cast<std::streamsize>(header - 8));
  EXPECT_EQ(sink.Index(), 1u);
  // After the header, the total is header plus the 5007 file bytes and Index has moved to 1.
  EXPECT_EQ(sink.BytesTotal(), header + 5007);
  EXPECT_EQ(write(), 5000);  // the end of the first file
  EXPECT_EQ(sink.Index(), 2u);
  // The empty entry takes no bytes but still moves Index on.
  EXPECT_EQ(write(), 0);  // the empty entry
  EXPECT_EQ(sink.Index(), 3u);
  EXPECT_EQ(write(), 7);
  // After B's 7 bytes, all counted bytes are done and B is on disk.
  EXPECT_EQ(sink.BytesDone(), sink.BytesTotal());
  EXPECT_EQ(ReadFile(At(kB)), "bonjour");
}

// Feeding bytes past the table makes Write throw unexpected_error. After that, the sink reports
// every byte as taken but sends no event and counts no progress.
TEST_F(ExtractionTest, AFailedSinkSwallowsEveryLaterWrite) {
  const auto files = ThreeFiles();
  const std::string raw = qvtest::RawPayload(files) + "beyond";
  Recorder recorder(Root());
  PayloadSink sink(paths_, recorder.Handler());
  std::size_t offset = 0;
  try {
    while (offset < raw.size())
      offset += static_cast<std::size_t>(sink.Write(raw.data() + offset, static_cast<std::streamsize>(raw.size() - offset)));
    ADD_FAILURE() << "data beyond the table was taken";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), make_error_code(compress_errc::unexpected_error));
  }
  EXPECT_TRUE(sink.Failed());
  const std::size_t events = recorder.Events().size();
  const std::uint64_t done = sink.BytesDone();
  EXPECT_EQ(sink.Write("more", 4), 4);
  EXPECT_EQ(recorder.Events().size(), events);
  EXPECT_EQ(sink.BytesDone(), done);
}

}  // namespace
