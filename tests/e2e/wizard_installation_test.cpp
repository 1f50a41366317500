// The setup program's start-up and wizard, run in this process on Qt
// offscreen with the default payload, clicked through as a user would: a
// quick installation, a custom one with a chosen folder and shortcuts, and
// the first page's texts and buttons over a previous installation (the same
// version, an older one, a newer one).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <boost/filesystem.hpp>

#include "support/gui_environment.h"
#include "app/install_app.h"
#include "app/startup_environment.h"
#include "e2e/end_to_end_fixture.h"
#include "e2e/machine_snapshot.h"
#include "engine/install_steps.h"
#include "engine/install_worker.h"
#include "platform/dialog_window.h"
#include "platform/gui_application.h"
#include "platform/text.h"
#include "support/recording_message_box.h"
#include "wizard/install_dlg.h"
#include "wizard/run_wizard.h"
#include "wizard/wizard_ids.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The toolkit's application for the whole test program.
[[maybe_unused]] ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment("e2e_tests"));

// The machine's start-up with the wizard fed the default payload from its
// file (this test program carries none) and clicked by `user` once it shows.
class ClickedWizard : public SystemStartupEnvironment {
 public:
  ClickedWizard(std::string payload, std::function<void(CInstallDlg&)> user)
      : payload_(std::move(payload)), user_(std::move(user)) {}

  // The process start of the setup program, which checks the processor, does
  // not run here.
  bool ProcessorCheckPassed() override { return true; }

  void RunWizard() override {
    SystemInstallSteps steps;
    ProductInstallWorker worker(::Settings(), steps, [this] { return qv::imemstream(payload_.data(), payload_.size()); });
    platform::PostTask([this] {
      auto* frame = dynamic_cast<CInstallDlg*>(platform::DialogWindow::ActiveModal());
      if (frame == nullptr) {
        ADD_FAILURE() << "the wizard did not show";
        return;
      }
      user_(*frame);
      if (!frame->Result()) {
        ADD_FAILURE() << "the wizard is still open after the user's clicks";
        frame->EndDialog(IDCANCEL);
      }
    });
    ::RunWizard(worker);
  }

 private:
  std::string payload_;
  std::function<void(CInstallDlg&)> user_;
};

class WizardInstallationTest : public EndToEndTest {
 protected:
  // Runs start-up with the wizard clicked by `user`; true when the wizard showed.
  bool RunSetup(const std::function<void(CInstallDlg&)>& user) {
    ClickedWizard environment(ReadFile(Release("5.0.1.6") / "Tessorand.payload"), user);
    platform::ScopedMessageBoxBackend scope(boxes);
    CInstallApp app(environment);
    app.InitInstance();
    return app.WizardRan();
  }

  // Next until the progress page, Install, Next to the end page, Exit. The
  // log of the progress page goes to `log`.
  static void InstallAndLeave(CInstallDlg& frame, std::string& log) {
    for (int clicks = 0; frame.CurrentPage != 4 && clicks < 5; ++clicks) ASSERT_TRUE(frame.ClickItem(IDOK));
    ASSERT_EQ(frame.GetItemText(IDOK), L"Install");
    ASSERT_TRUE(frame.ClickItem(IDOK));
    log = platform::ToUtf8(frame.InstallPage().GetItemText(ctl::LogBox));
    ASSERT_TRUE(frame.ClickItem(IDOK));
    ASSERT_EQ(frame.CurrentPage, 5);
    ASSERT_TRUE(frame.ClickItem(IDCANCEL));
  }

  RecordingMessageBoxBackend boxes;
};

TEST_F(WizardInstallationTest, AQuickInstallationThroughThePages) {
  std::string welcome;
  std::string log;
  ASSERT_TRUE(RunSetup([&](CInstallDlg& frame) {
    welcome = platform::ToUtf8(frame.StartPage().GetItemText(ctl::Welcome));
    InstallAndLeave(frame, log);
  }));
  EXPECT_THAT(welcome, HasSubstr("'Tessorand 5.01a' Installation."));
  EXPECT_THAT(log, HasSubstr("Installation Data Writing...OK"));
  EXPECT_THAT(log, Not(HasSubstr("Failed"))) << log;
  EXPECT_THAT(boxes.shown, IsEmpty());

  EXPECT_EQ(ReadFile(MainProgram()), ReadFile(Release("5.0.1.6") / "Tessorand"));
  EXPECT_TRUE(fs::exists(MenuFolder() / "Tessorand 5.01a.desktop"));
  EXPECT_TRUE(fs::exists(DesktopFolder() / "Tessorand 5.01a.desktop"));
  EXPECT_EQ(Query("Software\\Quorvane\\Tessorand 5", "Program"), std::pair(std::string("REG_SZ"), MainProgram().string()));
  const std::vector<std::string> lines = LogLines(InstallFolder());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "// Install Tessorand 5.01a");
  EXPECT_THAT(lines.back(), EndsWith(":06ff:1 -- HKEY_CLASSES_ROOT\\...")) << "the registration run is journalled";
  EXPECT_TRUE(fs::is_empty(InRoot("/tmp")));
}

