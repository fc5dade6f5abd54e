// The K-line view's data series rules: the local bar and tick files a reload deletes, the
// subscription keys the view adds (the reload throttle is the shell context's, chart_shared.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"
#include "analysis/shell/chart_shared.h"

namespace zenterm {

class MarketRegistry;
struct DataAgentTable;

// Folder and suffix of the bar file of a period below the market folder ("min1", ".m1").
struct BarFileKind {
  const char* folder;
  const char* suffix;
};
BarFileKind BarFileOf(int cycle, std::uint32_t count);
// Codes 1-7, 13 and 14.
bool IsIntradayCycle(int cycle);

// Paths a reload deletes for the instrument: its bar file of the period and, with ticks, its
// ".trd" and ".nnt" tick files. Empty when the store refuses the folder or code as a path.
std::vector<std::string> ReloadFiles(const MarketRegistry& markets, const STKPTR& stock, int cycle, std::uint32_t count,
                                     bool ticks);

// The records of a bar series; empty for -1, an empty series or one of other records.
std::span<const BarRecord> SeriesBars(const DataAgentTable& table, int series);

// Appends the key when the list holds fewer than 256, the right allows it and it is not there.
using MarketRight = std::function<bool(std::uint32_t market, std::uint32_t group)>;
void AddSubscriptionKey(EArray<STKMS>& list, const STKPTR& stock, const MarketRight& hasRight);

}  // namespace zenterm
