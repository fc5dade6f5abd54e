/*
 * Packs events for the host's window and copies records into pool blocks whose address travels as
 * the event's value. Start sets up the pool, generation and host that Post and PostRecord rely on.
 * Stop and Start move a pool with blocks still out to retired_, where Free finds it by offering
 * the block to each pool in turn.
 */
#include "adapter/trade_event_poster.h"

#include <algorithm>
#include <cstring>

namespace kobaltrader {

bool TradeEventPoster::Start(const HostLink& host) {
  {
    std::lock_guard lock(poolsMu_);
    if (pool_->Created()) {
      if (pool_->Outstanding() > 0) retired_.push_back(std::move(pool_));
      pool_ = std::make_unique<TradeBlockPool>();
    }
    if (!pool_->Create({})) return false;
  }
  std::uint32_t next = generation_ + 1;
  // The generation has 16 bits in WPARAM; after 65535 comes 1, so 0 marks no started session.
  if (next > 0xFFFF) next = 1;
  generation_ = next;
  std::lock_guard lock(mu_);
  host_ = host;
  return true;
}

void TradeEventPoster::Stop() {
  {
    std::lock_guard lock(mu_);
    host_ = {};
  }
  std::lock_guard lock(poolsMu_);
  if (pool_->Outstanding() > 0) {
    retired_.push_back(std::move(pool_));
    pool_ = std::make_unique<TradeBlockPool>();
  } else {
    pool_->Destroy();
  }
}

void TradeEventPoster::Free(void* block) {
  if (!block) return;
  std::lock_guard lock(poolsMu_);
  if (pool_->Free(block)) return;
  for (auto it = retired_.begin(); it != retired_.end(); ++it) {
    if (!(*it)->Free(block)) continue;
    if ((*it)->Outstanding() == 0) retired_.erase(it);
    return;
  }
}

HostLink TradeEventPoster::Host() const {
  std::lock_guard lock(mu_);
  return host_;
}

bool TradeEventPoster::Post(std::uint32_t event, std::intptr_t value) {
  // Event 5 in generation 3 gives 0x0000000300000005.
  const std::uintptr_t wParam = std::uintptr_t(event) | (std::uintptr_t(generation_.load()) << kGenerationShift);
  // A copy, so the host's function runs without mu_ held.
  const HostLink host = Host();
  return host.post && host.post(host.window, host.message, wParam, value);
}

void TradeEventPoster::PostRecord(std::uint32_t event, const void* data, std::size_t size, bool listItem) {
  TradeBlockPool& pool = *pool_;
  void* block = pool.Allocate();
  if (!block) {
    if (!listItem) Post(event, 0);
    return;
  }
  std::memset(block, 0, pool.BlockSize());
  // A longer record is cut to the block; a shorter one leaves zeros behind it.
  std::memcpy(block, data, std::min(size, pool.BlockSize()));
  // A block the host never got would be lost for the session.
  if (!Post(event, reinterpret_cast<std::intptr_t>(block))) pool.Free(block);
}

}  // namespace kobaltrader
