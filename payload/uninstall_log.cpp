/*
 * Keeps the uninstall log: header lines starting with "//", then one line per journal record of
 * the form "index:kindword:done -- path". Writing merges the previous log's records into the
 * journal, stores the log atomically as UTF-16LE with a byte-order mark, and then drops the
 * records' backup files through CommitJournal. Reading accepts UTF-16LE or 8-bit text, chosen by
 * the first line's first bytes. It fills the journal's previous product, folders and
 * PreviousRecords, and stops silently at the first line that does not fit, keeping what it already
 * read.
 */
#include "payload/uninstall_log.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>

#include <boost/filesystem/operations.hpp>

#include "app/product.h"
#include "payload/file_checks.h"
#include "platform/atomic_file.h"
#include "platform/backup_files.h"
#include "platform/text.h"

namespace fs = boost::filesystem;

namespace {

constexpr wchar_t kVersionMarker[] = L"Uninstall Log File v";
constexpr wchar_t kProductMarker[] = L"Install";
constexpr wchar_t kInstallPathMarker[] = L"Install Path : ";
constexpr wchar_t kShortcutPathMarker[] = L"Shortcut Path : ";
// Product registration records are written with this fixed text and read back without a path, as
// uninstall key records are.
constexpr wchar_t kRegistrationPath[] = L"HKEY_CLASSES_ROOT\\...";
// Read-only for everybody: the log is replaced as a whole, never edited.
constexpr std::uint32_t kLogMode = 0444;

// ---- Writing ---------------------------------------------------------------

bool ComparesPaths(JournalRecordKind kind) {
  // Records of other kinds are superseded by any record of the same Kind, so the merged journal
  // keeps at most one previous record of each such kind.
  return kind == JournalRecordKind::DirectoryCreated || kind == JournalRecordKind::FileInstalled;
}

// Whether `records` already account for the previous record `r`.
bool Superseded(const JournalRecord& r, const std::vector<JournalRecord>& records) {
  return std::any_of(records.begin(), records.end(), [&](const JournalRecord& u) {
    return u.Kind == r.Kind && (!ComparesPaths(r.RecordKind()) || SamePath(fs::path(r.Path), fs::path(u.Path)));
  });
}

// Previous records join Records at the oldest end, from the last of the
// previous log to its first, each one checked against everything that
// joined before it.
void Merge(InstallJournal& journal) {
  // Records [A] with PreviousRecords [B, C, A2], where A2 names A's path: A2 is dropped, C and
  // then B join, and Records becomes [B, C, A]. Of two equal previous records, the later one
  // survives.
  std::vector<JournalRecord> kept;  // newest first
  std::vector<JournalRecord> merged = journal.Records;
  for (auto r = journal.PreviousRecords.rbegin(); r != journal.PreviousRecords.rend(); ++r) {
    if (Superseded(*r, merged)) continue;
    merged.push_back(*r);
    kept.push_back(std::move(*r));
  }
  std::reverse(kept.begin(), kept.end());
  kept.insert(kept.end(), std::make_move_iterator(journal.Records.begin()),
              std::make_move_iterator(journal.Records.end()));
  journal.Records = std::move(kept);
  journal.PreviousRecords.clear();
}

std::wstring LogPathText(const JournalRecord& record) {
  switch (record.RecordKind()) {
    case JournalRecordKind::UninstallKey:
      // Rebuilt from the product at writing time; ParseRecord drops it on reading.
      return L"HKEY_LOCAL_MACHINE\\" + std::wstring(UninstallKeyPath) + L"\\" + ProductRegistryName();
    case JournalRecordKind::ProductRegistration:
      return kRegistrationPath;
    default:
      return record.Path;
  }
}

std::wstring RecordLine(std::size_t index, const JournalRecord& record) {
  // The entry kind takes only the low byte, so an EntryKind of -1 is written as ff, which
  // ParseRecord reads back as -1. Kind 2, EntryKind -1 at index 7 gives "0007:02ff:1 -- ".
  const std::uint32_t word =
      static_cast<std::uint32_t>(record.Kind) * 256u + (static_cast<std::uint32_t>(record.EntryKind) & 0xFFu);
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "%04zu:%04x:%c -- ", index, word, record.Done ? '1' : '0');
  return platform::FromUtf8(prefix) + LogPathText(record);
}

