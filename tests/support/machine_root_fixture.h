#pragma once
// A fresh, empty machine root for one test: QV_MACHINE_ROOT points at a new
// temporary folder while the test runs, and the folder is removed afterwards.
// The root is set in the constructor, before the members of a derived fixture
// are built, so that objects which resolve locations when they are made (the
// installer mutex of InstallSettings, for one) land inside the root too.

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <string>

namespace qvtest {

class MachineRootTest : public ::testing::Test {
 protected:
  MachineRootTest();
  ~MachineRootTest() override;
  void SetUp() override {}
  void TearDown() override {}

  // The root folder of this test.
  const boost::filesystem::path& Root() const { return root_; }
  // `absolute` ("/opt/x") inside the root.
  boost::filesystem::path InRoot(const std::string& absolute) const;
  // Writes `content` to `path`, creating its parent folders.
  static void WriteFile(const boost::filesystem::path& path, const std::string& content);
  static std::string ReadFile(const boost::filesystem::path& path);

 private:
  boost::filesystem::path root_;
  std::string savedRoot_;
  bool hadRoot_ = false;
};

// Runs a program with arguments; returns its exit status (-1 when it could not
// run or was killed) and collects standard output and error into `output`.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string* output = nullptr);

// The full path of a program built beside the tests (tools, the setup program).
std::string BuiltProgram(const std::string& name);

}  // namespace qvtest
