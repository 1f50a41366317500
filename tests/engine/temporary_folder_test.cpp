// The worker's private temporary folder: its random name in the user's
// temporary directory, the error text without one, and its removal.
#include "engine/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include <boost/filesystem.hpp>

#include "platform/text.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

// Sets TMPDIR for one test and puts the former value back.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& value) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    hadValue_ = std::getenv("TMPDIR") != nullptr;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (hadValue_)
      ::setenv("TMPDIR", saved_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

 private:
  std::string saved_;
  bool hadValue_ = false;
};

class TemporaryFolderTest : public qvtest::MachineRootTest {};

TEST_F(TemporaryFolderTest, TheFolderIsNamedWithAFreshVersion4UuidButNotCreated) {
  ScopedTmpdir tmpdir((Root() / "tmp-of-user").string());
  InstallSettings settings;
  std::set<std::wstring> names;
  const std::regex shape("quorvane_\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}");
  for (int i = 0; i < 20; ++i) {
    std::wstring error;
    ASSERT_TRUE(CreateTemporaryFolderName(settings, error));
    EXPECT_TRUE(error.empty());
    const fs::path folder(settings.TemporaryFolder);
    EXPECT_EQ(folder.parent_path(), Root() / "tmp-of-user");
    EXPECT_TRUE(std::regex_match(folder.filename().string(), shape)) << folder;
    EXPECT_FALSE(fs::exists(folder));
    names.insert(settings.TemporaryFolder);
  }
  EXPECT_EQ(names.size(), 20u);
}

TEST_F(TemporaryFolderTest, WithoutTmpdirTheSystemsTemporaryDirectoryOfTheRoot) {
  ::unsetenv("TMPDIR");
  ScopedTmpdir relative("relative/tmp");  // not absolute: not taken
  InstallSettings settings;
  std::wstring error;
  ASSERT_TRUE(CreateTemporaryFolderName(settings, error));
  EXPECT_EQ(fs::path(settings.TemporaryFolder).parent_path(), InRoot("/tmp"));
}

// A temporary directory too long for a name after it, or a folder name
// that no longer fits a path buffer: refused with the error text, the
// setting unchanged.
TEST_F(TemporaryFolderTest, AnUnusableTemporaryDirectoryGivesTheErrorText) {
  struct Row {
    std::size_t length;  // of the temporary directory's path
    std::wstring error;
  };
  const std::size_t rootLength = Root().string().size();
  for (const Row& row : {Row{247, L"00000000 (GetTempPath)"}, Row{300, L"00000000 (GetTempPath)"},
                         Row{246, L"00000024 (PathAppend)"}}) {
    ASSERT_LT(rootLength + 2, row.length);
    const std::string tail = "/" + std::string(row.length - rootLength - 1, 't');
    ScopedTmpdir tmpdir(Root().string() + tail);
    InstallSettings settings;
    settings.TemporaryFolder = L"before";
    std::wstring error;
    EXPECT_FALSE(CreateTemporaryFolderName(settings, error)) << row.length;
    EXPECT_EQ(error, row.error) << row.length;
    EXPECT_EQ(settings.TemporaryFolder, L"before");
  }
}

TEST_F(TemporaryFolderTest, DeletingRemovesTheListedFilesAndThenTheEmptyFolder) {
  const fs::path folder = InRoot("/tmp/quorvane_{x}");
  WriteFile(folder / "a.bin", "a");
  WriteFile(folder / "sub" / "b.bin", "b");
  const fs::path outside = InRoot("/opt/Quorvane/Tessorand 5/setup.tmp");
  WriteFile(outside, "c");
  DeleteTemporaryFiles(folder.wstring(), {(folder / "a.bin").wstring(), (folder / "missing").wstring(),
                                          outside.wstring()});
  EXPECT_FALSE(fs::exists(folder / "a.bin"));
  EXPECT_FALSE(fs::exists(outside)) << "every listed file goes, wherever it lies";
  EXPECT_TRUE(fs::exists(folder / "sub" / "b.bin")) << "what is not listed stays";
  EXPECT_TRUE(fs::exists(folder)) << "a folder that still holds something stays";

  DeleteTemporaryFiles(folder.wstring(), {(folder / "sub" / "b.bin").wstring()});
  EXPECT_TRUE(fs::exists(folder / "sub"));
  fs::remove(folder / "sub");
  DeleteTemporaryFiles(folder.wstring(), {});
  EXPECT_FALSE(fs::exists(folder));
  // A folder that never came into being is no error.
  DeleteTemporaryFiles(folder.wstring(), {(folder / "a.bin").wstring()});
}

// A symbolic link in place of the folder or of a file is removed as a link:
// what it points to is never touched.
TEST_F(TemporaryFolderTest, LinksAreNeverFollowed) {
  const fs::path target = InRoot("/srv/precious");
  WriteFile(target / "keep.txt", "keep");
  const fs::path folder = InRoot("/tmp/quorvane_{y}");
  fs::create_directories(folder.parent_path());
  fs::create_directory_symlink(target, folder);
  DeleteTemporaryFiles(folder.wstring(), {});
  EXPECT_TRUE(fs::exists(target / "keep.txt"));
  EXPECT_TRUE(fs::is_symlink(folder));

  const fs::path realFolder = InRoot("/tmp/quorvane_{z}");
  fs::create_directories(realFolder);
  fs::create_symlink(target / "keep.txt", realFolder / "file.tmp");
  DeleteTemporaryFiles(realFolder.wstring(), {(realFolder / "file.tmp").wstring()});
  EXPECT_EQ(ReadFile(target / "keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(realFolder));
}

}  // namespace
