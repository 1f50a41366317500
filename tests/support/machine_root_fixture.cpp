/*
 * Implements the machine-root fixture and two helpers that run built programs. The constructor
 * saves any existing QV_MACHINE_ROOT, creates a uniquely named folder under TMPDIR (or /tmp) and
 * points the variable at it. The destructor puts the variable back or unsets it, then deletes the
 * folder. RunProgram builds a shell command line and collects standard output and error through
 * popen.
 */
#include "support/machine_root_fixture.h"

#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace qvtest {
namespace fs = boost::filesystem;

MachineRootTest::MachineRootTest() {
  if (const char* old = std::getenv("QV_MACHINE_ROOT")) {
    hadRoot_ = true;
    savedRoot_ = old;
  }
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = (tmp && *tmp) ? fs::path(tmp) : fs::path("/tmp");
  // unique_path replaces each % with a random hexadecimal digit, so concurrent test runs get
  // separate roots.
  root_ = fs::unique_path(base / "qv-test-%%%%-%%%%-%%%%");
  fs::create_directories(root_);
  setenv("QV_MACHINE_ROOT", root_.c_str(), 1);
}

MachineRootTest::~MachineRootTest() {
  if (hadRoot_)
    setenv("QV_MACHINE_ROOT", savedRoot_.c_str(), 1);
  else
    unsetenv("QV_MACHINE_ROOT");
  boost::system::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

fs::path MachineRootTest::InRoot(const std::string& absolute) const {
  // relative_path drops the leading slash, so "/opt/x" becomes <root>/opt/x instead of replacing
  // the root.
  return root_ / fs::path(absolute).relative_path();
}

void MachineRootTest::WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

std::string MachineRootTest::ReadFile(const fs::path& path) {
  std::ifstream in(path.string(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               std::string* output) {
  std::string command = "'" + program + "'";
  for (const auto& a : args) {
    std::string quoted;
    // Each single quote becomes '\'' which closes the quoting, adds an escaped quote and reopens
    // it. For example, it's is passed as 'it'\''s'.
    for (char c : a) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string collected;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) collected.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = collected;
  // pclose returns -1 when it fails, and a status that is not a normal exit means a signal ended
  // the shell. Both give -1.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string BuiltProgram(const std::string& name) { return std::string(QV_BIN_DIR) + "/" + name; }

}  // namespace qvtest
