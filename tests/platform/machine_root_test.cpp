/*
 * Checks that system paths are mapped under the machine root, that environment variables holding
 * absolute paths are mapped the same way, and that with QV_MACHINE_ROOT unset the root is /.
 */
#include "platform/machine_root.h"

#include <gtest/gtest.h>
#include <cstdlib>

#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

class MachineRoot : public qvtest::MachineRootTest {};

TEST_F(MachineRoot, MapsSystemLocationsIntoTheRoot) {
  EXPECT_EQ(platform::MachinePath("/opt/x"), Root() / "opt/x");
  // A location already inside the root is taken as it is.
  EXPECT_EQ(platform::MachinePath(Root() / "home/u"), Root() / "home/u");
}

TEST_F(MachineRoot, EnvironmentLocations) {
  setenv("QV_TEST_LOCATION", "/home/user", 1);
  EXPECT_EQ(*platform::EnvironmentPath("QV_TEST_LOCATION"), Root() / "home/user");
  setenv("QV_TEST_LOCATION", (Root() / "home/user").c_str(), 1);
  EXPECT_EQ(*platform::EnvironmentPath("QV_TEST_LOCATION"), Root() / "home/user");
  setenv("QV_TEST_LOCATION", "relative/path", 1);
  // A relative value is refused rather than mapped, and so is an unset variable.
  EXPECT_FALSE(platform::EnvironmentPath("QV_TEST_LOCATION"));
  unsetenv("QV_TEST_LOCATION");
  EXPECT_FALSE(platform::EnvironmentPath("QV_TEST_LOCATION"));
}

TEST(MachineRootUnset, IsTheRealSystem) {
  const char* saved = std::getenv("QV_MACHINE_ROOT");
  const std::string keep = saved ? saved : "";
  unsetenv("QV_MACHINE_ROOT");
  EXPECT_EQ(platform::MachineRoot(), fs::path("/"));
  EXPECT_EQ(platform::MachinePath("/var/lib"), fs::path("/var/lib"));
  // The saved value is put back so later tests keep their root; keep holds a copy because getenv's
  // pointer may not survive unsetenv.
  if (saved) setenv("QV_MACHINE_ROOT", keep.c_str(), 1);
}

}  // namespace
