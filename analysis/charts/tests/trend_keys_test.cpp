// The trend pane's keys, mouse and cross-hair: trading weekdays, history-day stepping, tick zoom,
// instrument paging, the Esc chain and the cross-hair's labels.
#include "analysis/charts/trend_keys.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <cstdio>
#include <vector>

#include "analysis/charts/tests/trend_view_fixture.h"
#include "analysis/charts/trend_form.h"
#include "analysis/controls/panel.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/row_list.h"
#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace zenterm::testing {
namespace {

// The time of day stays zero, so these values compare equal to what the trading day functions
// return.
constexpr PackedTime Day(unsigned y, unsigned m, unsigned d) { return MakePackedTime(y, m, d); }

TEST(TradingDays, WeekendsAreSkippedBothWays) {
  struct Case {
    PackedTime from, prev, next;
  } cases[] = {
      {Day(2012, 3, 5), Day(2012, 3, 2), Day(2012, 3, 6)},    // Monday
      {Day(2012, 3, 2), Day(2012, 3, 1), Day(2012, 3, 5)},    // Friday
      {Day(2012, 3, 3), Day(2012, 3, 2), Day(2012, 3, 5)},    // Saturday
      {Day(2012, 3, 1), Day(2012, 2, 29), Day(2012, 3, 2)},   // across a leap day
  };
  for (const Case& c : cases) {
    // The low bits add a time of day to the date. The expected value has none, so the step has to
    // drop it.
    EXPECT_EQ(PrevTradingDay(c.from | 0x3C5), c.prev) << PackedDay(c.from);
    EXPECT_EQ(NextTradingDay(c.from), c.next) << PackedDay(c.from);
  }
}

TEST(TradingDays, TodayIsTheMarketDateBackToATradingDayOfTheGroup) {
  TrendAttr a;
  a.marketDate = MakePackedTime(2012, 3, 4, 10, 30);   // Sunday
  // Zero stands for a group without a date, which leaves just the weekend to skip: Sunday goes
  // back to Friday.
  a.groupDate = 0;
  EXPECT_EQ(TradingDateOf(a), Day(2012, 3, 2));
  a.marketDate = MakePackedTime(2012, 3, 6, 1, 0);     // Tuesday night session of Monday's group
  // The clock already says Tuesday, but the group still trades Monday's session, so the group date
  // decides.
  a.groupDate = Day(2012, 3, 5);
  EXPECT_EQ(TradingDateOf(a), Day(2012, 3, 5));
  a.groupDate = Day(2013, 1, 1);                       // never reached: a week back at most
  // The market date is still 6 March. Seven days back is 28 February, as February 2012 has 29
  // days, and the limit ends a search that would find no match.
  EXPECT_EQ(TradingDateOf(a), PackedDateOf(MakePackedTime(2012, 2, 28)));
}

// Below 1 the spacing doubles, from 1 on it grows by one, and 5 is the ceiling. The fractions are
// powers of two, so comparing the floats exactly is sound.
TEST(TickZoom, InStepsFromAQuarterToFiveAndStops) {
  std::vector<float> seen;
  float s = 0.25f;
  for (int i = 0; i < 7; ++i) seen.push_back(s = ZoomInSpacing(s));
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 2, 3, 4, 5, 5}));
}

TEST(TickZoom, OutShrinksByOneThenHalvesUnlessAllIsVisible) {
  EXPECT_EQ(ZoomOutSpacing(3, false), 2);
  EXPECT_EQ(ZoomOutSpacing(1, false), 0.5f);
  // Halving below 1 makes sense just while some trades are still hidden. The step from 2 to 1 is
  // allowed even when they all fit.
  EXPECT_EQ(ZoomOutSpacing(1, true), 1);
  EXPECT_EQ(ZoomOutSpacing(2, true), 1);
}

TEST(CrossHairLabels, BrowseListWrapsAndTimeLabelStaysInside) {
  EXPECT_EQ(BrowseStep(2, 3, true), 0);
  EXPECT_EQ(BrowseStep(0, 3, false), 2);
  // An empty list gives position 0, and the wrap must not divide by its count.
  EXPECT_EQ(BrowseStep(0, 0, true), 0);
  EXPECT_EQ(TimeLabelLeft(100, 60, 500), 100);
  // 440 + 60 + 4 = 504 passes the edge at 500, so the label moves to 500 - 60 - 4 = 436. From 435
  // it ends at 499 and stays.
  EXPECT_EQ(TimeLabelLeft(440, 60, 500), 436) << "x + width + 4 reaches the edge";
  EXPECT_EQ(TimeLabelLeft(435, 60, 500), 435);
}

