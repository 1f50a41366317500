// The built setup program installs the demo product into a fresh machine
// root, unattended: every file of the payload where its macro says, with its
// bytes, modes and access lists; the desktop entries; the registry values;
// the uninstall log; the product's own registration; nothing left in the
// temporary directory. Then the installed product runs in the language the
// installation chose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "e2e/end_to_end_fixture.h"
#include "platform/file_access.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

class FirstInstallationTest : public EndToEndTest {
 protected:
  // The installed place of a manifest line's file.
  fs::path Destination(const std::string& folder, const std::string& source) const {
    // Only the file name of the source is kept; the folder macro decides where it goes.
    const std::string name = fs::path(source).filename().string();
    if (folder == "<InstallPath>") return InstallFolder() / name;
    if (folder == "<InstallPath>\\Lang") return InstallFolder() / "Lang" / name;
    if (folder == "<CommonData>\\Quorvane\\Tessorand") return SharedFolder() / name;
    if (folder == "<UserData>\\Quorvane\\Tessorand") return UserFolder() / name;
    // An unknown macro is a non-fatal failure, and the empty path returned makes the byte
    // comparison fail for that line.
    ADD_FAILURE() << "no place known for " << folder;
    return {};
  }

  struct ManifestLine {
    std::string kind, folder, source;
  };
  // Each line that is not empty and not a comment is split at its first two tabs into kind, folder
  // and source. For "Data\t<InstallPath>\tsrc/x", that gives {"Data", "<InstallPath>", "src/x"}.
  static std::vector<ManifestLine> Manifest() {
    std::vector<ManifestLine> lines;
    std::istringstream in(DefaultManifest());
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const std::size_t tab1 = line.find('\t');
      const std::size_t tab2 = line.find('\t', tab1 + 1);
      lines.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
    }
    return lines;
  }

  static unsigned Mode(const fs::path& path) {
    // Keeps all twelve permission bits, including setuid, setgid and sticky, so an unexpected
    // special bit makes a mode check fail.
    return static_cast<unsigned>(fs::status(path).permissions()) & 07777;
  }
};

TEST_F(FirstInstallationTest, PutsEveryPartOfTheProductInPlace) {
  const ProgramRun run = Install(DefaultSetup());
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("Failed")));
  EXPECT_THAT(run.output, HasSubstr("Registry Data Writing...OK\n")) << "the registration run ended with -10";

  // Every file of the manifest, as it was built.
  const std::vector<ManifestLine> manifest = Manifest();
  // Eleven matches the eleven file records the uninstall log test expects.
  ASSERT_EQ(manifest.size(), 11u);
  for (const ManifestLine& line : manifest) {
    SCOPED_TRACE(line.source);
    const fs::path installed = Destination(line.folder, line.source);
    // Byte comparison of the installed file with the manifest source it came from.
    EXPECT_EQ(ReadFile(installed), ReadFile(line.source));
    if (line.kind == "SharedData") {
      std::error_code ec;
      const auto access = platform::ReadUsersAccess(installed, ec);
      ASSERT_TRUE(access) << ec.message();
      // Shared data is checked through the users group's access list, not through its mode bits.
      EXPECT_TRUE(access->read && access->write) << "the users group may change shared data";
      EXPECT_FALSE(access->execute);
    } else if (line.kind == "MainProgram" || line.kind == "Uninstaller") {
      EXPECT_EQ(Mode(installed), 0555u) << "read-only, and runnable";
    } else {
      // Masking with 0222 keeps only the write bits. 0644 gives 0200 and passes; 0664 gives 0220
      // and fails.
      EXPECT_EQ(Mode(installed) & 0222, 0200u) << "written by the installation, read by all";
    }
  }
  // The shared folder passes the users group's access on to what is made in it.
  std::error_code ec;
  const auto folderAccess = platform::ReadUsersAccess(InRoot("/var/lib/Quorvane"), ec);
  ASSERT_TRUE(folderAccess) << ec.message();
  // The folder must grant read, write and search to the users group, with the inherited flag so
  // new entries receive the same access.
  EXPECT_TRUE(folderAccess->read && folderAccess->write && folderAccess->execute && folderAccess->inherited);

  // The desktop entries: two in the menu folder, one on the desktop.
  const std::string program = "Exec=\"" + MainProgram().string() + "\"\n";
  EXPECT_THAT(ReadFile(MenuFolder() / "Tessorand 5.01a.desktop"), HasSubstr(program));
  EXPECT_THAT(ReadFile(MenuFolder() / "Uninstall Tessorand.desktop"),
              HasSubstr("Exec=\"" + Uninstaller().string() + "\"\n"));
  EXPECT_THAT(ReadFile(DesktopFolder() / "Tessorand 5.01a.desktop"), HasSubstr(program));
  EXPECT_THAT(ReadFile(DesktopFolder() / "Tessorand 5.01a.desktop"),
              HasSubstr("Path=" + InstallFolder().string() + "\n"));

  // The registry, as qv-reg shows it.
  const std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5";
  using Value = std::pair<std::string, std::string>;
  // DWORD values are compared in the hexadecimal text qv-reg prints, for example "0x1".
  const struct {
    std::string key, name;
    Value value;
  } values[] = {
      {uninstallKey, "DisplayName", {"REG_SZ", "Tessorand 5.01a"}},
      {uninstallKey, "UninstallString", {"REG_SZ", Uninstaller().string()}},
      {uninstallKey, "DisplayIcon", {"REG_SZ", MainProgram().string() + ",0"}},
      {uninstallKey, "DisplayVersion", {"REG_SZ", "5.0.1.6"}},
      {uninstallKey, "Publisher", {"REG_SZ", "Quorvane"}},
      {uninstallKey, "NoModify", {"REG_DWORD", "0x1"}},
      {uninstallKey, "NoRepair", {"REG_DWORD", "0x1"}},
      {uninstallKey, "QvLanguage", {"REG_DWORD", "0x1"}},
      {"Software\\Quorvane", "Tessorand 5 Path", {"REG_SZ", MainProgram().string()}},
      // Written by the product's registration run.
      {"Software\\Quorvane\\Tessorand 5", "Program", {"REG_SZ", MainProgram().string()}},
      {"Software\\Quorvane\\Tessorand 5", "Version", {"REG_SZ", "5.0.1.6"}},
  };
  // Query returns nullopt for a missing value, so a missing value fails against the expected pair
  // just as a wrong type or wrong data would.
  for (const auto& row : values) EXPECT_EQ(Query(row.key, row.name), row.value) << row.name;
  EXPECT_FALSE(Query("Software\\Quorvane\\Tessorand 5", "UpdatedFrom")) << "not an update";

  // The document type the product registered.
  EXPECT_THAT(ReadFile(InRoot("/usr/local/share/mime/packages/quorvane-tessorand.xml")),
              HasSubstr("<glob pattern=\"*.tsd\"/>"));
  const std::string handler = ReadFile(InRoot("/usr/local/share/applications/quorvane-tessorand.desktop"));
  EXPECT_THAT(handler, HasSubstr("Exec=\"" + MainProgram().string() + "\" %f\n"));
  EXPECT_THAT(handler, HasSubstr("MimeType=application/x-tessorand-document;\n"));

  // Nothing stays in the temporary directory: neither the installation's
  // folder nor a backup.
  EXPECT_TRUE(fs::is_empty(InRoot("/tmp")));
}

