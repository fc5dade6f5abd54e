// The trend pane on a small market store, offscreen: its back buffer, its load strip, its forced
// reloads and its mode switches.
#include "analysis/charts/trend_form.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/panel.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/zen_messages.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace zenterm::testing {
namespace {

constexpr plat::COLORREF kBackground = 0x000000;
constexpr plat::COLORREF kStrip = 0x00C0FFEE & 0xFFFFFF;

class TrendFormTest : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    for (int i = 0; i < 64; ++i) Settings().colors[i] = 0x202020 + static_cast<unsigned>(i);
    Settings().colors[0] = kBackground;
    Settings().colors[32] = kStrip;   // COLOR33
    for (auto& f : Settings().fonts) f.height = -12;
    plat::SetTickCountSource([this] { return now; });
  }
  void TearDown() override {
    view.reset();
    FreeDataAgents();
    plat::SetTickCountSource(nullptr);
    DataRootFixture::TearDown();
  }

  // A trend pane of SHFE cu0601 (a futures contract), 600 x 400, initialised.
  TRendForm& Open(std::uint32_t viewFlags = 0, STKPTR stock = STKPTR(1, 0, 0)) {
    VIEW_ATTR_12 attr;
    InitViewAttr(kViewTrend, &attr);
    attr.stock.Set(stock);
    attr.viewFlags = viewFlags;
    view = std::make_unique<TRendForm>(nullptr, &attr, &paneData, &paneHistory, nullptr);
    view->setGeometry(0, 0, 600, 400);
    view->InitView();
    return *view;
  }
  plat::COLORREF Pixel(int x, int y) { return plat::GetPixel(view->BackBuffer(), x, y) & 0xFFFFFF; }
  void Agent(plat::WPARAM w, int series) {
    plat::SendMessage(view->Handle(), WM_AGENT_DATA, w, static_cast<plat::LPARAM>(series));
  }

  std::uint32_t now = 100000;
  // The pane position's records, which a page would own.
  MVCDATA_12 paneData;
  EArray<VIEW_ATTR_12> paneHistory{20};
  std::unique_ptr<TRendForm> view;
};

TEST_F(TrendFormTest, LoadProgressStripCoversItsShareUntilTheLoadEnds) {
  TRendForm& v = Open();
  ASSERT_NE(v.BackBuffer(), nullptr);
  const plat::RECT chart = v.ChartArea();
  ASSERT_GT(chart.Width(), 100);
  Agent(37, v.MinuteSeries);
  EXPECT_EQ(v.LoadProgress, 37u);
  const int edge = chart.left + chart.Width() * 37 / 100;
  EXPECT_EQ(Pixel(chart.left + 1, chart.top + 1), kStrip);
  EXPECT_EQ(Pixel(edge - 2, chart.top + 16), kStrip);
  EXPECT_NE(Pixel(edge + 2, chart.top + 16), kStrip) << "only 37 % of the width";
  EXPECT_NE(Pixel(chart.left + 1, chart.top + 19), kStrip) << "18 pixels high";

  Agent(100, v.MinuteSeries);
  EXPECT_EQ(v.LoadProgress, 100u);
  EXPECT_NE(Pixel(edge - 2, chart.top + 1), kStrip) << "the redraw removed the strip";
}

TEST_F(TrendFormTest, ForcedReloadKeepsTheCachedFilesAndWaitsTwoSecondsPerInstrument) {
  Connect();
  TRendForm& v = Open();
  const std::string tickFile = DataFile("SHFE", "tick/cu0601.tik");
  WriteRecords(tickFile, std::vector<TickRecord>(3));
  infoLog.calls.clear();

  v.RequestData();
  const std::size_t asked = infoLog.calls.size();
  EXPECT_GT(asked, 0u) << "the series asked the server again";
  EXPECT_TRUE(plat::FileExists(tickFile)) << "the cache stays until the answer replaces it";

  now += 1000;
  v.RequestData();
  EXPECT_EQ(infoLog.calls.size(), asked) << "the same instrument within 2 s";

  now += 1500;
  v.RequestData();
  EXPECT_GT(infoLog.calls.size(), asked);
}

TEST_F(TrendFormTest, TickChartSavedInThePaneComesUpAsTrendFirst) {
  VIEW_ATTR_12 attr;
  InitViewAttr(kViewTrend, &attr);
  attr.stock.Set(STKPTR(1, 0, 0));
  attr.viewFlags = kTrendTickChart;
  TRendForm v(nullptr, &attr, &paneData, &paneHistory, nullptr);
  EXPECT_EQ(v.attributes.viewFlags, kTrendTickAfterInit);
  v.setGeometry(0, 0, 600, 400);
  v.InitView();
  EXPECT_EQ(v.attributes.viewFlags, 0u) << "the switch was asked of the page";
  v.N16Click();
  EXPECT_EQ(v.attributes.viewFlags, kTrendTickChart);
  EXPECT_GE(v.TickSeries, 0) << "the tick chart reads the day's ticks";
  v.N16Click();
  EXPECT_EQ(v.attributes.viewFlags, 0u);
}

TEST_F(TrendFormTest, ShowingItsOwnInstrumentChangesNothing) {
  TRendForm& v = Open();
  const int minutes = v.MinuteSeries;
  v.TickChart.FirstIndex = 5;
  EXPECT_EQ(v.ViewCommand(kCmdShowStock, STKPTR(1, 0, 0), 0, 0), 0);
  EXPECT_EQ(v.TickChart.FirstIndex, 5);
  EXPECT_EQ(v.MinuteSeries, minutes);
  v.ViewCommand(kCmdShowStock, STKPTR(1, 0, 1), 7, 0);
  EXPECT_EQ(v.attributes.stock.Get(), STKPTR(1, 0, 1));
  EXPECT_EQ(v.attributes.currentBlock, 7u);
  EXPECT_EQ(v.TickChart.FirstIndex, -1) << "a new instrument follows its newest tick";
}

TEST_F(TrendFormTest, ListPagesTakeTheChartAndTheirFlags) {
  TRendForm& v = Open();
  v.HandleViewKey(28);
  EXPECT_EQ(v.FlagWord(), kTrendDetailPage);
  EXPECT_TRUE(v.Panel2->isVisibleTo(&v));
  EXPECT_EQ(v.DrawGrid1->ColCount(), 7) << "futures show the open and close columns";
  v.HandleViewKey(30);
  EXPECT_EQ(v.FlagWord(), kTrendDistributionPage);
  EXPECT_FALSE(v.Panel2->isVisibleTo(&v));
  EXPECT_TRUE(v.Panel3->isVisibleTo(&v));
  EXPECT_EQ(v.DrawGrid2->RowCount(), 10) << "no levels: header, empty row and the eight natures";
}

}  // namespace
}  // namespace zenterm::testing
