/*
 * Checks the pixel arithmetic that lays out a candlestick chart, from plain numbers and without a
 * window. The chain runs from the client size to the chart rectangle, from there to stacked panes,
 * then to a plot and a scale column, and last to the slots inside the plot. Price margins, the
 * time span of a slot and the labels of the time strip are checked on their own inputs. The
 * expected values are worked out by hand, so a change of one pixel constant shows up here.
 */
#include "analysis/charts/kline_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zenterm {
namespace {

// Margins are fractions of the pane height, raised where they would give less than 7 or 14 pixels:
// at height 200 that is 7 / 200 = 0.035 and 14 / 200 = 0.07. Reversing the axis swaps the two,
// because the top edge then holds the low prices.
TEST(KLineMargins, KeepSevenPixelsAboveAndFourteenBelow) {
  struct Case {
    int height;
    bool reversed;
    double top;
    double bottom;
  };
  const Case cases[] = {
      {200, false, 0.035, 0.07},          // 200 x 0.02 = 4 < 7, 200 x 0.03 = 6 < 14
      {200, true, 0.07, 0.035},           // swapped when the axis is reversed
      {1000, false, 0.02, 0.03},          // the fractions already give enough room
      {500, false, 0.02, 0.03},           // 10 >= 7 and 15 >= 14 px
      {20, false, 0.0, 0.0},              // 7/20 + 14/20 >= 1: no margins at all
      {0, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const KLineMargins m = MainPaneMargins(c.height, c.reversed);
    EXPECT_DOUBLE_EQ(m.top, c.top) << c.height << " reversed " << c.reversed;
    EXPECT_DOUBLE_EQ(m.bottom, c.bottom) << c.height << " reversed " << c.reversed;
  }
}

TEST(KLineMargins, WidenTheRangeBySpanFractions) {
  double min = 100, max = 200;
  ApplyMainPaneMargins(min, max, 200, false);
  // The fractions refer to the widened range, not to the old one. The old 100 must fill the 0.895
  // that is left, so the new span is 100 / 0.895, about 111.73.
  const double span = 100 / (1 - 0.035 - 0.07);
  EXPECT_DOUBLE_EQ(max, 200 + 0.035 * span);
  EXPECT_DOUBLE_EQ(min, 100 - 0.07 * span);
  // In pixels: the old maximum lies 7 rows below the top, the old minimum 14 above the bottom.
  EXPECT_NEAR((max - 200) / (max - min) * 200, 7, 1e-9);
  EXPECT_NEAR((100 - min) / (max - min) * 200, 14, 1e-9);
}

TEST(KLinePanes, StackBetweenTitleAndTimeStrips) {
  // The panel is shown on the right and takes 200 of the 900 columns, which leaves the chart 0 to
  // 700.
  const plat::RECT chart = KLineChartRect(900, 534, true, false, 200);
  EXPECT_EQ(chart.right, 700);
  EXPECT_EQ(chart.left, 0);
  const double ratios[] = {0.6, 0.16, 0.24};
  const auto panes = KLinePaneRects(chart, ratios, 3);
  ASSERT_EQ(panes.size(), 3u);
  // 534 - 34 = 500 rows: 0.6 -> 300, 0.16 -> 80, the rest 120.
  EXPECT_EQ(panes[0].top, 18);
  // The 34 rows outside the panes are 18 above and 16 below, so the last pane ends at 534 - 16 =
  // 518. A pane's bottom equals the next one's top, with no gap between them.
  EXPECT_EQ(panes[0].bottom, 318);
  EXPECT_EQ(panes[1].bottom, 398);
  EXPECT_EQ(panes[2].top, 398);
  EXPECT_EQ(panes[2].bottom, 518);
  for (const plat::RECT& p : panes) {
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.right, 700);
  }
  // The way back from pixels to ratios: 300 / 500 = 0.6 and 120 / 500 = 0.24.
  const auto back = RatiosOfPanes(panes);
  EXPECT_DOUBLE_EQ(back[0], 0.6);
  EXPECT_DOUBLE_EQ(back[2], 0.24);
}

TEST(KLinePanes, PanelOnTheLeftMovesTheChart) {
  const plat::RECT chart = KLineChartRect(900, 500, true, true, 200);
  EXPECT_EQ(chart.left, 200);
  EXPECT_EQ(chart.right, 900);
  // With the panel hidden, neither its side nor its width of 200 may move the chart.
  const plat::RECT hidden = KLineChartRect(900, 500, false, true, 200);
  EXPECT_EQ(hidden.left, 0);
  EXPECT_EQ(hidden.right, 900);
}

TEST(KLineColumns, ScaleSideSetsPlotAndScale) {
  struct Case {
    std::uint32_t property;
    int plotLeft, plotRight, scaleLeft, scaleRight, lineX;
  };
  const Case cases[] = {
      {0, 161, 700, 100, 161, 161},
      {KLinePropScaleRight, 100, 639, 639, 700, 639},
      {KLinePropNoScale, 100, 700, 100, 100, -1},
      {KLinePropNoScale | KLinePropScaleRight, 100, 700, 100, 100, -1},
  };
  for (const Case& c : cases) {
    // The chart spans 100 to 700 and the scale is 61 wide, so the plot starts at 161 or ends at
    // 639. Without a scale its rectangle is empty and the line is at -1; that flag wins over the
    // one for the right side.
    const KLineColumns cols{{100, 0, 700, 400}, 61, ScaleSideOf(c.property)};
    const plat::RECT pane{100, 18, 700, 200};
    EXPECT_EQ(cols.PlotLeft(), c.plotLeft) << c.property;
    EXPECT_EQ(cols.PlotRight(), c.plotRight) << c.property;
    const plat::RECT scale = cols.ScaleRect(pane);
    EXPECT_EQ(scale.left, c.scaleLeft) << c.property;
    EXPECT_EQ(scale.right, c.scaleRight) << c.property;
    // Both columns stop 3 rows above the pane's bottom of 200, so plot and scale cover the same
    // height.
    EXPECT_EQ(scale.bottom, 197);
    EXPECT_EQ(cols.PlotRect(pane).bottom, 197);
    EXPECT_EQ(cols.ScaleLineX(), c.lineX) << c.property;
  }
}

TEST(KLineSlots, CentresAndSlotUnderTheMouse) {
  const KLineSlots slots{100, 5, 1, 10};   // pitch 6
  EXPECT_EQ(slots.Centre(10), 100 + 3);     // trunc(0 + 1 + 2.5)
  EXPECT_EQ(slots.Centre(12), 100 + 15);    // trunc(12 + 1 + 2.5)
  EXPECT_EQ(slots.SlotAt(100, 50), 10);
  EXPECT_EQ(slots.SlotAt(50, 50), 10);      // left of the plot: the first visible slot
  // x 111 lies 11 pixels into the plot, and 11 / 6 truncates to 1, the slot after the first
  // visible one, 10.
  EXPECT_EQ(slots.SlotAt(111, 50), 11);
  EXPECT_EQ(slots.SlotAt(400, 50), -1);     // past the last slot
}

TEST(KLineSlotPeriod, RunsFromAfterThePreviousSlot) {
  // Each slot covers the time from one minute after the previous slot up to its own time. The
  // first slot has no predecessor and covers just its own minute.
  const std::uint32_t minutes[] = {MakePackedTime(2010, 1, 4, 9, 59), MakePackedTime(2010, 1, 4, 23, 59),
                                   MakePackedTime(2010, 1, 5, 9, 5)};
  SlotPeriod p = SlotPeriodOf(minutes, 0, false);
  EXPECT_EQ(p.from, minutes[0]);
  EXPECT_EQ(p.to, minutes[0]);
  p = SlotPeriodOf(minutes, 1, false);
  EXPECT_EQ(p.from, MakePackedTime(2010, 1, 4, 10, 0));   // minute 59 carries into the hour
  p = SlotPeriodOf(minutes, 2, false);
  EXPECT_EQ(p.from, MakePackedTime(2010, 1, 5, 0, 0));    // hour 23 carries into the next day

  const std::uint32_t days[] = {MakePackedTime(2010, 1, 29), MakePackedTime(2010, 2, 5)};
  // On a daily chart the period is made of whole days: it starts the day after the previous slot
  // and ends at 23:59 of its own day.
  p = SlotPeriodOf(days, 1, true);
  EXPECT_EQ(p.from, MakePackedTime(2010, 1, 30));
  EXPECT_EQ(p.to, MakePackedTime(2010, 2, 5, 23, 59));
  p = SlotPeriodOf(days, 0, true);
  EXPECT_EQ(p.from, MakePackedTime(2010, 1, 29));
  EXPECT_EQ(p.to, MakePackedTime(2010, 1, 29, 23, 59));
  EXPECT_EQ(NextMinute(0), 0u);   // not a date: unchanged
}

// A fixed 6 pixels per character makes label positions computable: "201001" is 36 wide and "02" is
// 12.
int DigitWidth(const std::string& s) { return static_cast<int>(s.size()) * 6; }

TEST(KLineTimeLabels, DailyChartShowsYearMonthThenMonths) {
  std::vector<std::pair<int, PackedTime>> slots;
  int x = 100;
  PackedTime day = MakePackedTime(2010, 1, 4);
  for (int i = 0; i < 120; ++i, x += 6) {   // 120 trading days, 6 px apart
    slots.emplace_back(x, day);
    PackedTimeNextDay(&day);
    if ((i + 1) % 5 == 0) {                 // skip weekends
      PackedTimeNextDay(&day);
      PackedTimeNextDay(&day);
    }
  }
  const auto labels = KLineTimeLabels(slots, true, 95, 900, DigitWidth);
  // The first label, 36 wide, is centred on x 100 but held at 97, the plot's left edge plus 2.
  // February begins after 20 trading days, at x 220.
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "201001");
  EXPECT_EQ(labels[1].text, "02");
  EXPECT_EQ(labels[2].text, "03");
  for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_GT(labels[i].x - labels[i - 1].x, 70);
}

