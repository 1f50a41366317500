// Backups in the shared temporary directory and whole-file writes, on real
// files in a fresh machine root (and a real second file system where the
// machine lets the test mount one).
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <boost/filesystem.hpp>

#include "platform/atomic_file.h"
#include "platform/backup_files.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

// lstat reads a link's own mode rather than its target's; the mask drops the file-type bits.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

bool IsLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

// Backup names are qv, four lowercase hex digits and .tmp: 0x1234 gives qv1234.tmp. The values 0
// to 0xffff cover every such name, which NamesOthersTookAreNeverUsedNorFollowed relies on.
std::string NameOf(unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "qv%04x.tmp", number);
  return name;
}

// Checks the shape NameOf produces: 10 characters, qv first, .tmp from offset 6, and
// find_first_not_of returning 6 means characters 2 to 5 are all lowercase hex.
bool IsBackupName(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.size() == 10 && name.rfind("qv", 0) == 0 && name.substr(6) == ".tmp" &&
         name.find_first_not_of("0123456789abcdef", 2) == 6;
}

class BackupFilesTest : public qvtest::MachineRootTest {
 protected:
  // The shared folder gets 01777, writable by every user with the sticky bit, like a system /tmp;
  // the source starts at 0644, the mode later checks expect.
  void SetUp() override {
    MachineRootTest::SetUp();
    folder_ = InRoot("/tmp");
    fs::create_directories(folder_);
    ::chmod(folder_.c_str(), 01777);
    source_ = InRoot("/opt/Quorvane/Tessorand/data.bin");
    WriteFile(source_, "former content");
    ::chmod(source_.c_str(), 0644);
  }

  fs::path folder_;
  fs::path source_;
};

// Whatever the source mode, the backup is 0600, and the original mode travels in Backup::Mode for
// RestoreBackup to reapply; 0444 shows a read-only source still moves.
TEST_F(BackupFilesTest, AMovedFileIsPrivateInTheSharedFolderAndComesBackWithItsMode) {
  for (const mode_t mode : {mode_t{0644}, mode_t{0444}, mode_t{0750}}) {
    SCOPED_TRACE(mode);
    ::chmod(source_.c_str(), mode);
    std::error_code ec;
    const std::optional<platform::Backup> backup = platform::MoveToBackup(source_, folder_, ec);
    ASSERT_TRUE(backup) << ec.message();
    // symlink_status makes even a dangling link left behind count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(source_)));
    EXPECT_EQ(backup->Path.parent_path(), folder_);
    EXPECT_TRUE(IsBackupName(backup->Path)) << backup->Path;
    EXPECT_EQ(ReadFile(backup->Path), "former content");
    EXPECT_EQ(ModeOf(backup->Path), 0600u);
    EXPECT_EQ(backup->Mode, mode);

    ASSERT_TRUE(platform::RestoreBackup(backup->Path, source_, backup->Mode, ec)) << ec.message();
    EXPECT_EQ(ReadFile(source_), "former content");
    EXPECT_EQ(ModeOf(source_), mode);
    EXPECT_FALSE(fs::exists(backup->Path));
  }
}

