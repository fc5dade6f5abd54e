// EArray: the foundation's growable array of plain records.
//
// Elements are moved byte for byte when the buffer grows or shrinks; no element
// destructor ever runs. Capacities double: each growth by Add adds the grow step
// and the new capacity becomes the grow step. Memory comes from MemAlloc, so a fresh
// buffer is zero-filled. Not locked: one thread per instance.
//
// A pointer from GetData, or a reference to an element, is valid only until the next
// call that can grow the array (Add, SetSize); fetch it again afterwards. Add itself
// accepts an element that lies in the array.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "analysis/core/mem_alloc.h"

namespace zenterm {

template <typename T>
class EArray {
  static_assert(std::is_trivially_destructible_v<T>, "EArray holds plain records only");

 public:
  // Capacity and grow step are initialSize, or 128 when it is not positive. When the
  // first buffer cannot be had the array starts empty with capacity 0.
  explicit EArray(int initialSize = 128) {
    growStep_ = initialSize > 0 ? initialSize : 128;
    items_ = Allocate(growStep_);
    capacity_ = items_ ? growStep_ : 0;
  }
  virtual ~EArray() { MemFree(items_); }
  EArray(const EArray&) = delete;
  EArray& operator=(const EArray&) = delete;

  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  T* GetData() { return items_; }
  const T* GetData() const { return items_; }
  // Copy of element i; i must be below the count.
  T GetAt(int i) const { return items_[i]; }
  // Copy of the last element; the array must not be empty.
  T GetLast() const { return items_[count_ - 1]; }

  // Appends a copy of x; its index, or -1 (array unchanged) when memory is exhausted.
  int Add(const T& x) {
    if (count_ < capacity_) {
      new (static_cast<void*>(items_ + count_)) T(x);
      return count_++;
    }
    if (growStep_ > INT_MAX - capacity_) return -1;
    int grown = capacity_ + growStep_;
    T* fresh = Allocate(grown);
    if (!fresh) return -1;
    MoveBytes(fresh, items_, count_);
    // x may lie in the old buffer, so it is copied before that buffer goes.
    new (static_cast<void*>(fresh + count_)) T(x);
    MemFree(items_);
    items_ = fresh;
    capacity_ = growStep_ = grown;
    return count_++;
  }

  // Makes the count n. Beyond the capacity the buffer becomes n + grow step long (the grow
  // step stays); when that fails the count becomes the old capacity. New elements hold
  // what the storage held: zero in a fresh buffer, earlier contents otherwise.
  void SetSize(int n) {
    if (n < 0) n = 0;
    if (n > capacity_) {
      T* fresh = growStep_ <= INT_MAX - n ? Allocate(n + growStep_) : nullptr;
      if (!fresh) {
        count_ = capacity_;
        return;
      }
      MoveBytes(fresh, items_, count_);
      MemFree(items_);
      items_ = fresh;
      capacity_ = n + growStep_;
    }
    count_ = n;
  }

  // Removes n elements from index i; everything from i on when fewer follow.
  void RemoveAt(int i, int n) {
    if (n <= 0 || i < 0 || i >= count_) return;
    if (n < count_ - i) {
      std::memmove(static_cast<void*>(items_ + i), items_ + i + n, sizeof(T) * (count_ - i - n));
      count_ -= n;
    } else {
      count_ = i;
    }
  }

  // Removes the first element equal to x.
  void Remove(const T& x) {
    for (int i = 0; i < count_; ++i) {
      if (items_[i] == x) {
        RemoveAt(i, 1);
        return;
      }
    }
  }

  void RemoveLast(int n) { count_ = n >= count_ ? 0 : count_ - (n > 0 ? n : 0); }
  void RemoveAll() { count_ = 0; }

 private:
  static T* Allocate(int n) {
    if (n <= 0 || static_cast<std::size_t>(n) > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(MemAlloc(sizeof(T) * static_cast<std::size_t>(n)));
  }
  static void MoveBytes(T* to, const T* from, int n) {
    if (n > 0) std::memcpy(static_cast<void*>(to), from, sizeof(T) * static_cast<std::size_t>(n));
  }

  T* items_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
  int growStep_ = 128;
};

}  // namespace zenterm
