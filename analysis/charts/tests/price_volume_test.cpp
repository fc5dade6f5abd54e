/*
 * Checks how trades are classified by open interest change and how CDistributePrice sums them by
 * price. SetTicks takes in the trades and Build derives the tallies and levels from them, so each
 * test calls them in that order. Since Build reads what the last successful SetTicks stored, it
 * can be repeated, and a failed SetTicks leaves the earlier trades usable.
 */
#include "analysis/charts/price_volume.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/charts/tests/trend_day_fixture.h"

namespace zenterm {
namespace {

using testing::FuturesAttr;

// The open interest travels in the amount field as a running level, so a trade's change is its
// value minus the one before.
TickRecord Trade(std::uint32_t price, float volume, float openInterest, std::uint8_t direction) {
  TickRecord t{};
  t.price = price;
  t.volume = volume;
  t.amount = openInterest;
  t.direction = direction;
  return t;
}

// A change as large as the volume means both sides opened or closed. A smaller one names one side,
// chosen by direction: +4 on 10 is a long open for direction 0 and a short open for 1. No change
// means a swap, and this is decided first, as volume 0 with change 0 shows. Both figures count in
// whole units, so a change of 50 with unit 100 is 0.
TEST(TradeNature, OpenInterestChangeAgainstVolumeInUnits) {
  struct Case {
    float volume, change;
    std::uint8_t direction;
    std::uint32_t unit;
    int nature;
  };
  const Case cases[] = {
      {10, 10, 0, 1, kNatureBothOpen},    {10, 4, 0, 1, kNatureLongOpen},     {10, 4, 1, 1, kNatureShortOpen},
      {10, -10, 1, 1, kNatureBothClose},  {10, -4, 0, 1, kNatureShortClose},  {10, -4, 2, 1, kNatureLongClose},
      {10, 0, 0, 1, kNatureLongSwap},     {10, 0, 1, 1, kNatureShortSwap},
      {300, 0, 0, 100, kNatureLongSwap},  {300, 50, 1, 100, kNatureShortSwap},   // under one unit: unchanged
      {0, 0, 1, 1, kNatureShortSwap},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDistributePrice::NatureOf(c.volume, c.change, c.direction, c.unit), c.nature)
        << c.volume << " " << c.change << " " << int{c.direction};
  }
  EXPECT_STREQ(kTradeNatureNames[kNatureBothOpen], "双开");
  EXPECT_STREQ(kTradeNatureNames[kNatureLongOpen], "多开");
  EXPECT_STREQ(kTradeNatureNames[kNatureShortOpen], "空开");
}

class Distribution : public ::testing::Test {
 protected:
  void Build(const std::vector<TickRecord>& ticks) {
    // A failed ASSERT leaves only this helper, not the calling test, but it does skip the Build
    // below.
    ASSERT_TRUE(dist.SetTicks(ticks.data(), static_cast<int>(ticks.size()), attr));
    dist.Build(attr);
  }
  TrendAttr attr = FuturesAttr();
  CDistributePrice dist;
};

TEST_F(Distribution, FuturesTradesSplitByOpenInterestChange) {
  attr.previousOpenInterest = 1000;
  // +10 on 10 contracts: both sides open; +4 on 10: one side opens, 6 change hands.
  Build({Trade(1000, 10, 1010, 0), Trade(1001, 10, 1014, 1)});
  // Natures count from 1 and the array from 0, hence the - 1. NatureRest counts from the first
  // one-sided nature instead.
  EXPECT_EQ(dist.NatureVolume[kNatureBothOpen - 1], 10u);
  EXPECT_EQ(dist.NatureVolume[kNatureShortOpen - 1], 10u);
  EXPECT_EQ(dist.NatureRest[kNatureShortOpen - kNatureLongOpen], 6u);
  EXPECT_EQ(dist.TotalVolume, 20u);

  // Rebuilding the same copy gives the same tallies.
  dist.Build(attr);
  EXPECT_EQ(dist.NatureVolume[kNatureBothOpen - 1], 10u);
  EXPECT_EQ(dist.NatureRest[kNatureShortOpen - kNatureLongOpen], 6u);

  // Without yesterday's open interest the first trade changes nothing.
  attr.previousOpenInterest = 0;
  Build({Trade(1000, 10, 1010, 0)});
  EXPECT_EQ(dist.NatureVolume[kNatureLongSwap - 1], 10u);
}

TEST_F(Distribution, LevelsRunFromTheHighestPriceWhateverTheTradeOrder) {
  attr.quote.previousClose = 1000;
  // Direction 0 adds to the buy side and 1 to the sell side, so price 1000 collects 5 bought and 4
  // sold, the largest level with 9.
  Build({Trade(1000, 5, 0, 0), Trade(990, 3, 0, 1), Trade(1010, 2.7f, 0, 0), Trade(1000, 4, 0, 1),
         Trade(990, 1, 0, 0)});
  ASSERT_EQ(dist.Levels.size(), 3u);
  struct Level {
    std::uint32_t price, sell, buy;
    std::uint8_t color;
  };
  // The colour kind compares the level with the previous close of 1000: 1 above, 2 equal, 3 below.
  const Level want[] = {{1010, 0, 2, 1}, {1000, 4, 5, 2}, {990, 3, 1, 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dist.Levels[i].Price, want[i].price) << i;
    EXPECT_EQ(dist.Levels[i].SellVolume, want[i].sell) << i;
    EXPECT_EQ(dist.Levels[i].BuyVolume, want[i].buy) << i;
    EXPECT_EQ(dist.Levels[i].ColorKind, want[i].color) << i;
  }
  EXPECT_EQ(dist.MaxLevelVolume, 9u);
  EXPECT_EQ(dist.TotalVolume, 15u);   // 2.7 counts as 2
}

TEST_F(Distribution, FailedCopyKeepsTheOldTicks) {
  const std::vector<TickRecord> ticks = {Trade(1000, 5, 0, 0)};
  ASSERT_TRUE(dist.SetTicks(ticks.data(), 1, attr));
  testing::BoxAndMemoryGuard guard;
  // Makes the next allocation fail, so SetTicks has to report the shortage in a message box,
  // recorded as text and title, and return false.
  guard.FailAllocations(1);
  const std::vector<TickRecord> many(500, Trade(1001, 1, 0, 0));
  EXPECT_FALSE(dist.SetTicks(many.data(), 500, attr));
  EXPECT_EQ(guard.texts, std::vector<std::string>{"内存不足，图形无法显示。|错误"});
  ASSERT_EQ(dist.TickCount, 1);
  // Building after the failure must still give the single level at 1000 from the first trade, not
  // 1001.
  dist.Build(attr);
  ASSERT_EQ(dist.Levels.size(), 1u);
  EXPECT_EQ(dist.Levels[0].Price, 1000u);
}

}  // namespace
}  // namespace zenterm
