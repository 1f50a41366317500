#include "engine/registration_run.h"

#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>

#include "engine/quote_spaces.h"
#include "platform/process.h"
#include "platform/shell_notify.h"

namespace fs = boost::filesystem;

namespace {

constexpr wchar_t kRegisterSwitches[] = L" /Register /Background";

std::wstring UpdateSwitch(std::uint64_t previousVersion) {
  return (boost::wformat(L" /update=%|1$016x|") % previousVersion).str();
}

}  // namespace

std::wstring RegistrationCommandLine(const std::wstring& mainProgramPath, std::uint64_t previousVersion) {
  std::wstring commandLine = PathQuoteSpaces(mainProgramPath) + kRegisterSwitches;
  if (previousVersion != 0) commandLine += UpdateSwitch(previousVersion);
  return commandLine;
}

bool RunProductRegistration(const std::wstring& mainProgramPath, InstallSettings& settings) {
  settings.Journal.RecordRegistration();
  const std::wstring commandLine = RegistrationCommandLine(mainProgramPath, settings.PreviousVersion);
  const fs::path workingFolder = fs::path(mainProgramPath).parent_path();

  // The command line is split again by the system's rules before the
  // program starts. A path that does not come back from that split as it
  // went in (a double quote in a folder name, an over-long path left
  // unquoted) would start another program or pass other arguments: such a
  // run is refused.
  std::vector<std::wstring> expected{mainProgramPath, L"/Register", L"/Background"};
  if (settings.PreviousVersion != 0) expected.push_back(UpdateSwitch(settings.PreviousVersion).substr(1));
  if (mainProgramPath.empty() || !workingFolder.is_absolute() || platform::SplitCommandLine(commandLine) != expected) {
    settings.Journal.SetOutcome(false);
    return false;
  }

  settings.InstallerMutex.Release();
  std::error_code ec;
  const std::optional<std::uint32_t> exitCode =
      platform::RunProgramAndWait(commandLine, workingFolder, platform::ProcessOptions{.raisedPriority = true}, ec);
  settings.InstallerMutex.TryTake();

  const bool registered = exitCode && platform::IsExitCode(*exitCode, RegistrationSucceededExitCode);
  settings.Journal.SetOutcome(registered);
  if (registered) platform::NotifyAssociationsChanged();
  return registered;
}
