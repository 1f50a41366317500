// The unattended mode: its command line, and the built setup program,
// carrying a small demo payload, run as a real child process in a fresh
// machine root: what it prints, what it installs and its exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "app/command_line.h"
#include "app/languages.h"
#include "app/previous_installation.h"
#include "app/product.h"
#include "app/strings.h"
#include "payload/payload_builder.h"
#include "payload/uninstall_log.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/locale_environment.h"

namespace {
namespace fs = boost::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using qvtest::FileSpec;

// The test parses both value forms, the separate one ("--language de") and the joined one
// ("--menu-folder=/menu"); the folder that holds a space stays one argument.
TEST(UnattendedCommandLineTest, OptionsAreTakenAsTheyAreMeant) {
  std::string error;
  const std::optional<CommandLine> line =
      ParseCommandLine({"--unattended", "--language", "de", "--folder", "/srv/Tessorand 5", "--menu-folder=/menu",
                        "--no-menu-shortcut", "--no-desktop-shortcut"},
                       error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->Unattended);
  EXPECT_EQ(line->Language, kGerman);
  EXPECT_EQ(line->InstallFolder, L"/srv/Tessorand 5");
  EXPECT_EQ(line->ShortcutFolder, L"/menu");
  EXPECT_TRUE(line->NoMenuShortcut);
  EXPECT_TRUE(line->NoDesktopShortcut);

  // Every accepted language code is tried in the joined "--language=" form, so both forms are
  // covered across the test.
  const struct {
    const char* code;
    LanguageCode language;
  } languages[] = {{"fr", kFrench}, {"en", kEnglish}, {"de", kGerman}, {"es", kSpanish}};
  for (const auto& row : languages) {
    const std::optional<CommandLine> parsed = ParseCommandLine({"--unattended", std::string("--language=") + row.code}, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->Language, row.language);
  }
  // An empty argument list is not an error; parsing succeeds and leaves every optional field
  // unset.
  const std::optional<CommandLine> plain = ParseCommandLine({}, error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->Unattended);
  EXPECT_FALSE(plain->Language || plain->InstallFolder || plain->ShortcutFolder);
}

// Only a telling fragment of each message is matched, such as "is too long" for a 301-character
// folder. The rules covered are: allowed values, no duplicates, absolute folders, a length limit,
// no control characters, options that need --unattended, and unknown arguments.
TEST(UnattendedCommandLineTest, UnusableArgumentsAreRefusedWithTheReason) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } rows[] = {
      {{"--unattended", "--language", "it"}, "'--language' takes fr, en, de or es, not 'it'"},
      {{"--unattended", "--language"}, "'--language' needs a value"},
      {{"--unattended", "--language", "fr", "--language", "fr"}, "'--language' is given twice"},
      {{"--unattended", "--folder", "opt/Tessorand"}, "the folder of '--folder' (opt/Tessorand) is not an absolute path"},
      {{"--unattended", "--menu-folder="}, "the folder of '--menu-folder' () is not an absolute path"},
      {{"--unattended", "--folder", "/a", "--folder", "/b"}, "'--folder' is given twice"},
      {{"--unattended", "--folder", "/" + std::string(300, 'x')}, "is too long"},
      {{"--unattended", "--folder", "/a\tb"}, "holds a control character"},
      {{"--unattended=yes"}, "'--unattended' takes no value"},
      {{"--no-desktop-shortcut"}, "'--no-desktop-shortcut' can only be used with --unattended"},
      {{"--folder", "/opt"}, "'--folder' can only be used with --unattended"},
      {{"--unattended", "--quiet"}, "unknown argument '--quiet'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    // A fresh `error` for each row keeps a message left from the previous row from satisfying
    // HasSubstr.
    std::string error;
    EXPECT_FALSE(ParseCommandLine(row.arguments, error));
    EXPECT_THAT(error, HasSubstr(row.message));
  }
}

