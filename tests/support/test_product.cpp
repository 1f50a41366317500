// A stand-in for the installed product, for tests that start it as a real
// process. It writes how it was started to the file named by
// QV_TEST_PRODUCT_RECORD, one "key=value" line each:
//   arg=<each argument, the program first>
//   cwd=<working folder>
//   mutex=free|held      whether it could take the installer mutex
//   nice=<n>             its nice value
//   fd=<n>               each descriptor open when it started
// then ends with the exit code in QV_TEST_PRODUCT_EXIT (default 0). While
// it runs it holds a count of the product-instance counter, as the real
// product does.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/install_settings.h"
#include "app/product_instance.h"
#include "platform/named_mutex.h"

namespace {

// The descriptors open now, as received from the program that started this one.
std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> names;
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return names;
  while (const dirent* entry = ::readdir(fds)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && std::atoi(name.c_str()) != ::dirfd(fds)) names.push_back(name);
  }
  ::closedir(fds);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> inherited = OpenDescriptors();
  const ProductInstanceHold running = HoldProductInstance();
  const char* recordFile = std::getenv("QV_TEST_PRODUCT_RECORD");
  if (recordFile != nullptr) {
    std::ofstream record(recordFile, std::ios::trunc);
    for (int i = 0; i < argc; ++i) record << "arg=" << argv[i] << "\n";
    char cwd[4096];
    record << "cwd=" << (::getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
    {
      platform::NamedMutex mutex(InstallerMutexName);
      record << "mutex=" << (mutex.TryTake() ? "free" : "held") << "\n";
    }
    errno = 0;
    record << "nice=" << ::getpriority(PRIO_PROCESS, 0) << "\n";
    for (const std::string& fd : inherited) record << "fd=" << fd << "\n";
  }
  const char* exitCode = std::getenv("QV_TEST_PRODUCT_EXIT");
  return exitCode != nullptr ? std::atoi(exitCode) : 0;
}
