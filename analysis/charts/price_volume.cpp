/*
 * Sums a day's ticks into volume per traded price and, from the change of open interest, volume
 * per trade nature. SetTicks must come first: it fills a private copy of the records. Build then
 * clears the results and replays that copy, passing each tick to AddTick for its price level and
 * to NatureOf for its tally. The copy is not changed, so Build can run again with new attributes.
 */
#include "analysis/charts/price_volume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "analysis/core/mem_alloc.h"

namespace zenterm {

const char* const kTradeNatureNames[9] = {"", "多换", "空换", "双开", "双平", "多开", "空开", "空平", "多平"};

namespace {

// A tick volume added to a u32 total, truncated; a negative or huge volume from the feed stays
// within the total's range.
std::uint32_t AddVolume(std::uint32_t total, float volume) {
  // A double holds any u32 exactly, so a large total loses no digits here. The negated test also
  // turns NaN into 0. Fractions are lost at each step: adding 2.7 twice to 0 gives 2, then 4.
  const double sum = static_cast<double>(total) + volume;
  if (!(sum > 0)) return 0;
  return sum >= std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                          : static_cast<std::uint32_t>(sum);
}

}  // namespace

CDistributePrice::~CDistributePrice() { MemFree(Ticks); }

// Decimals and PriceDivisor change even when the result is false. Levels and tallies stay as they
// were until Build runs.
bool CDistributePrice::SetTicks(const TickRecord* records, int count, const TrendAttr& attr) {
  Decimals = attr.decimals;
  PriceDivisor = static_cast<float>(attr.priceDivisor);
  if (!records || count < 0) count = 0;
  const std::size_t bytes = sizeof(TickRecord) * static_cast<std::size_t>(count);
  // With no block yet, a count of 0 still allocates, so a later Build passes its null check and
  // clears the results.
  if (!Ticks || MemSize(Ticks) < bytes) {
    // A third more than needed, and at least 120 records, lets a growing day reuse the block: 300
    // ticks get room for 399.
    const std::size_t room = std::max<std::size_t>(static_cast<std::size_t>(count) * 133 / 100, 120);
    auto* fresh = static_cast<TickRecord*>(MemAlloc(room * sizeof(TickRecord)));
    if (!fresh) {
      // The old copy stays usable.
      ReportChartMemoryShortage();
      return false;
    }
    MemFree(Ticks);
    Ticks = fresh;
  }
  if (count > 0) std::memcpy(Ticks, records, bytes);
  TickCount = count;
  return true;
}

float CDistributePrice::AddTick(const TickRecord& tick, std::uint32_t previousClose) {
  const float added = tick.volume > 0 ? std::trunc(tick.volume) : 0.0f;
  // Levels run from the highest price down: search from the lowest up to the first higher one.
  int at = static_cast<int>(Levels.size()) - 1;
  // With levels 105, 103 and 100, a tick at 102 passes 100 and stops at 103 with at = 1, so the
  // new level goes in at 2. A new highest price ends with at = -1 and goes in front.
  for (; at >= 0; --at) {
    DistributeLevel& level = Levels[at];
    if (level.Price == tick.price) {
      std::uint32_t& total = tick.direction == 0 ? level.BuyVolume : level.SellVolume;
      total = AddVolume(total, tick.volume);
      return added;
    }
    if (level.Price > tick.price) break;
  }
  DistributeLevel level;
  level.Price = tick.price;
  (tick.direction == 0 ? level.BuyVolume : level.SellVolume) = AddVolume(0, tick.volume);
  level.ColorKind = tick.price > previousClose ? 1 : tick.price == previousClose ? 2 : 3;
  try {
    Levels.insert(Levels.begin() + (at + 1), level);
  } catch (const std::bad_alloc&) {
    // Out of memory: the distribution keeps the levels it has.
    Truncated = true;
  }
  return added;
}

// Both figures are cut to whole units first, so a change below one unit counts as a swap. With
// unit 10, volume 50 and change 30 give m = 5 and h = 3: a long open when direction is 0.
int CDistributePrice::NatureOf(float volume, float change, std::uint8_t direction, std::uint32_t volumeUnit) {
  const double unit = volumeUnit ? volumeUnit : 1;
  const long long h = static_cast<long long>(change / unit);
  const long long m = static_cast<long long>(volume / unit);
  if (h == 0) return direction == 0 ? kNatureLongSwap : kNatureShortSwap;
  if (h == m) return kNatureBothOpen;
  if (h == -m) return kNatureBothClose;
  if (h > 0) return direction == 0 ? kNatureLongOpen : kNatureShortOpen;
  return direction == 0 ? kNatureShortClose : kNatureLongClose;
}

void CDistributePrice::Build(const TrendAttr& attr) {
  if (!Ticks) return;
  Decimals = attr.decimals;
  PriceDivisor = static_cast<float>(attr.priceDivisor);
  const std::uint32_t previousClose = attr.quote.previousClose;
  Levels.clear();
  Truncated = false;
  std::fill(std::begin(NatureVolume), std::end(NatureVolume), 0u);
  std::fill(std::begin(NatureRest), std::end(NatureRest), 0u);
  TotalVolume = 0;
  MaxLevelVolume = 0;
  const std::uint32_t unit = attr.volumeUnit ? attr.volumeUnit : 1;

  for (int i = 0; i < TickCount; ++i) {
    const TickRecord& tick = Ticks[i];
    // The change of open interest against the tick before (the day's first against yesterday's
    // close when known); worked out here so that a rebuild reads the same copy again.
    float change = 0;
    if (i > 0) {
      change = tick.amount - Ticks[i - 1].amount;
    } else if (attr.previousOpenInterest != 0) {
      change = tick.amount - attr.previousOpenInterest;
    }
    TotalVolume = AddVolume(TotalVolume, AddTick(tick, previousClose));
    const int nature = NatureOf(tick.volume, change, tick.direction, unit);
    if (nature >= kNatureLongOpen) {
      // The rest is the volume beyond the change: 50 traded with a change of +30 or -30 leaves 20.
      // Closing changes are negative, hence the plus sign.
      const bool covers = std::fabs(tick.volume) >= std::fabs(change);
      const float rest = !covers ? 0.0f : nature <= kNatureShortOpen ? tick.volume - change : tick.volume + change;
      NatureRest[nature - kNatureLongOpen] = AddVolume(NatureRest[nature - kNatureLongOpen], rest);
    }
    NatureVolume[nature - 1] = AddVolume(NatureVolume[nature - 1], tick.volume);
  }
  for (const DistributeLevel& level : Levels) {
    // Two u32 volumes can exceed 32 bits together, so they are added in 64 bits and capped.
    const std::uint64_t both = std::uint64_t{level.SellVolume} + level.BuyVolume;
    MaxLevelVolume = static_cast<std::uint32_t>(std::max<std::uint64_t>(MaxLevelVolume, std::min<std::uint64_t>(both, UINT32_MAX)));
  }
}

}  // namespace zenterm
