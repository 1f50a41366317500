#include "app/environment_checks.h"

#include <memory>

#include <boost/filesystem/path.hpp>

#include "platform/machine_root.h"

ProductInstanceCounter::ProductInstanceCounter() : semaphore_(ProductInstanceCounterName) {
  if (semaphore_.Release()) held_ = 1;
}

ProductInstanceCounter& ProductInstanceCounter::Instance() {
  // The counter belongs to the machine: a program that moves to another
  // machine root (only test programs do) gets that machine's counter.
  static std::unique_ptr<ProductInstanceCounter> counter;
  static boost::filesystem::path root;
  if (!counter || root != platform::MachineRoot()) {
    counter.reset();
    root = platform::MachineRoot();
    counter = std::make_unique<ProductInstanceCounter>();
  }
  return *counter;
}

std::uint32_t ProductInstanceCounter::CountRunningInstances() {
  std::uint32_t previous = 0;
  if (!semaphore_.Release(&previous)) return 0;
  semaphore_.TryTake();  // the count just added; a failure changes nothing worth reporting
  return previous;
}

std::uint32_t CountRunningInstances() { return ProductInstanceCounter::Instance().CountRunningInstances(); }
