// The uninstall log: its exact bytes, the merge with the previous log, the
// commit of the journal, and the reader's grammar and stop rules, on real
// files in a fresh machine root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "payload/uninstall_log.h"
#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// EntryKind defaults to -1, the value these tests use for every record that is not an installed
// file.
JournalRecord Record(JournalRecordKind kind, const std::wstring& path, bool done, std::int32_t entryKind = -1) {
  JournalRecord r;
  r.Kind = static_cast<std::int32_t>(kind);
  r.Path = path;
  r.Done = done;
  r.EntryKind = entryKind;
  return r;
}

// "kind entry done path" for each record.
std::vector<std::string> Described(const std::vector<JournalRecord>& records) {
  std::vector<std::string> lines;
  for (const JournalRecord& r : records)
    lines.push_back(std::to_string(r.Kind) + " " + std::to_string(r.EntryKind) + " " + (r.Done ? "1 " : "0 ") +
                    platform::ToUtf8(r.Path));
  return lines;
}

// Prefixes the little-endian byte order mark FF FE, so expected logs compare byte for byte with
// the writer's output.
std::string Utf16Log(const std::wstring& text) {
  const std::vector<std::uint8_t> bytes = platform::ToUtf16LeBytes(text);
  return "\xFF\xFE" + std::string(bytes.begin(), bytes.end());
}

class UninstallLogTest : public qvtest::MachineRootTest {
 protected:
  // Both folders are created because the reader drops previous folders that no longer exist (see
  // WhatIsWrittenIsReadBack); the log lives in the install folder.
  void SetUp() override {
    MachineRootTest::SetUp();
    install_ = InRoot("/opt/Quorvane/Tessorand 5");
    menu_ = InRoot("/usr/local/share/applications/Quorvane/Tessorand 5");
    fs::create_directories(install_);
    fs::create_directories(menu_);
    log_ = install_ / "Uninstall.ulog";
  }

  // The header of a log for the two folders, as the writer makes it.
  std::wstring Header(const std::wstring& product = L"Install Tessorand 5.01a") const {
    // The dash run is as long as the shortcut text after "// ". wstring counts code points here,
    // which matches the writer's UTF-16 count only for paths without characters beyond the BMP, as
    // the fixture's paths are.
    const std::wstring shortcut = L"Shortcut Path : " + menu_.wstring();
    return L"// Uninstall Log File v1\r\n"
           L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
           L"// " + product + L"\r\n"
           L"// Install Path : " + install_.wstring() + L"\r\n"
           L"// " + shortcut + L"\r\n"
           L"// " + std::wstring(shortcut.size(), L'-') + L"\r\n";
  }

  // Each call reads into a fresh journal, so every table row starts from empty Previous fields.
  InstallJournal Read(const std::string& bytes) {
    WriteFile(log_, bytes);
    InstallJournal journal;
    ReadUninstallLog(journal, log_);
    return journal;
  }

  fs::path install_;
  fs::path menu_;
  fs::path log_;
};

