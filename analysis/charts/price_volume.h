// The price-volume distribution (价量分布) of a day's ticks: one level per traded price with the
// volume of active buyers and of the other trades, and for futures the day's volume by the
// nature of each trade judged from the change of open interest. GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/charts/trend_day.h"

namespace zenterm {

// One traded price of the distribution (highest price first in the list).
struct DistributeLevel {
  std::uint32_t Price = 0;
  std::uint32_t SellVolume = 0;   // direction not 0: active sell and neutral
  std::uint32_t BuyVolume = 0;    // direction 0: active buy
  std::uint8_t ColorKind = 0;     // against the previous close: 1 above, 2 equal, 3 below
};

// Trade natures, indices into NatureVolume (1-based as the list shows them).
enum TradeNature : int {
  kNatureLongSwap = 1,     // 多换
  kNatureShortSwap = 2,    // 空换
  kNatureBothOpen = 3,     // 双开
  kNatureBothClose = 4,    // 双平
  kNatureLongOpen = 5,     // 多开
  kNatureShortOpen = 6,    // 空开
  kNatureShortClose = 7,   // 空平
  kNatureLongClose = 8,    // 多平
};

// The names the list shows, by nature 1..8 (index 0 empty); UTF-8.
extern const char* const kTradeNatureNames[9];

class CDistributePrice {
 public:
  CDistributePrice() = default;
  ~CDistributePrice();
  CDistributePrice(const CDistributePrice&) = delete;
  CDistributePrice& operator=(const CDistributePrice&) = delete;

  // Copies count tick records; false (after telling the user, old copy kept) when the copy
  // cannot be had.
  bool SetTicks(const TickRecord* records, int count, const TrendAttr& attr);
  // Rebuilds the levels and tallies from the copied ticks.
  void Build(const TrendAttr& attr);
  // Adds one tick to its level; the volume added (truncated).
  float AddTick(const TickRecord& tick, std::uint32_t previousClose);

  // Nature 1..8 of a trade of volume with the open-interest change, in volume units.
  static int NatureOf(float volume, float change, std::uint8_t direction, std::uint32_t volumeUnit);

  std::int32_t Decimals = 0;
  float PriceDivisor = 0;
  std::vector<DistributeLevel> Levels;
  std::uint32_t MaxLevelVolume = 0;
  std::uint32_t TotalVolume = 0;
  std::uint32_t NatureVolume[8] = {};   // nature n at n - 1
  std::uint32_t NatureRest[4] = {};     // natures 5..8 at n - 5
  TickRecord* Ticks = nullptr;          // own copy, MemAlloc
  std::int32_t TickCount = 0;
  // The levels could not all be stored (memory ran out); the list shows those built so far.
  bool Truncated = false;
};

}  // namespace zenterm
