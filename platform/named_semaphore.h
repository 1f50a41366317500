#pragma once
// A named counter shared by every process of the machine, whose counts come
// back when the process that added them ends, however it ends: a holder
// that crashes or is killed never leaves a count behind.
//
// On Windows it is a kernel semaphore in the global namespace, open to
// Everyone, initial count 0. On Linux each count is a holder file in
// <machine root>/run/qv/ (the folder of the named mutexes), named after the
// object followed by "#", the process id and a random number, created
// exclusively with mode 0444 and held with an exclusive flock for as long as
// the count lasts. The count of the object is the number of its holder files
// whose lock is held by someone. The kernel drops the locks of a process
// that ends, so its counts stop counting at once; the next process that
// counts removes such stale files (where the sticky folder lets it).
//
// Counts belong to the object that added them: TryTake takes back one of
// its own counts, and destroying the object gives back all that it still
// holds. A process that forks keeps its counts in the parent; the child's
// copy of the object never removes them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class NamedSemaphore {
 public:
  // Opens the counter of `name`, which comes into being with count 0 when
  // nobody holds a count of it. `global` puts the name in the machine-wide
  // namespace ("Global\" + name); otherwise it belongs to the current user.
  // A counter that cannot be opened has no handle: Release and TryTake then
  // fail.
  explicit NamedSemaphore(std::wstring_view name, bool global = true);
  // Gives back every count this object still holds, then closes the handle.
  ~NamedSemaphore();
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;

  // Adds one count held by this object. `previousCount`, when given,
  // receives the count just before it was added (this object's own counts
  // included). False, with nothing added, when there is no handle or the
  // count could not be added.
  bool Release(std::uint32_t* previousCount = nullptr);
  // Takes back the newest of this object's own counts without waiting;
  // false when it holds none.
  bool TryTake();

  // The number of counts this object holds.
  std::uint32_t Held() const;
  bool HasHandle() const;
  // The full name: "Global\" + name for a global counter.
  const std::wstring& FullName() const { return fullName_; }

 private:
  struct Handle;  // the platform's handle and the counts held
  std::wstring fullName_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace platform
