// The trend pane's popup menu, history recall, date dialog and property dialog.
#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QGroupBox>
#include <QMenu>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/charts/tests/trend_view_fixture.h"
#include "analysis/charts/trend_dialogs.h"
#include "analysis/charts/trend_form.h"
#include "analysis/controls/panel.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/quote_account.h"
#include "analysis/shell/display_options.h"
#include "platform/clock.h"
#include "platform/menu.h"
#include "platform/modal_form.h"

namespace zenterm::testing {
namespace {

// Plays the user of the trend pane: a responder installed in plat answers its popup menu or modal
// form, and the checks then read the pane's days, flags and records. A responder is set before the
// call that raises the menu or dialog, because the answer is taken inside that call. The live day
// is Monday 2012-03-05 and recalled days stand before it, so the newest day tells whether the pane
// shows today or history.
constexpr PackedTime Day(unsigned y, unsigned m, unsigned d) { return MakePackedTime(y, m, d); }

class TrendMenusTest : public TrendHistoryTest {
 protected:
  void TearDown() override {
    // A responder outlives the test that set it and may hold references to that test's locals, so
    // both are dropped before the base TearDown destroys the view.
    plat::SetModalFormResponder(nullptr);
    plat::SetPopupMenuResponder(nullptr);
    TrendHistoryTest::TearDown();
  }
  std::vector<PackedTime> Dates() const {
    std::vector<PackedTime> out;
    for (int i = 0; i < view->Trend.DayCount(); ++i) out.push_back(view->Trend.Day(i)->TradeDate);
    return out;
  }
  // Opens the popup menu and chooses the first item whose caption starts so.
  void Choose(const std::string& caption) {
    bool found = false;
    plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) -> plat::UINT {
      for (const plat::PopupMenuItem& item : r.items) {
        if (item.text.rfind(caption, 0) == 0) {
          found = true;
          return item.id;
        }
      }
      // No caption matched: 0 picks nothing, found stays false and the check below prints the
      // caption.
      return 0;
    });
    view->PopupContextMenu(10, 10);
    plat::SetPopupMenuResponder(nullptr);
    EXPECT_TRUE(found) << caption;
  }
};

// Tuesday 28 February to Friday 2 March are stored and Monday 5 March is live, so five trading
// days are complete without the 3rd and 4th.
TEST_F(TrendMenusTest, LastFiveDaysOnAMondaySkipTheWeekend) {
  WriteTrendDays({Day(2012, 2, 28), Day(2012, 2, 29), Day(2012, 3, 1), Day(2012, 3, 2)});
  TRendForm& v = Open();
  Choose("最近5日(&5)");
  EXPECT_EQ(Dates(), (std::vector<PackedTime>{Day(2012, 2, 28), Day(2012, 2, 29), Day(2012, 3, 1), Day(2012, 3, 2),
                                              Day(2012, 3, 5)}));
  for (int i = 0; i < 4; ++i) EXPECT_GT(v.Trend.Day(i)->RecordCount, 0) << i;
  EXPECT_FALSE(v.Trend.NewestDay()->IsHistory);

  // A shorter recall after a longer one must drop the older days and keep Friday and today.
  Choose("最近2日(&2)");
  EXPECT_EQ(Dates(), (std::vector<PackedTime>{Day(2012, 3, 2), Day(2012, 3, 5)}));
}

TEST_F(TrendMenusTest, TodayAloneAgainChangesNothingAndDoesNotRedraw) {
  TRendForm& v = Open();
  const plat::RECT chart = v.ChartArea();
  // 0x0000FF is none of the colours the fixture puts in the settings, so the pixel serves as a
  // marker that a repaint wipes out.
  plat::SetPixel(v.BackBuffer(), chart.left + 3, chart.top + 40, 0x0000FF);
  v.HistoryRecall(0);
  EXPECT_EQ(plat::GetPixel(v.BackBuffer(), chart.left + 3, chart.top + 40) & 0xFFFFFF, 0x0000FFu);
  // The argument counts the days before today: 2 gives three days, 0 today alone.
  v.HistoryRecall(2);
  EXPECT_EQ(v.Trend.DayCount(), 3);
  v.HistoryRecall(0);
  EXPECT_EQ(v.Trend.DayCount(), 1);
  EXPECT_NE(plat::GetPixel(v.BackBuffer(), chart.left + 3, chart.top + 40) & 0xFFFFFF, 0x0000FFu) << "redrawn";
}

