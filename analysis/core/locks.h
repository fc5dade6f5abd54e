// The foundation's lock: a recursive critical section and its scoped holder.
#pragma once

#include <mutex>

namespace zenterm {

class ECriticalSection {
 public:
  ECriticalSection() = default;
  ECriticalSection(const ECriticalSection&) = delete;
  ECriticalSection& operator=(const ECriticalSection&) = delete;

  // Enters the section (the same thread may enter again); 1 when entered.
  int Lock() {
    mutex_.lock();
    return 1;
  }
  void Unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds an entered section until it goes out of scope.
class EAutoLock {
 public:
  explicit EAutoLock(ECriticalSection& section) : section_(section), locked_(section.Lock() != 0) {}
  ~EAutoLock() {
    if (locked_) section_.Unlock();
  }
  EAutoLock(const EAutoLock&) = delete;
  EAutoLock& operator=(const EAutoLock&) = delete;

 private:
  ECriticalSection& section_;
  bool locked_;
};

}  // namespace zenterm
