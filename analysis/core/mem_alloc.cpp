/*
 * Hands out zero-filled heap blocks with the requested size stored in front, where MemSize reads
 * it. The caller's pointer lies 16 bytes inside the real block, so it must be released with
 * MemFree and not with free.
 */
#include "analysis/core/mem_alloc.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zenterm {
namespace {

// Block: [size: 8 bytes][pad: 4][guard "$$$$"] n bytes [guard "$$$$"]. The header
// keeps the caller's bytes 16-byte aligned. The guards are written, never checked.
constexpr std::size_t kHeader = kMemBlockHeader;
constexpr std::size_t kTrailer = 4;
constexpr char kGuard[4] = {'$', '$', '$', '$'};

std::atomic<bool> hookSet{false};
std::mutex hookMutex;
std::function<bool(std::size_t)> failureHook;

bool HookRefuses(std::size_t n) {
  // The flag spares allocations the mutex while no hook is set; the function itself is read under
  // the lock.
  if (!hookSet.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(hookMutex);
  return failureHook && failureHook(n);
}

}  // namespace

void* MemAlloc(std::size_t n) {
  // The limit keeps the 20 extra bytes from overflowing the size sum.
  if (n > SIZE_MAX / 2 - kHeader - kTrailer || HookRefuses(n)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::calloc(1, kHeader + n + kTrailer));
  if (!block) return nullptr;
  std::memcpy(block, &n, sizeof n);
  std::memcpy(block + kHeader - 4, kGuard, 4);
  std::memcpy(block + kHeader + n, kGuard, 4);
  return block + kHeader;
}

void MemFree(void* p) {
  if (p) std::free(static_cast<unsigned char*>(p) - kHeader);
}

namespace testhooks {
void SetMemAllocFailure(std::function<bool(std::size_t)> fails) {
  std::lock_guard lock(hookMutex);
  failureHook = std::move(fails);
  hookSet.store(static_cast<bool>(failureHook), std::memory_order_release);
}
}  // namespace testhooks

}  // namespace zenterm
