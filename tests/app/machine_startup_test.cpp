// Start-up against the machine's own services: the installer mutex, the
// product-instance counter, the administrator test and the detection of a
// previous installation, with real processes. The start-up runs in forked
// children, since the counter and the installed program path are made once
// per process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "app/install_app.h"
#include "app/product_instance.h"
#include "app/startup_environment.h"
#include "app/version_resource.h"
#include "payload/uninstall_log.h"
#include "platform/dialog.h"
#include "platform/processor.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/locale_environment.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using qvtest::LingeringChild;

const std::string kSetup = "InstallTessorand5.01a";
const std::string kCloseProduct = "You should close 'Tessorand' before continuing Installation.";

// The machine's start-up services with the wizard replaced by `wizard`.
// The processor answers the processor check itself: the process start of
// the setup program does not run in a test program.
class MachineEnvironment : public SystemStartupEnvironment {
 public:
  explicit MachineEnvironment(std::function<void()> wizard) : wizard_(std::move(wizard)) {}
  bool ProcessorCheckPassed() override { return platform::ProcessorSupportsSse2(); }
  void RunWizard() override {
    if (wizard_) wizard_();
  }

 private:
  std::function<void()> wizard_;
};

// Message boxes answered by a callback, their texts kept.
class AnsweringBoxes : public platform::MessageBoxBackend {
 public:
  explicit AnsweringBoxes(std::function<int()> answer) : answer_(std::move(answer)) {}
  int Show(std::wstring_view text, std::wstring_view, unsigned) override {
    texts.emplace_back(text);
    return answer_();
  }
  std::vector<std::wstring> texts;

 private:
  std::function<int()> answer_;
};

// The product's hold in a child process; each child has its own copy.
ProductInstanceHold* productHold = nullptr;

std::unique_ptr<LingeringChild> RunningProduct() {
  return std::make_unique<LingeringChild>(
      [] {
        productHold = new ProductInstanceHold();
        return std::string(productHold->Held() ? "running" : "not counted");
      },
      [] { delete productHold; });
}