TEST_F(FirstInstallationTest, TheUninstallLogAccountsForEveryChange) {
  ASSERT_EQ(Install(DefaultSetup()).exitStatus, 0);
  // Paths in the log are compared after Shown, so they start with R instead of the root.
  const std::string shortcutLine = "Shortcut Path : R/usr/local/share/applications/Quorvane/Tessorand 5";
  std::vector<std::string> expected = {
      "// Uninstall Log File v1",
      "// ############ WARNING: Do not delete or modify this file. ############",
      "// Install Tessorand 5.01a",
      "// Install Path : R/opt/Quorvane/Tessorand 5",
      "// " + shortcutLine,
      // The dashes stand under the real path, whose length the root decides.
      "// " + std::string(shortcutLine.size() - 1 + Root().string().size(), '-'),
  };
  // Folders that existed before (the home folder, /var/lib, /tmp) have no record.
  const std::vector<std::pair<std::string, std::string>> records = {
      {"00ff", "R/opt"},
      {"00ff", "R/opt/Quorvane"},
      {"00ff", "R/opt/Quorvane/Tessorand 5"},
      {"0101", "R/opt/Quorvane/Tessorand 5/Tessorand"},
      {"0102", "R/opt/Quorvane/Tessorand 5/Uninstall"},
      {"00ff", "R/opt/Quorvane/Tessorand 5/Lang"},
      {"0100", "R/opt/Quorvane/Tessorand 5/Lang/fr.lng"},
      {"0100", "R/opt/Quorvane/Tessorand 5/Lang/de.lng"},
      {"0100", "R/opt/Quorvane/Tessorand 5/Lang/es.lng"},
      {"00ff", "R/var/lib/Quorvane"},
      {"00ff", "R/var/lib/Quorvane/Tessorand"},
      {"0103", "R/var/lib/Quorvane/Tessorand/Units.txt"},
      {"0103", "R/var/lib/Quorvane/Tessorand/Paper Sizes.txt"},
      {"0103", "R/var/lib/Quorvane/Tessorand/Glossary.txt"},
      {"0103", "R/var/lib/Quorvane/Tessorand/Templates.txt"},
      {"0103", "R/var/lib/Quorvane/Tessorand/Welcome.tsd"},
      {"00ff", "R/home/tester/.local"},
      {"00ff", "R/home/tester/.local/share"},
      {"00ff", "R/home/tester/.local/share/Quorvane"},
      {"00ff", "R/home/tester/.local/share/Quorvane/Tessorand"},
      {"0103", "R/home/tester/.local/share/Quorvane/Tessorand/Preferences.ini"},
      {"00ff", "R/usr"},
      {"00ff", "R/usr/local"},
      {"00ff", "R/usr/local/share"},
      {"00ff", "R/usr/local/share/applications"},
      {"00ff", "R/usr/local/share/applications/Quorvane"},
      {"00ff", "R/usr/local/share/applications/Quorvane/Tessorand 5"},
      {"02ff", "R/usr/local/share/applications/Quorvane/Tessorand 5/Tessorand 5.01a.desktop"},
      {"03ff", "R/usr/local/share/applications/Quorvane/Tessorand 5/Uninstall Tessorand.desktop"},
      {"00ff", "R/home/tester/Desktop"},
      {"04ff", "R/home/tester/Desktop/Tessorand 5.01a.desktop"},
      {"05ff", "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessorand 5"},
      {"06ff", "HKEY_CLASSES_ROOT\\..."},
  };
  // Records are numbered from 0000 in the listed order. For example, i = 3 gives "0003:0101:1 --
  // R/opt/Quorvane/Tessorand 5/Tessorand".
  for (std::size_t i = 0; i < records.size(); ++i) {
    char index[24];
    std::snprintf(index, sizeof index, "%04zu", i);
    expected.push_back(std::string(index) + ":" + records[i].first + ":1 -- " + records[i].second);
  }
  std::vector<std::string> lines = LogLines(InstallFolder());
  // Only after Shown do the real paths in the log match the R paths expected above.
  for (std::string& line : lines) line = Shown(line);
  EXPECT_THAT(lines, ElementsAreArray(expected));
  // The log itself is read-only for everyone.
  EXPECT_EQ(Mode(InstallFolder() / "Uninstall.ulog"), 0444u);
}