TEST(KLineTimeLabels, LabelsStayApartAndInsideThePlot) {
  // A minute chart's key is the day: the second day, 62 px after the first label, gets none.
  std::vector<std::pair<int, PackedTime>> slots = {{100, MakePackedTime(2010, 3, 1, 9, 0)},
                                                   {150, MakePackedTime(2010, 3, 2, 9, 0)},
                                                   {240, MakePackedTime(2010, 3, 3, 9, 0)},
                                                   {330, MakePackedTime(2010, 4, 1, 9, 0)},
                                                   {395, MakePackedTime(2010, 4, 2, 9, 0)}};
  const auto labels = KLineTimeLabels(slots, false, 80, 400, DigitWidth);
  // "02" for the last slot would run from 389 to 401, one pixel past the plot's right edge at 400.
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "0301");
  EXPECT_EQ(labels[0].x, 100 - 12);
  EXPECT_EQ(labels[1].text, "03");
  EXPECT_EQ(labels[1].x, 240 - 6);
  EXPECT_EQ(labels[2].text, "0401");   // a new month prints month and day again
  // The last slot's label would end past the plot's right edge.
}

TEST(KLineTimeLabels, FirstLabelIsHeldInsideThePlot) {
  const std::vector<std::pair<int, PackedTime>> slots = {{92, MakePackedTime(2011, 5, 3)}};
  const auto labels = KLineTimeLabels(slots, true, 90, 400, DigitWidth);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].x, 92);   // 92 - 18 would start left of plot left + 2
}

}  // namespace
}  // namespace zenterm
