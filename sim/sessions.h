// Trading-session arithmetic of a group, on the server's side: which market
// minutes trade, the trading minute a market minute belongs to, and the
// trading date live data count for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/market_model.h"
#include "sim/packed_time.h"

namespace sim {

int DayMinutes(const GroupDef& g);
// The trading minute (0-based over the day's sessions) that starts at market
// minute of day m, or nullopt outside the sessions. A session that runs past
// midnight also covers m + 1440.
std::optional<int> TradingMinuteAt(const GroupDef& g, int minute_of_day);
// The market minute of day (may be 1440 or more) at which trading minute k starts.
int MinuteOfTradingMinute(const GroupDef& g, int k);

// The date whose trading day the market time t belongs to: the calendar date,
// or the day before while t lies before the group's open minute.
CivilTime TradingDate(const GroupDef& g, const CivilTime& market_time);
// Steps back from d over Saturdays and Sundays.
CivilTime PreviousTradingDay(const CivilTime& d);

}  // namespace sim
