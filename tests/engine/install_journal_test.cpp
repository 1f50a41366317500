// The installation journal on real files in a fresh machine root and on the
// real registry: records, backups in the shared temporary directory and the
// rollback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "app/product.h"
#include "engine/install_journal.h"
#include "platform/registry.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Uses lstat, so a link reports its own mode, and keeps only the permission, setuid, setgid and
// sticky bits: a plain read-only file gives 0444, not 0100444.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Kind and path of each record, the path relative to the root.
std::vector<std::string> Described(const std::vector<JournalRecord>& records, const fs::path& root) {
  std::vector<std::string> lines;
  for (const JournalRecord& r : records) {
    std::string path = fs::path(r.Path).string();
    // Drops the root prefix so rows can name machine paths: with root /r, /r/opt/A becomes /opt/A,
    // while a path outside the root stays whole.
    if (path.rfind(root.string(), 0) == 0) path = path.substr(root.string().size());
    // In the rows below, kind 0 marks a created folder and kind 1 a file, so a folder reads as "0
    // /opt/A done".
    lines.push_back(std::to_string(r.Kind) + " " + path + (r.Done ? " done" : ""));
  }
  return lines;
}

class InstallJournalTest : public qvtest::MachineRootTest {
 protected:
  void SetUp() override {
    MachineRootTest::SetUp();
    // The caller's TMPDIR is kept for TearDown and then removed, so the journal's backups land in
    // the root's /tmp, where the backup tests expect them.
    if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
    unsetenv("TMPDIR");
    temporary_ = InRoot("/tmp");
    // The root's /tmp gets mode 01777, shared and sticky like a real temporary directory; /opt is
    // created so the long-path test can check that it stays empty.
    fs::create_directories(temporary_);
    ::chmod(temporary_.c_str(), 01777);
    fs::create_directories(InRoot("/opt"));
  }
  void TearDown() override {
    // The environment is process-wide and some tests point TMPDIR at a missing folder, so the
    // original value, or its absence, is restored for later tests.
    if (savedTmp_)
      setenv("TMPDIR", savedTmp_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    MachineRootTest::TearDown();
  }

  std::wstring W(const std::string& absolute) const { return InRoot(absolute).wstring(); }
  std::vector<std::string> Described(const std::vector<JournalRecord>& records) const {
    return ::Described(records, Root());
  }
  // Counts every entry in the temporary directory; the rollback tests expect zero, so any backup
  // left behind shows up here.
  std::size_t BackupCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(temporary_), fs::directory_iterator()));
  }

  InstallJournal journal_;
  fs::path temporary_;
  std::optional<std::string> savedTmp_;
};

TEST_F(InstallJournalTest, MissingFoldersAreCreatedAndJournalledParentsFirst) {
  const struct {
    const char* name;
    std::vector<std::string> existing;  // folders, or "file:" + a file in the way
    std::string folder;
    std::vector<std::string> records;
  } rows[] = {
      {"below an existing folder", {}, "/opt/A/B/C", {"0 /opt/A done", "0 /opt/A/B done", "0 /opt/A/B/C done"}},
      {"part of it exists", {"/opt/A/B"}, "/opt/A/B/C/D", {"0 /opt/A/B/C done", "0 /opt/A/B/C/D done"}},
      {"all of it exists", {"/opt/A/B"}, "/opt/A/B", {}},
      {"a file in the way stops it", {"file:/opt/A/B"}, "/opt/A/B/C/D", {}},
  };
  // Each row starts over with /opt/A removed, so the folders or blocking file of earlier rows do
  // not count as existing.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(InRoot("/opt/A"));
    for (const std::string& e : row.existing) {
      if (e.rfind("file:", 0) == 0)
        WriteFile(InRoot(e.substr(5)), "x");
      else
        fs::create_directories(InRoot(e));
    }
    InstallJournal journal;
    journal.CreateDirectories(W(row.folder));
    // Only the folders it had to make are recorded, shallowest first, each already done; when all
    // of the path exists, or a file is in the way, nothing is recorded.
    EXPECT_EQ(Described(journal.Records), row.records);
    EXPECT_FALSE(journal.PendingOutcome) << "folders do not await an outcome";
    // The target exists afterwards unless a file blocked it: the "all of it exists" row has
    // existing entries, but its first one is not a file.
    EXPECT_EQ(fs::is_directory(InRoot(row.folder)), row.existing.empty() || row.existing[0].rfind("file:", 0) != 0);
    for (const JournalRecord& r : journal.Records) {
      EXPECT_TRUE(fs::is_directory(fs::path(r.Path)));
      // Folder records carry EntryKind -1, while a file keeps the kind its caller passed.
      EXPECT_EQ(r.EntryKind, -1);
    }
  }
}

