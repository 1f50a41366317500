/*
 * Exercises platform::GrantUsersAccess and platform::ReadUsersAccess on files and folders below
 * the fixture's root. The tests cover which read, write, execute and inheritance bits a mask and
 * flags produce, that a later grant replaces an earlier one, and that items created in a granted
 * folder inherit its access. They also check that links and missing paths are refused. Every test
 * is skipped when the file system under the root keeps no access lists.
 */
#include "platform/file_access.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include "support/machine_root_fixture.h"

namespace fs = boost::filesystem;

namespace {

class FileAccessTest : public qvtest::MachineRootTest {
 protected:
  // Reads the root once to learn whether access lists exist here; an error skips every test of the
  // fixture.
  void SetUp() override {
    MachineRootTest::SetUp();
    std::error_code ec;
    platform::ReadUsersAccess(Root(), ec);
    if (ec) GTEST_SKIP() << "this file system keeps no access lists: " << ec.message();
  }

  // Returns the entry read for a path, empty when the path has none, and records a test failure
  // when reading gives an error.
  std::optional<platform::UsersAccess> Access(const fs::path& path) {
    std::error_code ec;
    auto access = platform::ReadUsersAccess(path, ec);
    EXPECT_FALSE(ec) << path << ": " << ec.message();
    return access;
  }
};

TEST_F(FileAccessTest, GrantsReadAndWriteAsTheMaskAsks) {
  using namespace platform::access;
  struct Case {
    const char* name;
    bool folder;
    std::uint32_t mask;
    std::uint32_t flags;
    platform::UsersAccess expected;
  };
  // Files never get execute or inherited, even with all access and both inheritance flags. Folders
  // get execute from all access, and inherited only when the flags are given.
  const Case cases[] = {
      {"a shared file", false, FileGenericRead | FileGenericWrite, 0, {true, true, false, false}},
      {"a file, all access", false, FileAllAccess, ObjectInherit | ContainerInherit, {true, true, false, false}},
      {"a file, read only", false, FileGenericRead, 0, {true, false, false, false}},
      {"a shared folder", true, FileAllAccess, ObjectInherit | ContainerInherit, {true, true, true, true}},
      {"a folder without inheritance", true, FileAllAccess, 0, {true, true, true, false}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path path = Root() / ("item" + std::to_string(n++));
    if (c.folder)
      fs::create_directories(path);
    else
      WriteFile(path, "data");
    // Restrictive modes: the entry must still take effect through the mask.
    fs::permissions(path, c.folder ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_write));
    std::error_code ec;
    ASSERT_TRUE(platform::GrantUsersAccess(path, c.mask, c.flags, ec)) << c.name << ": " << ec.message();
    const auto access = Access(path);
    ASSERT_TRUE(access.has_value()) << c.name;
    EXPECT_EQ(access->read, c.expected.read) << c.name;
    EXPECT_EQ(access->write, c.expected.write) << c.name;
    EXPECT_EQ(access->execute, c.expected.execute) << c.name;
    EXPECT_EQ(access->inherited, c.expected.inherited) << c.name;
    // The owner keeps what the mode gave.
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::no_perms) << c.name;
    // Others gain nothing from the grant.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_all, fs::perms::no_perms) << c.name;
  }
}

TEST_F(FileAccessTest, AGrantReplacesTheGroupsEarlierEntry) {
  const fs::path file = Root() / "file";
  WriteFile(file, "x");
  std::error_code ec;
  // All access is granted first and read only second; the second grant must replace the first, not
  // add to it.
  ASSERT_TRUE(platform::GrantUsersAccess(file, platform::access::FileAllAccess, 0, ec));
  ASSERT_TRUE(platform::GrantUsersAccess(file, platform::access::FileGenericRead, 0, ec));
  const auto access = Access(file);
  ASSERT_TRUE(access.has_value());
  EXPECT_TRUE(access->read);
  EXPECT_FALSE(access->write) << "one entry of its own, the latest";
}

TEST_F(FileAccessTest, WhatIsCreatedBelowAGrantedFolderInheritsTheAccess) {
  const fs::path folder = Root() / "shared";
  fs::create_directories(folder);
  std::error_code ec;
  // The folder is granted with both inheritance flags before anything is created in it.
  ASSERT_TRUE(platform::GrantUsersAccess(folder, platform::access::FileAllAccess,
                                         platform::access::ObjectInherit | platform::access::ContainerInherit, ec));
  WriteFile(folder / "later.dat", "x");
  fs::create_directories(folder / "sub");
  const auto file = Access(folder / "later.dat");
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->read && file->write);
  EXPECT_FALSE(file->execute);
  const auto sub = Access(folder / "sub");
  ASSERT_TRUE(sub.has_value());
  EXPECT_TRUE(sub->read && sub->write && sub->execute && sub->inherited);
}

TEST_F(FileAccessTest, LinksAndMissingPathsAreRefusedAndLeftAlone) {
  const fs::path target = Root() / "target";
  WriteFile(target, "x");
  fs::create_symlink(target, Root() / "link");
  struct Case {
    fs::path path;
    int error;
  };
  // A link is refused with ELOOP rather than followed, and a missing path gives ENOENT, both in
  // the generic category.
  const Case cases[] = {{Root() / "link", ELOOP}, {Root() / "missing", ENOENT}};
  for (const Case& c : cases) {
    std::error_code ec;
    EXPECT_FALSE(platform::GrantUsersAccess(c.path, platform::access::FileAllAccess, 0, ec)) << c.path;
    EXPECT_EQ(ec, std::error_code(c.error, std::generic_category())) << c.path;
  }
  // The link's target never received an entry.
  EXPECT_FALSE(Access(target).has_value()) << "the link's target was not opened";
}

}  // namespace