class TrendKeysTest : public TrendHistoryTest {
 protected:
  // SendMessage returns after the pane has handled the key, so its state can be checked at once.
  // Messages the pane posts in response still need the queue to be pumped.
  void Key(int vk, bool down = true) {
    plat::SendMessage(view->Handle(), down ? plat::WM_KEYDOWN : plat::WM_KEYUP, static_cast<plat::WPARAM>(vk), 0);
  }
  // Today's first minutes of cu0601, in the file the minute series reads.
  void WriteTodayMinutes(int count) {
    // The file is a header followed by the raw records, written as the bytes of the structs, so a
    // change to either struct changes this file too.
    MinuteFileHeader header{0, 0, 0, 0};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (int k = 0; k < count; ++k) {
      const std::uint32_t price = 1000 + static_cast<std::uint32_t>(k % 7);
      // The second value grows by 10 with each record, a running total like the cumulative volumes
      // of a series.
      const MinuteRecord m{price, 10.0f * static_cast<float>(k + 1), 0, 0, price, price, price};
      bytes.append(reinterpret_cast<const char*>(&m), sizeof m);
    }
    const std::string path = DataFile("SHFE", "tick/cu0601.trd");
    // The path up to the last slash is the directory, which has to exist before the file can be
    // written.
    plat::MakeDirs(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
    Freshen(path);
  }
  PackedTime Newest() const { return view->Trend.NewestDay()->TradeDate; }
  bool NewestIsHistory() const { return view->Trend.NewestDay()->IsHistory != 0; }
};

// With a single history day on show, Up goes to the older day and Down to the newer one. Reaching
// today's date this way returns the pane to the live trend, where the same keys add and remove
// days instead.
TEST_F(TrendKeysTest, UpAndDownStepAHistoryDayOverWeekends) {
  TRendForm& v = Open();
  ASSERT_EQ(v.Trend.DayCount(), 1);
  const PackedTime today = Newest();
  ASSERT_EQ(today, Day(2012, 3, 5)) << "the fixture's Monday";
  // These are a Friday, a Monday and the Friday before the fixture's Monday, so each step tested
  // here crosses a weekend.
  WriteTrendDays({Day(2012, 2, 24), Day(2012, 2, 27), Day(2012, 3, 2)});

  v.ShowHistoryDay(Day(2012, 2, 27));
  ASSERT_TRUE(NewestIsHistory());
  Key(plat::VK_UP);
  EXPECT_EQ(Newest(), Day(2012, 2, 24)) << "Monday steps back to Friday";
  EXPECT_GT(v.Trend.NewestDay()->RecordCount, 0);
  // The fixture's prices start at 1000 plus the day of the month, so 1024 belongs to 24 February
  // and 1027 to the 27th.
  EXPECT_EQ(v.Trend.NewestDay()->Records[0].price, 1024u);
  Key(plat::VK_DOWN);
  EXPECT_EQ(Newest(), Day(2012, 2, 27)) << "Friday steps forward to Monday";
  EXPECT_EQ(v.Trend.NewestDay()->Records[0].price, 1027u);
  // The cross-hair panel of a history day has no change rows.
  ASSERT_GT(v.Trend.NewestDay()->PointCount(), 10);
  const ChartPoint& p = v.Trend.NewestDay()->PricePoints[10];
  // A double click turns the cross-hair and its panel on, and the second one further down turns
  // them off again before the key steps go on.
  v.Input().DblClick();
  v.Input().MouseMove(p.x, p.y);
  ASSERT_NE(v.WatchPageLabels[6], nullptr);
  EXPECT_EQ(v.WatchPageLabels[6]->text().toStdString(), "20120227");
  EXPECT_FALSE(v.WatchPageLabels[8]->isVisibleTo(v.WatchPanel()));
  EXPECT_FALSE(v.WatchPageLabels[17]->isVisibleTo(v.WatchPanel()));
  v.Input().DblClick();

  v.ShowHistoryDay(Day(2012, 3, 2));
  // Friday 2 March steps over the weekend to Monday the 5th, which is today, so the day must come
  // up live and not as a history file.
  Key(plat::VK_DOWN);
  EXPECT_EQ(Newest(), today);
  EXPECT_FALSE(NewestIsHistory()) << "Monday is today: the live trend";
  Key(plat::VK_UP);
  EXPECT_EQ(v.Trend.DayCount(), 1) << "one live day: Up does nothing";
  EXPECT_FALSE(NewestIsHistory());
}

// On the live trend Down puts one more trading day on the left and Up removes it again. Index 0 is
// the oldest day, so that is where the added one appears.
TEST_F(TrendKeysTest, DownAddsOlderDaysUpToTenAndUpTakesThemAway) {
  TRendForm& v = Open();
  Key(plat::VK_DOWN);
  ASSERT_EQ(v.Trend.DayCount(), 2);
  EXPECT_EQ(v.Trend.Day(0)->TradeDate, Day(2012, 3, 2));
  Key(plat::VK_UP);
  EXPECT_EQ(v.Trend.DayCount(), 1);
  EXPECT_FALSE(NewestIsHistory());

  // Nine days are recalled in addition to today, which fills the limit of ten.
  v.HistoryRecall(9);
  ASSERT_EQ(v.Trend.DayCount(), 10);
  const PackedTime oldest = v.Trend.Day(0)->TradeDate;
  Key(plat::VK_DOWN);
  EXPECT_EQ(v.Trend.DayCount(), 10) << "ten days: nothing";
  // The count alone would not reveal a day dropped on one side and added on the other.
  EXPECT_EQ(v.Trend.Day(0)->TradeDate, oldest);
}

TEST_F(TrendKeysTest, UpZoomsTheTickChartFromAQuarterToFive) {
  TRendForm& v = Open();
  v.SwitchTickChart(0);
  ASSERT_EQ(v.attributes.viewFlags, kTrendTickChart);
  // Starting from the smallest spacing lets seven presses walk through the whole range and hit the
  // ceiling once.
  v.TickChart.Spacing = 0.25f;
  std::vector<float> seen;
  for (int i = 0; i < 7; ++i) {
    Key(plat::VK_UP);
    seen.push_back(v.TickChart.Spacing);
  }
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 2, 3, 4, 5, 5}));
  EXPECT_EQ(v.Trend.DayCount(), 1) << "Up in the tick chart never touches the days";
}