// The product greets in the language the installation recorded; its
// language files came with the payload. English is built into the program.
TEST_F(FirstInstallationTest, TheInstalledProductSpeaksTheInstallationsLanguage) {
  const struct {
    const char* language;
    const char* welcome;
    const char* document;
  } rows[] = {
      {"fr", "Bienvenue dans Tessorand 5.01a.", "Document R/var/lib/Quorvane/Tessorand/Welcome.tsd :"},
      {"de", "Willkommen bei Tessorand 5.01a.", "Dokument R/var/lib/Quorvane/Tessorand/Welcome.tsd:"},
      {"es", "Bienvenido a Tessorand 5.01a.", "Documento R/var/lib/Quorvane/Tessorand/Welcome.tsd:"},
      {"en", "Welcome to Tessorand 5.01a.", "Document R/var/lib/Quorvane/Tessorand/Welcome.tsd:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.language);
    // Each row installs again over the previous row's installation, so every language after the
    // first comes from a reinstallation.
    ASSERT_EQ(Install(DefaultSetup(), {"--language", row.language}).exitStatus, 0);
    // The shared sample document is opened with one newline as the program's input.
    const ProgramRun product = RunWithInput(MainProgram(), {(SharedFolder() / "Welcome.tsd").string()}, "\n");
    EXPECT_EQ(product.exitStatus, 0) << product.output;
    const std::string shown = Shown(product.output);
    // The welcome, a blank line and the document line must appear in that order; the document
    // line's punctuation differs per language.
    EXPECT_THAT(shown, HasSubstr(std::string(row.welcome) + "\n\n" + row.document + "\n"));
    EXPECT_THAT(shown, HasSubstr("This sample document opens with Tessorand 5.01a.\n"));
  }
}

// The product's command line: bad switches are refused with exit code 2 and
// change nothing; a registration without /update= records no update.
TEST_F(FirstInstallationTest, TheProductRefusesUnusableSwitches) {
  ASSERT_EQ(Install(DefaultSetup()).exitStatus, 0);
  // The first version is not written as hexadecimal digits, the second has 17 digits where 16 are
  // expected, and the third has /update without /Register.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } rows[] = {
      {{"/Register", "/update=5.0.1.3"}, "the version must be 16 hexadecimal digits"},
      {{"/Register", "/update=00050000000100030"}, "the version must be 16 hexadecimal digits"},
      {{"/update=0005000000010003"}, "go with /Register"},
      {{"/Register", "some.tsd"}, "no document is opened while registering"},
      {{"a.tsd", "b.tsd"}, "only one document can be opened at a time"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    const ProgramRun run = RunWithInput(MainProgram(), row.arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.output, HasSubstr(row.message));
  }
  // None of the refused runs recorded an update.
  EXPECT_FALSE(Query("Software\\Quorvane\\Tessorand 5", "UpdatedFrom"));
  const ProgramRun missing = RunWithInput(MainProgram(), {(Work() / "none.tsd").string()});
  // A missing document exits with 1, which is kept apart from the 2 used for refused switches.
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_THAT(missing.output, HasSubstr("cannot read the document"));
}

}  // namespace
}  // namespace qvtest
