// The install worker on real payloads, real files in a fresh machine root
// and the real journal: the log lines the page shows, the per-kind
// treatment of payload entries, and the rollback that leaves the machine
// exactly as it was whatever point of the extraction fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "app/install_settings.h"
#include "app/languages.h"
#include "engine/install_steps.h"
#include "engine/install_worker.h"
#include "payload/payload_builder.h"
#include "payload/uninstall_log.h"
#include "platform/file_access.h"
#include "platform/text.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using qvtest::FileSpec;

// Everything below `root`: relative path -> kind, permission bits and, for a
// file, its content; for a link, its target.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
    std::string entry;
    if (S_ISDIR(info.st_mode)) {
      entry = std::string("folder ") + mode;
    } else if (S_ISLNK(info.st_mode)) {
      entry = "link -> " + fs::read_symlink(it->path()).string();
    } else {
      std::ifstream in(it->path().string(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      entry = std::string("file ") + mode + " " + content.str();
    }
    entries[it->path().lexically_relative(root).string()] = entry;
  }
  return entries;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The page as the worker sees it: the log as text (separators as
// "[title]"), the status line and the bar. Its message pump can be made to
// fail once, at a chosen call, to break the extraction at that point.
class RecordingView : public ProgressView {
 public:
  void AppendLog(std::wstring_view text, bool asSeparator) override {
    if (failOnFailedLine && text.find(L"Failed") != std::wstring_view::npos) throw std::runtime_error("view broken");
    log += text.empty() || asSeparator ? L"[" + std::wstring(text) + L"]\r\n" : std::wstring(text);
  }
  void SetStatus(std::wstring_view text) override { status = text; }
  void SetStatusPath(std::wstring_view text) override {
    status = text;
    ++statusPaths;
  }
  void ShowProgress() override { progress.assign(1, "shown"); }
  void SetProgress(std::uint64_t done, std::uint64_t total) override {
    progress.push_back(std::to_string(done) + "/" + std::to_string(total));
  }
  void DrainMessages() override {
    if (++drains == failAtDrain) throw std::runtime_error("injected failure");
  }

  // The log's lines, `root` taken out of the paths.
  std::vector<std::string> Lines(const fs::path& root) const {
    std::string text = platform::ToUtf8(log);
    for (std::size_t at; (at = text.find(root.string())) != std::string::npos;) text.erase(at, root.string().size());
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    const std::size_t tail = text.rfind("\r\n");
    const std::string rest = tail == std::string::npos ? text : text.substr(tail + 2);
    if (!rest.empty()) lines.push_back(rest);
    return lines;
  }
  std::string Status(const fs::path& root) const {
    std::string text = platform::ToUtf8(status);
    for (std::size_t at; (at = text.find(root.string())) != std::string::npos;) text.erase(at, root.string().size());
    return text;
  }

  std::wstring log;
  std::wstring status;
  int statusPaths = 0;
  std::vector<std::string> progress;
  int drains = 0;
  int failAtDrain = 0;
  bool failOnFailedLine = false;
};

// The steps around the payload: the temporary folder is the machine's own;
// the later steps answer as told and record how they were called.
class ScriptedSteps : public InstallSteps {
 public:
  bool CreateTemporaryFolderName(InstallSettings& settings, std::wstring& errorText) override {
    calls.push_back("temporary folder");
    if (!temporaryOk) {
      errorText = L"00000000 (GetTempPath)";
      return false;
    }
    return system_.CreateTemporaryFolderName(settings, errorText);
  }
  void DeleteTemporaryFiles(const std::wstring& folder, const std::vector<std::wstring>& files) override {
    calls.push_back("delete temporary files");
    for (const std::wstring& file : files) {
      temporaryFiles.push_back(Shown(file));
      temporaryFilesExisted.push_back(fs::exists(fs::path(file)));
    }
    system_.DeleteTemporaryFiles(folder, files);
  }
  bool CreateShortcuts(const std::wstring& main, const std::wstring& uninstaller, InstallSettings&) override {
    calls.push_back("shortcuts " + Shown(main) + " " + Shown(uninstaller));
    return shortcutsOk;
  }
  bool WriteUninstallRegistration(const std::wstring& main, const std::wstring& uninstaller,
                                  InstallSettings&) override {
    calls.push_back("uninstall registration " + Shown(main) + " " + Shown(uninstaller));
    return registryOk;
  }
  void RecordInstalledProgramPath(const std::wstring& main) override {
    calls.push_back("installed program path " + Shown(main));
  }
  bool RunProductRegistration(const std::wstring& main, InstallSettings&) override {
    calls.push_back("registration run " + Shown(main));
    return registered;
  }

  bool temporaryOk = true;
  bool shortcutsOk = true;
  bool registryOk = true;
  bool registered = true;
  std::vector<std::string> calls;
  std::vector<std::string> temporaryFiles;
  std::vector<bool> temporaryFilesExisted;
  fs::path root;  // taken out of the paths recorded

 private:
  std::string Shown(const std::wstring& path) const {
    std::string text = platform::ToUtf8(path);
    return text.rfind(root.string(), 0) == 0 ? text.substr(root.string().size()) : text;
  }
  SystemInstallSteps system_;
};

class InstallWorkerTest : public qvtest::PayloadRootTest {
 protected:
  void SetUp() override {
    PayloadRootTest::SetUp();
    SetCurrentLanguage(kEnglish);
    if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
    unsetenv("TMPDIR");
    fs::create_directories(InRoot("/tmp"));
    ::chmod(InRoot("/tmp").c_str(), 01777);
    steps_.root = Root();
    settings_.InstallFolder = Install().wstring();
    settings_.ShortcutFolder = InRoot("/usr/local/share/applications/Quorvane/Tessorand 5").wstring();
  }
  void TearDown() override {
    if (savedTmp_)
      setenv("TMPDIR", savedTmp_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    SetCurrentLanguage(kFrench);
    PayloadRootTest::TearDown();
  }

  bool Run(const std::vector<FileSpec>& files, RecordingView& view) {
    payload_ = qvtest::BuildPayload(files);
    return RunPayload(view);
  }
  bool RunPayload(RecordingView& view) {
    ProductInstallWorker worker(settings_, steps_, [this] { return qv::imemstream(payload_.data(), payload_.size()); });
    const bool result = worker.Install(view);
    unrestored_ = worker.UnrestoredBackups();
    return result;
  }
  std::vector<std::string> Lines(const RecordingView& view) const { return view.Lines(Root()); }

  // The five files of a product: the third one is damaged in the payload
  // (its stored CRC-32 is wrong) when `damagedThird` is set.
  std::vector<FileSpec> FiveFiles(bool damagedThird) const {
    std::vector<FileSpec> files = {
        {L"C:\\build\\Tessorand.exe", L"<InstallPath>", qvtest::NoiseBytes(9000, 1), 1, std::nullopt},
        {L"C:\\build\\fr.dat", L"<InstallPath>\\Lang", "langue", 0, std::nullopt},
        {L"C:\\build\\third.dat", L"<InstallPath>\\Data\\Deep", qvtest::NoiseBytes(20000, 3), 0, std::nullopt},
        {L"C:\\build\\four.dat", L"<InstallPath>\\New\\Sub", "four", 4, std::nullopt},
        {L"C:\\build\\Uninstall.exe", L"<InstallPath>", "uninstaller", 2, std::nullopt},
    };
    if (damagedThird) files[2].crc = 0x12345678;
    return files;
  }

  // An older installation: some of the five files in older versions, a
  // read-only log, a file of the user's.
  void OlderInstallation() {
    WriteFile(Install() / "Tessorand.exe", "old program");
    ::chmod((Install() / "Tessorand.exe").c_str(), 0555);
    WriteFile(Install() / "Data/Deep/third.dat", "old third");
    ::chmod((Install() / "Data/Deep/third.dat").c_str(), 0640);
    WriteFile(Install() / "Uninstall.ulog", "old log");
    ::chmod((Install() / "Uninstall.ulog").c_str(), 0444);
    WriteFile(Install() / "Data/notes.txt", "the user's");
    fs::create_symlink("Tessorand.exe", Install() / "current");
  }

  InstallSettings settings_;
  ScopedSettings current_{settings_};
  ScriptedSteps steps_;
  std::string payload_;
  std::vector<std::wstring> unrestored_;
  std::optional<std::string> savedTmp_;
};

TEST_F(InstallWorkerTest, ANormalInstallationWritesTheLinesOfThePage) {
  settings_.InstallFolder = InRoot("/opt/Quorvane/Tessorand 5").wstring();
  RecordingView view;
  ASSERT_TRUE(Run({{L"Tessorand.exe", L"<InstallPath>", "program", 1, std::nullopt},
                   {L"fr.dat", L"<InstallPath>\\Lang", "langue", 0, std::nullopt},
                   {L"Uninstall.exe", L"<InstallPath>", "uninstaller", 2, std::nullopt}},
                  view));
  EXPECT_THAT(Lines(view), ElementsAre("[]", "Preparing Installation...OK",
                                       "Copying File  \"/opt/Quorvane/Tessorand 5/Tessorand.exe\"...OK",
                                       "Copying File  \"/opt/Quorvane/Tessorand 5/Lang/fr.dat\"...OK",
                                       "Copying File  \"/opt/Quorvane/Tessorand 5/Uninstall.exe\"...OK",
                                       "Shortcuts Creation...OK", "Registry Data Writing...OK",
                                       "Installation Data Writing...OK"));
  EXPECT_EQ(view.Status(Root()), "Click on 'Next' to continue.");
  EXPECT_EQ(view.statusPaths, 3) << "each file is shown as a path";
  EXPECT_EQ(view.progress.front(), "shown");
  const std::string last = view.progress.back();
  EXPECT_EQ(last.substr(0, last.find('/')), last.substr(last.find('/') + 1)) << "the bar ends full";
  EXPECT_THAT(steps_.calls,
              ElementsAre("temporary folder",
                          "shortcuts /opt/Quorvane/Tessorand 5/Tessorand.exe /opt/Quorvane/Tessorand 5/Uninstall.exe",
                          "uninstall registration /opt/Quorvane/Tessorand 5/Tessorand.exe "
                          "/opt/Quorvane/Tessorand 5/Uninstall.exe",
                          "installed program path /opt/Quorvane/Tessorand 5/Tessorand.exe",
                          "registration run /opt/Quorvane/Tessorand 5/Tessorand.exe", "delete temporary files"));
  EXPECT_EQ(view.MainProgramPath, InRoot("/opt/Quorvane/Tessorand 5/Tessorand.exe").wstring());
  EXPECT_EQ(view.UninstallerPath, InRoot("/opt/Quorvane/Tessorand 5/Uninstall.exe").wstring());
  // The main program and the uninstaller are read-only programs; the other
  // files stay as the extraction wrote them.
  const mode_t data = ModeOf(InRoot("/opt/Quorvane/Tessorand 5/Lang/fr.dat"));
  EXPECT_NE(data & 0200, 0u);
  EXPECT_EQ(data & 0111, 0u);
  const mode_t program = (data & 0444) | ((data & 0444) >> 2);
  EXPECT_EQ(ModeOf(view.MainProgramPath), program);
  EXPECT_EQ(ModeOf(view.UninstallerPath), program);
}

TEST_F(InstallWorkerTest, TheLogIsWrittenBesideTheUninstallerAndCommitsTheJournal) {
  OlderInstallation();
  RecordingView view;
  ASSERT_TRUE(Run(FiveFiles(false), view));
  const fs::path log = Install() / "Uninstall.ulog";
  InstallJournal read;
  ReadUninstallLog(read, log);
  EXPECT_EQ(read.PreviousInstallFolder, Install().wstring());
  std::vector<std::string> records;
  for (const JournalRecord& r : read.PreviousRecords)
    records.push_back(std::to_string(r.Kind) + ":" + std::to_string(r.EntryKind) + ":" + (r.Done ? "1 " : "0 ") +
                      fs::path(r.Path).lexically_relative(Install()).string());
  EXPECT_THAT(records, ElementsAre("1:1:1 Tessorand.exe", "0:-1:1 Lang", "1:0:1 Lang/fr.dat", "1:0:1 Data/Deep/third.dat",
                                   "0:-1:1 New", "0:-1:1 New/Sub", "1:4:1 New/Sub/four.dat", "1:2:1 Uninstall.exe"));
  EXPECT_EQ(ModeOf(log), 0444u);
  EXPECT_TRUE(fs::is_empty(InRoot("/tmp"))) << "backups are deleted, the temporary folder is gone";
  EXPECT_THAT(settings_.Journal.Records, Not(IsEmpty()));
  for (const JournalRecord& r : settings_.Journal.Records) EXPECT_TRUE(r.BackupPath.empty());
}

// The heart of the rollback: a machine root that held an older installation
// looks exactly as before (every path, content, mode, link and folder) after
// a failure in the third of five files.
TEST_F(InstallWorkerTest, AFailureInTheThirdOfFiveFilesLeavesTheMachineExactlyAsItWas) {
  OlderInstallation();
  const auto before = Snapshot(Root());
  RecordingView view;
  EXPECT_FALSE(Run(FiveFiles(true), view));
  EXPECT_EQ(Snapshot(Root()), before);
  EXPECT_THAT(unrestored_, IsEmpty());
  EXPECT_THAT(Lines(view), ElementsAre("[]", "Preparing Installation...OK",
                                       "Copying File  /opt/Quorvane/Tessorand/Tessorand.exe...OK",
                                       "Copying File  /opt/Quorvane/Tessorand/Lang/fr.dat...OK",
                                       "Copying File  /opt/Quorvane/Tessorand/Data/Deep/third.dat...Failed"));
  EXPECT_EQ(view.Status(Root()), "Installation failed (Error Code 3).");
  EXPECT_THAT(settings_.Journal.Records, IsEmpty());
  EXPECT_THAT(steps_.calls, ElementsAre("temporary folder", "delete temporary files"));
}

// Nothing is lost: wherever the extraction breaks (after its start, after
// any file is announced, during any chunk, after any file is done, at its
// end), every file that was there is back in its place and no backup is
// left. The run after the last breaking point installs.
TEST_F(InstallWorkerTest, AFailureAtAnyPointOfTheExtractionLosesNothing) {
  OlderInstallation();
  const auto before = Snapshot(Root());
  const std::vector<FileSpec> files = FiveFiles(false);
  int failures = 0;
  for (int point = 1;; ++point) {
    SCOPED_TRACE(point);
    RecordingView view;
    view.failAtDrain = point;
    settings_.Journal = InstallJournal();
    if (Run(files, view)) break;
    ++failures;
    EXPECT_EQ(view.Status(Root()), "Installation failed (Error Code 7).");
    EXPECT_THAT(Lines(view).back(), HasSubstr("Failed"));
    ASSERT_EQ(Snapshot(Root()), before);
    ASSERT_THAT(unrestored_, IsEmpty());
  }
  EXPECT_GT(failures, 15) << "begin, progress, five files, end";
  EXPECT_EQ(ReadFile(Install() / "Data/Deep/third.dat"), qvtest::NoiseBytes(20000, 3));
}

// Even an error that breaks out of the failure report (the view itself
// fails) leaves the machine as it was before it reaches the caller.
TEST_F(InstallWorkerTest, AnErrorThatEscapesTheExtractionIsUndoneFirst) {
  OlderInstallation();
  const auto before = Snapshot(Root());
  std::vector<FileSpec> files = {{L"helper.bin", L"<Temporary>", "helper", 5, std::nullopt}};
  for (const FileSpec& file : FiveFiles(true)) files.push_back(file);
  RecordingView view;
  view.failOnFailedLine = true;
  EXPECT_THROW(Run(files, view), std::runtime_error);
  EXPECT_EQ(Snapshot(Root()), before);
  EXPECT_THAT(steps_.calls, ElementsAre("temporary folder", "delete temporary files"));
}

// A file that is there but cannot be backed up (the temporary directory is
// gone) is not overwritten: the installation fails before it.
TEST_F(InstallWorkerTest, AFileThatCannotBeBackedUpStopsTheInstallationBeforeItIsTouched) {
  OlderInstallation();
  setenv("TMPDIR", InRoot("/var/tmp-missing").c_str(), 1);
  steps_.temporaryOk = true;
  const auto before = Snapshot(Root());
  RecordingView view;
  EXPECT_FALSE(Run(FiveFiles(false), view));
  EXPECT_EQ(Snapshot(Root()), before);
  EXPECT_THAT(Lines(view).back(), "Copying File  /opt/Quorvane/Tessorand/Tessorand.exe...Failed");
  EXPECT_EQ(view.Status(Root()), "Installation failed (Error Code 2:00000002).");
}

// A folder that cannot be created (a file stands in its place) fails the
// file, and everything before it is undone.
TEST_F(InstallWorkerTest, AFolderThatCannotBeCreatedIsUndoneWithTheRest) {
  OlderInstallation();
  WriteFile(Install() / "New", "a file where a folder should be");
  const auto before = Snapshot(Root());
  RecordingView view;
  EXPECT_FALSE(Run(FiveFiles(false), view));
  EXPECT_EQ(Snapshot(Root()), before);
  EXPECT_THAT(Lines(view).back(), "Copying File  /opt/Quorvane/Tessorand/New/Sub/four.dat...Failed");
  EXPECT_THAT(view.Status(Root()), HasSubstr("Installation failed (Error Code 1:"));
}

TEST_F(InstallWorkerTest, AnUnreadablePayloadWritesNothing) {
  const auto before = Snapshot(Root());
  payload_ = "BZh91AY&SY this is not a payload";
  RecordingView view;
  EXPECT_FALSE(RunPayload(view));
  EXPECT_THAT(Lines(view), ElementsAre("[]", "Preparing Installation...Failed"));
  EXPECT_EQ(view.Status(Root()), "Installation failed (Error Code 4).");
  EXPECT_EQ(Snapshot(Root()), before);
}

TEST_F(InstallWorkerTest, NothingStartsWithoutAnInstallationFolderOrATemporaryFolder) {
  const struct {
    const char* name;
    std::wstring folder;
    bool temporaryOk;
    std::string status;
    std::vector<std::string> calls;
  } rows[] = {
      {"no folder", L"", true, "Installation failed (Error Code 2:00000016).", {}},
      {"a relative folder", L"opt/Tessorand", true, "Installation failed (Error Code 2:00000016).", {}},
      {"no temporary folder", Install().wstring(), false, "Installation failed (Error Code 00000000 (GetTempPath)).",
       {"temporary folder"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    settings_.InstallFolder = row.folder;
    steps_.temporaryOk = row.temporaryOk;
    steps_.calls.clear();
    const auto before = Snapshot(Root());
    RecordingView view;
    EXPECT_FALSE(Run(FiveFiles(false), view));
    EXPECT_THAT(Lines(view), ElementsAre("[]", row.status));
    EXPECT_EQ(view.Status(Root()), row.status);
    EXPECT_THAT(view.progress, IsEmpty());
    EXPECT_EQ(steps_.calls, row.calls);
    EXPECT_EQ(Snapshot(Root()), before);
  }
}

// Steps after the extraction that fail show "Failed" and the installation
// stands; without an uninstaller there is no log.
TEST_F(InstallWorkerTest, LaterStepsThatFailDoNotUndoTheInstallation) {
  steps_.shortcutsOk = false;
  steps_.registered = false;
  RecordingView view;
  ASSERT_TRUE(Run({{L"Tessorand.exe", L"<InstallPath>", "program", 1, std::nullopt}}, view));
  EXPECT_THAT(Lines(view), ElementsAre("[]", "Preparing Installation...OK",
                                       "Copying File  /opt/Quorvane/Tessorand/Tessorand.exe...OK",
                                       "Shortcuts Creation...Failed", "Registry Data Writing...Failed",
                                       "Installation Data Writing...Failed"));
  EXPECT_EQ(view.Status(Root()), "Click on 'Next' to continue.");
  EXPECT_TRUE(fs::exists(Install() / "Tessorand.exe"));
  EXPECT_FALSE(fs::exists(Install() / "Uninstall.ulog"));
  EXPECT_EQ(view.UninstallerPath, L"");
}

TEST_F(InstallWorkerTest, WithoutShortcutsThereIsNoShortcutLine) {
  settings_.CreateMenuShortcut = false;
  settings_.CreateDesktopShortcut = false;
  RecordingView view;
  ASSERT_TRUE(Run({{L"Uninstall.exe", L"<InstallPath>", "u", 2, std::nullopt}}, view));
  EXPECT_THAT(Lines(view), ElementsAre("[]", "Preparing Installation...OK",
                                       "Copying File  /opt/Quorvane/Tessorand/Uninstall.exe...OK",
                                       "Registry Data Writing...OK", "Installation Data Writing...OK"));
  EXPECT_THAT(steps_.calls, Not(::testing::Contains(HasSubstr("shortcuts"))));
}

// Entry kinds the installer does not know are ordinary files.
TEST_F(InstallWorkerTest, AnUnknownKindIsWrittenAndJournalledAsAnOrdinaryFile) {
  WriteFile(Install() / "plugin.dat", "older plugin");
  RecordingView view;
  ASSERT_TRUE(Run({{L"plugin.dat", L"<InstallPath>", "plugin", 9, std::nullopt},
                   {L"Uninstall.exe", L"<InstallPath>", "u", 2, std::nullopt}},
                  view));
  EXPECT_EQ(ReadFile(Install() / "plugin.dat"), "plugin");
  EXPECT_EQ(Lines(view)[2], "Copying File  /opt/Quorvane/Tessorand/plugin.dat...OK");
  InstallJournal read;
  ReadUninstallLog(read, Install() / "Uninstall.ulog");
  ASSERT_EQ(read.PreviousRecords.size(), 2u);
  EXPECT_EQ(read.PreviousRecords[0].Path, (Install() / "plugin.dat").wstring());
  EXPECT_EQ(read.PreviousRecords[0].EntryKind, 0);
}

// An update skips the files meant for a first installation, silently; every
// other state writes them.
TEST_F(InstallWorkerTest, AnUpdateSkipsFirstInstallOnlyFilesWithoutALine) {
  for (const PreviousInstallState state :
       {PreviousInstallState::None, PreviousInstallState::Same, PreviousInstallState::Older}) {
    SCOPED_TRACE(static_cast<int>(state));
    fs::remove_all(Install());
    settings_.PreviousInstallState = state;
    settings_.Journal = InstallJournal();
    RecordingView view;
    ASSERT_TRUE(Run({{L"settings.ini", L"<InstallPath>", "defaults", 4, std::nullopt}, {L"Uninstall.exe", L"<InstallPath>", "u", 2, std::nullopt}},
                    view));
    const bool written = state != PreviousInstallState::Older;
    EXPECT_EQ(fs::exists(Install() / "settings.ini"), written);
    const std::vector<std::string> lines = Lines(view);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Copying File  /opt/Quorvane/Tessorand/settings.ini...OK"),
              written ? 1 : 0);
    EXPECT_EQ(lines.size(), written ? 7u : 6u);
  }
}

// Temporary files are written into the private temporary folder, never
// journalled, and gone with the folder when the worker ends.
TEST_F(InstallWorkerTest, TemporaryFilesAreWrittenAndGoneAtTheEnd) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "failed installation" : "installation");
    steps_.temporaryFiles.clear();
    steps_.temporaryFilesExisted.clear();
    std::vector<FileSpec> files = {{L"helper.bin", L"<Temporary>", "helper", 5, std::nullopt},
                                   {L"Uninstall.exe", L"<InstallPath>", "u", 2, std::nullopt},
                                   {L"last.dat", L"<InstallPath>", "last", 0, std::nullopt}};
    if (damaged) files[2].crc = 1;
    RecordingView view;
    EXPECT_EQ(Run(files, view), !damaged);
    const std::wstring folder = settings_.TemporaryFolder;
    ASSERT_THAT(steps_.temporaryFiles,
                ElementsAre("/" + (fs::path(folder) / "helper.bin").lexically_relative(Root()).string()));
    EXPECT_THAT(steps_.temporaryFilesExisted, ElementsAre(true)) << "written before the end";
    EXPECT_FALSE(fs::exists(fs::path(folder)));
    EXPECT_THAT(Lines(view)[2], HasSubstr("Copying File  /tmp/quorvane_{"));
    for (const JournalRecord& r : settings_.Journal.Records) EXPECT_THAT(platform::ToUtf8(r.Path), Not(HasSubstr("helper")));
    EXPECT_TRUE(fs::is_empty(InRoot("/tmp")));
    fs::remove_all(Install());
    settings_.Journal = InstallJournal();
  }
}

class SharedDataTest : public InstallWorkerTest {
 protected:
  fs::path Shared() const { return Install() / "Shared/shared.dat"; }
  std::vector<FileSpec> Files(bool damagedLast) const {
    std::vector<FileSpec> files = {{L"shared.dat", L"<InstallPath>\\Shared", "payload's shared data", 3, std::nullopt},
                                   {L"Uninstall.exe", L"<InstallPath>", "u", 2, std::nullopt}};
    if (damagedLast) files[1].crc = 1;
    return files;
  }
  bool UsersMayWrite(const fs::path& path) const {
    std::error_code ec;
    const std::optional<platform::UsersAccess> access = platform::ReadUsersAccess(path, ec);
    return access && access->read && access->write;
  }
  bool CanGrant() {
    const fs::path probe = InRoot("/probe");
    WriteFile(probe, "");
    std::error_code ec;
    const bool ok = platform::GrantUsersAccess(probe, platform::access::FileGenericRead, 0, ec);
    fs::remove(probe);
    return ok;
  }
};

// A shared data file that is there is kept as it is (no line, not
// overwritten), backed up by copy, opened to the users group, and restored
// unchanged by a rollback.
TEST_F(SharedDataTest, AnExistingFileIsKeptBackedUpByCopyAndRestoredUnchanged) {
  WriteFile(Shared(), "the user's own data");
  ::chmod(Shared().c_str(), 0600);
  const auto before = Snapshot(Root());

  RecordingView view;
  ASSERT_TRUE(Run(Files(false), view));
  EXPECT_EQ(ReadFile(Shared()), "the user's own data");
  EXPECT_THAT(Lines(view), Not(::testing::Contains(HasSubstr("shared.dat"))));
  if (CanGrant()) {
    EXPECT_TRUE(UsersMayWrite(Shared()));
  }
  InstallJournal read;
  ReadUninstallLog(read, Install() / "Uninstall.ulog");
  ASSERT_FALSE(read.PreviousRecords.empty());
  EXPECT_EQ(read.PreviousRecords.front().Path, Shared().wstring());
  EXPECT_EQ(read.PreviousRecords.front().EntryKind, 3);
  EXPECT_TRUE(read.PreviousRecords.front().Done);

}

TEST_F(SharedDataTest, ARollbackPutsTheCopyBackUnchanged) {
  WriteFile(Shared(), "the user's own data");
  ::chmod(Shared().c_str(), 0600);
  const auto before = Snapshot(Root());
  RecordingView view;
  EXPECT_FALSE(Run(Files(true), view));
  EXPECT_EQ(Snapshot(Root()), before);
  EXPECT_FALSE(UsersMayWrite(Shared())) << "the copy carries the file as it was before the grant";
}

TEST_F(SharedDataTest, AMissingFileIsWrittenAndOpenedToUsers) {
  RecordingView view;
  ASSERT_TRUE(Run(Files(false), view));
  EXPECT_EQ(ReadFile(Shared()), "payload's shared data");
  EXPECT_THAT(Lines(view)[2], "Copying File  /opt/Quorvane/Tessorand/Shared/shared.dat...OK");
  if (CanGrant()) {
    EXPECT_TRUE(UsersMayWrite(Shared()));
  }
}

// On a later installation a shared file the previous one installed is not
// written again, even when it is gone: it belongs to the users now.
TEST_F(SharedDataTest, AFileThePreviousInstallationInstalledIsLeftToTheUsers) {
  JournalRecord previous;
  previous.Kind = static_cast<std::int32_t>(JournalRecordKind::FileInstalled);
  previous.Path = Shared().wstring();
  previous.Done = true;
  previous.EntryKind = 3;
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    fs::remove_all(Install());
    if (present) WriteFile(Shared(), "edited by a user");
    settings_.PreviousInstallState = PreviousInstallState::Same;
    settings_.Journal = InstallJournal();
    settings_.Journal.PreviousRecords = {previous};
    RecordingView view;
    ASSERT_TRUE(Run(Files(false), view));
    EXPECT_EQ(fs::exists(Shared()), present);
    if (present) {
      EXPECT_EQ(ReadFile(Shared()), "edited by a user");
    }
    EXPECT_THAT(Lines(view), Not(::testing::Contains(HasSubstr("shared.dat"))));
  }
}

}  // namespace