TEST_F(TrendKeysTest, TickKeysStepTheCursorAndMoveTheWindowAtItsEdge) {
  // 300 trades of today, as the tick file holds them (time of day, cumulative volume).
  std::vector<TickRecord> ticks(300);
  for (int i = 0; i < 300; ++i) {
    // Hour and minute are packed without a date, ten trades to the minute, so the 300 trades run
    // from 09:00 to 09:29.
    ticks[i].time = (9u << 6) | static_cast<std::uint32_t>(i / 10);
    ticks[i].price = 3000 + static_cast<std::uint32_t>(i % 9);
    // The volume is a running total, so each trade is worth one.
    ticks[i].volume = static_cast<float>(i + 1);
    ticks[i].amount = 100;
  }
  const std::string file = DataFile("SHFE", "tick/cu0601.tik");
  WriteRecords(file, ticks);
  // Both files steps come before Open, so the pane finds today's trades when the chart is switched
  // on.
  Freshen(file);
  TRendForm& v = Open();
  v.SwitchTickChart(0);
  Tick& t = v.TickChart;
  ASSERT_EQ(t.TickCount, 300);
  // The end index is exclusive: 300 means that trade 299 is the last one visible.
  ASSERT_EQ(t.EndIndex, 300) << "following the newest trade";

  // End also switches the cross-hair on, since the cursor is shown by it.
  Key(plat::VK_END);
  EXPECT_EQ(v.CrossVisible, 1);
  EXPECT_EQ(t.CursorIndex, 299);
  Key(plat::VK_RIGHT);
  EXPECT_EQ(t.CursorIndex, 299) << "the newest trade is the end";
  EXPECT_EQ(t.EndIndex, 300);

  // Ctrl is reported as held for this one key press and then released, because a plain Left has to
  // move the cursor and not page the window.
  plat::SetKeyStateOverride([](int vk) { return vk == plat::VK_CONTROL; });
  Key(plat::VK_LEFT);
  plat::SetKeyStateOverride(nullptr);
  const int first = t.FirstIndex;
  // Trades must remain on both sides of the window, or the steps past its edge below would have
  // nowhere to go.
  ASSERT_GT(first, 0);
  ASSERT_LT(t.EndIndex, 300) << "Ctrl+Left paged back";
  // Home puts the cursor on the first visible trade, so the next Left has to shift the window by
  // one to keep the cursor in view.
  Key(plat::VK_HOME);
  EXPECT_EQ(t.CursorIndex, first);
  Key(plat::VK_LEFT);
  EXPECT_EQ(t.FirstIndex, first - 1) << "the window follows the cursor past its left edge";
  EXPECT_EQ(t.CursorIndex, first - 1);
  Key(plat::VK_RIGHT);
  EXPECT_EQ(t.CursorIndex, first);
}

