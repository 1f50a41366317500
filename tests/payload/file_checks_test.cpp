/*
 * Tests the helpers of payload/file_checks. FileCrc32 is checked against qv::Crc32Of and for its
 * errors, and IsSharingViolation for which error codes it accepts. The tests also cover how errno
 * and caught exceptions become std::error_code values, SamePath with existing and missing paths,
 * and MakeWritable on files and links. FileChecksTest only supplies the fixture's root folder; the
 * free-function tests need none.
 */
#include "payload/file_checks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/filter/bzip2.hpp>

#include "payload/compress_error.h"
#include "payload/crc32.h"
#include "support/machine_root_fixture.h"

namespace fs = boost::filesystem;

namespace {

class FileChecksTest : public qvtest::MachineRootTest {};

TEST_F(FileChecksTest, FileCrc32ReadsTheWholeFile) {
  // Sizes 0, 9, exactly 4096, and three times 4096 plus 17 cover reads that end on and past a
  // 4096-byte boundary.
  std::string big(3 * 4096 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 253);
  const std::pair<std::string, std::string> files[] = {
      {"empty", ""}, {"one", "123456789"}, {"block", std::string(4096, 'b')}, {"big", big}};
  for (const auto& [name, content] : files) {
    const fs::path file = Root() / name;
    WriteFile(file, content);
    EXPECT_EQ(FileCrc32(file), qv::Crc32Of(content.data(), content.size())) << name;
  }
}

TEST_F(FileChecksTest, FileCrc32NamesTheFileItCannotRead) {
  const fs::path folder = Root() / "a-folder";
  fs::create_directories(folder);
  // A missing file and a folder each throw filesystem_error carrying the errno and the path, and
  // ErrorFromException maps that errno into the generic category.
  const std::pair<fs::path, int> cases[] = {{Root() / "missing", ENOENT}, {folder, EISDIR}};
  for (const auto& [path, error] : cases) {
    try {
      FileCrc32(path);
      ADD_FAILURE() << "read " << path;
    } catch (const fs::filesystem_error& e) {
      EXPECT_EQ(e.code().value(), error) << path;
      EXPECT_EQ(e.path1(), path);
      EXPECT_EQ(ErrorFromException(e), std::error_code(error, std::generic_category()));
    }
  }
}

TEST(IsSharingViolation, OnlyErrorsOfAFileHeldForAMoment) {
  // Busy, text-busy and would-block errors count in both the generic and the system category.
  // Access denial, missing files, I/O errors, codes of other categories and the empty code do not
  // count.
  const std::pair<std::error_code, bool> cases[] = {
      {{EBUSY, std::generic_category()}, true},
      {{ETXTBSY, std::generic_category()}, true},
      {{EAGAIN, std::generic_category()}, true},
      {{EWOULDBLOCK, std::system_category()}, true},
      {{EBUSY, std::system_category()}, true},
      {{EACCES, std::generic_category()}, false},
      {{ENOENT, std::generic_category()}, false},
      {{EIO, std::generic_category()}, false},
      {make_error_code(compress_errc::invalid_checksum), false},
      {{}, false},
  };
  for (const auto& [error, expected] : cases) EXPECT_EQ(IsSharingViolation(error), expected) << error.message();
}

TEST(LastCrtError, ReportsErrnoInTheGenericCategory) {
  errno = EACCES;
  EXPECT_EQ(LastCrtError(), std::error_code(EACCES, std::generic_category()));
  // After clearing, no error is reported.
  ClearCrtError();
  EXPECT_FALSE(LastCrtError());
}

TEST(ErrorFromException, GivesTheCodeOfEachKindOfError) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    int errnoBefore;
    std::error_code expected;
  };
  const std::error_code unexpected = make_error_code(compress_errc::unexpected_error);
  // errno is set after the throw and before the call, so ErrorFromException reads it at call time.
  // A stream failure uses errno when it is nonzero and its own code otherwise, while a bzip2 error
  // ignores errno. Boost generic and system codes map to the standard categories with the same
  // value; other categories and non-system exceptions become unexpected_error.
  const Case cases[] = {
      {"a stream failure after a failed call", [] { throw std::ios_base::failure("write"); }, ENOSPC,
       {ENOSPC, std::generic_category()}},
      {"a stream failure without a recorded error", [] { throw std::ios_base::failure("write"); }, 0,
       std::ios_base::failure("x").code()},
      {"a bzip2 error, whatever errno holds",
       [] { throw boost::iostreams::bzip2_error(boost::iostreams::bzip2::data_error); }, ENOENT,
       make_error_code(compress_errc::bzip2_failure)},
      {"a system error of the compress category", [] { throw std::system_error(compress_errc::interrupted); }, 0,
       make_error_code(compress_errc::interrupted)},
      {"a standard system error", [] { throw std::system_error(EPERM, std::system_category()); }, 0,
       {EPERM, std::system_category()}},
      {"a file-system error in Boost's system category",
       [] { throw fs::filesystem_error("x", {EACCES, boost::system::system_category()}); }, 0,
       {EACCES, std::system_category()}},
      {"a file-system error in Boost's generic category",
       [] { throw fs::filesystem_error("x", {ENOTDIR, boost::system::generic_category()}); }, 0,
       {ENOTDIR, std::generic_category()}},
      {"a Boost error of another category",
       [] { throw boost::system::system_error(boost::system::error_code(1, fs::codecvt_error_category())); }, 0, unexpected},
      {"an allocation failure", [] { throw std::bad_alloc(); }, 0, unexpected},
      {"a logic error", [] { throw std::logic_error("x"); }, 0, unexpected},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& e) {
      errno = c.errnoBefore;
      EXPECT_EQ(ErrorFromException(e), c.expected) << c.name;
    }
  }
}