TEST_F(TrendMenusTest, PopupShowsTheOtherPictureAndHistoryOnlyOverTheTrend) {
  TRendForm& v = Open();
  struct Case {
    std::uint32_t flags;
    bool history, tick, minutes;
  } cases[] = {
      {0, true, true, false},
      {kTrendTickChart, false, false, true},
      {kTrendTickChart | kTrendDetailPage, false, true, true},
  };
  for (const Case& c : cases) {
    // The flags are written straight into the attributes, without switching the picture, so only
    // what PrepareContextMenu makes of them is tested.
    v.attributes.viewFlags = c.flags;
    v.PrepareContextMenu();
    EXPECT_EQ(v.HistoryMenu->menuAction()->isVisible(), c.history) << c.flags;
    EXPECT_EQ(v.MenuItems().tickForm->isVisible(), c.tick) << c.flags;
    EXPECT_EQ(v.MenuItems().minuteForm->isVisible(), c.minutes) << c.flags;
  }
}

TEST_F(TrendMenusTest, SwitchingToTicksAndBackLeavesOneLiveDayWithoutCrossHair) {
  TRendForm& v = Open();
  v.HistoryRecall(3);
  // The double click turns the cross hair on and three recalled days are loaded, so the switch has
  // both to clear.
  v.Input().DblClick();
  ASSERT_EQ(v.CrossVisible, 1);
  Choose("闪电图");
  EXPECT_EQ(v.attributes.viewFlags, kTrendTickChart);
  EXPECT_EQ(v.CrossVisible, 0);
  EXPECT_GE(v.TickSeries(), 0);
  Choose("分时图(&M)");
  EXPECT_EQ(v.attributes.viewFlags, 0u);
  ASSERT_EQ(v.Trend.DayCount(), 1);
  EXPECT_FALSE(v.Trend.NewestDay()->IsHistory);
  EXPECT_EQ(v.Trend.NewestDay()->TradeDate, Day(2012, 3, 5));
}

TEST_F(TrendMenusTest, PaneCombinationSetsThePriceShareOfBothCharts) {
  TRendForm& v = Open();
  Choose("一图组合(&1)");
  EXPECT_EQ(v.PaneCount(), 1);
  EXPECT_FLOAT_EQ(v.Trend.PriceRatio, 1.0f);
  EXPECT_FLOAT_EQ(v.TickChart.PriceRatio, 1.0f);
  EXPECT_EQ(paneData.trendIndicatorCount, 1u);
  Choose("二图组合(&2)");
  EXPECT_EQ(v.PaneCount(), 2);
  EXPECT_FLOAT_EQ(v.Trend.PriceRatio, 0.7f);
}

TEST_F(TrendMenusTest, DateDialogOpensOnTodayAndShowsTheTradingDayChosen) {
  // The computer's clock is put two days after the market's day, so a dialog that opened on the
  // chart's date would be noticed.
  plat::SetUnixTimeSource([] { return UnixOf(2012, 3, 7, 4, 0); });
  WriteTrendDays({Day(2012, 3, 2)});
  TRendForm& v = Open();
  struct Case {
    QDate chosen;
    PackedTime shown;
    bool history;
  } cases[] = {
      {QDate(2012, 3, 3), Day(2012, 3, 2), true},    // Saturday: the Friday before
      {QDate(2012, 4, 2), Day(2012, 3, 5), false},   // a future date: today
  };
  for (const Case& c : cases) {
    QDate opened;
    plat::SetModalFormResponder([&](QDialog& form) -> int {
      auto& dialog = dynamic_cast<TDatePickerDlg&>(form);
      opened = dialog.MonthCalendar1->selectedDate();
      dialog.MonthCalendar1->setSelectedDate(c.chosen);
      return plat::mrOk;
    });
    Choose("选择日期(&D)");
    // The expected day comes from LocalNow instead of being written out, so the check does not
    // depend on the time zone.
    const plat::DateTime now = plat::LocalNow();
    EXPECT_EQ(opened, QDate(now.year, now.month, now.day)) << "the computer's date, not the chart's";
    ASSERT_EQ(v.Trend.DayCount(), 1);
    EXPECT_EQ(v.Trend.NewestDay()->TradeDate, c.shown);
    EXPECT_EQ(v.Trend.NewestDay()->IsHistory != 0, c.history);
  }
  plat::SetModalFormResponder([](QDialog&) { return plat::mrCancel; });
  // The last case left 5 March on show, so that day must still stand after the cancelled dialog.
  v.HistoryRecall(10);
  EXPECT_EQ(v.Trend.NewestDay()->TradeDate, Day(2012, 3, 5)) << "cancel changes nothing";
  plat::SetUnixTimeSource(nullptr);
}

