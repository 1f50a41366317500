// Linux: file names are UTF-8 bytes.
#include "platform/startup.h"

#include <boost/filesystem/path.hpp>
#include <cstdlib>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

void UseUtf8FileNames() {
  // glibc builds C.UTF-8 in, so it exists on every machine we run on.
  const std::locale utf8("C.UTF-8");
  try {
    boost::filesystem::path::imbue(utf8);
    return;
  } catch (const std::runtime_error&) {
    // Boost first builds its default from the environment (std::locale("")),
    // which throws when LANG or LC_* name a locale this machine does not
    // have. Build that default under the always-present "C" locale instead,
    // then give the environment back.
  }
  const char* old = std::getenv("LC_ALL");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("LC_ALL", "C", 1);
  boost::filesystem::path::imbue(utf8);
  if (saved)
    ::setenv("LC_ALL", saved->c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

}  // namespace platform
