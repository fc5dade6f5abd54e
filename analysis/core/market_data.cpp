/*
 * Turns market clock times into minutes of a group's trading day and into offsets that count
 * trading minutes alone, and answers from these whether a group is in its day or in a session. The
 * free functions do the arithmetic on one group record; the store's methods check the group index,
 * take the time from the shared market clock and pass both on. Moving the clock refreshes the
 * minute of day and every group's current offset, but leaves the groups' trading dates as they
 * are.
 */
#include "analysis/core/market_data.h"

#include <algorithm>

#include "analysis/core/date_util.h"
#include "analysis/core/file_util.h"

namespace zenterm {
namespace {

// The session arrays hold four entries, so a larger count in the record must not drive a loop past
// them.
int SessionCount(const MarketGroupRecord& group) { return std::clamp<int>(group.sessionCount, 0, 4); }

// A session whose end lies before its start counts as empty.
int SessionLength(const MarketGroupRecord& group, int i) {
  return std::max(0, static_cast<int>(group.sessionEnd[i]) - static_cast<int>(group.sessionStart[i]));
}

bool IsTradingWeekday(PackedTime date) {
  const int w = WeekdayOfDate(date);
  return w >= 1 && w <= 5;
}

constexpr int kMinutesPerDay = 1440;
// Hours of 24 and more in a packed time stop at 31.
constexpr int kLatestSessionMinute = 32 * 60;

// The end of the group's trading day: its live window or its last session, whichever is later.
int DayEnd(const MarketGroupRecord& group) {
  // With a close at 900 and a last session ending at 1590 the day ends at 1590, that is 02:30 on
  // the next calendar day.
  int end = group.closeMinute;
  for (int i = 0; i < SessionCount(group); ++i) end = std::max<int>(end, group.sessionEnd[i]);
  return std::min(end, kLatestSessionMinute);
}

// Minute m of a calendar day, before the group's day opens, still belongs to the day before,
// whose sessions run on past midnight.
bool BelongsToDayBefore(const MarketGroupRecord& group, int m) {
  return m >= 0 && m < kMinutesPerDay && m < group.openMinute && m + kMinutesPerDay < DayEnd(group);
}

}  // namespace

int DayMinutes(const MarketGroupRecord& group) {
  int sum = 0;
  for (int i = 0; i < SessionCount(group); ++i) sum += SessionLength(group, i);
  return sum;
}

// Adds up the whole sessions before the minute, then the part of its own. With sessions 570-690
// and 780-900, minute 600 gives 30; 700 lies before the break's middle (735) and gives 119; 740
// gives 120, the first minute of the next session; 900 and later give 239.
std::uint16_t MinuteToOffset(const MarketGroupRecord& group, std::uint16_t minute) {
  int n = SessionCount(group);
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    if (minute <= group.sessionStart[i]) break;
    if (minute < group.sessionEnd[i]) {
      sum += minute - group.sessionStart[i];
      break;
    }
    // A minute in the first half of a break is the last minute of the session before it.
    if (i + 1 < n && minute < (group.sessionEnd[i] + group.sessionStart[i + 1]) / 2) {
      sum += SessionLength(group, i) - 1;
      break;
    }
    sum += SessionLength(group, i);
  }
  // A day without minutes returns first, because the clamp needs an upper bound of at least 0. The
  // clamp also lifts the -1 that an empty first session can leave in the sum.
  int day = DayMinutes(group);
  if (day == 0) return 0;
  return static_cast<std::uint16_t>(std::clamp(sum, 0, day - 1));
}

std::uint16_t OffsetToMinute(const MarketGroupRecord& group, std::uint16_t offset) {
  int n = SessionCount(group);
  int day = DayMinutes(group);
  if (n == 0 || day == 0) return n == 0 ? 0 : group.sessionStart[0];
  // Offsets past the day count as its last minute. With sessions 570-690 and 780-900, offset 120
  // uses up the first session's 120 minutes and gives 780.
  int k = std::min<int>(offset, day - 1);
  for (int i = 0; i < n; ++i) {
    int length = SessionLength(group, i);
    if (k < length) return static_cast<std::uint16_t>(group.sessionStart[i] + k);
    k -= length;
  }
  return static_cast<std::uint16_t>(group.sessionEnd[n - 1] - 1);
}

PackedTime ToSessionTime(const MarketGroupRecord& group, PackedTime t) {
  const unsigned hour = PackedHour(t);
  // For a day opening at 540 and ending at 1590, 01:15 is minute 75, and 75 + 1440 = 1515 lies
  // before the end, so it becomes hour 25 of the day before. The cap on the day's end keeps the
  // new hour at 31 or less.
  if (!BelongsToDayBefore(group, static_cast<int>(hour * 60 + PackedMinute(t)))) return t;
  PackedTimePrevDay(&t);
  return WithPackedHour(t, hour + 24);
}