TEST_F(UninstallLogTest, AKnownJournalGivesExactlyTheseBytes) {
  InstallJournal journal;
  const std::wstring i = install_.wstring();
  journal.Records = {
      Record(JournalRecordKind::DirectoryCreated, i, true),
      Record(JournalRecordKind::FileInstalled, i + L"/Tessorand.exe", true, 1),
      Record(JournalRecordKind::FileInstalled, i + L"/Uninstall.exe", true, 2),
      Record(JournalRecordKind::FileInstalled, InRoot("/var/lib/Quorvane/shared.dat").wstring(), false, 3),
      Record(JournalRecordKind::MenuProgramShortcut, menu_.wstring() + L"/Tessorand 5.01a.desktop", true),
      Record(JournalRecordKind::DesktopShortcut, L"", false),
      Record(JournalRecordKind::UninstallKey, L"", true),
      Record(JournalRecordKind::ProductRegistration, L"", false),
  };
  ASSERT_TRUE(WriteUninstallLog(journal, log_, install_.wstring(), menu_.wstring()));

  // Each line is index:KKEE:done -- path: a decimal index of at least four digits, the record kind
  // and entry kind as two hex digits each with ff for -1, then the done flag. FileInstalled with
  // entry kind 3, not done, at index 3 gives 0003:0103:0. Kinds 5 and 6 write fixed registry-style
  // text instead of the record's path, while kind 4's empty path stays empty.
  const std::wstring expected =
      Header() +
      L"0000:00ff:1 -- " + i + L"\r\n"
      L"0001:0101:1 -- " + i + L"/Tessorand.exe\r\n"
      L"0002:0102:1 -- " + i + L"/Uninstall.exe\r\n"
      L"0003:0103:0 -- " + InRoot("/var/lib/Quorvane/shared.dat").wstring() + L"\r\n"
      L"0004:02ff:1 -- " + menu_.wstring() + L"/Tessorand 5.01a.desktop\r\n"
      L"0005:04ff:0 -- \r\n"
      L"0006:05ff:1 -- HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5\r\n"
      L"0007:06ff:0 -- HKEY_CLASSES_ROOT\\...\r\n";
  const std::string bytes = ReadFile(log_);
  EXPECT_EQ(bytes, Utf16Log(expected));
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4)) << "no terminator after the last line";

  // Masking with 07777 drops the file-type bits and keeps permission, setuid, setgid and sticky
  // bits.
  struct stat info {};
  ASSERT_EQ(::stat(log_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u) << "read-only";
}

// U+1F600 is one wchar_t here but a surrogate pair in UTF-16, so the expected 24 dashes are 16 for
// "Shortcut Path : " and 8 for "/menu/" plus the pair; counting code points would give 23.
TEST_F(UninstallLogTest, TheDashesCountTheShortcutLineInUtf16Units) {
  InstallJournal journal;
  const std::wstring menu = L"/menu/\U0001F600";  // one character, two UTF-16 units
  const std::vector<std::uint8_t> bytes = UninstallLogBytes(journal, L"/opt", menu);
  // The two-byte mark is skipped before decoding.
  const std::wstring text = platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
  EXPECT_NE(text.find(L"\r\n// " + std::wstring(16 + 8, L'-') + L"\r\n"), std::wstring::npos);
}

// 10001 records give indexes 0 to 10000, so four digits is a minimum width, not a cap.
TEST_F(UninstallLogTest, IndexesGrowPastFourDigits) {
  InstallJournal journal;
  journal.Records.assign(10001, Record(JournalRecordKind::DirectoryCreated, L"/opt/x", true));
  const std::vector<std::uint8_t> bytes = UninstallLogBytes(journal, L"/opt", L"/menu");
  const std::wstring text = platform::FromUtf16LeBytes(bytes.data() + 2, bytes.size() - 2);
  EXPECT_NE(text.find(L"\r\n9999:00ff:1 -- /opt/x\r\n10000:00ff:1 -- /opt/x\r\n"), std::wstring::npos);
}

