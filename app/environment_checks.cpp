#include "app/environment_checks.h"

ProductInstanceCounter::ProductInstanceCounter() : semaphore_(ProductInstanceCounterName) {
  if (semaphore_.Release()) held_ = 1;
}

ProductInstanceCounter& ProductInstanceCounter::Instance() {
  static ProductInstanceCounter counter;
  return counter;
}

std::uint32_t ProductInstanceCounter::CountRunningInstances() {
  std::uint32_t previous = 0;
  if (!semaphore_.Release(&previous)) return 0;
  semaphore_.TryTake();  // the count just added; a failure changes nothing worth reporting
  return previous;
}

std::uint32_t CountRunningInstances() { return ProductInstanceCounter::Instance().CountRunningInstances(); }
