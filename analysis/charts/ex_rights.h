// Ex-rights records ("<market folder>weight\<code>.wgt", 36 bytes each, ascending by date) and the
// forward (前复权) and backward (后复权) price adjustment of bars.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"

namespace zenterm {

#pragma pack(push, 1)
struct WeightRecord {
  PackedTime date;            // year, month and day used
  std::uint32_t bonus;        // 送股 per 10 shares x 10000
  std::uint32_t rights;       // 配股 per 10 shares x 10000
  std::uint32_t rightsPrice;  // price units
  std::uint32_t dividend;     // cash per 10 shares, price units
  std::uint32_t conversion;   // 转增 per 10 shares x 10000
  std::uint32_t totalShares;  // after the event, 10,000 shares
  std::uint32_t floatShares;
  std::uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(WeightRecord) == 36);

// Year, month and day of a packed time, comparable as one number.
constexpr std::uint32_t PackedDateKey(PackedTime t) { return t >> 11; }

// Whole records of the file; empty when it is missing or unreadable.
std::vector<WeightRecord> ReadWeightFile(const std::string& path);

// One price against one event. A positive price never becomes less than one price unit, and
// 0 (no price) stays 0.
std::uint32_t AdjustPriceForward(std::uint32_t price, const WeightRecord& w);
std::uint32_t AdjustPriceBackward(std::uint32_t price, const WeightRecord& w);
// Open, high, low and close of one bar against the events that concern it (newest first).
void AdjustBarForward(BarRecord& bar, std::span<const WeightRecord> weights);
void AdjustBarBackward(BarRecord& bar, std::span<const WeightRecord> weights);
// Every bar: forward applies the events dated after the bar, backward those on or before it.
void AdjustBarsForward(std::span<BarRecord> bars, std::span<const WeightRecord> weights);
void AdjustBarsBackward(std::span<BarRecord> bars, std::span<const WeightRecord> weights);

// Some record dated within [from, to] (by date).
bool HasWeightIn(std::span<const WeightRecord> weights, PackedTime from, PackedTime to);
// The tooltip of at most three records in range (UTF-8, at most 1023 bytes); empty when none.
std::string WeightTipText(std::span<const WeightRecord> weights, PackedTime from, PackedTime to,
                          std::uint32_t priceDivisor, int decimals);

}  // namespace zenterm
