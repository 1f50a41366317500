// qv-screenshots: saves a picture of every wizard page and of the About box,
// in English and French, for the documentation.
//
//   qv-screenshots <folder> [en|fr]...
//
// Files: <language>-<n>-<page>.png (n = 0 to 5; the progress page twice:
// "4-summary" before and "4-installed" after an installation) and
// <language>-about.png. The wizard runs with the window system offscreen and
// a worker that only writes what a real installation would show; nothing is
// installed and nothing outside a temporary folder is written.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "app/application_name.h"
#include "app/apply_language.h"
#include "app/install_settings.h"
#include "app/languages.h"
#include "app/product.h"
#include "app/strings.h"
#include "platform/dialog.h"
#include "platform/gui_application.h"
#include "platform/shell_folders.h"
#include "platform/startup.h"
#include "wizard/about_dlg.h"
#include "wizard/install_dlg.h"
#include "wizard/wizard_ids.h"

namespace fs = boost::filesystem;

namespace {

// Writes the log of a successful installation of a few files.
class ShowcaseWorker : public InstallWorker {
 public:
  bool Install(ProgressView& view) override {
    const std::wstring ok = LoadLocalizedString(1011) + L"\r\n";
    view.AppendLog(L"", true);
    view.AppendLog(LoadLocalizedString(1114), false);
    view.AppendLog(ok, false);
    view.ShowProgress();
    const std::wstring folder = Settings().InstallFolder;
    const std::vector<std::wstring> files = {L"tessorand", L"uninstall", L"lang/en.dat", L"lang/fr.dat",
                                             L"examples/intro.tsd"};
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::wstring path = folder + L"/" + files[i];
      view.SetStatusPath(path);
      view.AppendLog(LoadLocalizedString(1115, {path}), false);
      view.AppendLog(ok, false);
      view.SetProgress(i + 1, files.size());
    }
    for (const int step : {1117, 1118, 1119}) {
      view.AppendLog(LoadLocalizedString(step), false);
      view.AppendLog(ok, false);
    }
    view.SetStatus(LoadLocalizedString(1120));
    return true;
  }
};

bool Save(const platform::DialogWindow& window, const fs::path& file) {
  platform::ProcessPendingMessages();
  if (!window.SaveScreenshot(file)) {
    std::fprintf(stderr, "qv-screenshots: cannot write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

bool Shoot(InstallSettings& settings, const fs::path& folder, const std::string& tag, LanguageCode language) {
  settings.InstallSucceeded = false;
  // The folders as the machine names them, as start-up would set them.
  const std::optional<fs::path> programFiles = platform::SpecialFolder(platform::csidl::ProgramFiles, false);
  const std::optional<fs::path> programs = platform::SpecialFolder(platform::csidl::CommonPrograms, false);
  settings.InstallFolder = (programFiles.value_or("/opt") / MakerName / ProductRegistryName()).wstring();
  settings.ShortcutFolder = (programs.value_or("/usr/local/share/applications") / MakerName / ProductRegistryName()).wstring();
  settings.CustomMode = true;
  SetCurrentLanguage(language);
  SetApplicationName(InstallerTitle(true));

  ShowcaseWorker worker;
  CInstallDlg frame(worker);
  SetMainWindow(&frame);
  bool ok = frame.Create(nullptr);
  const auto shot = [&](const std::string& name) { ok = Save(frame, folder / (tag + "-" + name + ".png")) && ok; };
  const char* names[] = {"0-language", "1-mode", "2-folder", "3-shortcuts", "4-summary"};
  for (int page = 0; ok && page <= 4; ++page) {
    if (page == 1) frame.ModePage().ClickItem(ctl::CustomRadio);
    shot(names[page]);
    if (page < 4) frame.ClickItem(IDOK);
  }
  frame.ClickItem(IDOK);  // Install
  shot("4-installed");
  frame.ClickItem(IDOK);
  shot("5-end");

  CAboutDlg about;
  if (about.Create(&frame)) {
    about.ShowWindow(true);
    ok = Save(about, folder / (tag + "-about.png")) && ok;
  } else {
    ok = false;
  }
  SetMainWindow(nullptr);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: qv-screenshots <folder> [en|fr]...\n");
    return 2;
  }
  platform::UseUtf8FileNames();
  const fs::path folder(argv[1]);
  std::vector<std::pair<std::string, LanguageCode>> languages;
  for (int i = 2; i < argc; ++i) {
    const std::string tag = argv[i];
    if (tag != "en" && tag != "fr") {
      std::fprintf(stderr, "qv-screenshots: unknown language '%s' (en or fr)\n", tag.c_str());
      return 2;
    }
    languages.emplace_back(tag, tag == "en" ? kEnglish : kFrench);
  }
  if (languages.empty()) languages = {{"en", kEnglish}, {"fr", kFrench}};

  boost::system::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "qv-screenshots: cannot create %s\n", folder.string().c_str());
    return 1;
  }
  // The settings' lock file goes to a private machine root; the folders the
  // pages show are those of this machine, which the pages only read.
  const fs::path root = fs::temp_directory_path(ec) / fs::unique_path("qv-screenshots-%%%%-%%%%");
  fs::create_directories(root, ec);
  ::setenv("QV_MACHINE_ROOT", root.c_str(), 1);
  auto settings = std::make_unique<InstallSettings>();
  ::unsetenv("QV_MACHINE_ROOT");
  ScopedSettings current(*settings);

  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::GuiApplication gui(argc, argv);
  bool ok = true;
  {
    // Boxes cannot be answered here; none is expected.
    platform::ScopedMessageBoxBackend console(platform::ConsoleMessageBoxBackend());
    for (const auto& [tag, code] : languages) ok = Shoot(*settings, folder, tag, code) && ok;
  }
  settings.reset();
  fs::remove_all(root, ec);
  return ok ? 0 : 1;
}
