// Message boxes of the unattended mode: written to standard error, answered at once.
#include <cstdio>
#include <string>

#include "platform/dialog.h"
#include "platform/text.h"

namespace platform {
namespace {

class ConsoleBackend final : public MessageBoxBackend {
 public:
  int Show(std::wstring_view text, std::wstring_view caption, unsigned flags) override {
    std::wstring line(caption.empty() ? std::wstring_view(DefaultMessageBoxCaption) : caption);
    line += L": ";
    // Texts use "\r\n" between lines; a terminal wants "\n".
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
      line += text[i];
    }
    line += L'\n';
    const std::string bytes = ToUtf8(line);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
    return UnattendedAnswer(flags);
  }
};

}  // namespace

int UnattendedAnswer(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:  // OK/Cancel, Yes/No/Cancel, Retry/Cancel and anything newer
      return IDCANCEL;
  }
}

MessageBoxBackend& ConsoleMessageBoxBackend() {
  static ConsoleBackend backend;
  return backend;
}

}  // namespace platform
