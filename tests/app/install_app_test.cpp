/*
 * Drives CInstallApp::InitInstance against FakeStartupEnvironment, which logs each call by name,
 * and checks the order of the start-up steps from the processor check through the mutex, language,
 * administrator and running-instance checks, the previous installation and the folder lookups up
 * to the wizard. Refused starts must stop right after their message box, and the running product
 * is asked about again on each retry. Remembered registry values pick the interface language, and
 * previous installations and failed lookups set the folders. The last tests run the real
 * SystemStartupEnvironment inside a machine root, with an empty wizard.
 */
#include "app/install_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include <unistd.h>

#include "app/application_name.h"
#include "app/languages.h"
#include "app/product.h"
#include "app/static_init.h"
#include "app/strings.h"
#include "fake_startup_environment.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "support/locale_environment.h"
#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using qvtest::FakeStartupEnvironment;

// Every test runs in a fresh machine root (the application object creates
// the real installer mutex there) with a fake environment whose folder
// lookups name real-looking folders.
class InstallAppTest : public qvtest::MachineRootTest {
 protected:
  // The three folder lookups get paths, so the default install and shortcut folders can be built.
  // Tests that replace env must set the folders again.
  void SetUp() override {
    MachineRootTest::SetUp();
    env.folders[platform::csidl::ProgramFiles] = "/opt";
    env.folders[platform::csidl::CommonPrograms] = "/usr/local/share/applications";
    env.folders[platform::csidl::Programs] = "/home/tester/.local/share/applications";
  }
  // InitInstance changes the process-wide current language, so French is restored for the next
  // test.
  void TearDown() override {
    SetCurrentLanguage(kFrench);
    MachineRootTest::TearDown();
  }

  // Runs InitInstance; returns the calls the environment saw.
  std::vector<std::string> Run() {
    // The app lives only inside Run: its results are copied out first, and its destructor runs
    // before Run returns. The administrator test relies on that to take the mutex again.
    CInstallApp app(env);
    // InitInstance returns false in every start these tests make, including starts that reach the
    // wizard.
    EXPECT_FALSE(app.InitInstance());
    wizardRan = app.WizardRan();
    mutexOwned = app.Settings().InstallerMutex.Owned();
    state = app.Settings().PreviousInstallState;
    versionText = app.Settings().PreviousVersionText;
    version = app.Settings().PreviousVersion;
    installFolder = app.Settings().InstallFolder;
    shortcutFolder = app.Settings().ShortcutFolder;
    choices = {app.Settings().CreateMenuShortcut, app.Settings().CreateDesktopShortcut, app.Settings().CustomMode};
    return env.calls;
  }

  // Rows replace env as a whole; Run reads its call log and boxes after each run.
  FakeStartupEnvironment env;
  bool wizardRan = false;
  bool mutexOwned = false;
  PreviousInstallState state = PreviousInstallState::None;
  std::wstring versionText;
  std::uint64_t version = 0;
  std::wstring installFolder;
  std::wstring shortcutFolder;
  std::vector<bool> choices;
};

// The calls that every start going past the running-instance check makes in order. The
// previous-installation branch, the folder lookups and RunWizard follow them.
const std::vector<std::string> kUpToTheFolders = {
    "ProcessorCheckPassed",       "TakeInstallerMutex",   "DetectLanguage",
    "ReadRememberedLanguage",     "IsUserAdministrator",  "CountRunningInstances",
    "DetectPreviousInstallation",
};

TEST_F(InstallAppTest, AStartThatPassesEveryCheckEndsInTheWizard) {
  std::vector<std::string> expected = kUpToTheFolders;
  // With no previous installation the reader is told to forget any log ("ReadUninstallLog none")
  // before both default folders are looked up.
  expected.insert(expected.end(), {"ReadUninstallLog none", "SpecialFolder 0x26", "SpecialFolder 0x17", "RunWizard"});
  EXPECT_THAT(Run(), ElementsAreArray(expected));
  EXPECT_TRUE(wizardRan);
  EXPECT_TRUE(mutexOwned);
  // The install folder is the program files folder plus company, product and major version: "/opt"
  // becomes "/opt/Quorvane/Tessorand 5". The shortcut folder is built the same way from the
  // all-users programs folder.
  EXPECT_EQ(installFolder, L"/opt/Quorvane/Tessorand 5");
  EXPECT_EQ(shortcutFolder, L"/usr/local/share/applications/Quorvane/Tessorand 5");
  // The order is menu shortcut, desktop shortcut, custom mode.
  EXPECT_THAT(choices, ElementsAre(true, true, false));
  EXPECT_TRUE(env.boxes.empty());
}

