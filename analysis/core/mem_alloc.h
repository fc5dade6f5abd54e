// The foundation's heap: zero-filled blocks whose size can be asked back.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>

namespace zenterm {

// n zero-filled bytes, or null when the heap refuses. Safe on any thread.
void* MemAlloc(std::size_t n);
// Returns a block of MemAlloc; null is ignored.
void MemFree(void* p);
// Bytes before each block: its size, then a guard. The caller's bytes stay 16-byte aligned.
inline constexpr std::size_t kMemBlockHeader = 16;

// The size that was asked for when the block was allocated. Inline: the indicator engine
// asks it at every bar it reads from a series.
inline std::size_t MemSize(const void* p) {
  if (!p) return 0;
  std::size_t n;
  std::memcpy(&n, static_cast<const unsigned char*>(p) - kMemBlockHeader, sizeof n);
  return n;
}

namespace testhooks {
// Tests make MemAlloc refuse a request when the function says so (nullptr: never).
void SetMemAllocFailure(std::function<bool(std::size_t n)> fails);
}

}  // namespace zenterm