void AppendLine(std::vector<std::uint8_t>& bytes, const std::wstring& line) {
  const std::vector<std::uint8_t> encoded = platform::ToUtf16LeBytes(line + L"\r\n");
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
}

// ---- Reading ---------------------------------------------------------------

// Reads the log line by line as the buffer of LogLineBuffer bytes allows.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  enum class Result { Line, Nothing, TooLong };

  // The next line's bytes, its line feed included.
  Result Next(bool firstLine, std::string& bytes) {
    bytes.clear();
    if (utf16_) return NextUnits(bytes);
    int c;
    while ((c = in_.get()) != std::char_traits<char>::eof()) {
      bytes.push_back(static_cast<char>(c));
      // A line is accepted only while its bytes, line feed included, number fewer than
      // LogLineBuffer.
      if (bytes.size() + 1 > LogLineBuffer) return Result::TooLong;
      if (c == 0x0A) break;
    }
    if (bytes.empty()) return Result::Nothing;
    // A UTF-16LE first line is still read byte by byte and stopped at 0A, the first byte of the
    // unit 0A 00, so the 00 is taken next to end the line on a unit boundary.
    if (firstLine && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
      utf16_ = true;
      // The second byte of the first line's line feed.
      if ((c = in_.get()) != std::char_traits<char>::eof()) bytes.push_back(static_cast<char>(c));
      if (bytes.size() + 2 > LogLineBuffer) return Result::TooLong;
    }
    return Result::Line;
  }

  bool Utf16() const { return utf16_; }
  // Peeking lets the caller stop after the last line without asking for one more.
  bool Ended() { return in_.peek() == std::char_traits<char>::eof(); }

 private:
  // Whole two-byte units are read, so an 0A byte inside another character does not end the line;
  // only the unit 0A 00 does. A final odd byte is kept and ends the line.
  Result NextUnits(std::string& bytes) {
    char unit[2];
    for (;;) {
      in_.read(unit, 2);
      const std::streamsize n = in_.gcount();
      if (n == 0) break;
      bytes.append(unit, static_cast<std::size_t>(n));
      if (bytes.size() + 2 > LogLineBuffer) return Result::TooLong;
      if (n < 2 || (unit[0] == 0x0A && unit[1] == 0)) break;
    }
    return bytes.empty() ? Result::Nothing : Result::Line;
  }

  std::istream& in_;
  bool utf16_ = false;
};

bool IsSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

void TrimRight(std::wstring& text) {
  while (!text.empty() && IsSpace(text.back())) text.pop_back();
}

void TrimLeft(std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  text.erase(0, i);
}

// Removes the first occurrence of `marker`; false when there is none.
bool RemoveMarker(std::wstring& text, std::wstring_view marker) {
  const std::size_t at = text.find(marker);
  if (at == std::wstring::npos) return false;
  text.erase(at, marker.size());
  return true;
}

// A folder named by a header line, kept only when it exists.
std::wstring ExistingFolder(std::wstring text) {
  TrimLeft(text);
  TrimRight(text);
  boost::system::error_code ec;
  // A folder that is missing on this machine, or cannot be checked, reads as empty.
  return !text.empty() && fs::is_directory(fs::path(text), ec) ? text : std::wstring();
}

// Reads a number in `base` at `i`, after white space and an optional sign.
// False when there are no digits or the value leaves 32 signed bits.
bool ParseNumber(const std::wstring& text, std::size_t& i, int base, std::int64_t& value) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  const std::size_t start = i;
  value = 0;
  for (; i < text.size(); ++i) {
    int digit;
    const wchar_t c = text[i];
    if (c >= L'0' && c <= L'9')
      digit = c - L'0';
    else if (base == 16 && c >= L'a' && c <= L'f')
      digit = c - L'a' + 10;
    else if (base == 16 && c >= L'A' && c <= L'F')
      digit = c - L'A' + 10;
    else
      break;
    value = value * base + digit;
    // Checked after each digit, so a long run of digits stops before the 64-bit value could
    // overflow. The sign is applied only afterwards, so -2147483648 is refused too.
    if (value > 0x7FFFFFFF) return false;
  }
  if (negative) value = -value;
  // White space or a sign with no digits after it fails, with `i` already moved past them.
  return i > start;
}