TEST_F(InstallJournalTest, AFolderTooLongForAPathBufferCreatesNothing) {
  // A 300-character segment makes the path too long, so nothing is recorded and not even the first
  // missing folder is made.
  journal_.CreateDirectories(W("/opt/" + std::string(300, 'a') + "/b"));
  EXPECT_THAT(journal_.Records, IsEmpty());
  EXPECT_TRUE(fs::is_empty(InRoot("/opt")));
}

TEST_F(InstallJournalTest, ANewFileIsRecordedAfterItsFoldersAndAwaitsItsOutcome) {
  std::error_code ec;
  // None of the path exists, so the three folders are journalled as created before the file, which
  // is recorded as not done and without a backup.
  ASSERT_TRUE(journal_.RecordFile(W("/opt/Q/T/Lang/fr.dat"), 4, false, ec));
  EXPECT_THAT(Described(journal_.Records),
              ElementsAre("0 /opt/Q done", "0 /opt/Q/T done", "0 /opt/Q/T/Lang done", "1 /opt/Q/T/Lang/fr.dat"));
  const JournalRecord& file = journal_.Records.back();
  EXPECT_EQ(file.EntryKind, 4);
  EXPECT_TRUE(file.BackupPath.empty());
  // PendingOutcome stays set until SetOutcome, and SetOutcome(true) marks the newest record done.
  EXPECT_TRUE(journal_.PendingOutcome);

  journal_.SetOutcome(true);
  EXPECT_TRUE(journal_.Records.back().Done);
  EXPECT_FALSE(journal_.PendingOutcome);
  // Without a record awaiting its outcome nothing changes.
  journal_.SetOutcome(false, W("/elsewhere"));
  EXPECT_TRUE(journal_.Records.back().Done);
  EXPECT_EQ(journal_.Records.back().Path, W("/opt/Q/T/Lang/fr.dat"));
}

TEST_F(InstallJournalTest, AnExistingFileIsMovedOrCopiedToAPrivateBackup) {
  // Moving leaves no file at the path, while copying leaves the original in place. The file is
  // read-only to show that the backup still gets mode 0600 while the original mode is saved in
  // BackupMode.
  for (const bool byCopy : {false, true}) {
    SCOPED_TRACE(byCopy ? "copy" : "move");
    const fs::path file = InRoot("/opt/Q/data.bin");
    WriteFile(file, "former");
    ::chmod(file.c_str(), 0444);
    InstallJournal journal;
    std::error_code ec;
    ASSERT_TRUE(journal.RecordFile(file.wstring(), byCopy ? 3 : 0, byCopy, ec)) << ec.message();
    ASSERT_EQ(journal.Records.size(), 1u);
    const JournalRecord& record = journal.Records.back();
    const fs::path backup(record.BackupPath);
    EXPECT_EQ(backup.parent_path(), temporary_);
    EXPECT_EQ(backup.filename().string().substr(0, 2), "qv");
    EXPECT_EQ(ReadFile(backup), "former");
    EXPECT_EQ(ModeOf(backup), 0600u);
    EXPECT_EQ(record.BackupMode, 0444u);
    EXPECT_EQ(fs::exists(file), byCopy);

    // In either pass, Rollback brings the content back, restores mode 0444 and deletes the backup.
    journal.Rollback();
    EXPECT_EQ(ReadFile(file), "former");
    EXPECT_EQ(ModeOf(file), 0444u);
    EXPECT_FALSE(fs::exists(backup));
    // Removing it lets the next pass write a fresh file instead of writing over a read-only one.
    fs::remove(file);
  }
}