// A step that ends the program shows its box and runs nothing after it.
TEST_F(InstallAppTest, RefusedStartsStopAtOnce) {
  struct Case {
    const char* what;
    // Each case changes one field of a fresh environment, and its expected call log ends at the
    // step that refused.
    void (*arrange)(FakeStartupEnvironment&);
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"processor check failed", [](FakeStartupEnvironment& e) { e.processorPassed = false; },
       {"ProcessorCheckPassed", "ShowFatalError 2147549183"}},
      {"another setup program holds the mutex", [](FakeStartupEnvironment& e) { e.mutexFree = false; },
       {"ProcessorCheckPassed", "TakeInstallerMutex", "ShowFatalError 170"}},
      {"not an administrator", [](FakeStartupEnvironment& e) { e.administrator = false; },
       {"ProcessorCheckPassed", "TakeInstallerMutex", "DetectLanguage", "ReadRememberedLanguage",
        "IsUserAdministrator", "MessageBox"}},
      {"the product runs and the user cancels",
       [](FakeStartupEnvironment& e) {
         // Two instances are running and the first box gets Cancel, so the count is taken once and
         // nothing follows the box.
         e.runningCounts = {2};
         e.answers = {IDCANCEL};
       },
       {"ProcessorCheckPassed", "TakeInstallerMutex", "DetectLanguage", "ReadRememberedLanguage",
        "IsUserAdministrator", "CountRunningInstances", "MessageBox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env = FakeStartupEnvironment();
    c.arrange(env);
    EXPECT_THAT(Run(), ElementsAreArray(c.calls));
    EXPECT_FALSE(wizardRan);
    EXPECT_TRUE(installFolder.empty());
  }
}

TEST_F(InstallAppTest, RefusedAdministratorRightsShowMessage1126WithAWarning) {
  env.administrator = false;
  env.detectedLanguage = kEnglish;
  Run();
  ASSERT_EQ(env.boxes.size(), 1u);
  EXPECT_EQ(env.boxes[0].text, L"You should have Administrator Rights in order to proceed to Installation.");
  EXPECT_EQ(env.boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(env.boxes[0].caption, L"Installer \u2013 Tessorand 5.01a");
  // The mutex is taken before the administrator check, so it is owned even though the start was
  // refused.
  EXPECT_TRUE(mutexOwned);
  // A second object with the same name can take the mutex only because the app was destroyed
  // inside Run.
  platform::NamedMutex next(InstallerMutexName);
  EXPECT_TRUE(next.TryTake()) << "the application object released the mutex at its end";
}

TEST_F(InstallAppTest, TheRunningProductIsAskedForUntilItEndsOrTheUserCancels) {
  env.detectedLanguage = kFrench;
  // Counts 2, 3 and 2 each bring a box answered Retry, and the fourth count, 1, lets the start go
  // on. That makes three boxes, four counts and a wizard run.
  env.runningCounts = {2, 3, 2, 1};
  env.answers = {IDRETRY, IDRETRY, IDRETRY};
  Run();
  ASSERT_EQ(env.boxes.size(), 3u);
  for (const auto& box : env.boxes) {
    EXPECT_EQ(box.text, L"Vous devez fermer 'Tessorand' avant de poursuivre l'installation.");
    EXPECT_EQ(box.flags, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(box.caption, L"Installeur \u2013 Tessorand 5.01a");
  }
  EXPECT_TRUE(wizardRan);
  EXPECT_EQ(std::count(env.calls.begin(), env.calls.end(), "CountRunningInstances"), 4);

  // Cancel (or any answer but Retry) after one retry ends the start.
  env = FakeStartupEnvironment();
  env.detectedLanguage = kEnglish;
  env.runningCounts = {2};
  // The first Retry leads to another count and a second box, and Cancel on that box ends the start
  // without the wizard.
  env.answers = {IDRETRY, IDCANCEL};
  Run();
  ASSERT_EQ(env.boxes.size(), 2u);
  EXPECT_EQ(env.boxes[1].text, L"You should close 'Tessorand' before continuing Installation.");
  EXPECT_FALSE(wizardRan);
}

// Builds a raw value of any type and bytes, for the malformed rows below.
platform::RegValue Value(std::uint32_t type, std::vector<std::uint8_t> data) { return {type, std::move(data)}; }

TEST_F(InstallAppTest, TheInterfaceLanguageIsTheRememberedOneWhenItIsAProductLanguage) {
  // Only a four-byte DWORD naming a product language replaces the detected language: 3 gives
  // Spanish, 0 gives French and 2 gives German. Wrong sizes, other types, strings, 11, 4 and huge
  // numbers keep the detected language. A detected Dutch, which the wizard cannot show, becomes
  // English.
  const auto dword = static_cast<std::uint32_t>(platform::RegType::Dword);
  const auto binary = static_cast<std::uint32_t>(platform::RegType::Binary);
  const struct {
    const char* what;
    LanguageCode detected;
    std::optional<platform::RegValue> remembered;
    LanguageCode expected;
    const wchar_t* title;
  } rows[] = {
      {"no value keeps the detected language", kGerman, std::nullopt, kGerman, L"Installation \u2013 Tessorand 5.01a"},
      {"3 over a German locale", kGerman, platform::RegValue::FromDword(3), kSpanish, nullptr},
      {"0 over an English locale", kEnglish, platform::RegValue::FromDword(0), kFrench, nullptr},
      {"11 (Italian) is no product language", kGerman, platform::RegValue::FromDword(11), kGerman, nullptr},
      {"4 (Portuguese) is no product language", kEnglish, platform::RegValue::FromDword(4), kEnglish, nullptr},
      {"a huge number", kFrench, platform::RegValue::FromDword(0x80000002), kFrench, nullptr},
      {"two bytes", kGerman, Value(dword, {3, 0}), kGerman, nullptr},
      {"eight bytes", kGerman, Value(dword, {3, 0, 0, 0, 0, 0, 0, 0}), kGerman, nullptr},
      {"four bytes of another type", kGerman, Value(binary, {3, 0, 0, 0}), kGerman, nullptr},
      {"a string", kGerman, platform::RegValue::FromString(L"3"), kGerman, nullptr},
      {"a detected language the wizard cannot show", kDutch, std::nullopt, kEnglish,
       L"Installer \u2013 Tessorand 5.01a"},
      {"remembered over a detected one the wizard cannot show", kDutch, platform::RegValue::FromDword(2), kGerman,
       nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    env = FakeStartupEnvironment();
    env.detectedLanguage = row.detected;
    env.rememberedLanguage = row.remembered;
    Run();
    EXPECT_EQ(CurrentLanguage().Code(), row.expected);
    // ApplicationName becomes InstallerTitle(true) for whichever language ends up current. The
    // title text is checked only in rows that give one.
    EXPECT_EQ(ApplicationName(), InstallerTitle(true));
    if (row.title) {
      EXPECT_EQ(ApplicationName(), row.title);
    }
  }
}

// Same and Older take the folders of the previous log, each only when the
// reader kept it (it still exists); Newer and None use the defaults and
// make the reader forget any previous folders.
TEST_F(InstallAppTest, PreviousInstallationsGiveTheirFolders) {
  // The log lies inside the default install folder.
  const fs::path log = "/opt/Quorvane/Tessorand 5/Uninstall.ulog";
  // Same and Older call FindPreviousUninstallLog, and only when it finds a log is that log read.
  // Each non-empty folder from the log replaces one lookup: with only the menu folder left, only
  // the install folder is looked up. Newer skips the search even when a log exists.
  const struct {
    const char* what;
    PreviousInstallation previous;
    std::optional<fs::path> log;
    std::wstring logInstall;
    std::wstring logShortcut;
    std::vector<std::string> calls;  // after detection, before the wizard
    std::wstring install;
    std::wstring shortcut;
  } rows[] = {
      {"none", {PreviousInstallState::None, L"", 0}, log, L"/x", L"/y",
       {"ReadUninstallLog none", "SpecialFolder 0x26", "SpecialFolder 0x17"},
       L"/opt/Quorvane/Tessorand 5", L"/usr/local/share/applications/Quorvane/Tessorand 5"},
      {"same with a log", {PreviousInstallState::Same, L"", 0}, log, L"/srv/Tessorand", L"/menus/Tessorand",
       {"FindPreviousUninstallLog", "ReadUninstallLog " + log.string()}, L"/srv/Tessorand", L"/menus/Tessorand"},
      {"older with a log", {PreviousInstallState::Older, L"Tessorand 4.2", 0x0004000200000000}, log, L"/srv/T",
       L"/menus/T", {"FindPreviousUninstallLog", "ReadUninstallLog " + log.string()}, L"/srv/T", L"/menus/T"},
      {"older with a log whose folders were deleted", {PreviousInstallState::Older, L"Tessorand 4.2", 0x42}, log,
       L"", L"",
       {"FindPreviousUninstallLog", "ReadUninstallLog " + log.string(), "SpecialFolder 0x26", "SpecialFolder 0x17"},
       L"/opt/Quorvane/Tessorand 5", L"/usr/local/share/applications/Quorvane/Tessorand 5"},
      {"older with only the menu folder left", {PreviousInstallState::Older, L"T", 1}, log, L"", L"/menus/T",
       {"FindPreviousUninstallLog", "ReadUninstallLog " + log.string(), "SpecialFolder 0x26"},
       L"/opt/Quorvane/Tessorand 5", L"/menus/T"},
      {"same without a log", {PreviousInstallState::Same, L"", 0}, std::nullopt, L"/x", L"/y",
       {"FindPreviousUninstallLog", "SpecialFolder 0x26", "SpecialFolder 0x17"}, L"/opt/Quorvane/Tessorand 5",
       L"/usr/local/share/applications/Quorvane/Tessorand 5"},
      {"newer, even with a log", {PreviousInstallState::Newer, L"Tessorand 6.0", 0}, log, L"/x", L"/y",
       {"ReadUninstallLog none", "SpecialFolder 0x26", "SpecialFolder 0x17"}, L"/opt/Quorvane/Tessorand 5",
       L"/usr/local/share/applications/Quorvane/Tessorand 5"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    env = FakeStartupEnvironment();
    // Replacing env drops the Programs folder from SetUp, which these rows do not need because the
    // all-users menu is given.
    env.folders[platform::csidl::ProgramFiles] = "/opt";
    env.folders[platform::csidl::CommonPrograms] = "/usr/local/share/applications";
    env.previous = row.previous;
    env.previousLog = row.log;
    env.logInstallFolder = row.logInstall;
    env.logShortcutFolder = row.logShortcut;
    std::vector<std::string> expected = kUpToTheFolders;
    expected.insert(expected.end(), row.calls.begin(), row.calls.end());
    expected.push_back("RunWizard");
    EXPECT_THAT(Run(), ElementsAreArray(expected));
    // The previous state, version text and version reach Settings unchanged.
    EXPECT_EQ(state, row.previous.State);
    EXPECT_EQ(versionText, row.previous.VersionText);
    EXPECT_EQ(version, row.previous.Version);
    EXPECT_EQ(installFolder, row.install);
    EXPECT_EQ(shortcutFolder, row.shortcut);
    EXPECT_THAT(choices, ElementsAre(true, true, false));
  }
}

TEST_F(InstallAppTest, TheChoicesAreTheDefaultsOnEveryStart) {
  env.previous = {PreviousInstallState::Same, L"", 0};
  env.previousLog = fs::path("/p/Uninstall.ulog");
  env.logInstallFolder = L"/p";
  // Choices changed before InitInstance are reset: the menu and desktop shortcuts are turned on
  // and custom mode off, even when a previous installation supplies the folders.
  CInstallApp app(env);
  app.Settings().CreateMenuShortcut = false;
  app.Settings().CreateDesktopShortcut = false;
  app.Settings().CustomMode = true;
  app.InitInstance();
  EXPECT_TRUE(app.Settings().CreateMenuShortcut);
  EXPECT_TRUE(app.Settings().CreateDesktopShortcut);
  EXPECT_FALSE(app.Settings().CustomMode);
}

// A failed lookup never gives a path relative to the current folder: the
// user's Programs menu stands in for the all-users one, and a folder that
// cannot be named (or does not fit 260 characters) stays empty.
TEST_F(InstallAppTest, FailedFolderLookupsLeaveNoRelativePath) {
  // A 241-character root plus "/Quorvane/Tessorand 5" (21 characters) makes 262 characters, more
  // than 260, so both folders stay empty.
  const std::string deep = "/" + std::string(240, 'd');
  const struct {
    const char* what;
    std::map<int, fs::path> folders;
    std::wstring install;
    std::wstring shortcut;
  } rows[] = {
      {"no all-users menu", {{platform::csidl::ProgramFiles, "/opt"}, {platform::csidl::Programs, "/home/t/apps"}},
       L"/opt/Quorvane/Tessorand 5", L"/home/t/apps/Quorvane/Tessorand 5"},
      {"nothing at all", {}, L"", L""},
      {"too long", {{platform::csidl::ProgramFiles, deep}, {platform::csidl::CommonPrograms, deep}}, L"", L""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    env = FakeStartupEnvironment();
    env.folders = row.folders;
    Run();
    // Failed lookups never end the start: the wizard runs with whatever folders could be built.
    EXPECT_TRUE(wizardRan);
    EXPECT_EQ(installFolder, row.install);
    EXPECT_EQ(shortcutFolder, row.shortcut);
  }
}

TEST_F(InstallAppTest, TheSettingsAreCurrentWhileTheApplicationObjectLives) {
  // Settings() throws logic_error whenever no CInstallApp exists, both before and after the
  // object's scope.
  EXPECT_THROW(Settings(), std::logic_error);
  {
    CInstallApp app(env);
    EXPECT_EQ(&Settings(), &app.Settings());
    EXPECT_EQ(app.Settings().PreviousInstallState, PreviousInstallState::None);
    EXPECT_FALSE(app.Settings().InstallerMutex.Owned());
    // The handle exists from construction, but the mutex is only taken during InitInstance.
    EXPECT_TRUE(app.Settings().InstallerMutex.HasHandle());
    EXPECT_EQ(app.Settings().InstallerMutex.FullName(), L"Global\\.{5ead623c-dfcd-474d-8e3c-e6978cac039e}");
    EXPECT_TRUE(app.Settings().Journal.Records.empty());
    EXPECT_FALSE(app.Settings().InstallSucceeded);
    EXPECT_EQ(app.Settings().PreviousVersion, 0u);
    EXPECT_FALSE(app.WizardRan());
  }
  EXPECT_THROW(Settings(), std::logic_error);
}

// The machine's own services, in a machine root: the real registry, shell
// folders, mutex and administrator test (the tests run as root).
// Start-up on the machine, up to the wizard, which these tests leave out.
class MachineWithoutWizard : public SystemStartupEnvironment {
 public:
  void RunWizard() override {}
};

TEST_F(InstallAppTest, OnTheMachineTheRememberedLanguageComesFromTheRegistry) {
  if (::geteuid() != 0) GTEST_SKIP() << "start-up on the machine needs administrator rights";
  qvtest::ScopedLocaleEnvironment german("de_DE.UTF-8");
  {
    std::error_code ec;
    // The key is written in the machine root's registry and closed at the end of this block,
    // before start-up reads it. Its value 3 under a German locale must give Spanish.
    auto key = platform::RegistryKey::Create(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5",
                                             nullptr, ec);
    ASSERT_TRUE(key) << ec.message();
    ASSERT_TRUE(key->SetValue(L"QvLanguage", platform::RegValue::FromDword(3), ec)) << ec.message();
  }
  MachineWithoutWizard machine;
  EXPECT_EQ(machine.DetectLanguage(), kGerman);
  std::optional<CInstallApp> app;
  // CInstallApp is built inside SystemProcessStart's callback, and the test needs RunProcessStart
  // to give nullopt before it uses the app.
  SystemProcessStart start([&] { app.emplace(machine); });
  ASSERT_EQ(RunProcessStart(start), std::nullopt);
  ASSERT_TRUE(app);
  app->InitInstance();
  EXPECT_TRUE(app->WizardRan());
  EXPECT_EQ(CurrentLanguage().Code(), kSpanish);
  EXPECT_TRUE(app->Settings().InstallerMutex.Owned());
  EXPECT_EQ(fs::path(app->Settings().InstallFolder), InRoot("/opt/Quorvane/Tessorand 5"));
  EXPECT_EQ(fs::path(app->Settings().ShortcutFolder),
            InRoot("/usr/local/share/applications/Quorvane/Tessorand 5"));
  EXPECT_FALSE(fs::exists(InRoot("/opt"))) << "start-up creates no folder";
}

TEST_F(InstallAppTest, OnTheMachineAMissingUninstallKeyKeepsTheDetectedLanguage) {
  if (::geteuid() != 0) GTEST_SKIP() << "start-up on the machine needs administrator rights";
  qvtest::ScopedLocaleEnvironment german("de_DE.UTF-8");
  MachineWithoutWizard machine;
  // No uninstall key was written, so there is no remembered language and the German from the
  // locale stays.
  EXPECT_FALSE(machine.ReadRememberedLanguage());
  std::optional<CInstallApp> app;
  SystemProcessStart start([&] { app.emplace(machine); });
  ASSERT_EQ(RunProcessStart(start), std::nullopt);
  app->InitInstance();
  EXPECT_TRUE(app->WizardRan());
  EXPECT_EQ(CurrentLanguage().Code(), kGerman);
  EXPECT_FALSE(fs::exists(InRoot("/var/lib/qv-registry"))) << "reading creates no registry";
}

}  // namespace
