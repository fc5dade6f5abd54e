// The engine's thread-safe queues: TSCircleQueue, a bounded ring (the package pool), and TSQueue,
// an unbounded queue with a blocking pop (the worker threads' hand-over). Any number of producers
// and consumers; the lock is held only for the steps of a push or a pop, never while waiting.
// Neither owns its items: destroying a queue frees nothing that was put in it.
#pragma once

#include <vector>

#include "orderclient/comm/containers.h"
#include "orderclient/comm/daily_log.h"
#include "platform/sync.h"

namespace corvord {

template <class T>
class TSCircleQueue {
 public:
  explicit TSCircleQueue(int capacity) : ring_(static_cast<std::size_t>(capacity < 1 ? 1 : capacity) + 1) {}
  TSCircleQueue(const TSCircleQueue&) = delete;
  TSCircleQueue& operator=(const TSCircleQueue&) = delete;

  void SetTimeout(int ms) { timeout_ = ms; }
  int Capacity() const { return static_cast<int>(ring_.size()) - 1; }

  // True when stored: waits up to the time-out for room, then refuses when still full.
  bool PushBack(T* item) {
    notFull_.Wait(timeout_);
    plat::AutoLock hold(lock_);
    if (count_ >= Capacity()) return false;
    ring_[static_cast<std::size_t>(tail_)] = item;
    tail_ = Next(tail_);
    ++count_;
    notEmpty_.Set();
    if (count_ >= Capacity()) notFull_.Reset();
    return true;
  }

  // The front item, or nullptr when none came within the time-out.
  T* PopFront() {
    if (!notEmpty_.Wait(timeout_)) return nullptr;
    plat::AutoLock hold(lock_);
    if (count_ == 0) return nullptr;
    T* item = ring_[static_cast<std::size_t>(head_)];
    LogIfFalse(item != nullptr, "TSCircleQueue.PopFront:Result<> nil");
    ring_[static_cast<std::size_t>(head_)] = nullptr;
    head_ = Next(head_);
    --count_;
    notFull_.Set();
    if (count_ == 0) notEmpty_.Reset();
    return item;
  }

  T* Front() {
    plat::AutoLock hold(lock_);
    return count_ == 0 ? nullptr : ring_[static_cast<std::size_t>(head_)];
  }
  bool IsEmpty() {
    plat::AutoLock hold(lock_);
    return count_ == 0;
  }
  bool IsFull() {
    plat::AutoLock hold(lock_);
    return count_ >= Capacity();
  }
  int Count() {
    plat::AutoLock hold(lock_);
    return count_;
  }

 private:
  int Next(int i) const { return (i + 1) % static_cast<int>(ring_.size()); }

  plat::Event notEmpty_{true, false};
  plat::Event notFull_{true, true};
  plat::CriticalSection lock_;
  std::vector<T*> ring_;
  int head_ = 0;
  int tail_ = 0;
  int timeout_ = 1000;
  int count_ = 0;
};

template <class T>
class TSQueue : private YList<T> {
 public:
  TSQueue() = default;
  TSQueue(const TSQueue&) = delete;
  TSQueue& operator=(const TSQueue&) = delete;

  void SetTimeout(int ms) { timeout_ = ms; }

  // Appends at the back; never blocks, never refuses.
  bool PushBack(T* item) {
    plat::AutoLock hold(lock_);
    YList<T>::PushBack(item);
    notEmpty_.Set();
    return true;
  }
  // The front (back) item, or nullptr when none came within the time-out.
  T* PopFront() { return Pop(true); }
  T* PopBack() { return Pop(false); }

  bool IsEmpty() {
    plat::AutoLock hold(lock_);
    return YList<T>::IsEmpty();
  }
  bool HasItems() { return !IsEmpty(); }
  void Clear() {
    plat::AutoLock hold(lock_);
    YList<T>::Clear();
    notEmpty_.Reset();
  }

 private:
  T* Pop(bool front) {
    if (!notEmpty_.Wait(timeout_)) return nullptr;
    plat::AutoLock hold(lock_);
    if (YList<T>::IsEmpty()) return nullptr;   // another consumer was quicker
    T* item = front ? YList<T>::PopFront() : YList<T>::PopBack();
    if (YList<T>::IsEmpty()) notEmpty_.Reset();
    return item;
  }

  plat::Event notEmpty_{true, false};
  plat::CriticalSection lock_;
  int timeout_ = 10000;
};

}  // namespace corvord
