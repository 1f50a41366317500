// The product-running check with real processes holding the product's count.
#include "app/environment_checks.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/product_instance.h"
#include "support/child_process.h"
#include "support/machine_root_fixture.h"

namespace {
using qvtest::LingeringChild;

// The product's hold in a child process; each child has its own copy.
ProductInstanceHold* productHold = nullptr;

// A running product: a child process holding its count until it ends.
std::unique_ptr<LingeringChild> RunningProduct() {
  return std::make_unique<LingeringChild>(
      [] {
        productHold = new ProductInstanceHold();
        return std::string(productHold->Held() ? "running" : "not counted");
      },
      [] { delete productHold; });
}

class EnvironmentChecksTest : public qvtest::MachineRootTest {};

TEST_F(EnvironmentChecksTest, TheSetupProgramCountsItselfAndEveryRunningProduct) {
  ProductInstanceCounter counter;
  EXPECT_EQ(counter.Held(), 1u);
  EXPECT_EQ(counter.CountRunningInstances(), 1u);
  EXPECT_EQ(counter.CountRunningInstances(), 1u) << "asking leaves the count unchanged";

  auto first = RunningProduct();
  ASSERT_EQ(first->Answer(), "running");
  EXPECT_EQ(counter.CountRunningInstances(), 2u);
  auto second = RunningProduct();
  ASSERT_EQ(second->Answer(), "running");
  EXPECT_EQ(counter.CountRunningInstances(), 3u);

  EXPECT_EQ(first->Finish(), 0);
  EXPECT_EQ(counter.CountRunningInstances(), 2u) << "a product that ends gives its count back";
  second->Kill();
  EXPECT_EQ(counter.CountRunningInstances(), 1u) << "so does a product that is killed";
}

TEST_F(EnvironmentChecksTest, TheProductsHoldIsSeenByTheSetupProgramAndEndsWithIt) {
  ProductInstanceCounter counter;
  {
    const ProductInstanceHold running = HoldProductInstance();
    EXPECT_TRUE(running.Held());
    EXPECT_EQ(counter.CountRunningInstances(), 2u);
  }
  EXPECT_EQ(counter.CountRunningInstances(), 1u);
}

// The process's counter comes into being on its first use, holding the
// process's count, and stays the same object.
TEST_F(EnvironmentChecksTest, EachProcessHasOneCounterCreatedOnFirstUse) {
  const qvtest::ChildReport child = qvtest::RunInChild([](std::string& report) {
    ProductInstanceCounter& counter = ProductInstanceCounter::Instance();
    report = std::to_string(counter.Held()) + " " + std::to_string(CountRunningInstances()) + " " +
             std::to_string(&ProductInstanceCounter::Instance() == &counter);
  });
  EXPECT_EQ(child.text, "1 1 1");
}

}  // namespace
