// Bar series building: which bar file a chart period reads, how file bars become bars of
// another period, how one-minute bars are made from the day's minute records and grouped
// into longer intraday bars. DataAgentTable::BuildBars joins them into a series.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/core/market_records.h"

namespace zenterm {

struct DataAgentTable;
class MarketRegistry;

struct MarketGroupRecord;

// The chart period code (ChartCycle) of a bar series of that kind and parameter; -1 for
// kinds that build no bars.
int PeriodOfSeries(std::uint8_t kind, std::uint32_t n);

// Merges count consecutive bars into one: open of the first; time, close and settlement of
// the last; highest high, lowest low; volumes summed; amounts summed in stock-like markets
// (types 1 and 6), else the last one's (open interest).
BarRecord MergeBars(const BarRecord* bars, int count, int marketType);

// Reads the period's source file (into the bar scratch buffer of the table's settings, a day
// file through its day-file cache) and converts it into records (allocated for max data
// records + 16 bars when null), then asks the server for newer bars when a requester id is
// given. 1 when the file read succeeded, also for a missing file; count = the converted bars.
int LoadBars(DataAgentTable& table, BarRecord*& records, int market, std::string_view code, int& count, int period, std::uint32_t n,
             int wanted, int wantOlder, std::uint32_t requesterId, std::uint8_t& complete);
// File bars into bars of the period; complete is 0 when the last N-day group is short.
// At most outCapacity bars are written. Intraday bars group within a trading day of the
// instrument's group (calendar days without one).
void ConvertBars(int period, std::uint32_t n, const BarRecord* in, int count, BarRecord* out, int outCapacity,
                 int& outCount, int marketType, std::uint8_t& complete, const MarketGroupRecord* group = nullptr);
// One-minute bars of the day from the minute records (the first bar holds the minutes before
// the open too); the bars of minutes still to come repeat the last close. Returns the number
// of bars (the day's minutes, or up to now on the current day), at most outCapacity.
int BuildMinuteBars(const MarketRegistry& markets, const STKPTR& stock, const MinuteRecord* records, int n, BarRecord* out,
                    int outCapacity);
// One-minute bars grouped into the period's bars, counted from the day's first trading minute
// across session breaks and past midnight within the group's trading day (calendar days
// without a group).
void AggregateMinuteBars(int period, std::uint32_t n, const BarRecord* minutes, int count, BarRecord* out,
                         int outCapacity, int& outCount, int marketType, const MarketGroupRecord* group = nullptr);

}  // namespace zenterm
