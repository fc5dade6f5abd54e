// Turns the records of a live minute series (cumulative volume, and for stock-like markets a
// cumulative amount) into the per-minute records of a trend day.
#pragma once

#include "analysis/core/market_records.h"

namespace zenterm {

// Copies the price, volume, amount and turnover of each of count series records into zeroed
// day records (at most capacity) and turns the cumulative volume, and with cumulativeAmount the
// amount, into per-minute values. Returns the records written; 0 for a count below 1.
int ConvertMinuteSeries(bool cumulativeAmount, const MinuteRecord* records, int count, MinuteRecord* day,
                        int capacity);

}  // namespace zenterm
