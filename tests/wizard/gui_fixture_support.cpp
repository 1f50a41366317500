// The toolkit's application for the wizard tests, and the per-test fixture.
#include "wizard/gui_fixture.h"

#include <cstdlib>

#include "app/application_name.h"
#include "app/languages.h"
#include "app/product.h"
#include "platform/gui_application.h"
#include "support/gui_environment.h"

namespace qvtest {
namespace {

// Registered during static initialisation, so gtest sets the environment up once before the first
// test and tears it down after the last. gtest owns the object.
[[maybe_unused]] ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment("wizard_tests"));

}  // namespace

void GuiTest::SetUp() {
  MachineRootTest::SetUp();
  boxScope_ = std::make_unique<platform::ScopedMessageBoxBackend>(boxes);
  settings_ = std::make_unique<InstallSettings>();
  current_ = std::make_unique<ScopedSettings>(*settings_);
  SetCurrentLanguage(kEnglish);
  SetApplicationName(InstallerTitle(true));
}

// This runs in the reverse order of SetUp. The settings scope goes before the settings it refers
// to, and the message box scope goes last, just before the machine root.
void GuiTest::TearDown() {
  current_.reset();
  settings_.reset();
  boxScope_.reset();
  MachineRootTest::TearDown();
}

}  // namespace qvtest
