// The texts the alarm windows show for alarms: the rows of the alarm list, the condition
// values, and the rows of the triggered-alarms window. GUI thread (reads the market store).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/shell/alarm_engine.h"

namespace zenterm {

class MarketRegistry;
struct TimeZoneTable;

// The instrument's code and name (UTF-8); empty when it is not in the tables.
std::string StockCode(const MarketRegistry& markets, const STKPTR& stock);
std::string StockName(const MarketRegistry& markets, const STKPTR& stock);
// Its number of decimals (0 when unknown).
int StockDecimals(const MarketRegistry& markets, const STKPTR& stock);

// A price limit with the instrument's decimals, a volume limit as "%.0f"; empty when not set.
std::string AlarmPriceText(float value, int decimals);
std::string AlarmVolumeText(float value);

// Status cell of the alarm list: " " armed, "  " fired.
inline constexpr char kAlarmArmedText[] = " ";
inline constexpr char kAlarmFiredText[] = "  ";

// One row of the alarm list: 代码, 名称, the five limits and the status.
std::array<std::string, 8> AlarmListRow(const MarketRegistry& markets, const AlarmData& alarm);

// The reason shown for a firing: the first condition met in the order upper, lower, last
// trade volume, total volume, amount.
std::string FiredReason(std::uint32_t fired);

// The firing time on the instrument's market clock, shifted into the display zone of its
// market and group: "%04d-%02d-%02d %02d:%02d".
std::string FiredTimeText(const TimeZoneTable& zones, const MarketRegistry& markets, const AlarmData& alarm);

struct TriggeredRow {
  STKPTR stock;
  std::string name;
  std::string time;
  std::string price;    // the current last price with the instrument's decimals
  std::string reason;
};
// The fired alarms from the last of the list to the first.
std::vector<TriggeredRow> TriggeredRows(const TimeZoneTable& zones, const MarketRegistry& markets,
                                        const EArray<AlarmData>& alarms);

}  // namespace zenterm