// An unchanged inode shows the source was neither moved nor replaced by a new file.
TEST_F(BackupFilesTest, ACopyLeavesTheFileAsItIs) {
  struct stat before {};
  ASSERT_EQ(::stat(source_.c_str(), &before), 0);
  std::error_code ec;
  const std::optional<platform::Backup> backup = platform::CopyToBackup(source_, folder_, ec);
  ASSERT_TRUE(backup) << ec.message();
  struct stat after {};
  ASSERT_EQ(::stat(source_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(source_), "former content");
  EXPECT_EQ(ModeOf(source_), 0644u);
  EXPECT_EQ(ReadFile(backup->Path), "former content");
  EXPECT_EQ(ModeOf(backup->Path), 0600u);
  EXPECT_EQ(backup->Mode, 0644u);
}

// The link is relative, so reading data.bin back from the backup shows the link itself was saved,
// not resolved. After a copy the link stays in place; after a move it is gone until the restore.
TEST_F(BackupFilesTest, ALinkIsBackedUpAsALinkNeverThroughIt) {
  const fs::path link = InRoot("/opt/Quorvane/Tessorand/current");
  fs::create_symlink("data.bin", link);
  for (const bool byCopy : {true, false}) {
    SCOPED_TRACE(byCopy);
    std::error_code ec;
    const std::optional<platform::Backup> backup =
        byCopy ? platform::CopyToBackup(link, folder_, ec) : platform::MoveToBackup(link, folder_, ec);
    ASSERT_TRUE(backup) << ec.message();
    EXPECT_TRUE(IsLink(backup->Path));
    EXPECT_EQ(fs::read_symlink(backup->Path), fs::path("data.bin"));
    EXPECT_EQ(IsLink(link), byCopy);
    EXPECT_EQ(ModeOf(source_), 0644u) << "the link's target is never touched";
    ASSERT_TRUE(platform::RestoreBackup(backup->Path, link, backup->Mode, ec)) << ec.message();
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("data.bin"));
  }
  EXPECT_EQ(ReadFile(source_), "former content");
}

// A folder fails with is_a_directory and a missing path with no_such_file_or_directory, for both
// copy and move; the shared folder stays empty, so no half-made backup is left.
TEST_F(BackupFilesTest, FoldersAndMissingFilesAreRefusedAndLeftAlone) {
  const fs::path folder = InRoot("/opt/Quorvane/Tessorand/Lang");
  fs::create_directories(folder);
  WriteFile(folder / "fr.dat", "x");
  const struct {
    fs::path path;
    std::errc error;
  } rows[] = {{folder, std::errc::is_a_directory}, {InRoot("/opt/missing.bin"), std::errc::no_such_file_or_directory}};
  for (const auto& row : rows) {
    for (const bool byCopy : {true, false}) {
      SCOPED_TRACE(row.path.string() + (byCopy ? " copy" : " move"));
      std::error_code ec;
      EXPECT_FALSE(byCopy ? platform::CopyToBackup(row.path, folder_, ec) : platform::MoveToBackup(row.path, folder_, ec));
      EXPECT_EQ(ec, row.error);
    }
  }
  EXPECT_EQ(ReadFile(folder / "fr.dat"), "x");
  EXPECT_TRUE(fs::is_empty(folder_));
}

// Another user of the shared folder has put links under every backup name
// but one, pointing at a file of the installer's: the backup takes the one
// free name and no link is followed. With every name taken, the move fails
// and the file stays where it is.
TEST_F(BackupFilesTest, NamesOthersTookAreNeverUsedNorFollowed) {
  const fs::path victim = InRoot("/etc/victim");
  WriteFile(victim, "do not touch");
  constexpr unsigned kFree = 0x1234;
  // 0xffff links, one under every name but kFree.
  for (unsigned n = 0; n < 0x10000; ++n)
    if (n != kFree) fs::create_symlink(victim, folder_ / NameOf(n));

  std::error_code ec;
  const std::optional<platform::Backup> backup = platform::MoveToBackup(source_, folder_, ec);
  ASSERT_TRUE(backup) << ec.message();
  EXPECT_EQ(backup->Path, folder_ / NameOf(kFree));
  EXPECT_EQ(ReadFile(backup->Path), "former content");
  EXPECT_EQ(ReadFile(victim), "do not touch");
  ASSERT_TRUE(platform::RestoreBackup(backup->Path, source_, backup->Mode, ec));

  // Once the last name is taken too, both backups and FreeBackupName fail with file_exists, and
  // the source keeps its content and mode.
  fs::create_symlink(victim, folder_ / NameOf(kFree));
  for (const bool byCopy : {true, false}) {
    EXPECT_FALSE(byCopy ? platform::CopyToBackup(source_, folder_, ec) : platform::MoveToBackup(source_, folder_, ec));
    EXPECT_EQ(ec, std::errc::file_exists);
  }
  EXPECT_FALSE(platform::FreeBackupName(folder_, ec));
  EXPECT_EQ(ReadFile(source_), "former content");
  EXPECT_EQ(ModeOf(source_), 0644u);
  EXPECT_EQ(ReadFile(victim), "do not touch");
}

