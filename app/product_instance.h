#pragma once
// The product's side of the product-running check: a running instance of
// the product holds one count of the product-instance counter
// (app/environment_checks.h), so that the setup program asks for it to be
// closed before it installs. The count comes back when the hold is
// destroyed or the process ends, however it ends.
//
//   int main() {
//     const ProductInstanceHold running = HoldProductInstance();
//     ...
//   }

#include "platform/named_semaphore.h"

class ProductInstanceHold {
 public:
  // Adds this process's count.
  ProductInstanceHold();
  // Gives the count back.
  ~ProductInstanceHold() = default;
  ProductInstanceHold(const ProductInstanceHold&) = delete;
  ProductInstanceHold& operator=(const ProductInstanceHold&) = delete;

  // False when the counter could not be opened or the count not added; the
  // product then runs unseen by the setup program.
  bool Held() const { return semaphore_.Held() > 0; }

 private:
  platform::NamedSemaphore semaphore_;
};

// Holds the product's count for the lifetime of the returned object.
[[nodiscard]] ProductInstanceHold HoldProductInstance();