TEST(TrendDetailItems, PaneItemsFirstThenTheRestUnticked) {
  // 99 is unknown, the second 7 a repeat, and the 0 ends the list before the 3. So 7, 1 and 27 are
  // ticked and the rest follow unticked, starting with 2 since 1 is taken.
  const std::uint8_t items[26] = {7, 1, 99, 7, 27, 0, 3};
  const auto rows = DetailListRows(items, 26);
  ASSERT_EQ(rows.size(), 26u) << "unknown and repeated ids are left out";
  EXPECT_EQ(rows[0], (std::pair<int, bool>{7, true}));
  EXPECT_EQ(rows[1], (std::pair<int, bool>{1, true}));
  EXPECT_EQ(rows[2], (std::pair<int, bool>{27, true}));
  EXPECT_EQ(rows[3], (std::pair<int, bool>{2, false})) << "the list ends at the first 0";
  // Only ticked rows go back, in list order, with a 0 after the last.
  const auto back = CheckedDetailItems(rows, 26);
  EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + 4), (std::vector<std::uint8_t>{7, 1, 27, 0}));
  EXPECT_EQ(back.size(), 26u);
}

TEST_F(TrendMenusTest, PropertyDialogIsFilledFromThePaneAndWritesItBack) {
  paneData.property = kPropDetailsBottomUp | kPropNoTickAverage;
  const std::uint8_t items[] = {1, 2, 3, 4};
  std::memset(paneData.detailItems, 0, sizeof paneData.detailItems);
  std::memcpy(paneData.detailItems, items, sizeof items);
  TRendForm& v = Open();
  ASSERT_FALSE(v.QuotePart().Visible());

  plat::SetModalFormResponder([](QDialog& form) -> int {
    auto& d = dynamic_cast<TQuoteOptionDlg&>(form);
    EXPECT_FALSE(d.XPListBox1->isVisibleTo(&d));
    EXPECT_FALSE(d.GroupBox1->isVisibleTo(&d));
    EXPECT_FALSE(d.XPCheckBox2->Checked());
    EXPECT_TRUE(d.XPCheckBox7->Checked());
    EXPECT_TRUE(d.XPCheckBox10->Checked());
    EXPECT_TRUE(d.XPCheckBox5->Checked());
    EXPECT_FALSE(d.XPCheckBox11->Checked());
    EXPECT_EQ(d.XPCheckListBox1->Count(), 26);
    // Rows count from 0: the pane's four items fill rows 0 to 3, and row 4 is the first unticked
    // one.
    EXPECT_TRUE(d.XPCheckListBox1->Checked(2));
    EXPECT_FALSE(d.XPCheckListBox1->Checked(4));
    d.XPCheckListBox1->SetChecked(1, false);   // 均价 out
    d.XPCheckBox3->SetChecked(true);            // panel to the left, still hidden
    d.XPCheckBox7->SetChecked(false);
    d.XPCheckBox10->SetChecked(false);
    d.XPCheckBox11->SetChecked(true);
    return plat::mrOk;
  });
  Choose("属性(&O)");
  EXPECT_FALSE(v.QuotePart().Visible()) << "only the layout moved";
  // Boxes 7 and 10 stood for the two flags set at the start and took them away; boxes 3 and 11
  // bring in the two expected here.
  EXPECT_EQ(v.attributes.property, kPropInfoLeft | kPropNoEnterCycle);
  EXPECT_EQ(paneData.property, v.attributes.property) << "the pane keeps it in its page";
  EXPECT_EQ(v.TickChart.ShowAverage, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(v.attributes.detailItems, v.attributes.detailItems + 4),
            (std::vector<std::uint8_t>{1, 3, 4, 0}));

  const std::uint32_t before = v.attributes.property;
  plat::SetModalFormResponder([](QDialog& form) -> int {
    dynamic_cast<TQuoteOptionDlg&>(form).XPCheckBox2->SetChecked(true);
    return plat::mrCancel;
  });
  v.EditProperties();
  EXPECT_EQ(v.attributes.property, before);
  EXPECT_FALSE(v.QuotePart().Visible());
}

TEST_F(TrendMenusTest, RealtimeCodesOnlyWithTheRightOnceAndWithinTheLimit) {
  TRendForm& v = Open();
  QuoteUserInfo& user = Context().Account().user;
  const QuoteUserInfo saved = user;
  // With the whole record zeroed no right is left, so the first call must add nothing.
  std::memset(&user, 0, sizeof user);
  EArray<STKMS> list{300};
  v.AddRealtimeCodes(&list);
  EXPECT_EQ(list.GetCount(), 0) << "no right for the market and group";
  user.marketRights[2] = 0x80;   // market 1, group 0
  v.AddRealtimeCodes(&list);
  v.AddRealtimeCodes(&list);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_TRUE((list.GetAt(0) == STKMS{1, 0}));
  EArray<STKMS> full{300};
  // The 256 entries are of market 0, so none equals the pane's {1, 0}, and only the limit can keep
  // its code out.
  for (int i = 0; i < 256; ++i) full.Add(STKMS{0, static_cast<std::uint16_t>(i)});
  v.AddRealtimeCodes(&full);
  EXPECT_EQ(full.GetCount(), 256);
  user = saved;
}

}  // namespace
}  // namespace zenterm::testing
