// The demo's market: futures exchanges with day and night sessions, a
// stock-like index market, instruments with Chinese names and price units,
// their generated past and today so far, and some news, notes, F10 texts and
// messages. The demo program and the end-to-end tests serve it.
#pragma once

#include <cstdint>
#include <string>

#include "sim/market_model.h"

namespace sim {

struct DemoAccount {
  std::string user = "demo";
  std::string password = "demo123";
};

// Trading days whose minutes the demo keeps: enough for the ten-day trend and the history days
// a chart can ask for.
inline constexpr int kDemoMinuteDays = 10;

// Fills an empty model as of UTC time now.
void BuildDemoMarket(MarketModel& model, uint64_t seed, const CivilTime& utc_now, const DemoAccount& account = {});

}  // namespace sim
