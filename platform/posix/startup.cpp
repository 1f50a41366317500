// Linux: file names are UTF-8 bytes.
#include "platform/startup.h"

#include <boost/filesystem/path.hpp>
#include <locale>

namespace platform {

void UseUtf8FileNames() {
  // glibc builds C.UTF-8 in, so it exists on every machine we run on.
  boost::filesystem::path::imbue(std::locale("C.UTF-8"));
}

}  // namespace platform
