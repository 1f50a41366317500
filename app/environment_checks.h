#pragma once
// The product-running check of start-up: the product-instance counter and
// CountRunningInstances. (The processor check is made at the process start,
// app/static_init.h; the installer mutex is platform/named_mutex.h; the
// administrator test is platform/security.h.)
//
// Every running instance of the product holds one count of a machine-wide
// counter (app/product_instance.h gives the product the call for it). The
// setup program holds one itself from its first question on, so a count
// above 1 means that the product runs. Counts of a process that ends, also
// one that crashed or was killed, come back by themselves
// (platform/named_semaphore.h).

#include <cstdint>

#include "platform/named_semaphore.h"

// Name of the product-instance counter; it lives in the global namespace
// ("Global\" + this name).
inline constexpr wchar_t ProductInstanceCounterName[] = L".{a3526b56-ca7c-4e16-8a26-da7758a378fd}";

class ProductInstanceCounter {
 public:
  // Opens the counter and adds this process's count; Held() is 1 when that
  // succeeded, else 0.
  ProductInstanceCounter();
  // Takes back the counts this object added.
  ~ProductInstanceCounter() = default;
  ProductInstanceCounter(const ProductInstanceCounter&) = delete;
  ProductInstanceCounter& operator=(const ProductInstanceCounter&) = delete;

  // The process's one counter, created on first use and kept until the
  // process ends (one for each machine root, which only test programs
  // change).
  static ProductInstanceCounter& Instance();

  // How many holders the counter has, this process included: one count is
  // added (its previous count is the answer) and taken back at once. 0 when
  // the counter could not be opened or the count could not be added.
  std::uint32_t CountRunningInstances();

  // The number of counts this process holds (0 or 1).
  std::uint32_t Held() const { return held_; }

 private:
  platform::NamedSemaphore semaphore_;
  std::uint32_t held_ = 0;
};

// CountRunningInstances of the process's counter.
std::uint32_t CountRunningInstances();