TEST_F(FileChecksTest, SamePathAsksTheFileSystemFirst) {
  const fs::path folder = Root() / "Data";
  fs::create_directories(folder / "Sub");
  WriteFile(folder / "file", "x");
  fs::create_symlink(folder, Root() / "link");
  struct Case {
    fs::path a;
    fs::path b;
    bool same;
  };
  // With existing paths the file system decides: . and .. and a link to the folder all name the
  // same item. A path that exists never equals one that does not.
  const Case cases[] = {
      {folder, folder, true},
      {folder / "Sub" / "..", folder, true},
      {folder / "." / "file", folder / "file", true},
      {Root() / "link" / "file", folder / "file", true},
      {folder / "Sub", folder, false},
      {folder / "file", folder / "missing", false},  // one exists, the other does not
      {folder, Root() / "data", false},              // the file system tells them apart
  };
  for (const Case& c : cases) EXPECT_EQ(SamePath(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST_F(FileChecksTest, SamePathComparesLexicallyWhenNeitherExists) {
  const fs::path base = Root() / "nowhere";
  struct Case {
    fs::path a;
    fs::path b;
    bool same;
  };
  // Without the file system, the comparison ignores case, also for letters beyond ASCII, and
  // resolves ., .. and a trailing empty element. It does not treat a prefix ("a" against "ab") or
  // a parent as the same path.
  const Case cases[] = {
      {base / "Quorvane", base / "QUORVANE", true},
      {base / "\u00c9t\u00e9", base / "\u00e9T\u00c9", true},  // beyond ASCII too
      {base / "a" / "." / "b", base / "a" / "b", true},
      {base / "a" / ".." / "b", base / "b", true},
      {base / "a" / "b" / "", base / "a" / "b", true},
      {base / "a", base / "ab", false},
      {base / "a" / "b", base / "a", false},
      {base / "a" / "..", base / "b" / "..", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SamePath(c.a, c.b), c.same) << c.a << " " << c.b;

  // Relative paths are taken against the current folder.
  const fs::path current = fs::current_path();
  // Switches into the root so that relative paths resolve there; the non-fatal checks let the
  // switch back always run.
  fs::current_path(Root());
  EXPECT_TRUE(SamePath("nowhere/X", Root() / "NOWHERE" / "x"));
  EXPECT_FALSE(SamePath("nowhere/X", Root() / "elsewhere" / "x"));
  fs::current_path(current);
}

TEST_F(FileChecksTest, MakeWritableClearsTheReadOnlyStateOfAFileOrALinkTarget) {
  const fs::path file = Root() / "file";
  const fs::path target = Root() / "target";
  const fs::path link = Root() / "link";
  WriteFile(file, "x");
  WriteFile(target, "y");
  fs::create_symlink(target, link);
  // Leaves only read bits on the file and on the link's target.
  for (const fs::path& p : {file, target}) fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
  MakeWritable(file);
  // Called on the link, the change must reach the target.
  MakeWritable(link);
  MakeWritable(Root() / "missing");  // errors are ignored
  for (const fs::path& p : {file, target})
    EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_write, fs::perms::no_perms) << p;
  // Only owner write is added; group write stays off.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::group_write, fs::perms::no_perms);
}

}  // namespace
