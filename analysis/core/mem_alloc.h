// The foundation's heap: zero-filled blocks whose size can be asked back.
#pragma once

#include <cstddef>
#include <functional>

namespace zenterm {

// n zero-filled bytes, or null when the heap refuses. Safe on any thread.
void* MemAlloc(std::size_t n);
// Returns a block of MemAlloc; null is ignored.
void MemFree(void* p);
// The size that was asked for when the block was allocated.
std::size_t MemSize(const void* p);

namespace testhooks {
// Tests make MemAlloc refuse a request when the function says so (nullptr: never).
void SetMemAllocFailure(std::function<bool(std::size_t n)> fails);
}

}  // namespace zenterm