bool Expect(const std::wstring& text, std::size_t& i, wchar_t c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

// "index:kindword:done -- path".
std::optional<JournalRecord> ParseRecord(const std::wstring& line) {
  std::size_t i = 0;
  std::int64_t index = 0;
  std::int64_t word = 0;
  if (!ParseNumber(line, i, 10, index) || index < 0 || !Expect(line, i, L':')) return std::nullopt;
  if (!ParseNumber(line, i, 16, word) || !Expect(line, i, L':')) return std::nullopt;
  // A word of 0x2ff gives kind 2 and entry byte ff.
  const std::int64_t kind = word >> 8;
  if (kind < 0 || kind > static_cast<std::int64_t>(JournalRecordKind::ProductRegistration)) return std::nullopt;
  if (i >= line.size() || (line[i] != L'0' && line[i] != L'1')) return std::nullopt;
  JournalRecord record;
  record.Kind = static_cast<std::int32_t>(kind);
  record.EntryKind = (word & 0xFF) == 0xFF ? -1 : static_cast<std::int32_t>(word & 0xFF);
  record.Done = line[i++] == L'1';
  while (i < line.size() && IsSpace(line[i])) ++i;
  const std::size_t wordStart = i;
  while (i < line.size() && !IsSpace(line[i])) ++i;
  // The token after the flag must be exactly "--"; "-->" or no separator rejects the line.
  if (line.compare(wordStart, i - wordStart, L"--") != 0) return std::nullopt;
  while (i < line.size() && IsSpace(line[i])) ++i;
  const JournalRecordKind recordKind = record.RecordKind();
  if (recordKind != JournalRecordKind::UninstallKey && recordKind != JournalRecordKind::ProductRegistration)
    record.Path = line.substr(i);
  return record;
}

// What a header line at `lineNo` contributes; false when the reading stops.
bool ReadHeader(std::wstring text, int lineNo, int& version, InstallJournal& journal) {
  // Any number of leading slashes is removed, so "//" and "///" headers read alike.
  text.erase(0, text.find_first_not_of(L'/'));
  TrimLeft(text);
  switch (lineNo) {
    case 0: {
      if (!RemoveMarker(text, kVersionMarker)) return false;
      std::size_t i = 0;
      std::int64_t number = 0;
      version = ParseNumber(text, i, 10, number) ? static_cast<int>(number) : 0;
      // Records are accepted only when version is 1, so a missing or different version stops
      // reading before any record.
      return version == 1;
    }
    case 2: {
      if (!RemoveMarker(text, kProductMarker)) return false;
      // "// Install Foo 2 -- Update (Foo 1)" yields "Foo 2": the first "Install" is removed, and
      // the text is cut at "--" and trimmed.
      const std::size_t cut = text.find(L"--");
      if (cut != std::wstring::npos) text.erase(cut);
      TrimLeft(text);
      TrimRight(text);
      journal.PreviousProduct = text;
      return true;
    }
    case 3:
      if (!RemoveMarker(text, kInstallPathMarker)) return false;
      journal.PreviousInstallFolder = ExistingFolder(text);
      return true;
    case 4:
      if (!RemoveMarker(text, kShortcutPathMarker)) return false;
      journal.PreviousShortcutFolder = ExistingFolder(text);
      return true;
    default:
      return true;
  }
}

std::wstring Decode(const std::string& bytes, bool utf16, bool firstLine) {
  if (!utf16) {
    std::wstring text = platform::FromUtf8(bytes);
    // An editor may open an 8-bit log with the UTF-8 byte-order mark.
    if (firstLine && !text.empty() && text.front() == 0xFEFF) text.erase(0, 1);
    return text;
  }
  // The first UTF-16LE line still starts with the FF FE mark, which is skipped here.
  const std::size_t skip = firstLine ? 2 : 0;
  return platform::FromUtf16LeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()) + skip,
                                    bytes.size() - skip);
}

}  // namespace

