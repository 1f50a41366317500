#pragma once
// The window toolkit's application object. A program with windows creates one
// GuiApplication before its first box or dialog and keeps it for as long as
// windows may appear; while it lives, message boxes are real windows.

#include <memory>

namespace platform {

class GuiApplication {
 public:
  // `argc` and `argv` are main's; the toolkit may read its own options there.
  // When the process already has a toolkit application object (a test
  // program), that one is used and left alone at destruction.
  GuiApplication(int& argc, char** argv);
  ~GuiApplication();
  GuiApplication(const GuiApplication&) = delete;
  GuiApplication& operator=(const GuiApplication&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
