// Generated market data: the live random-walk feed and the generated past of
// an instrument (day bars, minute bars, trend days and the day so far).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "sim/market_model.h"

namespace sim {

// One trade of an instrument at market time t: moves its quote, appends the
// tick, updates the day's minute record, the 1-minute bar and the day bar, and
// rolls the instrument to a new trading day first when t begins one.
void ApplyTrade(Instrument& ins, const MarketDef& market, const CivilTime& market_time, uint32_t price, float volume,
                std::mt19937_64& rng);

class RandomWalkFeed {
 public:
  explicit RandomWalkFeed(uint64_t seed) : rng_(seed) {}
  // One step at UTC time now: every instrument whose group is in session
  // trades with some chance; what traded is touched for the real-time push.
  void Step(ModelData& d, const CivilTime& utc_now);

 private:
  std::mt19937_64 rng_;
};

// Fills instrument (market, index) with a past around base_price: day bars of
// `days` trading days before the current trading day, 1-minute bars and trend
// days of the last `minute_days` of them, and today's trades up to utc_now.
void GenerateHistory(ModelData& d, int market, int index, uint32_t base_price, const CivilTime& utc_now, uint64_t seed,
                     int days = 250, int minute_days = 3);

// Trend points of a day from its minute records: per-minute volume, and the
// per-minute amount (stock-like markets) or the open interest (others).
std::vector<TrendPoint> TrendFromMinutes(const std::vector<Minute>& minutes, bool stock_like);
bool IsStockLike(uint8_t market_type);

// A price step of about 0.05% of the price, at least one price unit.
uint32_t PriceStep(uint32_t price);
// The instrument's tick, or PriceStep of the price when it has none.
uint32_t TickOf(const InstrumentDef& def, uint32_t price);

}  // namespace sim