// The custom installation: the folder typed on the folder page, the desktop
// shortcut left out on the shortcut page.
TEST_F(WizardInstallationTest, ACustomInstallationTakesTheChosenFolderAndShortcuts) {
  const fs::path folder = InRoot("/srv/Tessorand Custom");
  std::string log;
  ASSERT_TRUE(RunSetup([&](CInstallDlg& frame) {
    ASSERT_TRUE(frame.ClickItem(IDOK));
    ASSERT_EQ(frame.CurrentPage, 1);
    ASSERT_TRUE(frame.ModePage().ClickItem(ctl::CustomRadio));
    ASSERT_TRUE(frame.ClickItem(IDOK));
    ASSERT_EQ(frame.CurrentPage, 2);
    frame.PathPage().SetItemText(ctl::FolderEdit, folder.wstring());
    ASSERT_TRUE(frame.ClickItem(IDOK));
    ASSERT_EQ(frame.CurrentPage, 3);
    ASSERT_EQ(frame.ShortcutPage().IsItemChecked(ctl::DesktopCheck), 1);
    ASSERT_TRUE(frame.ShortcutPage().ClickItem(ctl::DesktopCheck));
    InstallAndLeave(frame, log);
  }));
  EXPECT_THAT(log, Not(HasSubstr("Failed"))) << log;
  EXPECT_EQ(ReadFile(folder / "Tessorand"), ReadFile(Release("5.0.1.6") / "Tessorand"));
  EXPECT_FALSE(fs::exists(InstallFolder()));
  EXPECT_TRUE(fs::exists(MenuFolder() / "Tessorand 5.01a.desktop"));
  EXPECT_FALSE(fs::exists(DesktopFolder()));
  EXPECT_EQ(Query("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5", "UninstallString"),
            std::pair(std::string("REG_SZ"), (folder / "Uninstall").string()));
}

// What is installed before the wizard starts, what its first page says and
// whether it lets the user go on.
struct Previous {
  const char* name;
  const char* setup;    // "default" or "older", run unattended with `folder`
  const char* version;  // restamped on the installed program first, when set
  const char* welcome;
  bool next;

  friend void PrintTo(const Previous& previous, std::ostream* out) { *out << previous.name; }
};

class WizardOverPreviousTest : public WizardInstallationTest, public ::testing::WithParamInterface<Previous> {};

TEST_P(WizardOverPreviousTest, TheFirstPageTellsWhatIsInstalledAndTheInstallationFollows) {
  const Previous& previous = GetParam();
  const fs::path folder = InRoot("/srv/Tessorand");
  ASSERT_EQ(Install(previous.setup == std::string("older") ? OlderSetup() : DefaultSetup(), {"--folder", folder.string()})
                .exitStatus,
            0);
  if (previous.version != nullptr) {
    std::string output;
    ASSERT_EQ(RunProgram(BuiltProgram("qv-setversion"),
                         {(folder / "Tessorand").string(), "--file-version", previous.version, "--translation",
                          "040904b0", "--string", "ProductName=Tessorand", "--string", "ProductVersion=5.02"},
                         &output),
              0)
        << output;
  }
  const MachineSnapshot before = TakeSnapshot(Root());

  std::string welcome;
  bool next = false;
  std::string log;
  ASSERT_TRUE(RunSetup([&](CInstallDlg& frame) {
    welcome = platform::ToUtf8(frame.StartPage().GetItemText(ctl::Welcome));
    next = frame.IsItemEnabled(IDOK);
    if (next)
      InstallAndLeave(frame, log);
    else
      ASSERT_TRUE(frame.ClickItem(IDCANCEL));
  }));
  EXPECT_THAT(welcome, HasSubstr(previous.welcome));
  EXPECT_EQ(next, previous.next);
  EXPECT_THAT(boxes.shown, IsEmpty()) << "Cancel on the first page asks nothing here";
  if (!previous.next) {
    EXPECT_THAT(Difference(before, TakeSnapshot(Root())), IsEmpty());
    return;
  }
  EXPECT_THAT(log, Not(HasSubstr("Failed"))) << log;
  EXPECT_EQ(ReadFile(folder / "Tessorand"), ReadFile(Release("5.0.1.6") / "Tessorand")) << "into the earlier folder";
  EXPECT_FALSE(fs::exists(InstallFolder()));
  const std::vector<std::string> lines = LogLines(folder);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "// Install Tessorand 5.01a -- Update (Tessorand 5.01a)");
}

INSTANTIATE_TEST_SUITE_P(
    Installed, WizardOverPreviousTest,
    ::testing::Values(Previous{"SameVersion", "default", nullptr, "'Tessorand 5.01a' is already installed.", true},
                      Previous{"OlderVersion", "older", nullptr, "Update from 'Tessorand 5.01' to 'Tessorand 5.01a'.",
                               true},
                      Previous{"NewerVersion", "default", "5.0.2.0", "A more recent Version (Tessorand 5.02) is already installed.",
                               false}),
    [](const ::testing::TestParamInfo<Previous>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qvtest