// The pane's property bit decides what Enter does: with it the cross-hair toggles, without it the
// page is asked to replace the pane.
TEST_F(TrendKeysTest, EnterTogglesTheCrossHairOnlyWhenThePaneSaysSo) {
  ShellContext shell(Context());
  TMultiViewMain page(shell, nullptr, kPageDefault, "");
  // The bit is set before Open so that the pane starts with it. Later it is cleared on the pane's
  // own attributes.
  paneData.property = 0x200;
  TRendForm& v = Open(0, STKPTR(1, 0, 0), &page);
  Key(plat::VK_RETURN);
  EXPECT_EQ(v.CrossVisible, 1);
  Key(plat::VK_RETURN);
  EXPECT_EQ(v.CrossVisible, 0);

  int kline = 0;
  // The hook counts the request addressed to this page and returns true to swallow it, so the page
  // does not really replace the pane under test. Other messages pass through.
  plat::PreDispatchHook previous = plat::SetPreDispatchHook([&](plat::MSG& m) {
    if (m.message != WM_PANE_SHOW + 3 || m.hwnd != page.Handle()) return false;
    ++kline;
    return true;
  });
  v.attributes.property = 0;
  Key(plat::VK_RETURN);
  // The request is posted, not sent, so it reaches the hook when the queue is pumped.
  plat::testing::PumpFor(20);
  EXPECT_EQ(kline, 1) << "the pane turns into the K-line chart";
  EXPECT_EQ(v.CrossVisible, 0);
  // The hook captures local variables by reference and has to be gone before they are.
  plat::SetPreDispatchHook(std::move(previous));
  // The view belongs to the fixture and would outlive the local page and shell it was opened with,
  // so it is destroyed here first.
  view.reset();
}

// Records what the page frame is posted.
class RecordingFrame : public PageFrame {
 public:
  // Messages for the frame go to the logging window, where Count finds them. The other overrides
  // do nothing or return fixed answers.
  plat::HWND FrameHandle() const override { return window.Handle(); }
  void ShowToolsForPane(TMultiViewChild&) override {}
  void MarkChartPeriod(std::string_view, std::string_view) override {}
  void MarkChartAxis(std::string_view) override {}
  bool SetTradeContract(const STKPTR&) override { return true; }
  bool AutoSavePage() const override { return false; }
  void BroadcastViewCommand(int, const STKPTR&, int, std::intptr_t) override {}
  void RebuildPageMenus(int) override {}
  void ActivateFrame() override {}
  int Count(plat::UINT msg) const {
    return static_cast<int>(std::count_if(window.seen.begin(), window.seen.end(), [msg](const auto& s) { return s.msg == msg; }));
  }
  MessageLog window;
 public:
  bool ModifyIndexFormula(plat::HWND, std::string_view) override { return false; }
  bool SetOrderPriceFromChart(const zenterm::STKPTR&, double, bool) override { return false; }
  const zenterm::CZkIndexManager* IndexManager() const override { return nullptr; }
  void RunIndexManager() override {}
  void ToggleDrawingPalette() override {}
  zenterm::IInfoDialogs* InfoDialogs() const override { return nullptr; }
  zenterm::InstrumentPicker* Picker() const override { return nullptr; }
  zenterm::LinePalette* DrawingPalette() override { return nullptr; }
};