// A setup program's start-up in a child process that waits for the parent's
// start signal, so that several start at the same moment. It reports one
// line: "wizard" when it reached the wizard, where it stays until told to
// end (its application object is then destroyed) or killed; otherwise
// "box: " and the text of the box that ended it.
class StartingSetup {
 public:
  explicit StartingSetup(int startSignal) {
    int up[2];
    int down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      char start;
      if (::read(startSignal, &start, 1) != 1) ::_exit(3);
      AnsweringBoxes boxes([] { return IDOK; });
      platform::ScopedMessageBoxBackend useBoxes(boxes);
      {
        MachineEnvironment environment([&] {
          qvtest::WriteText(up[1], "wizard\n");
          char go;
          if (::read(down[0], &go, 1) != 1) ::_exit(4);
        });
        CInstallApp app(environment);
        app.InitInstance();
      }
      if (!boxes.texts.empty()) qvtest::WriteText(up[1], "box: " + platform::ToUtf8(boxes.texts.back()) + "\n");
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    fromChild_ = up[0];
    toChild_ = down[1];
  }
  ~StartingSetup() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(fromChild_);
    ::close(toChild_);
  }
  StartingSetup(const StartingSetup&) = delete;
  StartingSetup& operator=(const StartingSetup&) = delete;

  std::string Line() {
    std::string line;
    char c;
    while (::read(fromChild_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Lets a setup program in its wizard close it and end normally.
  void Close() {
    const char go = 'x';
    EXPECT_EQ(::write(toChild_, &go, 1), 1);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
};

class MachineStartupTest : public qvtest::MachineRootTest {
 protected:
  void SetUp() override {
    MachineRootTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "start-up goes on only for an administrator";
    ::chmod(Root().c_str(), 0755);
  }
  qvtest::ScopedLocaleEnvironment english_{"en_US.UTF-8"};
};

// Two setup programs started at the same moment: exactly one reaches the
// wizard, the other ends with the busy box. When the first has ended, also
// when it was killed, a new start reaches the wizard.
TEST_F(MachineStartupTest, OfTwoSetupProgramsStartedTogetherExactlyOneProceeds) {
  for (const bool killFirst : {false, true}) {
    SCOPED_TRACE(killFirst ? "the first is killed" : "the first ends");
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    auto a = std::make_unique<StartingSetup>(start[0]);
    auto b = std::make_unique<StartingSetup>(start[0]);
    ASSERT_EQ(::write(start[1], "ab", 2), 2);
    const std::string lineA = a->Line();
    const std::string lineB = b->Line();
    const std::string busy = "box: The requested resource is in use.";
    ASSERT_TRUE((lineA == "wizard" && lineB == busy) || (lineA == busy && lineB == "wizard")) << lineA << " / "
                                                                                              << lineB;
    StartingSetup& first = lineA == "wizard" ? *a : *b;
    if (killFirst)
      first.Kill();
    else
      first.Close();

    StartingSetup next(start[0]);
    ASSERT_EQ(::write(start[1], "c", 1), 1);
    EXPECT_EQ(next.Line(), "wizard");
    next.Close();
    ::close(start[0]);
    ::close(start[1]);
  }
}

// While the product runs, every Retry brings the box back; when the product
// ends (or is killed) the next Retry goes on to the wizard. Cancel ends the
// start-up at once.
TEST_F(MachineStartupTest, TheProductRunningAsksAgainAfterEveryRetryUntilItEnds) {
  enum class End { Finish, Kill, Cancel };
  for (const End end : {End::Finish, End::Kill, End::Cancel}) {
    SCOPED_TRACE(static_cast<int>(end));
    const qvtest::ChildReport child = qvtest::RunInChild([end](std::string& report) {
      auto product = RunningProduct();
      if (product->Answer() != "running") return;
      int shown = 0;
      AnsweringBoxes boxes([&] {
        if (end == End::Cancel) return IDCANCEL;
        if (++shown == 3) end == End::Kill ? product->Kill() : static_cast<void>(product->Finish());
        return IDRETRY;
      });
      platform::ScopedMessageBoxBackend useBoxes(boxes);
      bool wizard = false;
      {
        MachineEnvironment environment([&] { wizard = true; });
        CInstallApp app(environment);
        app.InitInstance();
      }
      for (const std::wstring& text : boxes.texts) report += platform::ToUtf8(text) + "\n";
      report += wizard ? "wizard" : "no wizard";
    });
    const std::string box = kCloseProduct + "\n";
    EXPECT_EQ(child.text, end == End::Cancel ? box + "no wizard" : box + box + box + "wizard");
  }
}

// The built setup program, run unattended while a product process runs:
// refused with the close-the-product message; once the product is killed,
// started again, it goes past the check.
TEST_F(MachineStartupTest, TheSetupProgramIsRefusedWhileTheProductRuns) {
  auto product = RunningProduct();
  ASSERT_EQ(product->Answer(), "running");
  std::string output;
  EXPECT_EQ(qvtest::RunProgram(qvtest::BuiltProgram(kSetup), {"--unattended"}, &output), 2);
  EXPECT_THAT(output, HasSubstr(kCloseProduct));
  product->Kill();
  qvtest::RunProgram(qvtest::BuiltProgram(kSetup), {"--unattended"}, &output);
  EXPECT_THAT(output, Not(HasSubstr(kCloseProduct)));
}

// A user who is not root is refused before the product check: even with the
// product running the message is the administrator one, and the refused
// start leaves no count of its own behind.
TEST_F(MachineStartupTest, AUserWhoIsNotRootIsRefusedBeforeAnythingElse) {
  auto product = RunningProduct();
  ASSERT_EQ(product->Answer(), "running");
  std::vector<std::string> before;
  for (fs::directory_iterator it(InRoot("/run/qv")), end; it != end; ++it) before.push_back(it->path().string());
  std::string output;
  EXPECT_EQ(qvtest::RunProgramAsNobody(qvtest::BuiltProgram(kSetup), {"--unattended"}, output), 2);
  EXPECT_THAT(output, HasSubstr("You should have Administrator Rights in order to proceed to Installation."));
  EXPECT_THAT(output, Not(HasSubstr(kCloseProduct)));
  std::vector<std::string> after;
  for (fs::directory_iterator it(InRoot("/run/qv")), end; it != end; ++it) after.push_back(it->path().string());
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  // The lock file of the installer mutex is the only thing it may add.
  after.erase(std::remove(after.begin(), after.end(),
                          InRoot("/run/qv/Global%5C.{5ead623c-dfcd-474d-8e3c-e6978cac039e}").string()),
              after.end());
  before.erase(std::remove(before.begin(), before.end(),
                           InRoot("/run/qv/Global%5C.{5ead623c-dfcd-474d-8e3c-e6978cac039e}").string()),
               before.end());
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs::exists(platform::RegistryDatabasePath()));
}

// Start-up over an earlier installation: the state and version from the
// installed program, the folders from its uninstall log for an older
// version, the defaults for a newer one even though its log exists.
TEST_F(MachineStartupTest, StartUpTakesThePreviousInstallationIntoAccount) {
  const fs::path folder = InRoot("/srv/Custom Tessorand");
  const fs::path menu = InRoot("/usr/local/share/applications/Custom Menu");
  fs::create_directories(folder);
  fs::create_directories(menu);
  const fs::path program = folder / "Tessorand";
  std::error_code ec;
  {
    auto key = platform::RegistryKey::Create(L"Software\\Quorvane", nullptr, ec);
    ASSERT_TRUE(key) << ec.message();
    ASSERT_TRUE(key->SetValue(L"Tessorand 5 Path", platform::RegValue::FromString(program.wstring()), ec));
    auto uninstall = platform::RegistryKey::Create(
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5", nullptr, ec);
    ASSERT_TRUE(uninstall) << ec.message();
    ASSERT_TRUE(uninstall->SetValue(L"UninstallString",
                                    platform::RegValue::FromString((folder / "Uninstall").wstring()), ec));
  }
  {
    InstallJournal journal;
    ASSERT_TRUE(WriteUninstallLog(journal, folder / "Uninstall.ulog", folder.wstring(), menu.wstring()));
  }
  const std::wstring defaultFolder = InRoot("/opt/Quorvane/Tessorand 5").wstring();
  const std::wstring defaultMenu = InRoot("/usr/local/share/applications/Quorvane/Tessorand 5").wstring();
  struct Row {
    std::uint64_t version;
    PreviousInstallState state;
    std::uint64_t previousVersion;
    std::wstring text;
    std::wstring installFolder;
    std::wstring shortcutFolder;
  };
  const Row rows[] = {
      {0x0005000000010003, PreviousInstallState::Older, 0x0005000000010003, L"Tessorand 5.01", folder.wstring(),
       menu.wstring()},
      {0x0005000000010006, PreviousInstallState::Same, 0, L"", folder.wstring(), menu.wstring()},
      {0x0005000000010007, PreviousInstallState::Newer, 0, L"Tessorand 5.01", defaultFolder, defaultMenu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    VersionResource resource;
    FixedFileInfo fixed;
    fixed.fileVersion = row.version;
    resource.fixed = fixed;
    resource.translations = {{0x0409, 1200}};
    resource.stringTables = {{L"040904b0", {{L"ProductName", L"Tessorand"}, {L"ProductVersion", L"5.01"}}}};
    WriteFile(program, "program");
    ASSERT_TRUE(platform::WriteResources(
        program, {{platform::restype::Version, platform::resname::Version, 0x0409, *BuildVersionResource(resource)}},
        ec));
    const qvtest::ChildReport child = qvtest::RunInChild([](std::string& report) {
      MachineEnvironment environment({});
      CInstallApp app(environment);
      app.InitInstance();
      const InstallSettings& s = app.Settings();
      report = std::to_string(static_cast<int>(s.PreviousInstallState)) + "|" + std::to_string(s.PreviousVersion) +
               "|" + platform::ToUtf8(s.PreviousVersionText) + "|" + platform::ToUtf8(s.InstallFolder) + "|" +
               platform::ToUtf8(s.ShortcutFolder);
    });
    EXPECT_EQ(child.text, std::to_string(static_cast<int>(row.state)) + "|" + std::to_string(row.previousVersion) +
                              "|" + platform::ToUtf8(row.text) + "|" + platform::ToUtf8(row.installFolder) + "|" +
                              platform::ToUtf8(row.shortcutFolder));
  }
  // With the installed program gone there is no previous installation,
  // and its log is not read.
  fs::remove(program);
  const qvtest::ChildReport child = qvtest::RunInChild([](std::string& report) {
    MachineEnvironment environment({});
    CInstallApp app(environment);
    app.InitInstance();
    report = std::to_string(static_cast<int>(app.Settings().PreviousInstallState)) + "|" +
             platform::ToUtf8(app.Settings().InstallFolder);
  });
  EXPECT_EQ(child.text, "0|" + platform::ToUtf8(defaultFolder));
}

}  // namespace
