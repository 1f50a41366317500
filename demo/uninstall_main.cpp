// The product's uninstaller, "Uninstall", started as the "UninstallString"
// value of the product's Uninstall key names it (no arguments) or with
// "--unattended". It reads "Uninstall.ulog" beside itself and undoes the
// installation (demo/uninstaller.h). Without "--unattended" it first asks for
// confirmation: in a window when there is a display, else on its terminal.
// It tells what it removed and what it kept. Exit status:
//   0  everything was removed
//   1  something could not be removed (the log stays; run it again)
//   2  refused: wrong arguments, no administrator rights, a setup program or
//      another uninstaller runs, the product runs, no usable log
//   3  the user said no
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/environment_checks.h"
#include "app/install_settings.h"
#include "app/product.h"
#include "demo/uninstaller.h"
#include "payload/uninstall_log.h"
#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/gui_application.h"
#include "platform/named_mutex.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/startup.h"
#include "platform/text.h"

namespace {

constexpr int kRemoved = 0;
constexpr int kIncomplete = 1;
constexpr int kRefused = 2;
constexpr int kDeclined = 3;

constexpr char kUsage[] = "usage: Uninstall [--unattended]";

// Where the uninstaller speaks to the user: windows, or the terminal.
class Conversation {
 public:
  Conversation(bool windowed, int& argc, char** argv) {
    if (windowed) gui_.emplace(argc, argv);
  }

  int Refuse(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", platform::ToUtf8(Caption()).c_str(), message.c_str());
    if (gui_) platform::ShowMessageBox(platform::FromUtf8(message), Caption(), MB_OK | MB_ICONERROR);
    return kRefused;
  }

  bool Confirm(const std::wstring& question) {
    if (gui_)
      return platform::ShowMessageBox(question, Caption(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    std::cout << platform::ToUtf8(question) << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
      std::cout << "\n";
      return false;
    }
    const std::size_t first = answer.find_first_not_of(" \t");
    return first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
  }

  void Tell(const std::wstring& text) {
    std::cout << platform::ToUtf8(text) << std::flush;
    if (gui_) platform::ShowMessageBox(text, Caption(), MB_OK | MB_ICONINFORMATION);
  }

  static std::wstring Caption() { return L"Uninstall " + ProductDisplayName(true); }

 private:
  std::optional<platform::GuiApplication> gui_;
};

std::wstring Lines(const wchar_t* title, const std::vector<std::wstring>& items) {
  std::wstring text;
  for (const std::wstring& item : items) text += std::wstring(title) + item + L"\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8FileNames();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool unattended = arguments.size() == 1 && arguments[0] == "--unattended";
  if (!arguments.empty() && !unattended) {
    std::fprintf(stderr, "Uninstall: unknown argument '%s'\n%s\n", arguments[0].c_str(), kUsage);
    return kRefused;
  }
  Conversation user(!unattended && platform::HasWindowDisplay(), argc, argv);

  if (!platform::IsUserAdministrator())
    return user.Refuse("administrator rights are needed to uninstall " + platform::ToUtf8(ProductDisplayName(true)));
  // One setup program or uninstaller at a time, for all users alike.
  platform::NamedMutex installer(InstallerMutexName);
  if (!installer.TryTake())
    return user.Refuse("a setup program or another uninstaller is running; try again once it has ended");
  // The counter counts this program too.
  if (CountRunningInstances() > 1)
    return user.Refuse(platform::ToUtf8(ProductDisplayName(false)) + " is running; close it, then uninstall again");

  std::string error;
  const std::optional<InstallationLog> log =
      ReadInstallationLog(platform::SelfExecutablePath().parent_path() / UninstallLogFileName, error);
  if (!log) return user.Refuse(error);
  const std::wstring product = log->Product.empty() ? ProductDisplayName(true) : log->Product;

  if (!unattended && !user.Confirm(L"Remove " + product + L" and all of its components from this computer?")) {
    std::cout << "Nothing was removed.\n";
    return kDeclined;
  }

  const UninstallReport report = Uninstall(*log);
  std::wstring text = Lines(L"Removed: ", report.Removed) + Lines(L"Kept: ", report.Kept) +
                      Lines(L"Not removed: ", report.Failed);
  if (report.Complete())
    text += product + L" has been removed from this computer.\n";
  else
    text += L"Some parts of " + product + L" could not be removed; run the uninstaller again once that is solved.\n";
  user.Tell(text);
  return report.Complete() ? kRemoved : kIncomplete;
}