TEST_F(BackupFilesTest, AFreeNameIsFreeAndABackupName) {
  std::error_code ec;
  const std::optional<fs::path> name = platform::FreeBackupName(folder_, ec);
  ASSERT_TRUE(name) << ec.message();
  EXPECT_TRUE(IsBackupName(*name));
  EXPECT_EQ(name->parent_path(), folder_);
  EXPECT_FALSE(fs::exists(fs::symlink_status(*name)));
}

// The first restore overwrites content written since the move. For the second, the parent is
// removed, so the restore fails and the backup stays with its content.
TEST_F(BackupFilesTest, ARestoreReplacesWhatIsThereAndKeepsTheBackupWhenItCannot) {
  std::error_code ec;
  std::optional<platform::Backup> backup = platform::MoveToBackup(source_, folder_, ec);
  ASSERT_TRUE(backup);
  WriteFile(source_, "new content, partly written");
  ASSERT_TRUE(platform::RestoreBackup(backup->Path, source_, backup->Mode, ec));
  EXPECT_EQ(ReadFile(source_), "former content");

  backup = platform::MoveToBackup(source_, folder_, ec);
  ASSERT_TRUE(backup);
  fs::remove_all(source_.parent_path());
  EXPECT_FALSE(platform::RestoreBackup(backup->Path, source_, backup->Mode, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_EQ(ReadFile(backup->Path), "former content") << "nothing is lost";
}

// A link to a folder is removed as a link and the folder survives; the folder itself is refused.
TEST_F(BackupFilesTest, RemoveFileTakesFilesAndLinksButNeverFolders) {
  const fs::path folder = InRoot("/opt/Quorvane/Tessorand/Lang");
  fs::create_directories(folder);
  const fs::path link = InRoot("/opt/link");
  fs::create_symlink(folder, link);
  std::error_code ec;
  EXPECT_TRUE(platform::RemoveFile(link, ec));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(platform::RemoveFile(folder, ec));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(platform::RemoveFile(source_, ec));
  EXPECT_FALSE(fs::exists(source_));
  EXPECT_TRUE(platform::RemoveFile(source_, ec)) << "a missing file is not an error";
}

// TMPDIR is resolved inside the machine root and falls back to /tmp when unset; a 251-character
// value gives no directory. The caller's TMPDIR is restored at the end.
TEST_F(BackupFilesTest, TheTemporaryDirectoryLiesInTheMachineRoot) {
  const char* saved = std::getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  unsetenv("TMPDIR");
  EXPECT_EQ(platform::TemporaryDirectory(), InRoot("/tmp"));
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(platform::TemporaryDirectory(), InRoot("/var/tmp"));
  setenv("TMPDIR", ("/" + std::string(250, 'x')).c_str(), 1);
  EXPECT_FALSE(platform::TemporaryDirectory());
  if (saved)
    setenv("TMPDIR", savedValue.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// The shared folder on a file system of its own, as /tmp often is: a move is
// a copy that is complete before the original goes, and a copy that cannot
// be completed leaves the original where it was.
class CrossDeviceBackupTest : public BackupFilesTest {
 protected:
  // A 64 KiB tmpfs over the shared folder puts backups on another file system, so they cannot be
  // made by a plain rename. The test is skipped unless it runs as root and the mount succeeds.
  void SetUp() override {
    BackupFilesTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "needs to mount a file system";
    if (::mount("qv-test", folder_.c_str(), "tmpfs", 0, "size=64k,mode=1777") != 0)
      GTEST_SKIP() << "cannot mount a file system here";
    mounted_ = true;
  }
  void TearDown() override {
    // MNT_DETACH unmounts lazily, so teardown does not fail while something still uses the mount.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    BackupFilesTest::TearDown();
  }

  bool mounted_ = false;
};

// Owner 65534 and mode 0640 check that a cross-device move and restore bring back the owner as
// well as the mode.
TEST_F(CrossDeviceBackupTest, AFileMovesToAnotherFileSystemAndBack) {
  ::chmod(source_.c_str(), 0640);
  ::chown(source_.c_str(), 65534, 65534);
  std::error_code ec;
  const std::optional<platform::Backup> backup = platform::MoveToBackup(source_, folder_, ec);
  ASSERT_TRUE(backup) << ec.message();
  EXPECT_FALSE(fs::exists(source_));
  EXPECT_EQ(ReadFile(backup->Path), "former content");
  EXPECT_EQ(ModeOf(backup->Path), 0600u);
  EXPECT_EQ(backup->Mode, 0640u);

  ASSERT_TRUE(platform::RestoreBackup(backup->Path, source_, backup->Mode, ec)) << ec.message();
  EXPECT_EQ(ReadFile(source_), "former content");
  EXPECT_EQ(ModeOf(source_), 0640u);
  struct stat info {};
  ASSERT_EQ(::stat(source_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_FALSE(fs::exists(backup->Path));
  // No stray copy is left beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(source_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(CrossDeviceBackupTest, ALinkMovesToAnotherFileSystemAndBack) {
  const fs::path link = InRoot("/opt/Quorvane/Tessorand/current");
  fs::create_symlink("data.bin", link);
  std::error_code ec;
  const std::optional<platform::Backup> backup = platform::MoveToBackup(link, folder_, ec);
  ASSERT_TRUE(backup) << ec.message();
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  // Mode 0 is passed for a link, whose own permission bits have no effect on Linux.
  ASSERT_TRUE(platform::RestoreBackup(backup->Path, link, 0, ec)) << ec.message();
  EXPECT_EQ(fs::read_symlink(link), fs::path("data.bin"));
}

// 200 KiB cannot fit on the 64 KiB mount, so copy and move both fail with no_space_on_device, the
// source is untouched and no partial copy stays in the shared folder.
TEST_F(CrossDeviceBackupTest, AFileTooLargeForTheOtherFileSystemStaysWhereItWas) {
  const std::string large(200 * 1024, 'x');
  WriteFile(source_, large);
  ::chmod(source_.c_str(), 0644);
  std::error_code ec;
  for (const bool byCopy : {true, false}) {
    EXPECT_FALSE(byCopy ? platform::CopyToBackup(source_, folder_, ec) : platform::MoveToBackup(source_, folder_, ec));
    EXPECT_EQ(ec, std::errc::no_space_on_device);
  }
  EXPECT_EQ(ReadFile(source_), large);
  EXPECT_EQ(ModeOf(source_), 0644u);
  EXPECT_TRUE(fs::is_empty(folder_)) << "no partial backup is left";
}

class AtomicFileTest : public qvtest::MachineRootTest {};

// The 0444 target is replaced and keeps 0444. Then a link to another file is put at the target:
// the write replaces the link with a regular file and the link's target keeps its bytes.
TEST_F(AtomicFileTest, TheFileIsReplacedWholeWithItsModeAndALinkIsNotFollowed) {
  const fs::path target = InRoot("/opt/Quorvane/Uninstall.ulog");
  WriteFile(target, "old log");
  ::chmod(target.c_str(), 0444);
  std::error_code ec;
  ASSERT_TRUE(platform::WriteFileAtomically(target, {'n', 'e', 'w'}, 0444, ec)) << ec.message();
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ModeOf(target), 0444u);

  const fs::path victim = InRoot("/etc/passwd");
  WriteFile(victim, "root:x:0:0");
  fs::remove(target);
  fs::create_symlink(victim, target);
  ASSERT_TRUE(platform::WriteFileAtomically(target, {'l', 'o', 'g'}, 0644, ec)) << ec.message();
  EXPECT_FALSE(IsLink(target));
  EXPECT_EQ(ReadFile(target), "log");
  EXPECT_EQ(ReadFile(victim), "root:x:0:0");
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

// An empty Root() shows nothing was created, not even the missing folder.
TEST_F(AtomicFileTest, AFolderThatIsMissingFailsWithoutTrace) {
  std::error_code ec;
  EXPECT_FALSE(platform::WriteFileAtomically(InRoot("/missing/Uninstall.ulog"), {'x'}, 0444, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(fs::is_empty(Root()));
}

}  // namespace
