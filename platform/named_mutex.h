#pragma once
// A named mutex shared by every process of the machine. On Windows it is a
// kernel mutex in the global namespace, open to Everyone. On Linux it is a
// lock file under <machine root>/run/qv/ (folder world-writable and sticky,
// file mode 0666, so that every user's processes meet on the same name), held
// with an exclusive flock. The kernel drops the lock of a process that dies,
// which counts as an abandoned mutex: the next TryTake gets it.
//
// Each NamedMutex has its own handle, so two objects of the same name exclude
// each other even inside one process.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class NamedMutex {
 public:
  // Creates the mutex, or opens it when it exists. `global` puts the name in
  // the machine-wide namespace ("Global\" + name); otherwise the name belongs
  // to the current user. With `takeAtCreation` the constructor calls TryTake
  // once; otherwise the mutex is created without being owned. A mutex that
  // could not be created has no handle, and TryTake then answers false.
  explicit NamedMutex(std::wstring_view name, bool takeAtCreation = false, bool global = true);
  // Releases the mutex if owned, then closes the handle.
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Takes the mutex without waiting. Owned := true when it was free,
  // abandoned by a holder that died, or already ours; returns Owned().
  bool TryTake();
  // Gives the mutex back if owned; Owned() is false afterwards.
  void Release();

  bool Owned() const { return owned_; }
  bool HasHandle() const;
  // The full name: "Global\" + name for a global mutex.
  const std::wstring& FullName() const { return fullName_; }

 private:
  struct Handle;  // the platform's handle
  std::wstring fullName_;
  std::unique_ptr<Handle> handle_;
  bool owned_ = false;
};

}  // namespace platform