TEST_F(UninstallLogTest, WhatIsWrittenIsReadBack) {
  InstallJournal written;
  written.PreviousProduct = L"Tessorand 5.01a";
  written.Records = {
      Record(JournalRecordKind::DirectoryCreated, install_.wstring(), true),
      Record(JournalRecordKind::FileInstalled, install_.wstring() + L"/a b.exe", true, 0),
      Record(JournalRecordKind::FileInstalled, install_.wstring() + L"/Données/é.dat", false, 4),
      Record(JournalRecordKind::MenuProgramShortcut, menu_.wstring() + L"/T.desktop", true),
      Record(JournalRecordKind::MenuUninstallShortcut, L"", false),
      Record(JournalRecordKind::DesktopShortcut, InRoot("/root/Desktop/T.desktop").wstring(), true),
      Record(JournalRecordKind::UninstallKey, L"", true),
      Record(JournalRecordKind::ProductRegistration, L"", true),
  };
  // Copied before writing, because WriteUninstallLog merges into written.Records and empties
  // PreviousRecords (see the merge test).
  const std::vector<JournalRecord> records = written.Records;
  ASSERT_TRUE(WriteUninstallLog(written, log_, install_.wstring(), menu_.wstring()));

  InstallJournal read;
  ReadUninstallLog(read, log_);
  // The product is read from after "Install " up to any " -- Update" part; it equals
  // PreviousProduct here only because the written Update part names that same product.
  EXPECT_EQ(read.PreviousProduct, L"Tessorand 5.01a") << "the older update part is not carried over";
  EXPECT_EQ(read.PreviousInstallFolder, install_.wstring());
  EXPECT_EQ(read.PreviousShortcutFolder, menu_.wstring());
  ASSERT_EQ(read.PreviousRecords.size(), records.size());
  for (std::size_t n = 0; n < records.size(); ++n) {
    SCOPED_TRACE(n);
    const JournalRecord& r = read.PreviousRecords[n];
    EXPECT_EQ(r.Kind, records[n].Kind);
    EXPECT_EQ(r.Done, records[n].Done);
    EXPECT_EQ(r.EntryKind, records[n].EntryKind);
    // Kinds 5 and up come back with empty paths, since the log holds fixed text for them rather
    // than the record's path.
    EXPECT_EQ(r.Path, records[n].Kind >= 5 ? L"" : records[n].Path);
    EXPECT_TRUE(r.BackupPath.empty());
  }

  // Folders that are gone since are not taken.
  fs::remove_all(menu_);
  InstallJournal again;
  ReadUninstallLog(again, log_);
  EXPECT_EQ(again.PreviousInstallFolder, install_.wstring());
  EXPECT_EQ(again.PreviousShortcutFolder, L"");
  EXPECT_EQ(again.PreviousRecords.size(), records.size());
}

// Writing back a journal read from an update's log puts only the previous product in the new
// Update part, so Update parts never nest.
TEST_F(UninstallLogTest, AnUpdateNamesThePreviousProductOnly) {
  WriteFile(log_, Utf16Log(Header(L"Install Tessorand 5.01a -- Update (Tessorand 5.0)")));
  InstallJournal journal;
  ReadUninstallLog(journal, log_);
  EXPECT_EQ(journal.PreviousProduct, L"Tessorand 5.01a");
  ASSERT_TRUE(WriteUninstallLog(journal, log_, install_.wstring(), menu_.wstring()));
  EXPECT_EQ(ReadFile(log_), Utf16Log(Header(L"Install Tessorand 5.01a -- Update (Tessorand 5.01a)")));

  // A journal with no previous product gets the plain header, and the existing 0444 log is
  // overwritten despite its mode.
  InstallJournal fresh;
  ASSERT_TRUE(WriteUninstallLog(fresh, log_, install_.wstring(), menu_.wstring()));
  EXPECT_EQ(ReadFile(log_), Utf16Log(Header())) << "a previous read-only log is replaced";
}

