/*
 * Extends the trend backwards in time and fills its past days from their stored files. Days stand
 * oldest first, so loading walks from high index to low. A RecordCount of -1 marks a day as
 * pending and holds back the older ones; DayArrived later resumes the chain from there.
 */
#include "analysis/charts/trend_history_days.h"

#include <algorithm>

#include "analysis/charts/trend_keys.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_registry.h"

namespace zenterm {

namespace {
constexpr int kMaxDays = 10;
}  // namespace

void TrendHistoryDays::MakeNewestToday() {
  TickData* day = trend_.NewestDay();
  if (!day) return;
  day->IsHistory = 0;
  day->TradeDate = TradingDateOf(host_.Attr());
  int count = 0;
  const MinuteRecord* minutes = host_.TodayMinutes(count);
  trend_.SetToday(minutes, count, host_.Attr());
}

int TrendHistoryDays::AddOlderDays(int count) {
  const TrendAttr a = host_.Attr();
  const int before = trend_.DayCount();
  // The limit counts days already shown: with 8 shown and 5 wanted, 2 are added.
  int added = 0;
  while (added < count && trend_.DayCount() < kMaxDays && trend_.PrependDay(nullptr, 0, a)) ++added;
  if (added == 0) return 0;
  // The new days take their dates from the oldest old day backwards; each loads only while the
  // day after it is loaded (or live), so a missing day holds back the older ones.
  for (int i = added - 1; i >= 0; --i) {
    TickData& day = *trend_.Day(i);
    const TickData& after = *trend_.Day(i + 1);
    day.TradeDate = PrevTradingDay(after.TradeDate);
    day.IsHistory = 1;
    day.RecordCount = day.Records ? -1 : 0;
    // The last test covers a lone past day that is itself pending: the one day added before it is
    // still tried.
    const bool load = !after.IsHistory || after.RecordCount >= 0 || before + added == 2;
    if (day.Records && load) LoadDay(day, true);
  }
  return added;
}

void TrendHistoryDays::Reload() {
  const int n = trend_.DayCount();
  if (n >= 2) {
    bool newerPending = false;
    for (int i = n - 2; i >= 0; --i) {
      TickData& day = *trend_.Day(i);
      day.RecordCount = -1;
      // After the first failure the remaining days are only marked -1, not requested.
      if (!newerPending) newerPending = LoadDay(day, true) < 0;
    }
  } else if (n == 1 && trend_.Day(0)->IsHistory) {
    trend_.Day(0)->RecordCount = 0;
    LoadDay(*trend_.Day(0), true);
  }
}

int TrendHistoryDays::LoadDay(TickData& day, bool ask) {
  buffer_.resize(kTrendRecords);
  TrendRecord* buffer = buffer_.data();
  std::uint32_t n = 0;
  const TrendAttr a = host_.Attr();
  if (!host_.Markets().LoadTrendData(host_.TrendFiles(), a.stock, day.TradeDate, buffer, n, ask ? host_.PaneId() : 0,
                     host_.ConnectedClient())) {
    day.RecordCount = -1;
    return -1;
  }
  // The date is restored after the load because DayArrived finds a day by its TradeDate.
  const PackedTime date = day.TradeDate;
  day.LoadTrendFile(buffer, static_cast<int>(std::min<std::uint32_t>(n, kTrendRecords)), a);
  day.IsHistory = 1;
  day.TradeDate = date;
  return day.RecordCount;
}

bool TrendHistoryDays::DayArrived(PackedTime arrived) {
  const PackedTime date = PackedDateOf(arrived);
  int found = -1;
  for (int i = 0; i < trend_.DayCount(); ++i) {
    if (PackedDateOf(trend_.Day(i)->TradeDate) == date) {
      found = i;
      break;
    }
  }
  if (found < 0) return false;
  TickData& day = *trend_.Day(found);
  day.RecordCount = 0;
  // A day that still fails becomes empty instead of pending, so later arrivals of other dates do
  // not ask for it again and the older days can go on.
  if (LoadDay(day, false) < 0) day.RecordCount = 0;
  for (int i = found - 1; i >= 0; --i) {
    TickData& older = *trend_.Day(i);
    if (older.RecordCount != -1) continue;
    if (LoadDay(older, true) < 0) break;
  }
  return true;
}

}  // namespace zenterm
