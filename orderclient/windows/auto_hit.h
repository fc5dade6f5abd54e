// Re-pricing of flagged orders: a watched working order whose price falls behind the price its
// block computes from the quote is cancelled, and once the cancel is confirmed it is sent again
// at the new price for the volume left, until it fills, moves beyond its range or was re-sent at
// the opposite limit. Opening and closing orders have a block each, kept in "HitParam.dat".
// Main thread only; the owner runs OnTick from its one-second timer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "orderclient/windows/auto_host.h"

namespace corvord {

struct HitBlock {
  std::uint8_t Mode = 0;        // 0 timed, 1 immediate
  std::uint8_t PriceType = 0;   // 0 last, 1 market, 2 opposite limit, 3 opposite best, 4 own best
  std::int32_t Ticks = 0;
  std::int32_t Range = 0;
  std::int32_t Interval = 0;    // seconds, timed mode
};

inline constexpr std::size_t kHitFileSize = 36;

class TAutoHit {
 public:
  TAutoHit(AutoHost& host, std::string fileName);
  ~TAutoHit();   // writes the file
  TAutoHit(const TAutoHit&) = delete;
  TAutoHit& operator=(const TAutoHit&) = delete;

  // False when the file is missing or not a valid one; the blocks then stay zeroed.
  bool Load();
  bool Save() const;
  HitBlock& OpenBlock() { return blocks_[0]; }
  HitBlock& CloseBlock() { return blocks_[1]; }

  void StampOrder(TOrderRec& order);
  void OrderChanged(TOrderRec& order);
  void QuoteChanged(const RecSingleQuote* rec, const RecSingleQuote* second);
  // The timed check, once a second.
  void OnTick();

  bool IsWatched(const TOrderRec& order) const;
  std::size_t WatchedCount() const;
  std::int32_t Counter() const { return counter_; }

 private:
  struct Replacement {
    double price = 0;
    int total = 0;
    int interval = 0;
    bool once = false;
  };
  void Watch(TOrderRec& order);
  void Unwatch(TOrderRec& order);
  HitBlock& BlockOf(const TOrderRec& order) { return order.Offset == '1' ? blocks_[0] : blocks_[1]; }
  void Check(TOrderRec& order, bool timed);
  void SendReplacement(TOrderRec& order, const Replacement& r);

  AutoHost& host_;
  std::string file_;
  HitBlock blocks_[2];
  std::int32_t counter_ = 0;
  std::map<std::string, std::set<std::string>> watch_;   // contract -> order keys
  std::optional<RecSingleQuote> quote_;
  // Orders cancelled for a new price, by key: sent again once the cancel is confirmed.
  std::map<std::string, Replacement> pending_;
};

}  // namespace corvord