std::vector<std::uint8_t> UninstallLogBytes(const InstallJournal& journal, const std::wstring& installFolder,
                                            const std::wstring& shortcutFolder) {
  // The UTF-16LE byte-order mark that LineReader looks for when reading.
  std::vector<std::uint8_t> bytes{0xFF, 0xFE};
  std::wstring product = L"Install " + ProductDisplayName(true);
  if (!journal.PreviousProduct.empty()) product += L" -- Update (" + journal.PreviousProduct + L")";
  const std::wstring shortcutLine = kShortcutPathMarker + shortcutFolder;
  AppendLine(bytes, L"// " + std::wstring(kVersionMarker) + L"1");
  AppendLine(bytes, L"// ############ WARNING: Do not delete or modify this file. ############");
  AppendLine(bytes, L"// " + product);
  AppendLine(bytes, L"// " + std::wstring(kInstallPathMarker) + installFolder);
  AppendLine(bytes, L"// " + shortcutLine);
  // Counted in UTF-16 units, as the file stores the line.
  AppendLine(bytes, L"// " + std::wstring(platform::ToUtf16(shortcutLine).size(), L'-'));
  // Reading checks only that the index is a non-negative number; record order comes from line
  // order.
  for (std::size_t i = 0; i < journal.Records.size(); ++i) AppendLine(bytes, RecordLine(i, journal.Records[i]));
  return bytes;
}

bool WriteUninstallLog(InstallJournal& journal, const fs::path& path, const std::wstring& installFolder,
                       const std::wstring& shortcutFolder) {
  // The new log also carries the previous records, and PreviousRecords is empty afterwards.
  Merge(journal);
  std::error_code ec;
  const bool written =
      platform::WriteFileAtomically(path, UninstallLogBytes(journal, installFolder, shortcutFolder), kLogMode, ec);
  // Runs whether or not the write succeeded; only the return value tells the caller.
  CommitJournal(journal);
  return written;
}

void CommitJournal(InstallJournal& journal) {
  for (JournalRecord& record : journal.Records) {
    // Clearing BackupPath makes a second commit skip this record; removal errors are ignored.
    if (record.BackupPath.empty()) continue;
    std::error_code ec;
    platform::RemoveFile(fs::path(record.BackupPath), ec);
    record.BackupPath.clear();
  }
}

void ReadUninstallLog(InstallJournal& journal, const std::optional<fs::path>& path) {
  // Cleared first, so a missing or unreadable log leaves no folders from an earlier call;
  // PreviousRecords and PreviousProduct are not cleared.
  journal.PreviousInstallFolder.clear();
  journal.PreviousShortcutFolder.clear();
  if (!path) return;
  std::ifstream in(path->string(), std::ios::binary);
  if (!in) return;

  LineReader reader(in);
  int version = 0;
  int lineNo = 0;
  std::string bytes;
  for (;;) {
    const LineReader::Result result = reader.Next(lineNo == 0, bytes);
    // Nothing and TooLong both end the reading; records already appended remain.
    if (result != LineReader::Result::Line) return;
    std::wstring line = Decode(bytes, reader.Utf16(), lineNo == 0);
    TrimRight(line);
    // Headers and records are told apart only by the leading "//", so a comment line between
    // records is accepted and skipped.
    if (line.size() >= 2 && line.compare(0, 2, L"//") == 0) {
      if (!ReadHeader(line, lineNo, version, journal)) return;
    } else {
      if (version != 1) return;
      std::optional<JournalRecord> record = ParseRecord(line);
      if (!record) return;
      journal.PreviousRecords.push_back(std::move(*record));
    }
    ++lineNo;
    if (reader.Ended()) return;
  }
}
