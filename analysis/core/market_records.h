// The fixed-size records of the market data: instrument references, per-instrument tables
// and the bar, tick, minute and trend records of series and data files. Little-endian,
// packed without padding; GBK texts stay bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "analysis/core/packed_time.h"

namespace zenterm {

static_assert(sizeof(float) == 4);
static_assert(std::endian::native == std::endian::little, "records are laid out little-endian");

// The registry answers which group an instrument belongs to: the group byte of its name-table
// entry, the market's last group for an index outside the table, or -1 when no market lies in
// that slot. Until one is set every reference carries group 255.
using StkGroupLookup = int (*)(std::uint8_t market, std::uint16_t index);
void SetStkGroupLookup(StkGroupLookup lookup);

#pragma pack(push, 1)

// Instrument reference. The group is derived: every construction, copy and assignment
// recomputes it from the market's name table, so a copy made after the table was reloaded
// carries the current group. Equality looks at market and index only.
struct STKPTR {
  static constexpr std::uint16_t kNone = 0xFFFF;

  std::uint8_t market;
  std::uint8_t group;
  std::uint16_t index;

  STKPTR() : market(0), group(255), index(kNone) {}
  // The group argument is not used: the group always comes from the name table.
  STKPTR(std::uint8_t market, std::uint8_t group, std::uint16_t index);
  STKPTR(const STKPTR& other) : STKPTR(other.market, 0, other.index) {}
  STKPTR& operator=(const STKPTR& other);
  ~STKPTR() = default;

  // One u32: market in the low byte, index in the high 16 bits (the group byte as it stands).
  std::uint32_t Packed() const {
    return market | (static_cast<std::uint32_t>(group) << 8) | (static_cast<std::uint32_t>(index) << 16);
  }
  static STKPTR FromPacked(std::uint32_t packed) {
    return STKPTR(static_cast<std::uint8_t>(packed), 0, static_cast<std::uint16_t>(packed >> 16));
  }
  bool IsEmpty() const { return index == kNone; }
  friend bool operator==(const STKPTR& a, const STKPTR& b) { return a.market == b.market && a.index == b.index; }
};

// Key of subscription and request lists.
struct STKMS {
  std::uint8_t market;
  std::uint16_t index;
  friend bool operator==(const STKMS& a, const STKMS& b) { return a.market == b.market && a.index == b.index; }
};

struct NameTableEntry {
  std::uint8_t market;
  std::uint8_t group;
  char code[7];              // zero-terminated
  char name[9];              // GBK, zero-terminated
  std::uint32_t priceDivisor;
  std::uint32_t volumeUnit;  // 0 is read as 1
  std::uint8_t decimals;
  std::uint8_t reserved27;   // carried through unchanged
  std::uint16_t ownIndex;
  std::uint8_t reserved30[2];

