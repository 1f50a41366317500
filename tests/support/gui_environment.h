#pragma once
// The toolkit's application for a whole test program that shows windows:
// register it once with ::testing::AddGlobalTestEnvironment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui_application.h"

namespace qvtest {

class GuiEnvironment : public ::testing::Environment {
 public:
  explicit GuiEnvironment(std::string programName) : name_(std::move(programName)) {}

  void SetUp() override {
    // CTest sets the offscreen platform; a test program run by hand gets it too.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    argv_[0] = name_.data();
    application_ = std::make_unique<platform::GuiApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<platform::GuiApplication> application_;
};

}  // namespace qvtest
