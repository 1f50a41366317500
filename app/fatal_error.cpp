#include "app/fatal_error.h"

#include <boost/algorithm/string/predicate.hpp>

#include "app/file_version_info.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/system_message.h"

std::wstring FatalErrorCaption() {
  std::wstring caption = FileVersionInfo::Self().VersionText();
  if (!caption.empty()) return caption;
  // Only the executable suffix is dropped: "InstallTessorand5.01a" keeps its
  // ".01a", which is part of the name and no extension.
  const boost::filesystem::path file = platform::SelfExecutablePath().filename();
  if (boost::algorithm::iequals(file.extension().wstring(), L".exe")) return file.stem().wstring();
  return file.wstring();
}

void ShowFatalError(std::uint32_t code) {
  platform::ShowMessageBox(platform::SystemMessage(code), FatalErrorCaption(), MB_OK | MB_ICONEXCLAMATION);
}