  std::uint32_t VolumeUnit() const { return volumeUnit == 0 ? 1 : volumeUnit; }
  // Cuts trailing blanks off code and name, as the table loader does.
  void TrimFields();
};

// The instrument's code as the trading back end spells it (market slot 3 only).
struct ShortNameEntry {
  char code[7];
};

struct PriceLevel {
  std::uint32_t price;
  float volume;
};

struct RealQuote {
  std::uint32_t previousClose;
  std::uint32_t open;
  std::uint32_t high;
  std::uint32_t low;
  std::uint32_t last;        // 0: no trade yet today
  float volume;              // cumulative of the day
  float amount;              // cumulative amount (stock-like) or open interest
  float lastVolume;
  float speed;               // short-term change in percent, from the ranking answer
  std::uint32_t timeOfDay;   // second bits 0-5, minute 6-11, hour 12-16, market time
  PriceLevel bids[5];        // best first
  PriceLevel asks[5];
  std::uint32_t settlement;
};

// Newest first; moves up by one place on every update counted as a trade.
struct QuoteHistory {
  std::uint32_t lastPrices[5];
  std::uint32_t bidPrices[5];
  std::uint32_t askPrices[5];
};

// A new trade moves the history up one place; the front takes the quote it replaces, a missing
// best bid or ask read as its last price.
inline void ShiftQuoteHistory(QuoteHistory& h, const RealQuote& q) {
  for (int i = 4; i > 0; --i) {
    h.lastPrices[i] = h.lastPrices[i - 1];
    h.bidPrices[i] = h.bidPrices[i - 1];
    h.askPrices[i] = h.askPrices[i - 1];
  }
  h.lastPrices[0] = q.last;
  h.bidPrices[0] = q.bids[0].price != 0 ? q.bids[0].price : q.last;
  h.askPrices[0] = q.asks[0].price != 0 ? q.asks[0].price : q.last;
}

struct StaticInfo {
  std::uint8_t loaded;
  std::uint8_t side;         // 0 long-side levels apply, else short-side
  std::uint32_t balanceLevel;
  std::uint32_t longStopLevel;
  std::uint32_t longProfitLevel;
  std::uint32_t shortStopLevel;
  std::uint32_t shortCoverLevel;
  float previousOpenInterest;
};

// Marker 0: number is a broker number; otherwise a price-level separator and number the level.
struct ExtQuoteEntry {
  std::uint8_t marker;
  std::uint16_t number;
};

struct ExtQuote {
  std::uint16_t bidCount;
  std::uint16_t askCount;
  ExtQuoteEntry bids[40];
  ExtQuoteEntry asks[40];
};

struct BarRecord {
  PackedTime time;           // end of the bar; date only for a day or longer
  std::uint32_t close;
  std::uint32_t open;
  std::uint32_t high;
  std::uint32_t low;
  float volume;
  float amount;              // amount (stock-like) or open interest at the end of the bar
  std::uint32_t settlement;
};

struct TickRecord {
  PackedTime time;
  std::uint32_t price;       // 0 in a file: no new price
  float volume;              // files: cumulative; series: this trade's volume
  float amount;              // cumulative amount (stock-like) or open interest
  std::uint8_t direction;    // 0 buy, 1 sell, 2 neutral
  std::uint8_t padding[3];
};

struct MinuteRecord {
  std::uint32_t price;       // close of the minute
  float volume;              // cumulative at the end of the minute
  float amount;              // cumulative amount (stock-like) or open interest
  float turnover;            // cumulative price x volume
  std::uint32_t open;
  std::uint32_t high;
  std::uint32_t low;
};

struct TrendRecord {
  std::uint32_t price;
  float volume;
  float amount;
};

#pragma pack(pop)

static_assert(sizeof(STKPTR) == 4);
static_assert(sizeof(STKMS) == 3);
static_assert(sizeof(NameTableEntry) == 32 && offsetof(NameTableEntry, priceDivisor) == 18 &&
              offsetof(NameTableEntry, decimals) == 26 && offsetof(NameTableEntry, ownIndex) == 28);
static_assert(sizeof(ShortNameEntry) == 7);
static_assert(sizeof(RealQuote) == 124 && offsetof(RealQuote, timeOfDay) == 36 && offsetof(RealQuote, bids) == 40 &&
              offsetof(RealQuote, asks) == 80 && offsetof(RealQuote, settlement) == 120);
static_assert(sizeof(QuoteHistory) == 60);
static_assert(sizeof(StaticInfo) == 26 && offsetof(StaticInfo, previousOpenInterest) == 22);
static_assert(sizeof(ExtQuote) == 244);
static_assert(sizeof(BarRecord) == 32);
static_assert(sizeof(TickRecord) == 20 && offsetof(TickRecord, direction) == 16);
static_assert(sizeof(MinuteRecord) == 28);
static_assert(sizeof(TrendRecord) == 12);

// Index of the bar whose time equals time, by binary search over bars in ascending time
// order; -1 when count is 0, time lies outside the bars, or no bar has exactly that time.
int FindBarByTime(const BarRecord* bars, int count, std::uint32_t time);
// The same over plain packed times in ascending order.
int FindTime(const std::uint32_t* times, int count, std::uint32_t time);

}  // namespace zenterm
