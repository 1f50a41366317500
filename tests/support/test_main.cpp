// Test entry point: the same text set-up as the setup program, then GoogleTest.
#include <gtest/gtest.h>

#include "platform/startup.h"

int main(int argc, char** argv) {
  platform::UseUtf8FileNames();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