// Previous records come first, minus those superseded by a current record of the same kind and
// path, then the current ones. Folder and file paths compare as paths, case-insensitively when
// nothing exists there, so "/opt/q/" replaces "/opt/Q" and "a.exe" replaces "A.EXE". Shortcut, key
// and registration kinds keep one record each, the current one when present. Duplicates inside the
// previous log keep the later one at its later place, and a same path under another kind survives.
TEST_F(UninstallLogTest, PreviousRecordsMergeUnlessThisInstallationSupersededThem) {
  using K = JournalRecordKind;
  const struct {
    const char* name;
    std::vector<JournalRecord> previous;
    std::vector<JournalRecord> current;
    std::vector<std::string> merged;
  } rows[] = {
      {"a file written again is listed once, at this installation's place",
       {Record(K::FileInstalled, L"/opt/Q/a.exe", true, 0), Record(K::FileInstalled, L"/opt/Q/b.dat", true, 0)},
       {Record(K::DirectoryCreated, L"/opt/R", true), Record(K::FileInstalled, L"/opt/Q/a.exe", true, 1)},
       {"1 0 1 /opt/Q/b.dat", "0 -1 1 /opt/R", "1 1 1 /opt/Q/a.exe"}},
      {"a folder and a file compare as paths, ignoring case for what does not exist",
       {Record(K::DirectoryCreated, L"/opt/Q", true), Record(K::FileInstalled, L"/opt/Q/A.EXE", true, 0)},
       {Record(K::DirectoryCreated, L"/opt/q/", true), Record(K::FileInstalled, L"/opt/Q/a.exe", true, 0)},
       {"0 -1 1 /opt/q/", "1 0 1 /opt/Q/a.exe"}},
      {"one record per shortcut kind, key and registration",
       {Record(K::DesktopShortcut, L"/old/T.desktop", true), Record(K::MenuProgramShortcut, L"/old/M.desktop", true),
        Record(K::UninstallKey, L"", true), Record(K::ProductRegistration, L"", false)},
       {Record(K::DesktopShortcut, L"/new/T.desktop", true), Record(K::UninstallKey, L"", true),
        Record(K::ProductRegistration, L"", true)},
       {"2 -1 1 /old/M.desktop", "4 -1 1 /new/T.desktop", "5 -1 1 ", "6 -1 1 "}},
      {"duplicates in the previous log collapse to the later one",
       {Record(K::FileInstalled, L"/opt/Q/a.dat", false, 0), Record(K::FileInstalled, L"/opt/Q/b.dat", true, 0),
        Record(K::FileInstalled, L"/opt/Q/a.dat", true, 3), Record(K::DesktopShortcut, L"/d1", true),
        Record(K::DesktopShortcut, L"/d2", true)},
       {},
       {"1 0 1 /opt/Q/b.dat", "1 3 1 /opt/Q/a.dat", "4 -1 1 /d2"}},
      {"a record of another kind with the same path is kept",
       {Record(K::DirectoryCreated, L"/opt/Q/x", true)},
       {Record(K::FileInstalled, L"/opt/Q/x", true, 0)},
       {"0 -1 1 /opt/Q/x", "1 0 1 /opt/Q/x"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    InstallJournal journal;
    journal.PreviousRecords = row.previous;
    journal.Records = row.current;
    ASSERT_TRUE(WriteUninstallLog(journal, log_, install_.wstring(), menu_.wstring()));
    // The merge happens in place: Records holds the merged list and PreviousRecords is emptied.
    EXPECT_THAT(Described(journal.Records), ElementsAreArray(row.merged));
    EXPECT_THAT(journal.PreviousRecords, IsEmpty());
    InstallJournal read;
    ReadUninstallLog(read, log_);
    // The read-back count shows every merged record was written.
    EXPECT_EQ(read.PreviousRecords.size(), row.merged.size());
  }
}

// Each backup is deleted and its BackupPath cleared whether or not the log could be written; only
// the return value and the log's existence follow folderExists.
TEST_F(UninstallLogTest, TheCommitDeletesTheBackupsEvenWhenTheLogCannotBeCreated) {
  for (const bool folderExists : {true, false}) {
    SCOPED_TRACE(folderExists);
    const fs::path backup1 = InRoot("/tmp/qv1a2b.tmp");
    const fs::path backup2 = InRoot("/tmp/qv3c4d.tmp");
    WriteFile(backup1, "replaced file");
    WriteFile(backup2, "previous link");
    ::chmod(backup1.c_str(), 0400);
    InstallJournal journal;
    journal.Records = {Record(JournalRecordKind::FileInstalled, L"/opt/Q/a", true, 0),
                       Record(JournalRecordKind::DesktopShortcut, L"/d", true)};
    journal.Records[0].BackupPath = backup1.wstring();
    journal.Records[1].BackupPath = backup2.wstring();
    const fs::path log = folderExists ? log_ : InRoot("/missing/Uninstall.ulog");
    EXPECT_EQ(WriteUninstallLog(journal, log, install_.wstring(), menu_.wstring()), folderExists);
    EXPECT_FALSE(fs::exists(backup1));
    EXPECT_FALSE(fs::exists(backup2));
    for (const JournalRecord& r : journal.Records) EXPECT_TRUE(r.BackupPath.empty());
    EXPECT_EQ(fs::exists(log), folderExists);
  }
}

// An 8-bit log (UTF-8 on this platform), as someone would write it by
// hand, is read like a UTF-16 one, with either line ending.
TEST_F(UninstallLogTest, An8BitLogIsReadLikeAUtf16One) {
  for (const std::string ending : {"\r\n", "\n"}) {
    SCOPED_TRACE(ending == "\n" ? "LF" : "CRLF");
    // The text exercises the reader's tolerance: no blank after //, extra slashes and blanks
    // before a marker, trailing blanks after the install path, an index without leading zeros but
    // with leading blanks, several blanks around --, and a last line without an ending.
    const std::string text = "// Uninstall Log File v1" + ending + "// warning" + ending +
                             "//Install Tessorand 5.0 -- Update (Tessorand 4)" + ending +
                             "// Install Path : " + install_.string() + "  " + ending +
                             "///   Shortcut Path :   " + menu_.string() + ending + "// ----" + ending +
                             "0000:00ff:1 -- " + install_.string() + ending +
                             "  1:0103:0   --   /opt/Données/é.dat" + ending + "0002:05ff:1 -- HKEY_LOCAL_MACHINE\\x";
    const InstallJournal journal = Read(text);
    EXPECT_EQ(journal.PreviousProduct, L"Tessorand 5.0");
    EXPECT_EQ(journal.PreviousInstallFolder, install_.wstring());
    EXPECT_EQ(journal.PreviousShortcutFolder, menu_.wstring());
    // The kind-5 line keeps no path, and ff in 05ff reads back as entry kind -1.
    EXPECT_THAT(Described(journal.PreviousRecords),
                ElementsAre("0 -1 1 " + install_.string(), "1 3 0 /opt/Données/é.dat", "5 -1 1 "));
  }
}

// Reading ends at the first line that breaks the grammar; what came before
// stays.
TEST_F(UninstallLogTest, ReadingStopsAtTheFirstLineThatBreaksTheRules) {
  const std::wstring good = L"0000:0100:1 -- /opt/Q/a.dat\r\n";
  const std::wstring after = L"0002:0100:1 -- /opt/Q/c.dat\r\n";
  const std::wstring shortcut = L"Shortcut Path : " + menu_.wstring();
  // records counts what survives: the line before a bad one is kept and nothing after it, so the
  // after line is never read. The header rows show the header is checked line by line: a bad
  // version or product line keeps nothing, a bad install path line keeps the product read just
  // before, and a failed header stops records from being read at all.
  const struct {
    const char* name;
    std::wstring text;
    std::size_t records;
    bool product;
    bool installFolder;
  } rows[] = {
      {"a valid log", Header() + good + L"0001:0100:1 -- /opt/Q/b.dat\r\n" + after, 3, true, true},
      {"kind 7", Header() + good + L"0001:0700:1 -- /opt/Q/b.dat\r\n" + after, 1, true, true},
      {"a blank line", Header() + good + L"\r\n" + after, 1, true, true},
      {"a line of blanks", Header() + good + L"   \r\n" + after, 1, true, true},
      {"a negative index", Header() + good + L"-001:0100:1 -- /b\r\n" + after, 1, true, true},
      {"no colon", Header() + good + L"0001 0100:1 -- /b\r\n" + after, 1, true, true},
      {"a done flag other than 0 or 1", Header() + good + L"0001:0100:2 -- /b\r\n" + after, 1, true, true},
      {"no dashes before the path", Header() + good + L"0001:0100:1 /b\r\n" + after, 1, true, true},
      {"dashes joined to the path", Header() + good + L"0001:0100:1 --/b\r\n" + after, 1, true, true},
      {"version 2", L"// Uninstall Log File v2\r\n// w\r\n// Install T\r\n" + good, 0, false, false},
      {"no version marker", L"// Uninstall Log File\r\n// w\r\n// Install T\r\n" + good, 0, false, false},
      {"no header at all", good, 0, false, false},
      {"no install path marker",
       L"// Uninstall Log File v1\r\n// w\r\n// Install T\r\n// Install Path " + install_.wstring() + L"\r\n" + good,
       0, true, false},
      {"no product marker", L"// Uninstall Log File v1\r\n// w\r\n// Setup T\r\n" + good, 0, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const InstallJournal journal = Read(Utf16Log(row.text));
    EXPECT_EQ(journal.PreviousRecords.size(), row.records);
    EXPECT_EQ(!journal.PreviousProduct.empty(), row.product);
    EXPECT_EQ(!journal.PreviousInstallFolder.empty(), row.installFolder);
  }
}

// The reader's buffer holds 1024 bytes with the line feed and a terminating
// zero: 1022 bytes of a UTF-16 line, 1023 of an 8-bit one. A longer line
// ends the reading.
TEST_F(UninstallLogTest, ALineLongerThanTheBufferEndsTheReading) {
  const std::wstring prefix = L"0001:0100:1 -- /";
  const std::wstring after = L"0002:0100:1 -- /opt/Q/c.dat\r\n";
  // UTF-16: the line with "\r\n" in 2-byte units.
  const std::size_t fitting16 = 1022 / 2 - prefix.size() - 2;
  // fitting16 is 511 - 16 - 2 = 493 x's: with the 16-unit prefix and CR LF the line is 511 units,
  // exactly 1022 bytes, so three records are read; one more x needs 1024 bytes and reading ends
  // after the first record.
  for (const auto& [length, records] :
       std::vector<std::pair<std::size_t, std::size_t>>{{fitting16, 3}, {fitting16 + 1, 1}}) {
    SCOPED_TRACE(length);
    const std::wstring text =
        Header() + L"0000:0100:1 -- /a\r\n" + prefix + std::wstring(length, L'x') + L"\r\n" + after;
    EXPECT_EQ(Read(Utf16Log(text)).PreviousRecords.size(), records);
  }
  // 8-bit: bytes with "\r\n".
  const std::string prefix8 = "0001:0100:1 -- /";
  // 1023 - 16 - 2 = 1005 x's make a 1023-byte line with CR LF. The header here is only the version
  // line, which is enough for records to be read.
  const std::size_t fitting8 = 1023 - prefix8.size() - 2;
  for (const auto& [length, records] :
       std::vector<std::pair<std::size_t, std::size_t>>{{fitting8, 3}, {fitting8 + 1, 1}}) {
    SCOPED_TRACE(length);
    const std::string text = "// Uninstall Log File v1\r\n0000:0100:1 -- /a\r\n" + prefix8 + std::string(length, 'x') +
                             "\r\n0002:0100:1 -- /c\r\n";
    EXPECT_EQ(Read(text).PreviousRecords.size(), records);
  }
  // The first line of a UTF-16 log counts its mark.
  EXPECT_EQ(Read(Utf16Log(L"// Uninstall Log File v1" + std::wstring(1022 / 2 - 1 - 26, L' ') + L"\r\n" + after))
                .PreviousRecords.size(),
            1u);
  // The version line is 24 units, so 26 counts it with CR LF; the check above uses 484 blanks,
  // which with the two-byte mark fill exactly 1022 bytes and let the record after it be read,
  // while 485 blanks here make 1024 bytes and nothing is read. Trailing blanks after the version
  // marker are accepted.
  EXPECT_EQ(Read(Utf16Log(L"// Uninstall Log File v1" + std::wstring(1022 / 2 - 26, L' ') + L"\r\n" + after))
                .PreviousRecords.size(),
            0u);
}

// Without a log, whether none is given or the path does not exist, the previous folders are
// cleared while PreviousProduct keeps its value.
TEST_F(UninstallLogTest, WithoutALogOnlyThePreviousFoldersAreEmptied) {
  InstallJournal journal;
  journal.PreviousInstallFolder = L"/opt/x";
  journal.PreviousShortcutFolder = L"/menu/x";
  journal.PreviousProduct = L"Tessorand 5.0";
  ReadUninstallLog(journal, std::nullopt);
  EXPECT_EQ(journal.PreviousInstallFolder, L"");
  EXPECT_EQ(journal.PreviousShortcutFolder, L"");
  EXPECT_EQ(journal.PreviousProduct, L"Tessorand 5.0");

  journal.PreviousInstallFolder = L"/opt/x";
  ReadUninstallLog(journal, InRoot("/missing.ulog"));
  EXPECT_EQ(journal.PreviousInstallFolder, L"");
  EXPECT_THAT(journal.PreviousRecords, IsEmpty());
}

}  // namespace
