// Posts the adapter's events to the host's window through the host's own post function, with
// records in blocks of the pool. Needs nothing of the platform: inside the host's process the
// adapter is a shared library, and only the host's window table can deliver to its windows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "adapter/trade_block_pool.h"
#include "adapter/trade_records.h"

namespace kobaltrader {

// The host's PostMessage. False when the window is gone.
using HostPostFn = bool (*)(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// The host's MessageBox for the adapter's few boxes (texts GBK); flags as the platform's.
using HostMessageBoxFn = int (*)(std::uintptr_t owner, const char* text, const char* caption, unsigned flags);
inline constexpr unsigned kBoxTopmostError = 0x00040000u | 0x00000010u;  // MB_TOPMOST | MB_ICONERROR

struct HostLink {
  HostPostFn post = nullptr;
  std::uintptr_t window = 0;
  std::uint32_t message = 0;
};

// Every event carries the login generation in WPARAM bits 32-47, so that the host can tell the
// events of an earlier session; their blocks stay valid until it hands them back.
inline constexpr int kGenerationShift = 32;
static_assert(sizeof(std::uintptr_t) == 8, "the generation needs a 64-bit WPARAM");
inline constexpr std::uint32_t EventCodeOf(std::uintptr_t wParam) { return std::uint32_t(wParam & 0xFFFFu); }
inline constexpr bool IsErrorEvent(std::uintptr_t wParam) { return (wParam & kEventError) != 0; }
inline constexpr std::uint32_t GenerationOf(std::uintptr_t wParam) {
  return std::uint32_t((std::uint64_t(wParam) >> kGenerationShift) & 0xFFFFu);
}

class TradeEventPoster {
 public:
  // Creates a pool and starts a new generation; false when no memory could be had.
  bool Start(const HostLink& host);
  // Forgets the host. The pool goes once every block it posted is back: a block the host holds
  // stays valid until the host hands it back, whatever the session does meanwhile.
  void Stop();

  // An event with a plain value; false when the host's window did not take it.
  bool Post(std::uint32_t event, std::intptr_t value);
  // A record in a block. Without a block, list items are not posted and other events go with 0.
  void PostRecord(std::uint32_t event, const void* data, std::size_t size, bool listItem);
  // A record handed back by the host, to the pool of this or an earlier session that posted it;
  // anything no pool handed out is ignored.
  void Free(void* block);

  std::uint32_t Generation() const { return generation_; }
  // The pool of the running session (between Start and Stop only).
  TradeBlockPool& Pool() { return *pool_; }

 private:
  HostLink Host() const;

  mutable std::mutex mu_;
  HostLink host_;  // guarded by mu_
  std::atomic<std::uint32_t> generation_{0};
  // Replaced only by Start and Stop, while no thread of the session posts; guarded by poolsMu_
  // against Free on the host's thread.
  std::unique_ptr<TradeBlockPool> pool_ = std::make_unique<TradeBlockPool>();
  std::vector<std::unique_ptr<TradeBlockPool>> retired_;  // earlier sessions' pools with blocks out
  std::mutex poolsMu_;
};

}  // namespace kobaltrader