// Each page step changes the instrument at once, but the subscription waits for the key release,
// so running through a list costs one request instead of one for each instrument passed.
TEST_F(TrendKeysTest, HeldPageDownWrapsTheBrowseListAndSubscribesOnceOnRelease) {
  RecordingFrame frame;
  // The frame is a local object, so the pointer is taken back at the end of the test before the
  // fixture goes on using the shell.
  shell.pageFrame = &frame;
  TRendForm& v = Open();
  RowList* list = shell.rowLists.New(3);
  ASSERT_NE(list, nullptr);
  list->items[0] = STKPTR(1, 0, 1);
  list->items[1] = STKPTR(1, 0, 2);
  // The pane's own instrument stands last, at the position passed to HoldRowList, so the first
  // step has to wrap.
  list->items[2] = STKPTR(1, 0, 0);
  // A reference is counted for the pane before it is given the list to hold.
  AddRowListRef(list);
  v.HoldRowList(list, 2);

  Key(plat::VK_NEXT);
  EXPECT_EQ(v.RowListPosition(), 0) << "the last instrument wraps to the first";
  EXPECT_EQ(v.attributes.stock.Get(), STKPTR(1, 0, 1));
  EXPECT_EQ(v.HeldRowList(), list) << "paging keeps the list";
  Key(plat::VK_NEXT);
  Key(plat::VK_NEXT);
  // Three steps from position 2 pass 0 and 1 and come back to 2, the instrument the pane started
  // with.
  EXPECT_EQ(v.attributes.stock.Get(), STKPTR(1, 0, 0));
  EXPECT_EQ(v.Shell().input.paging, 1);
  // The queue is emptied first, so a subscription posted too early would show up in the count.
  plat::ProcessMessages();
  EXPECT_EQ(frame.Count(WM_SUBSCRIBE), 0) << "nothing while the key is held";
  Key(plat::VK_NEXT, false);
  plat::testing::PumpFor(20);
  EXPECT_EQ(frame.Count(WM_SUBSCRIBE), 1);
  EXPECT_EQ(v.Shell().input.paging, 0);
  shell.pageFrame = nullptr;
}

// One press of Esc undoes one thing, in this order: the list page, the cross-hair, and last the
// pane itself, for which the page is asked.
TEST_F(TrendKeysTest, EscLeavesTheListThenTheCrossHairThenAsksThePageBack) {
  ShellContext shell(Context());
  TMultiViewMain page(shell, nullptr, kPageDefault, "");
  TRendForm& v = Open(0, STKPTR(1, 0, 0), &page);
  int backs = 0;
  plat::PreDispatchHook previous = plat::SetPreDispatchHook([&](plat::MSG& m) {
    if (m.message != WM_PANE_BACK || m.hwnd != page.Handle()) return false;
    // The message carries the pane that asks, so a request made for another pane would not be
    // counted.
    backs += m.lParam == reinterpret_cast<plat::LPARAM>(&v);
    return true;
  });
  v.SwitchTickChart(0);
  // A fixed window start stands for a user who has scrolled back. Leaving the list page must give
  // that up and follow the newest trade.
  v.TickChart.FirstIndex = 3;
  v.HandleViewKey(28);
  ASSERT_EQ(v.FlagWord(), kTrendDetailPage);
  Key(plat::VK_ESCAPE);
  EXPECT_EQ(v.attributes.viewFlags, kTrendTickChart) << "back to the tick chart";
  EXPECT_EQ(v.TickChart.FollowNewest, 1) << "following the latest tick";
  EXPECT_FALSE(v.ListPages().DetailPage->isVisibleTo(&v));

  v.Input().DblClick();
  ASSERT_EQ(v.CrossVisible, 1);
  Key(plat::VK_ESCAPE);
  EXPECT_EQ(v.CrossVisible, 0);
  // Pumping before the check makes sure that no request to the page is still waiting in the queue.
  plat::testing::PumpFor(20);
  EXPECT_EQ(backs, 0);

  Key(plat::VK_ESCAPE);
  plat::testing::PumpFor(20);
  EXPECT_EQ(backs, 1) << "nothing else to undo";
  plat::SetPreDispatchHook(std::move(previous));
  // The page is local and the view belongs to the fixture, so the view has to go first.
  view.reset();
}

