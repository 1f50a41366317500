// Choice of the message-box backend, the same on every platform.
#include "platform/dialog.h"

namespace platform {
namespace {
MessageBoxBackend* installed = nullptr;
}  // namespace

MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend) {
  MessageBoxBackend* previous = installed;
  installed = backend;
  return previous;
}

int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned flags) {
  // The console never blocks and needs no display, so it is the safe default
  // for a program that installed nothing.
  MessageBoxBackend& backend = installed ? *installed : ConsoleMessageBoxBackend();
  return backend.Show(text, caption, flags);
}

}  // namespace platform
