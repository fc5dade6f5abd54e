// The K-line view's data series rules: the program-wide throttle of data reloads, the local bar
// and tick files a reload deletes, and the subscription keys the view adds.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"

namespace zenterm {

struct DataAgentTable;

// One reload per instrument within 2000 ms, shared by every K-line view.
class KLineRequestThrottle {
 public:
  static constexpr std::uint32_t kIntervalMs = 2000;
  // True when a reload of the instrument may go on now; it then becomes the last request.
  bool Admit(const STKPTR& stock, std::uint32_t now);

 private:
  STKPTR last_{255, 255, 0xFFFF};
  std::uint32_t tick_ = 0;
};
KLineRequestThrottle& KLineThrottle();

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
std::vector<std::string> ReloadFiles(const STKPTR& stock, int cycle, std::uint32_t count, bool ticks);

// The records of a bar series; empty for -1, an empty series or one of other records.
std::span<const BarRecord> SeriesBars(const DataAgentTable& table, int series);

// Appends the key when the list holds fewer than 256, the right allows it and it is not there.
using MarketRight = std::function<bool(std::uint32_t market, std::uint32_t group)>;
void AddSubscriptionKey(EArray<STKMS>& list, const STKPTR& stock, const MarketRight& hasRight);

}  // namespace zenterm