TEST_F(TrendKeysTest, CrossHairLabelsFollowAndTheTimeLabelStaysInTheChart) {
  // After the close: the whole day's minutes are shown.
  Markets().GetMarket(1)->SetMarketClock(MakePackedTime(2012, 3, 5, 15, 30));
  // One record more than the day has minutes, the extra one for the closing stamp.
  WriteTodayMinutes(DayMinutes(TrendAttrOf(Markets(), STKPTR(1, 0, 0)).groupRecord) + 1);
  TRendForm& v = Open();
  ASSERT_GT(v.Trend.NewestDay()->PointCount(), 0) << "the fixture has minutes for today";
  const plat::RECT plot = v.Trend.PlotRect();
  const TickData& day = *v.Trend.NewestDay();
  const ChartPoint& last = day.PricePoints[day.PointCount() - 1];
  // Halfway down the price plot the mouse is clear of the volume plot below.
  const int y = (plot.top + day.PriceRect.bottom) / 2;

  // Off: the labels alone follow the mouse.
  v.Input().MouseMove(last.x, y);
  EXPECT_EQ(v.CrossVisible, 0);
  EXPECT_FALSE(v.CrossHair().ValueText.empty());
  EXPECT_FALSE(v.CrossHair().TimeText.empty());
  // Confirms the premise: a label 60 pixels wide placed at the last minute would stick out, so the
  // next check really tests the shift.
  ASSERT_GT(last.x + 60, v.Trend.Area.right) << "the day's last minute lies near the right edge";
  EXPECT_LE(v.CrossHair().TimeLabelRect.right, v.Trend.Area.right) << "pushed inside near the right edge";
  EXPECT_GT(v.CrossHair().TimeLabelRect.Width(), 0);

  v.Input().DblClick();
  v.Input().MouseMove(last.x, y);
  ASSERT_TRUE(v.WatchPanel()->isVisibleTo(&v)) << "the panel comes with the cross-hair";
  const TrendAttr a = TrendAttrOf(Markets(), STKPTR(1, 0, 0));
  char price[32];
  // The panel pads the price with spaces to eight characters, and the comparison includes them.
  // With two decimals and a divisor of 100, a price of 1006 would read 10.06 and three spaces.
  std::snprintf(price, sizeof price, "%-8.*f", a.decimals, last.price / static_cast<double>(a.priceDivisor));
  EXPECT_EQ(v.WatchPageLabels[7]->text().toStdString(), price);
  EXPECT_EQ(v.WatchPageLabels[13]->text().size(), 5) << "hh:mm";
  EXPECT_TRUE(v.WatchPageLabels[8]->isVisibleTo(v.WatchPanel())) << "today shows the change";
  v.Input().MouseMove(plot.left + 5, y);
  EXPECT_EQ(v.LastCross().x, plot.left + 5);
  EXPECT_EQ(v.LastCross().y, y);
  // The probe lies 15 pixels right of the vertical line, so it meets just the horizontal one. The
  // mask keeps the 24 colour bits.
  const plat::COLORREF onLine = plat::GetPixel(v.BackBuffer(), plot.left + 20, y) & 0xFFFFFF;
  v.Input().DblClick();
  EXPECT_EQ(v.CrossVisible, 0);
  // Drawing the line a second time with XOR restores the pixels, so after switching off the colour
  // here must differ from the one on the line.
  EXPECT_NE(plat::GetPixel(v.BackBuffer(), plot.left + 20, y) & 0xFFFFFF, onLine) << "erased with the same XOR";
}

// The price share follows the mouse but is held between 0.1 and 0.9, so neither the price nor the
// volume plot can be dragged away entirely.
TEST_F(TrendKeysTest, DividerDragSetsThePriceShareWithinLimits) {
  TRendForm& v = Open();
  const int divider = v.Trend.DividerY();
  ASSERT_GT(divider, 0);
  const plat::RECT plot = v.Trend.PlotRect();
  struct Case {
    int y;
    float share;
  } cases[] = {{plot.top + 1, 0.1f}, {plot.bottom + 50, 0.9f}, {(plot.top + plot.bottom) / 2, 0.5f}};
  for (const Case& c : cases) {
    // The divider has moved with the previous case, so its position is read anew. Two pixels
    // beside it still count as a hit.
    v.Input().MouseDown(0, 100, v.Trend.DividerY() + 2);
    ASSERT_TRUE(v.Trend.IsDividerDrag());
    v.Input().MouseMove(100, c.y);
    EXPECT_EQ(v.CursorKind, 1);
    v.Input().MouseUp(c.y);
    EXPECT_FALSE(v.Trend.IsDividerDrag());
    // The tolerance allows for the rounding of the divider to whole pixels.
    EXPECT_NEAR(v.Trend.PriceRatio, c.share, 0.01) << c.y;
  }
}

}  // namespace
}  // namespace zenterm::testing
