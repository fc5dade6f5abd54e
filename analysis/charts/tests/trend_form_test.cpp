// The trend pane on a small market store, offscreen: its back buffer, its load strip, its forced
// reloads and its mode switches.
#include "analysis/charts/trend_form.h"
#include "analysis/charts/tests/trend_view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/panel.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/zen_messages.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace zenterm::testing {
namespace {

// The strip grows from the left edge of the chart in proportion to the progress. The probes sit
// two pixels on either side of its computed right end and just above and below its lower edge.
TEST_F(TrendFormTest, LoadProgressStripCoversItsShareUntilTheLoadEnds) {
  TRendForm& v = Open();
  ASSERT_NE(v.BackBuffer(), nullptr);
  const plat::RECT chart = v.ChartArea();
  // A wide chart keeps the probes apart; at 500 pixels the strip would end 185 pixels from the
  // left.
  ASSERT_GT(chart.Width(), 100);
  Agent(37, v.MinuteSeries());
  EXPECT_EQ(v.LoadProgress, 37u);
  const int edge = chart.left + chart.Width() * 37 / 100;
  EXPECT_EQ(Pixel(chart.left + 1, chart.top + 1), kStrip);
  EXPECT_EQ(Pixel(edge - 2, chart.top + 16), kStrip);
  EXPECT_NE(Pixel(edge + 2, chart.top + 16), kStrip) << "only 37 % of the width";
  EXPECT_NE(Pixel(chart.left + 1, chart.top + 19), kStrip) << "18 pixels high";

  Agent(100, v.MinuteSeries());
  EXPECT_EQ(v.LoadProgress, 100u);
  EXPECT_NE(Pixel(edge - 2, chart.top + 1), kStrip) << "the redraw removed the strip";
}

// The records in the file are blank because its existence alone matters here. A reload that
// deleted the cache first would leave nothing to show if the server did not answer.
TEST_F(TrendFormTest, ForcedReloadKeepsTheCachedFilesAndWaitsTwoSecondsPerInstrument) {
  Connect();
  TRendForm& v = Open();
  const std::string tickFile = DataFile("SHFE", "tick/cu0601.tik");
  WriteRecords(tickFile, std::vector<TickRecord>(3));
  // Requests made while the pane opened must not count as part of the reload.
  infoLog.calls.clear();

  v.RequestData();
  const std::size_t asked = infoLog.calls.size();
  EXPECT_GT(asked, 0u) << "the series asked the server again";
  EXPECT_TRUE(plat::FileExists(tickFile)) << "the cache stays until the answer replaces it";

  now += 1000;
  v.RequestData();
  EXPECT_EQ(infoLog.calls.size(), asked) << "the same instrument within 2 s";

  // This is 2.5 s after the accepted request but 1.5 s after the refused one, so a refused request
  // must not start the wait anew.
  now += 1500;
  v.RequestData();
  EXPECT_GT(infoLog.calls.size(), asked);
}

// The saved tick flag is exchanged for a pending one in the constructor, and InitView clears that
// and asks for the switch by message. The pane is built by hand instead of through Open so that
// the flags can be read between these two steps.
TEST_F(TrendFormTest, TickChartSavedInThePaneComesUpAsTrendFirst) {
  VIEW_ATTR_12 attr;
  InitViewAttr(shell, kViewTrend, &attr);
  attr.stock.Set(STKPTR(1, 0, 0));
  attr.viewFlags = kTrendTickChart;
  TRendForm v(shell, &attr, &paneData, &paneHistory, nullptr);
  EXPECT_EQ(v.attributes.viewFlags, kTrendTickAfterInit);
  v.setGeometry(0, 0, 600, 400);
  v.InitView();
  EXPECT_EQ(v.attributes.viewFlags, 0u) << "the switch was asked of the page";
  v.ToggleTickChart();
  EXPECT_EQ(v.attributes.viewFlags, kTrendTickChart);
  // A negative index would mean that no tick series is open.
  EXPECT_GE(v.TickSeries(), 0) << "the tick chart reads the day's ticks";
  v.ToggleTickChart();
  EXPECT_EQ(v.attributes.viewFlags, 0u);
}

TEST_F(TrendFormTest, ShowingItsOwnInstrumentChangesNothing) {
  TRendForm& v = Open();
  const int minutes = v.MinuteSeries();
  // Any value other than -1 serves as a marker: it survives if the command is ignored and is reset
  // if the instrument really changes.
  v.TickChart.FirstIndex = 5;
  EXPECT_EQ(v.ViewCommand(kCmdShowStock, STKPTR(1, 0, 0), 0, 0), 0);
  EXPECT_EQ(v.TickChart.FirstIndex, 5);
  EXPECT_EQ(v.MinuteSeries(), minutes);
  v.ViewCommand(kCmdShowStock, STKPTR(1, 0, 1), 7, 0);
  EXPECT_EQ(v.attributes.stock.Get(), STKPTR(1, 0, 1));
  EXPECT_EQ(v.attributes.currentBlock, 7u);
  EXPECT_EQ(v.TickChart.FirstIndex, -1) << "a new instrument follows its newest tick";
}

// The two list pages exclude each other, so opening the second must hide the first and replace its
// flag.
TEST_F(TrendFormTest, ListPagesTakeTheChartAndTheirFlags) {
  TRendForm& v = Open();
  v.HandleViewKey(28);
  EXPECT_EQ(v.FlagWord(), kTrendDetailPage);
  // The pane is offscreen, where isVisible would be false for any child. isVisibleTo tells whether
  // the page would show once the pane does.
  EXPECT_TRUE(v.ListPages().DetailPage->isVisibleTo(&v));
  EXPECT_EQ(v.ListPages().DetailGrid->ColCount(), 7) << "futures show the open and close columns";
  v.HandleViewKey(30);
  EXPECT_EQ(v.FlagWord(), kTrendDistributionPage);
  EXPECT_FALSE(v.ListPages().DetailPage->isVisibleTo(&v));
  EXPECT_TRUE(v.ListPages().DistributionPage->isVisibleTo(&v));
  EXPECT_EQ(v.ListPages().DistributionGrid->RowCount(), 10) << "no levels: header, empty row and the eight natures";
}

TEST_F(TrendHistoryTest, AMissingDayWaitsForItsFileAndTheOlderDaysWaitWithIt) {
  Connect();
  TRendForm& v = Open();
  // One day is shown first to learn the date the pane takes for today, from which the older dates
  // are counted.
  v.ShowRecentDays(1);
  ASSERT_EQ(v.Trend.DayCount(), 1);
  std::vector<PackedTime> days = {v.Trend.NewestDay()->TradeDate};
  for (int i = 0; i < 3; ++i) {
    PackedTime d = days.back();
    // At least one day is stepped back before the weekday is tested, so the dates differ and none
    // falls on a Sunday (0) or Saturday (6).
    do {
      PackedTimePrevDay(&d);
    } while (WeekdayOfDate(d) == 0 || WeekdayOfDate(d) == 6);
    days.push_back(d);
  }
  // days[1] the day before today, days[2] missing, days[3] the oldest.
  WriteTrendDays({days[3], days[1]});
  infoLog.calls.clear();

  v.ShowRecentDays(4);
  ASSERT_EQ(v.Trend.DayCount(), 4);
  // The pane numbers its days from the oldest, the reverse of the list above: Day(3) is today and
  // Day(0) is days[3].
  const TickData& newer = *v.Trend.Day(2);
  const TickData& middle = *v.Trend.Day(1);
  const TickData& oldest = *v.Trend.Day(0);
  EXPECT_EQ(newer.TradeDate, days[1]);
  EXPECT_GT(newer.RecordCount, 0);
  // A count of -1 marks a day still waiting, as distinct from 0 for a day without records.
  EXPECT_EQ(middle.RecordCount, -1) << "its file is missing: it waits";
  EXPECT_EQ(oldest.RecordCount, -1) << "not tried while the newer day waits";
  EXPECT_EQ(TrendRequests(), 1) << "only the missing day is asked of the server";

  WriteTrendDays({days[3], days[2], days[1]});
  // The command carries the packed date of the day whose file has arrived. Filling that day also
  // releases the older one held up behind it.
  v.ViewCommand(kCmdHistoryTrend, STKPTR(1, 0, 0), static_cast<int>(days[2]), 0);
  EXPECT_GT(middle.RecordCount, 0);
  EXPECT_GT(oldest.RecordCount, 0) << "loaded once the middle day arrived";
  // The first price is 1000 plus the day of the month, which proves that each file reached its own
  // day.
  EXPECT_EQ(oldest.Records[0].price, 1000 + PackedDay(days[3]));

  v.ShowRecentDays(1);
  EXPECT_EQ(v.Trend.DayCount(), 1);
  EXPECT_FALSE(v.Trend.NewestDay()->IsHistory);
}

}  // namespace
}  // namespace zenterm::testing
