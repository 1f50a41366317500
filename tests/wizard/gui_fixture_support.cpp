// The toolkit's application for the wizard tests, and the per-test fixture.
#include "wizard/gui_fixture.h"

#include <cstdlib>

#include "app/application_name.h"
#include "app/languages.h"
#include "app/product.h"
#include "platform/gui_application.h"

namespace qvtest {
namespace {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // CTest sets the offscreen platform; a test program run by hand gets it too.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application_ = std::make_unique<platform::GuiApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[13] = "wizard_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<platform::GuiApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

void GuiTest::SetUp() {
  MachineRootTest::SetUp();
  boxScope_ = std::make_unique<platform::ScopedMessageBoxBackend>(boxes);
  settings_ = std::make_unique<InstallSettings>();
  current_ = std::make_unique<ScopedSettings>(*settings_);
  SetCurrentLanguage(kEnglish);
  SetApplicationName(InstallerTitle(true));
}

void GuiTest::TearDown() {
  current_.reset();
  settings_.reset();
  boxScope_.reset();
  MachineRootTest::TearDown();
}

}  // namespace qvtest
