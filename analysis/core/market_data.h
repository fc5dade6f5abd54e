// The market description of mkinfo.cfg and the per-market store's clock and trading-session
// arithmetic: trading-minute offsets, the start of a group's trading day and whether the
// market trades now.
//
// TMarketData holds here only its description, clock and per-group trading dates; its
// per-instrument tables and data files join it with the market store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/core/packed_time.h"

namespace zenterm {

constexpr int kMaxGroups = 15;

#pragma pack(push, 1)
// One group (sub-market) of a market. Minutes are minutes of the market day; 1440 and more
// stand for times after midnight of a session that runs past it.
struct MarketGroupRecord {
  std::uint8_t noBook;           // non-zero: quotes without an order book
  char name[9];                  // GBK
  std::uint8_t sessionCount;     // 1-4
  std::uint16_t sessionStart[4];   // inclusive
  std::uint16_t sessionEnd[4];     // exclusive
  std::uint8_t reserved27[65];
  std::uint16_t currentOffset;   // run time: trading-minute offset of the market clock
  std::uint16_t dayMinutes;      // run time: sum of the session lengths
  std::uint16_t reserved96;
  std::uint16_t openMinute;      // the group's trading day opens
  std::uint16_t closeMinute;     // the window for live data closes
};

// One market of ..\cfg\mkinfo.cfg.
struct MarketInfoRecord {
  std::uint8_t reserved0;
  std::uint8_t marketType;       // 1, 6 stock-like; 2 futures; see the registry
  char name[15];                 // GBK
  char folder[9];                // data folder name
  char extension[11];
  std::int16_t hourOffset;       // market time = UTC + this many hours
  std::uint16_t instrumentCount;
  std::uint16_t groupCount;      // at most 15
  MarketGroupRecord groups[kMaxGroups];
  std::uint8_t reserved1573[17];
};
#pragma pack(pop)
static_assert(sizeof(MarketGroupRecord) == 102 && offsetof(MarketGroupRecord, sessionStart) == 11 &&
              offsetof(MarketGroupRecord, sessionEnd) == 19 && offsetof(MarketGroupRecord, currentOffset) == 92 &&
              offsetof(MarketGroupRecord, openMinute) == 98);
static_assert(sizeof(MarketInfoRecord) == 1590 && offsetof(MarketInfoRecord, hourOffset) == 37 &&
              offsetof(MarketInfoRecord, groups) == 43);

// Session arithmetic of one group record.
int DayMinutes(const MarketGroupRecord& group);
std::uint16_t MinuteToOffset(const MarketGroupRecord& group, std::uint16_t minute);
std::uint16_t OffsetToMinute(const MarketGroupRecord& group, std::uint16_t offset);

class TMarketData {
 public:
  // Slot 0-47 (48 or more becomes 0). Takes the clock from CurrentClock shifted by the market's
  // hour offset, works out every group's day minutes and current offset, and sets each group's
  // trading date to the market date, one day back while the group's day has not started.
  TMarketData(int slot, const MarketInfoRecord& info);

  int GroupCount() const;

  int DayMinutes(int g) const;
  std::uint16_t MinuteToOffset(std::uint16_t minute, int g) const;
  std::uint16_t OffsetToMinute(std::uint16_t offset, int g) const;
  // Current offset of every group from the market clock's minute of day.
  void UpdateSessionOffsets();
  // Moves the market clock (the real-time client's clock records) and the minute of day.
  void SetMarketClock(PackedTime marketTime);

  bool IsDayStarted(int g) const;
  bool IsDayStartedAt(int g, std::uint16_t minute) const;
  // A trading weekday and open minute <= minute of day < close minute.
  bool IsInTradingDay(int g) const;
  bool IsInSession(int g) const;
  // A trading weekday and some group of the market in a session.
  bool IsTradingTime() const;
  // The store holds the current day's data of group g: the market date is a trading weekday
  // equal to the group's trading date.
  bool IsCurrentTradingDay(int g) const;

  std::uint8_t marketIndex = 0;
  MarketInfoRecord info{};
  PackedTime marketClock = 0;
  PackedTime groupTradingDate[kMaxGroups] = {};
  std::uint16_t minuteOfDay = 0;
  std::uint16_t longestDay = 0;

 private:
  const MarketGroupRecord* Group(int g) const;
  bool IsTradingWeekday() const;
};

}  // namespace zenterm
