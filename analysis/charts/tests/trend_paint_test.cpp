/*
 * Checks the trend pane's geometry and text helpers on plain numbers, with no window or market
 * store behind them.
 */
#include "analysis/charts/trend_paint.h"

#include <gtest/gtest.h>

#include "analysis/core/packed_time.h"

namespace zenterm {
namespace {

TEST(TrendPaint, ChartAreaLeavesTheInfoPanelOut) {
  // The panel is 200 wide in a pane of 600: on the left the chart starts at 200, on the right it
  // ends at 400, and hidden it costs nothing.
  struct Case {
    bool visible, left;
    int l, r;
  } cases[] = {{false, false, 0, 600}, {true, true, 200, 600}, {true, false, 0, 400}};
  for (const Case& c : cases) {
    const plat::RECT r = ChartRectOf(600, 300, c.visible, c.left, 200);
    EXPECT_EQ(r.left, c.l);
    EXPECT_EQ(r.right, c.r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 300);
  }
}

TEST(TrendPaint, ProgressStripCoversTheLoadedShare) {
  const plat::RECT chart{100, 0, 500, 300};
  const auto strip = LoadProgressStrip(chart, 37);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->left, 100);
  // The chart is 400 wide, and 37 % of that is 148.
  EXPECT_EQ(strip->right, 100 + 148);
  EXPECT_EQ(strip->bottom - strip->top, 18);
  EXPECT_EQ(LoadProgressText(37), "37%");
  EXPECT_FALSE(LoadProgressStrip(chart, 100)) << "complete: no strip";
  EXPECT_FALSE(LoadProgressStrip(plat::RECT{0, 0, 3, 300}, 50)) << "too narrow";
}

TEST(TrendPaint, PercentScaleOnlyWhenItFits) {
  EXPECT_EQ(PercentMargin(50, 50, 400), 50);
  // 50 + 50 reaches 110 - 10, so the margin shrinks to 2; at 111 the limit is 101 and both scales
  // fit.
  EXPECT_EQ(PercentMargin(50, 50, 110), 2) << "together they reach the width minus 10";
  EXPECT_EQ(PercentMargin(50, 50, 111), 50);
}

TEST(TrendPaint, HeaderAndTitleTexts) {
  EXPECT_EQ(HeaderPriceText(0, 100, 2), "---");
  EXPECT_EQ(HeaderPriceText(123456, 100, 2), "1234.56");
  // 10.50 against 10.00 is +5 %; a last price or previous close of 0 gives dashes instead.
  EXPECT_EQ(HeaderLastText(1050, 1000, 100, 2), "10.50 +5.00%");
  EXPECT_EQ(HeaderLastText(1050, 0, 100, 2), "---");
  EXPECT_EQ(HeaderLastText(0, 1000, 100, 2), "---");
  const PackedTime day = MakePackedTime(2026, 12, 16);
  EXPECT_EQ(TrendTitle("沪铜", "cu2702", 1, false, day), "沪铜(cu2702)");
  EXPECT_EQ(TrendTitle("沪铜", "cu2702", 1, true, day), "沪铜(cu2702) 2026年12月16日");
  EXPECT_EQ(TrendTitle("沪铜", "cu2702", 5, false, day), "沪铜(cu2702) 最近5日");
  EXPECT_EQ(QuoteHeaderOffset(1, false), 106);
  EXPECT_EQ(QuoteHeaderOffset(1, true), 195);
  EXPECT_EQ(QuoteHeaderOffset(3, false), 160);
}

}  // namespace
}  // namespace zenterm
