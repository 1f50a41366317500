// The framework's application name.
#include "app/application_name.h"

#include <utility>

#include "platform/resources.h"
#include "platform/text.h"

namespace {

std::wstring& Name() {
  // Converted without the path's locale, which start-up may not have set yet.
  static std::wstring name = platform::FromUtf8(platform::SelfExecutablePath().stem().string());
  return name;
}

}  // namespace

void SetApplicationName(std::wstring name) { Name() = std::move(name); }

const std::wstring& ApplicationName() { return Name(); }