PackedTime TradingDateOfBar(const MarketGroupRecord* group, PackedTime end) {
  PackedTime date = PackedDateOf(end);
  if (!group) return date;
  // The bar covers the minute before its end; one ending at 00:00 covers 23:59 of the day before.
  const int m = static_cast<int>(PackedHour(end) * 60 + PackedMinute(end));
  // Testing m - 1 keeps a session's last bar in its day: with an end at 1590, the bar ending at
  // 02:30 covers minute 149, and 1589 is still inside, while 1590 would not be.
  if (m == 0 || BelongsToDayBefore(*group, m - 1)) PackedTimePrevDay(&date);
  return date;
}

TMarketData::TMarketData(int slot, const MarketInfoRecord& record, PackedTime utcClock)
    : marketIndex(static_cast<std::uint8_t>(slot >= 0 && slot < kMaxMarkets ? slot : 0)),
      info(record),
      capacity(record.instrumentCount) {
  MakeDirs((DataRoot() + "data").c_str());
  AllocateTables();
  if (status != 0) return;
  safeNames_ = CheckMarketNames();
  for (int g = 0; g < GroupCount(); ++g) {
    // The qualified name is needed because the member of the same name, which takes a group index,
    // hides the free function.
    auto day = static_cast<std::uint16_t>(zenterm::DayMinutes(info.groups[g]));
    info.groups[g].dayMinutes = day;
    longestDay = std::max(longestDay, day);
  }
  // The clock must be set before the loop below, since the check for a started day reads the
  // minute of day that this call works out.
  SetMarketClock(ToMarketTime(utcClock, info.hourOffset));
  for (int g = 0; g < GroupCount(); ++g) {
    groupTradingDate[g] = marketClock;
    if (!IsDayStarted(g)) PackedTimePrevDay(&groupTradingDate[g]);
  }
}

int TMarketData::GroupCount() const { return std::min<int>(info.groupCount, kMaxGroups); }

const MarketGroupRecord* TMarketData::Group(int g) const {
  return g >= 0 && g < GroupCount() ? &info.groups[g] : nullptr;
}

int TMarketData::DayMinutes(int g) const {
  const MarketGroupRecord* group = Group(g);
  return group ? zenterm::DayMinutes(*group) : 0;
}

std::uint16_t TMarketData::MinuteToOffset(std::uint16_t minute, int g) const {
  const MarketGroupRecord* group = Group(g);
  return group ? zenterm::MinuteToOffset(*group, minute) : 0;
}

std::uint16_t TMarketData::OffsetToMinute(std::uint16_t offset, int g) const {
  const MarketGroupRecord* group = Group(g);
  return group ? zenterm::OffsetToMinute(*group, offset) : 0;
}

std::uint16_t TMarketData::SessionMinute(int g) const {
  const MarketGroupRecord* group = Group(g);
  // An unknown group has no trading day to count in, so the calendar minute is returned.
  if (!group) return minuteOfDay;
  const PackedTime t = ToSessionTime(*group, marketClock);
  return static_cast<std::uint16_t>(PackedHour(t) * 60 + PackedMinute(t));
}

PackedTime TMarketData::SessionDate(int g) const {
  const MarketGroupRecord* group = Group(g);
  return PackedDateOf(group ? ToSessionTime(*group, marketClock) : marketClock);
}

void TMarketData::UpdateSessionOffsets() {
  for (int g = 0; g < GroupCount(); ++g) info.groups[g].currentOffset = MinuteToOffset(SessionMinute(g), g);
}

void TMarketData::SetMarketClock(PackedTime marketTime) {
  // Stored before the offsets are updated, because they are worked out from this field.
  marketClock = marketTime;
  minuteOfDay = static_cast<std::uint16_t>(PackedHour(marketTime) * 60 + PackedMinute(marketTime));
  UpdateSessionOffsets();
}

bool TMarketData::IsDayStarted(int g) const { return IsDayStartedAt(g, minuteOfDay); }

bool TMarketData::IsDayStartedAt(int g, std::uint16_t minute) const {
  const MarketGroupRecord* group = Group(g);
  return group && minute >= group->openMinute + 2;
}

bool TMarketData::IsInTradingDay(int g) const {
  const MarketGroupRecord* group = Group(g);
  if (!group || !IsTradingWeekday(SessionDate(g))) return false;
  const std::uint16_t m = SessionMinute(g);
  return group->openMinute <= m && m < group->closeMinute;
}

bool TMarketData::IsInSession(int g) const {
  const MarketGroupRecord* group = Group(g);
  if (!group) return false;
  const std::uint16_t m = SessionMinute(g);
  for (int i = 0; i < SessionCount(*group); ++i) {
    if (group->sessionStart[i] <= m && m < group->sessionEnd[i]) return true;
  }
  return false;
}

bool TMarketData::IsTradingTime() const {
  for (int g = 0; g < GroupCount(); ++g) {
    if (IsTradingWeekday(SessionDate(g)) && IsInSession(g)) return true;
  }
  return false;
}

bool TMarketData::IsCurrentTradingDay(int g) const {
  if (!Group(g)) return false;
  const PackedTime day = SessionDate(g);
  // The group's trading date is set from the full clock, time included, so it is cut to its date
  // before the two are compared.
  return IsTradingWeekday(day) && day == PackedDateOf(groupTradingDate[g]);
}

}  // namespace zenterm