// A file that is there but cannot be backed up must not be overwritten: no
// record is kept (a rollback would delete the file) and the caller is told.
TEST_F(InstallJournalTest, AFileThatCannotBeBackedUpIsNotRecordedAndStays) {
  const fs::path file = InRoot("/opt/Q/data.bin");
  WriteFile(file, "former");
  // Pointing TMPDIR at a missing folder makes the backup fail, and the failure comes back in ec as
  // no_such_file_or_directory.
  setenv("TMPDIR", InRoot("/no/such/folder").c_str(), 1);
  std::error_code ec;
  EXPECT_FALSE(journal_.RecordFile(file.wstring(), 0, false, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_THAT(journal_.Records, IsEmpty());
  EXPECT_FALSE(journal_.PendingOutcome);
  journal_.SetOutcome(false);
  journal_.Rollback();
  EXPECT_EQ(ReadFile(file), "former");
}

TEST_F(InstallJournalTest, RollbackUndoesNewestFirstAndKeepsWhatWasThere) {
  // Three steps follow: old.txt is backed up with mode 0640, partly overwritten and marked failed;
  // new.txt in the new folders A/B succeeds; other.txt in A/C is left pending.
  WriteFile(InRoot("/opt/Q/old.txt"), "old");
  ::chmod(InRoot("/opt/Q/old.txt").c_str(), 0640);
  std::error_code ec;
  ASSERT_TRUE(journal_.RecordFile(W("/opt/Q/old.txt"), 0, false, ec));
  WriteFile(InRoot("/opt/Q/old.txt"), "new, partly");
  journal_.SetOutcome(false);
  ASSERT_TRUE(journal_.RecordFile(W("/opt/Q/A/B/new.txt"), 0, false, ec));
  WriteFile(InRoot("/opt/Q/A/B/new.txt"), "new");
  journal_.SetOutcome(true);
  ASSERT_TRUE(journal_.RecordFile(W("/opt/Q/A/C/other.txt"), 0, false, ec));
  // Someone put a file of their own into a folder the installation made.
  WriteFile(InRoot("/opt/Q/A/C/mine.txt"), "mine");

  // Rollback returns the backups it could not put back, none here. The failed old.txt still gets
  // its backup restored and the emptied A/B goes, but A stays because A/C still holds mine.txt.
  EXPECT_THAT(journal_.Rollback(), IsEmpty());
  EXPECT_THAT(journal_.Records, IsEmpty());
  EXPECT_FALSE(journal_.PendingOutcome);
  EXPECT_EQ(ReadFile(InRoot("/opt/Q/old.txt")), "old");
  EXPECT_EQ(ModeOf(InRoot("/opt/Q/old.txt")), 0640u);
  EXPECT_FALSE(fs::exists(InRoot("/opt/Q/A/B")));
  EXPECT_EQ(ReadFile(InRoot("/opt/Q/A/C/mine.txt")), "mine");
  EXPECT_TRUE(fs::exists(InRoot("/opt/Q/A")));
  EXPECT_EQ(BackupCount(), 0u);
}

// A backup that cannot go back (its folder was replaced by a file) is kept,
// with the replaced content, and named by the rollback.
TEST_F(InstallJournalTest, ABackupThatCannotGoBackIsKeptAndNamed) {
  WriteFile(InRoot("/opt/Q/data.bin"), "former");
  std::error_code ec;
  ASSERT_TRUE(journal_.RecordFile(W("/opt/Q/data.bin"), 0, false, ec));
  const std::wstring backup = journal_.Records.back().BackupPath;
  // Replacing folder Q with a file makes the original path unreachable, so the backup cannot be
  // moved back.
  fs::remove_all(InRoot("/opt/Q"));
  WriteFile(InRoot("/opt/Q"), "a file now");
  // The returned list names exactly that backup, and the backup still holds the old content.
  EXPECT_THAT(journal_.Rollback(), ElementsAre(backup));
  EXPECT_EQ(ReadFile(fs::path(backup)), "former");
}

TEST_F(InstallJournalTest, WasInstalledBeforeAsksForADoneFileWithTheExactPath) {
  auto record = [](JournalRecordKind kind, const std::wstring& path, bool done) {
    JournalRecord r;
    r.Kind = static_cast<std::int32_t>(kind);
    r.Path = path;
    r.Done = done;
    return r;
  };
  journal_.PreviousRecords = {record(JournalRecordKind::FileInstalled, L"/opt/Q/shared.dat", true),
                              record(JournalRecordKind::FileInstalled, L"/opt/Q/failed.dat", false),
                              record(JournalRecordKind::DirectoryCreated, L"/opt/Q/folder", true)};
  const struct {
    const wchar_t* path;
    bool answer;
  } rows[] = {{L"/opt/Q/shared.dat", true},
              {L"/opt/Q/SHARED.dat", false},
              {L"/opt/Q/failed.dat", false},
              {L"/opt/Q/folder", false},
              {L"/opt/Q/other.dat", false}};
  // Only a done FileInstalled record with exactly the same path answers true; a case change, an
  // unfinished record, a folder record or an unknown path all give false.
  for (const auto& row : rows) EXPECT_EQ(journal_.WasInstalledBefore(row.path), row.answer) << row.path;
}

// The previous installation's link of a role is moved away when the role is
// journalled, and a rollback puts it back where it was, not where the new
// link was made.
TEST_F(InstallJournalTest, APreviousLinkGoesBackToItsOwnFolder) {
  const fs::path oldLink = InRoot("/usr/local/share/applications/Old/Tessorand 5.01a.desktop");
  // The previous installation's menu link sits in Old, a different folder from the one the new
  // link goes to.
  WriteFile(oldLink, "[Desktop Entry]\nName=old\n");
  JournalRecord previous;
  previous.Kind = static_cast<std::int32_t>(JournalRecordKind::MenuProgramShortcut);
  previous.Path = oldLink.wstring();
  previous.Done = true;
  journal_.PreviousRecords.push_back(previous);

  const fs::path newFolder = InRoot("/usr/local/share/applications/New");
  // Journalling the role finds the old link through PreviousRecords and moves it to a backup, so
  // the old path is empty before the new link is written.
  journal_.RecordShortcut(JournalRecordKind::MenuProgramShortcut, newFolder.wstring());
  EXPECT_FALSE(fs::exists(oldLink));
  EXPECT_FALSE(journal_.Records.back().BackupPath.empty());
  const fs::path newLink = newFolder / "Tessorand 5.01a.desktop";
  WriteFile(newLink, "[Desktop Entry]\nName=new\n");
  journal_.SetOutcome(true, newLink.wstring());
  // A role without a previous link journals nothing to move.
  journal_.RecordShortcut(JournalRecordKind::DesktopShortcut, InRoot("/root/Desktop").wstring());
  journal_.SetOutcome(false);

  // Rollback puts the backup back at the old link's own path, reports nothing, and leaves neither
  // New nor the root's /root behind.
  EXPECT_THAT(journal_.Rollback(), IsEmpty());
  EXPECT_EQ(ReadFile(oldLink), "[Desktop Entry]\nName=old\n");
  EXPECT_FALSE(fs::exists(newFolder));
  EXPECT_FALSE(fs::exists(InRoot("/root")));
  EXPECT_EQ(BackupCount(), 0u);
}

class JournalRegistryTest : public InstallJournalTest {
 protected:
  void SetUp() override {
    InstallJournalTest::SetUp();
    // Registry writes need effective uid 0; skipping after the base SetUp still lets TearDown
    // restore TMPDIR.
    if (::geteuid() != 0) GTEST_SKIP() << "writing the registry needs administrator rights";
  }
  std::wstring KeyPath() const { return std::wstring(UninstallKeyPath) + L"\\" + ProductRegistryName(); }
  // Empty on failure; when given, disposition tells whether the key was newly created or already
  // there, which the tests assert first.
  std::optional<platform::RegistryKey> CreateKey(platform::KeyDisposition* disposition = nullptr) {
    std::error_code ec;
    return platform::RegistryKey::Create(KeyPath(), disposition, ec);
  }
  std::optional<std::wstring> Text(const wchar_t* name) {
    std::error_code ec;
    std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(KeyPath(), false, ec);
    if (!key) return std::nullopt;
    std::optional<platform::RegValue> value = key->QueryValue(name, ec);
    return value ? value->ToText() : std::nullopt;
  }
};

TEST_F(JournalRegistryTest, AnExistingKeyGetsItsSavedContentBack) {
  std::error_code ec;
  {
    std::optional<platform::RegistryKey> key = CreateKey();
    ASSERT_TRUE(key);
    key->SetValue(L"DisplayName", platform::RegValue::FromString(L"Tessorand 5.0"), ec);
    key->SetValue(L"Custom", platform::RegValue::FromString(L"kept"), ec);
  }
  {
    platform::KeyDisposition disposition{};
    std::optional<platform::RegistryKey> key = CreateKey(&disposition);
    ASSERT_EQ(disposition, platform::KeyDisposition::OpenedExisting);
    // Passing the open existing key makes the journal save its content to a backup in the
    // temporary directory before the key is changed.
    journal_.RecordUninstallKey(&*key);
    ASSERT_FALSE(journal_.Records.back().BackupPath.empty());
    EXPECT_EQ(fs::path(journal_.Records.back().BackupPath).parent_path(), temporary_);
    key->SetValue(L"DisplayName", platform::RegValue::FromString(L"Tessorand 5.01a"), ec);
    key->SetValue(L"QvLanguage", platform::RegValue::FromDword(2), ec);
  }
  journal_.SetOutcome(true);
  journal_.Rollback();
  EXPECT_EQ(Text(L"DisplayName"), L"Tessorand 5.0");
  EXPECT_EQ(Text(L"Custom"), L"kept");
  std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(KeyPath(), false, ec);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->QueryValue(L"QvLanguage", ec));
  EXPECT_EQ(BackupCount(), 0u);
}

TEST_F(JournalRegistryTest, AKeyThisInstallationCreatedIsDeletedWithEverythingBelow) {
  {
    platform::KeyDisposition disposition{};
    std::optional<platform::RegistryKey> key = CreateKey(&disposition);
    ASSERT_EQ(disposition, platform::KeyDisposition::CreatedNew);
    // A null key tells the journal the key is new, so the rollback deletes it together with its
    // Sub key instead of restoring content.
    journal_.RecordUninstallKey(nullptr);
    std::error_code ec;
    key->SetValue(L"DisplayName", platform::RegValue::FromString(L"Tessorand 5.01a"), ec);
    platform::RegistryKey::Create(KeyPath() + L"\\Sub", nullptr, ec);
  }
  journal_.SetOutcome(true);
  journal_.Rollback();
  std::error_code ec;
  EXPECT_FALSE(platform::RegistryKey::Open(KeyPath(), false, ec));
  EXPECT_TRUE(platform::RegistryKey::Open(UninstallKeyPath, false, ec)) << "the Uninstall key itself stays";
}

// A key that existed but whose content could not be saved is marked as
// existing: the rollback cannot restore it, but never deletes it.
TEST_F(JournalRegistryTest, AnExistingKeyThatCouldNotBeSavedIsNeverDeleted) {
  std::error_code ec;
  {
    std::optional<platform::RegistryKey> key = CreateKey();
    key->SetValue(L"DisplayName", platform::RegValue::FromString(L"Tessorand 5.0"), ec);
  }
  // With TMPDIR at a missing folder, saving the key's content fails, which leaves BackupPath empty
  // but KeyExisted set.
  setenv("TMPDIR", InRoot("/no/such/folder").c_str(), 1);
  {
    std::optional<platform::RegistryKey> key = CreateKey();
    journal_.RecordUninstallKey(&*key);
  }
  const JournalRecord& record = journal_.Records.back();
  EXPECT_TRUE(record.BackupPath.empty());
  EXPECT_TRUE(record.KeyExisted);
  journal_.Rollback();
  EXPECT_EQ(Text(L"DisplayName"), L"Tessorand 5.0");
}

}  // namespace
