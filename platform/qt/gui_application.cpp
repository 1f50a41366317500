// Qt Widgets: the application object of the window toolkit.
#include "platform/gui_application.h"

#include <QApplication>

#include "platform/dialog.h"

namespace platform {

struct GuiApplication::Impl {
  std::unique_ptr<QApplication> own;  // empty when the process had one already
  MessageBoxBackend* previousBackend = nullptr;
};

GuiApplication::GuiApplication(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  if (QApplication::instance() == nullptr) impl_->own = std::make_unique<QApplication>(argc, argv);
  impl_->previousBackend = SetMessageBoxBackend(&WindowMessageBoxBackend());
}

GuiApplication::~GuiApplication() { SetMessageBoxBackend(impl_->previousBackend); }

}  // namespace platform