// The demo payload: the product (a small real program that reports its
// start and ends with the exit code the test asks for), its uninstaller, a
// language file, a shared data file and a temporary file.
class UnattendedSetupTest : public qvtest::PayloadRootTest {
 protected:
  void SetUp() override {
    PayloadRootTest::SetUp();
    // Skipping here happens before `saved_` is filled, so on a machine without root rights
    // TearDown restores nothing and only runs the base TearDown.
    if (::geteuid() != 0) GTEST_SKIP() << "installing needs administrator rights";
    // Each of the three variables is recorded before any of them changes, as a value or as absent
    // (nullopt), so TearDown can put back both cases exactly.
    for (const char* name : {"TMPDIR", "QV_TEST_PRODUCT_EXIT", "QV_TEST_PRODUCT_RECORD"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // With TMPDIR gone the installer's temporary folder lands in /tmp, which the expected output
    // shows inside the machine root as R/tmp/quorvane_{UUID}.
    unsetenv("TMPDIR");
    fs::create_directories(InRoot("/tmp"));
    ::chmod(InRoot("/tmp").c_str(), 01777);
    // The build folder sits in the root but outside every installed path, so checks of /opt, /tmp
    // or /var never see the payload or setup program.
    build_ = Root() / "build";
    fs::create_directories(build_);
    // The child processes inherit these variables: one gives the demo product its exit code, and
    // the other names the file where it records its run, which the first setup test reads back.
    setenv("QV_TEST_PRODUCT_EXIT", "-10", 1);
    setenv("QV_TEST_PRODUCT_RECORD", (build_ / "product-run.txt").c_str(), 1);
  }
  // Variables that had a value are set back and those that were absent are removed; the base
  // TearDown runs last, the reverse of SetUp's order.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    PayloadRootTest::TearDown();
  }

  // Files are in the order the output lists them, and index 2 (fr.dat) is the one the failure test
  // damages. The placeholders resolve, per the expected output, to R/opt/Quorvane/Tessorand 5,
  // R/var/lib and R/tmp/quorvane_{UUID}. Only the product's content is a real program.
  std::vector<FileSpec> DemoPayload() const {
    return {{L"Tessorand.exe", L"<InstallPath>", ReadFile(qvtest::BuiltProgram("qv-test-product")), 1, std::nullopt},
            {L"Uninstall.exe", L"<InstallPath>", "the uninstaller", 2, std::nullopt},
            {L"fr.dat", L"<InstallPath>\\Lang", "langue", 0, std::nullopt},
            {L"shared.dat", L"<CommonData>\\Quorvane", "shared data", 3, std::nullopt},
            {L"setup.tmp", L"<Temporary>", "helper", 5, std::nullopt}};
  }

  // The setup program carrying `files`, made by the setup binder.
  fs::path SetupWith(const std::vector<FileSpec>& files) {
    // Every call writes the same two paths in `build_`, so a later call replaces the earlier
    // payload and setup program. EXPECT is used rather than ASSERT because the function returns a
    // value, and the binder's output is shown on failure.
    const fs::path payload = build_ / "payload.bz2";
    WriteFile(payload, qvtest::BuildPayload(files));
    const fs::path setup = build_ / "InstallTessorand5.01a";
    std::string output;
    EXPECT_EQ(qvtest::RunProgram(qvtest::BuiltProgram("qv-mksetup"), {payload.string(), setup.string()}, &output), 0)
        << output;
    return setup;
  }

  // `output` with the machine root shown as "R" and the temporary folder's
  // UUID as "UUID".
  std::string Shown(std::string output) const {
    // The search restarts from the start after each replacement. It still ends, because "R" holds
    // no '/' and so can never rebuild the absolute root path.
    for (std::size_t at; (at = output.find(Root().string())) != std::string::npos;)
      output.replace(at, Root().string().size(), "R");
    // The pattern takes exactly 36 hex digits or dashes inside braces, so each run's random folder
    // name prints the same.
    return std::regex_replace(output, std::regex("quorvane_\\{[0-9a-f-]{36}\\}"), "quorvane_{UUID}");
  }

  // The product's subkey under the Uninstall key is opened and its error code ignored. A missing
  // key or value gives nullopt, which lets the failure tests check that nothing was registered.
  std::optional<platform::RegValue> UninstallValue(const wchar_t* name) const {
    std::error_code ec;
    std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(
        std::wstring(UninstallKeyPath) + L"\\" + ProductRegistryName(), false, ec);
    return key ? key->QueryValue(name, ec) : std::nullopt;
  }

  // Held for the whole test, so the setup programs started by the test print the English text that
  // the expectations spell out.
  qvtest::ScopedLocaleEnvironment english_{"en_US.UTF-8"};
  fs::path build_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Only --unattended is given, so the defaults apply: the default folder, both shortcuts and
// English. Paths inside the install folder appear quoted while the shared and temporary ones do
// not, and the expected text keeps that difference.
TEST_F(UnattendedSetupTest, AnInstallationPrintsWhatTheProgressPageShows) {
  const fs::path setup = SetupWith(DemoPayload());
  std::string output;
  ASSERT_EQ(qvtest::RunProgram(setup.string(), {"--unattended"}, &output), InstalledExitCode) << output;
  EXPECT_EQ(Shown(output),
            "'Tessorand 5.01a' Installation.\n"
            "--------------------- Installation Options ---------------------\n"
            "Installation Folder: \"R/opt/Quorvane/Tessorand 5\".\n"
            "Creating a Shortcut in the Start Menu (Folder \"R/usr/local/share/applications/Quorvane/Tessorand 5\").\n"
            "Creating a Shortcut on the Desktop.\n"
            "----------------------------------------------------------------\n"
            "Preparing Installation...OK\n"
            "Copying File  \"R/opt/Quorvane/Tessorand 5/Tessorand.exe\"...OK\n"
            "Copying File  \"R/opt/Quorvane/Tessorand 5/Uninstall.exe\"...OK\n"
            "Copying File  \"R/opt/Quorvane/Tessorand 5/Lang/fr.dat\"...OK\n"
            "Copying File  R/var/lib/Quorvane/shared.dat...OK\n"
            "Copying File  R/tmp/quorvane_{UUID}/setup.tmp...OK\n"
            "Shortcuts Creation...OK\n"
            "Registry Data Writing...OK\n"
            "Installation Data Writing...OK\n"
            "Click on 'Next' to continue.\n");

  const fs::path install = InRoot("/opt/Quorvane/Tessorand 5");
  EXPECT_EQ(ReadFile(install / "Lang/fr.dat"), "langue");
  EXPECT_EQ(ReadFile(InRoot("/var/lib/Quorvane/shared.dat")), "shared data");
  EXPECT_TRUE(fs::exists(install / "Uninstall.ulog"));
  // The quorvane_{UUID} folder and setup.tmp must both have been removed by the end of the
  // installation.
  EXPECT_TRUE(fs::is_empty(InRoot("/tmp"))) << "temporary files and backups are gone";
  // The product's record shows the installer started it with /Register and then /Background.
  EXPECT_THAT(ReadFile(build_ / "product-run.txt"), HasSubstr("arg=/Register\narg=/Background\n"));
  // This is an ASSERT because the next two lines dereference the value.
  ASSERT_TRUE(UninstallValue(L"DisplayName"));
  EXPECT_EQ(UninstallValue(L"DisplayName")->ToText(), L"Tessorand 5.01a");
  EXPECT_EQ(UninstallValue(L"QvLanguage")->ToDword(), static_cast<std::uint32_t>(kEnglish));
}

TEST_F(UnattendedSetupTest, TheOptionsTakeThePlaceOfTheWizardsPages) {
  const fs::path setup = SetupWith(DemoPayload());
  const fs::path folder = InRoot("/srv/Tessorand");
  std::string output;
  ASSERT_EQ(qvtest::RunProgram(setup.string(),
                               {"--unattended", "--language", "de", "--folder", folder.string(), "--no-menu-shortcut",
                                "--no-desktop-shortcut"},
                               &output),
            InstalledExitCode)
      << output;
  // The expected lines are built from the same string ids in German, instead of hard-coding German
  // text; the language is switched away to French before the checks.
  SetCurrentLanguage(kGerman);
  const std::string title = platform::ToUtf8(LoadLocalizedString(1100, {ProductDisplayName(true)}));
  const std::string folderLine = platform::ToUtf8(LoadLocalizedString(1123, {folder.wstring()}));
  // The copy line is two strings joined, as in the English output, where the file's line ends with
  // "...OK".
  const std::string copying =
      platform::ToUtf8(LoadLocalizedString(1115, {(folder / "Lang/fr.dat").wstring()}) + LoadLocalizedString(1011));
  const std::string shortcuts = platform::ToUtf8(LoadLocalizedString(1117));
  SetCurrentLanguage(kFrench);
  EXPECT_THAT(output, HasSubstr(title + "\n"));
  EXPECT_THAT(output, HasSubstr(folderLine + "\n"));
  EXPECT_THAT(output, HasSubstr(copying + "\n"));
  // With both shortcuts turned off, the shortcut step's message must not appear at all, and the
  // menu folder must not be created.
  EXPECT_THAT(output, Not(HasSubstr(shortcuts)));
  EXPECT_EQ(ReadFile(folder / "Lang/fr.dat"), "langue");
  EXPECT_FALSE(fs::exists(InRoot("/usr/local/share/applications/Quorvane")));
  EXPECT_EQ(UninstallValue(L"QvLanguage")->ToDword(), static_cast<std::uint32_t>(kGerman));
}

TEST_F(UnattendedSetupTest, AFailedInstallationIsUndoneAndEndsWithOne) {
  std::vector<FileSpec> files = DemoPayload();
  // Any value other than fr.dat's real checksum works here, so copying fails at the third file
  // after the product and the uninstaller were already copied.
  files[2].crc = 0x0BADF00D;
  const fs::path setup = SetupWith(files);
  std::string output;
  ASSERT_EQ(qvtest::RunProgram(setup.string(), {"--unattended"}, &output), InstallFailedExitCode) << output;
  EXPECT_THAT(Shown(output), HasSubstr("Copying File  \"R/opt/Quorvane/Tessorand 5/Lang/fr.dat\"...Failed\n"
                                       "Installation failed (Error Code 3).\n"));
  // The missing /opt/Quorvane shows that the two files copied before the failure, and their
  // folders, were removed as well.
  EXPECT_FALSE(fs::exists(InRoot("/opt/Quorvane")));
  EXPECT_TRUE(fs::is_empty(InRoot("/tmp")));
  EXPECT_FALSE(UninstallValue(L"DisplayName"));
}

// A newer version of the product is installed: nothing replaces it.
TEST_F(UnattendedSetupTest, ANewerInstalledVersionIsRefusedWithTwo) {
  // This stages a newer installation: the product is written to the default folder, stamped as
  // version 6.0 by qv-setversion, and its path is recorded where the setup looks for it.
  const fs::path installed = InRoot("/opt/Quorvane/Tessorand 5/Tessorand.exe");
  WriteFile(installed, ReadFile(qvtest::BuiltProgram("qv-test-product")));
  std::string output;
  ASSERT_EQ(qvtest::RunProgram(qvtest::BuiltProgram("qv-setversion"),
                               {installed.string(), "--file-version", "6.0.0.0", "--string", "ProductVersion=6.0"},
                               &output),
            0)
      << output;
  ASSERT_TRUE(RecordInstalledProgramPath(installed.wstring()));
  const std::string before = ReadFile(installed);

  const fs::path setup = SetupWith(DemoPayload());
  // The refusal must come before "Preparing Installation", leaving the installed file byte for
  // byte as it was and copying no uninstaller next to it.
  ASSERT_EQ(qvtest::RunProgram(setup.string(), {"--unattended"}, &output), RefusedStartExitCode) << output;
  EXPECT_THAT(output, HasSubstr("A more recent Version ("));
  EXPECT_THAT(output, HasSubstr(") is already installed.\n"));
  EXPECT_THAT(output, Not(HasSubstr("Preparing Installation")));
  EXPECT_EQ(ReadFile(installed), before);
  EXPECT_FALSE(fs::exists(installed.parent_path() / "Uninstall.exe"));
}

// The three cases are an unknown language, a relative folder, and a shortcut option without
// --unattended. Each must print the program's name and its usage line, and end with the refusal
// code.
TEST_F(UnattendedSetupTest, UnusableArgumentsEndWithTwoBeforeAnythingHappens) {
  const fs::path setup = SetupWith(DemoPayload());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--unattended", "--language", "xx"},
                                               std::vector<std::string>{"--unattended", "--folder", "relative"},
                                               std::vector<std::string>{"--no-menu-shortcut"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    std::string output;
    EXPECT_EQ(qvtest::RunProgram(setup.string(), args, &output), RefusedStartExitCode);
    EXPECT_THAT(output, HasSubstr("InstallTessorand5.01a: "));
    EXPECT_THAT(output, HasSubstr("usage: InstallTessorand5.01a [--unattended"));
  }
  EXPECT_FALSE(fs::exists(InRoot("/opt")));
  // The empty /run shows that the argument check comes before the installer mutex is taken.
  EXPECT_FALSE(fs::exists(InRoot("/run"))) << "refused before the installer mutex";
}

}  // namespace
