/*
 * Pins the texts, volume splits and grid sizes that the detail list's free functions compute from
 * plain numbers, so no view, market or fixture is needed.
 */
#include "analysis/charts/detail_list.h"

#include <gtest/gtest.h>

#include <string>

namespace zenterm {
namespace {

// A zero change wins over a change as large as the volume, and that in turn wins over the sign.
// Direction 2 reads like direction 1.
TEST(DetailList, TradeNatureFollowsTheOpenInterestChangeInOrder) {
  struct Case {
    int change, volume;
    std::uint8_t direction;
    std::string text;
  } cases[] = {
      {0, 5, 0, "多头换"},  {0, 5, 1, "空头换"},   {0, 5, 2, "空头换"},
      {5, 5, 0, "双开仓"},  {5, 5, 1, "双开仓"},   {-5, 5, 0, "双平仓"}, {-5, 5, 1, "双平仓"},
      {-2, 5, 0, "空头平"}, {-2, 5, 1, "多头平"},  {3, 5, 0, "多头开"},  {3, 5, 1, "空头开"},
      // No volume and no change: an exchange, not a double open (the tests run in this order).
      {0, 0, 0, "多头换"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TradeNatureText(c.change, c.volume, c.direction), c.text)
        << c.change << " / " << c.volume << " dir " << int(c.direction);
  }
}

// With both sides counted the change is halved: (10 + 4) / 2 = 7 opened and (10 - 4) / 2 = 3
// closed, together the volume of 10.
TEST(DetailList, OpenedAndClosedSplitTheVolumeByTheChange) {
  EXPECT_DOUBLE_EQ(OpenedVolume(10, 4, true), 7);
  EXPECT_DOUBLE_EQ(ClosedVolume(10, 4, true), 3);
  EXPECT_DOUBLE_EQ(OpenedVolume(10, 4, false), 14) << "group 3 counts one side";
  EXPECT_DOUBLE_EQ(ClosedVolume(10, 4, false), 6);
}

TEST(DetailList, RatiosOfALevelAndTheirEmptyCases) {
  EXPECT_EQ(BidRatioText(0, 0), "0.00%") << "no trades at the level";
  // The second argument over the sum: 3 / (1 + 3).
  EXPECT_EQ(BidRatioText(1, 3), "75.00%");
  EXPECT_EQ(BidRatioText(3, 0), "0.00%");
  EXPECT_EQ(VolumeShareText(5, 0), "0.00%") << "no volume on the day";
  EXPECT_EQ(VolumeShareText(1, 3), "33.33%");
}

// At 400 the sides take 50 and the middle keeps 400 - 20 - 100 = 280; at 200 the sides shrink to
// 20, which leaves 140.
TEST(DetailList, DistributionGridShape) {
  const DistributionColumns wide = DistributionColumnWidths(400);
  EXPECT_EQ(wide.price, 50);
  EXPECT_EQ(wide.volume, 280);
  EXPECT_EQ(wide.ratio, 50);
  const DistributionColumns narrow = DistributionColumnWidths(200);   // middle 80: too narrow
  EXPECT_EQ(narrow.price, 20);
  EXPECT_EQ(narrow.volume, 140);
  EXPECT_EQ(narrow.ratio, 20);
  EXPECT_EQ(DistributionRowCount(7, 2), 17) << "futures: an empty row and the eight natures";
  EXPECT_EQ(DistributionRowCount(7, 1), 8);
}

}  // namespace
}  // namespace zenterm
