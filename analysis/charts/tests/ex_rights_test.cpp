/*
 * Pins the integer arithmetic that moves prices across ex-rights dates, forward onto earlier bars
 * and backward onto the ex-date, plus the range lookup and tooltip text drawn from the same
 * records. Small builders make zero-filled records with just the fields a case needs, and the
 * expected values are worked out by hand. Prices are in hundredths and share ratios in
 * ten-thousandths per 10 shares, so a wrong scale or a rounding instead of a truncation shows up
 * as a different integer.
 */
#include "analysis/charts/ex_rights.h"

#include <gtest/gtest.h>

#include <vector>

namespace zenterm {
namespace {

// The shifts leave the low 11 bits free for the time of day. Or-ing in 15 << 6 gives a later
// moment of the same date that still sorts before the next day.
constexpr PackedTime Day(unsigned y, unsigned m, unsigned d) { return (y << 20) | (m << 16) | (d << 11); }

BarRecord Bar(PackedTime t, std::uint32_t price) {
  BarRecord b{};
  b.time = t;
  b.open = b.high = b.low = b.close = price;
  b.volume = 7;
  b.settlement = price;
  return b;
}

// 10 送 5 with a dividend of 1.00 (prices in hundredths).
WeightRecord Event(PackedTime date, std::uint32_t bonus, std::uint32_t dividend) {
  WeightRecord w{};
  w.date = date;
  w.bonus = bonus;
  w.dividend = dividend;
  return w;
}

TEST(ExRights, ForwardLeavesTheExDateAndAdjustsTheDayBefore) {
  const std::vector<WeightRecord> w = {Event(Day(2024, 6, 10), 50000, 100)};
  std::vector<BarRecord> bars = {Bar(Day(2024, 6, 7) | (15 << 6), 1500), Bar(Day(2024, 6, 10), 1000)};
  AdjustBarsForward(bars, w);
  // (10 x 1500 - 100) / (10 + 5) = 993.33 -> 993
  EXPECT_EQ(bars[0].close, 993u);
  EXPECT_EQ(bars[0].open, 993u);
  EXPECT_EQ(bars[1].close, 1000u);
  // Only the traded prices are adjusted; settlement and volume keep their stored values.
  EXPECT_EQ(bars[0].settlement, 1500u);
  EXPECT_FLOAT_EQ(bars[0].volume, 7);
}

TEST(ExRights, BackwardAdjustsTheExDateAndLeavesEarlierBars) {
  const std::vector<WeightRecord> w = {Event(Day(2024, 6, 10), 50000, 100)};
  std::vector<BarRecord> bars = {Bar(Day(2024, 6, 7), 1500), Bar(Day(2024, 6, 10), 1000)};
  AdjustBarsBackward(bars, w);
  EXPECT_EQ(bars[0].close, 1500u);
  // (15 x 1000 + 100) x 0.1 = 1510
  EXPECT_EQ(bars[1].close, 1510u);
}

TEST(ExRights, TwoLaterEventsApplyNewestFirstTruncatingEachStep) {
  const std::vector<WeightRecord> w = {Event(Day(2024, 3, 1), 0, 7), Event(Day(2024, 9, 1), 100000, 0)};
  BarRecord bar = Bar(Day(2024, 1, 5), 1003);
  AdjustBarForward(bar, w);
  // Newest: 10 x 1003 / 20 = 501.5 -> 501; then (5010 - 7) / 10 = 500.3 -> 500.
  EXPECT_EQ(bar.close, 500u);
  // The other order would give 498.
}

TEST(ExRights, LargeEventsClampAtOneUnitInsteadOfWrapping) {
  const WeightRecord dividend = Event(Day(2024, 6, 10), 0, 50000);
  // (10 x 300 - 50000) / 10 is negative and would wrap in an unsigned price, so the result stops
  // at 1.
  EXPECT_EQ(AdjustPriceForward(300, dividend), 1u);
  WeightRecord rights{};
  rights.rights = 100000;   // 10 per 10
  rights.rightsPrice = 90000;
  EXPECT_EQ(AdjustPriceBackward(10, rights), 1u);
  // A price of 0 stays 0 and is not raised to the minimum of 1.
  EXPECT_EQ(AdjustPriceForward(0, dividend), 0u);
}

TEST(ExRights, CapitalChangeOnlyChangesNoPriceAndPrintsShares) {
  WeightRecord w{};
  w.date = Day(2024, 6, 10);
  w.totalShares = 5000;
  w.floatShares = 2000;
  EXPECT_EQ(AdjustPriceForward(1234, w), 1234u);
  EXPECT_EQ(AdjustPriceBackward(1234, w), 1234u);
  EXPECT_EQ(WeightTipText(std::vector<WeightRecord>{w}, Day(2024, 6, 1), Day(2024, 6, 30), 100, 2),
            "除权日 2024-06-10\r\n上市后流通股本2000万股\r\n上市后总股本5000万股");
}

TEST(ExRights, MarksAndTooltipOverARange) {
  std::vector<WeightRecord> w;
  // Events fall on 2, 4, 6, 8 and 10 May, giving 1 to 5 shares per 10.
  for (unsigned d = 1; d <= 5; ++d) w.push_back(Event(Day(2024, 5, d * 2), 10000 * d, 0));
  struct Case {
    PackedTime from, to;
    bool has;
  } cases[] = {{Day(2024, 5, 2), Day(2024, 5, 2), true},   {Day(2024, 5, 3), Day(2024, 5, 3), false},
               {Day(2024, 4, 1), Day(2024, 5, 1), false},  {Day(2024, 5, 11), Day(2024, 6, 1), false},
               {Day(2024, 5, 9), Day(2024, 5, 10), true},  {Day(2024, 5, 3) | 200, Day(2024, 5, 4), true}};
  // Both ends of the range count: 2 May to 2 May hits, while 3 May alone lies between two events.
  for (const Case& c : cases) EXPECT_EQ(HasWeightIn(w, c.from, c.to), c.has) << c.from;
  // All five events are in range, but the text stops after the three oldest.
  const std::string tip = WeightTipText(w, Day(2024, 5, 1), Day(2024, 5, 31), 100, 2);
  EXPECT_EQ(tip,
            "除权日 2024-05-02\r\n每10股送1.000股\r\n\r\n除权日 2024-05-04\r\n每10股送2.000股\r\n\r\n"
            "除权日 2024-05-06\r\n每10股送3.000股");
  EXPECT_TRUE(WeightTipText(w, Day(2024, 5, 3), Day(2024, 5, 3), 100, 2).empty());
}

TEST(ExRights, PricesPrintWithTheInstrumentsDecimals) {
  WeightRecord w{};
  w.date = Day(2024, 6, 10);
  w.rights = 30000;
  w.rightsPrice = 1250;
  w.dividend = 35;
  EXPECT_EQ(WeightTipText(std::vector<WeightRecord>{w}, w.date, w.date, 100, 2),
            "除权日 2024-06-10\r\n每10股配3.000股\r\n配股价12.50元\r\n每10股送红利0.35元");
}

}  // namespace
}  // namespace zenterm
