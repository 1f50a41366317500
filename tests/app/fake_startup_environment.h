#pragma once
// A StartupEnvironment for tests: answers from its fields and records every
// call, in order, as a short line ("CountRunningInstances", "ShowFatalError
// 170", "ReadUninstallLog none"...).

#include <deque>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "app/application_name.h"
#include "app/startup_environment.h"
#include "platform/dialog.h"

namespace qvtest {

struct FramedBox {
  std::wstring text;
  std::wstring caption;  // the application name when the box was shown
  unsigned flags = 0;
};

class FakeStartupEnvironment : public StartupEnvironment {
 public:
  bool ProcessorCheckPassed() override {
    Record("ProcessorCheckPassed");
    return processorPassed;
  }
  // Takes the real mutex unless told that another program holds it.
  bool TakeInstallerMutex(platform::NamedMutex& mutex) override {
    Record("TakeInstallerMutex");
    return mutexFree && mutex.TryTake();
  }
  LanguageCode DetectLanguage() override {
    Record("DetectLanguage");
    return detectedLanguage;
  }
  std::optional<platform::RegValue> ReadRememberedLanguage() override {
    Record("ReadRememberedLanguage");
    return rememberedLanguage;
  }
  bool IsUserAdministrator() override {
    Record("IsUserAdministrator");
    return administrator;
  }
  std::uint32_t CountRunningInstances() override {
    Record("CountRunningInstances");
    if (runningCounts.empty()) return 1;
    const std::uint32_t count = runningCounts.front();
    if (runningCounts.size() > 1) runningCounts.pop_front();  // the last count stays
    return count;
  }
  PreviousInstallation DetectPreviousInstallation() override {
    Record("DetectPreviousInstallation");
    return previous;
  }
  std::optional<boost::filesystem::path> FindPreviousUninstallLog() override {
    Record("FindPreviousUninstallLog");
    return previousLog;
  }
  // As the real reader: the previous folders are emptied first, then taken
  // from the log when it names existing folders.
  void ReadUninstallLog(const std::optional<boost::filesystem::path>& log, InstallJournal& journal) override {
    Record("ReadUninstallLog " + (log ? log->string() : std::string("none")));
    journal.PreviousInstallFolder.clear();
    journal.PreviousShortcutFolder.clear();
    if (!log) return;
    journal.PreviousInstallFolder = logInstallFolder;
    journal.PreviousShortcutFolder = logShortcutFolder;
  }
  void RunWizard() override { Record("RunWizard"); }
  void ShowFatalError(std::uint32_t code) override {
    std::ostringstream line;
    line << "ShowFatalError " << code;
    Record(line.str());
  }
  int MessageBox(std::wstring_view text, unsigned flags) override {
    Record("MessageBox");
    boxes.push_back({std::wstring(text), ApplicationName(), flags});
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<boost::filesystem::path> SpecialFolder(int csidl) override {
    std::ostringstream line;
    line << "SpecialFolder 0x" << std::hex << csidl;
    Record(line.str());
    const auto found = folders.find(csidl);
    if (found == folders.end()) return std::nullopt;
    return found->second;
  }

  // Answers.
  bool processorPassed = true;
  bool mutexFree = true;
  LanguageCode detectedLanguage = 1;
  std::optional<platform::RegValue> rememberedLanguage;
  bool administrator = true;
  std::deque<std::uint32_t> runningCounts;
  PreviousInstallation previous;
  std::optional<boost::filesystem::path> previousLog;
  std::wstring logInstallFolder;
  std::wstring logShortcutFolder;
  std::deque<int> answers;
  std::map<int, boost::filesystem::path> folders;

  // What happened.
  std::vector<std::string> calls;
  std::vector<FramedBox> boxes;

 private:
  void Record(const std::string& call) { calls.push_back(call); }
};

}  // namespace qvtest
