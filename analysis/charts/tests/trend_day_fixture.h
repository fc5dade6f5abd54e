// Instruments and records for the trend and tick model tests: a futures contract with two
// decimals (divisor 100) traded 09:00-10:15, 10:30-11:30 and 13:30-15:00, and a recorder of the
// message boxes the models show.
#pragma once

#include <string>
#include <vector>

#include "analysis/charts/trend_day.h"
#include "analysis/core/mem_alloc.h"
#include "platform/msgbox.h"

namespace zenterm::testing {

inline TrendAttr FuturesAttr(int marketType = 2) {
  TrendAttr a;
  a.stock = STKPTR(5, 0, 7);
  a.marketType = marketType;
  a.decimals = 2;
  a.priceDivisor = 100;
  a.volumeUnit = 1;
  MarketGroupRecord& g = a.groupRecord;
  g.sessionCount = 3;
  const std::uint16_t starts[] = {540, 630, 810};
  const std::uint16_t ends[] = {615, 690, 900};
  for (int i = 0; i < 3; ++i) {
    g.sessionStart[i] = starts[i];
    g.sessionEnd[i] = ends[i];
  }
  g.dayMinutes = 225;
  a.quote.previousClose = 1000;
  return a;
}

// Per-minute records at price[k] with volume[k] (open interest 5000 + k).
inline std::vector<MinuteRecord> Minutes(const std::vector<std::uint32_t>& prices, const std::vector<float>& volumes) {
  std::vector<MinuteRecord> out(prices.size());
  for (std::size_t k = 0; k < prices.size(); ++k) {
    out[k].price = prices[k];
    out[k].volume = k < volumes.size() ? volumes[k] : 1.0f;
    out[k].amount = 5000.0f + static_cast<float>(k);
  }
  return out;
}

// Answers every box with OK and keeps its text; MemAlloc refuses blocks of at least failFrom bytes
// while failing is set.
class BoxAndMemoryGuard {
 public:
  BoxAndMemoryGuard() {
    previous_ = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      texts.push_back(r.text + "|" + r.caption);
      return plat::IDOK;
    });
  }
  ~BoxAndMemoryGuard() {
    testhooks::SetMemAllocFailure(nullptr);
    plat::SetMessageBoxResponder(previous_);
  }
  void FailAllocations(std::size_t from) {
    testhooks::SetMemAllocFailure([from](std::size_t n) { return n >= from; });
  }
  std::vector<std::string> texts;

 private:
  plat::MessageBoxResponder previous_;
};

}  // namespace zenterm::testing
