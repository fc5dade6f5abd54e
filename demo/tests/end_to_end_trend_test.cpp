// zenterm on the demo market, offscreen: after the login the empty pane's minute-trend choice
// opens a trend pane, which is shown a futures contract and follows its live price minute by
// minute; Down then puts the previous trading day's trend beside today's, the popup menu's
// "当日走势" takes it away again and the property dialog changes the pane's Enter key.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "analysis/app/program.h"
#include "analysis/charts/register_charts.h"
#include "analysis/charts/trend_form.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/modal_form.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// A 20 ms timer drives the running program through a fixed chain of steps, each tick doing at most
// one and returning until its condition holds. The ticks copy what they see into the test's
// locals, which are asserted only after the program has run. Modal dialogs, message boxes and
// popup menus are answered by responders installed before the run and put back after it. A
// deadline or a missing contract fills the failure text and moves straight to the closing step.
class EndToEndTrend : public EndToEnd {};

// The first instrument of the first futures market, none when there is none.
STKPTR FirstFuturesContract(const MarketRegistry& markets) {
  // Only index 0 of each market is tried, so a market whose first entry is not a futures contract
  // is passed over whole.
  for (int m = 0; m < markets.MarketCount(); ++m) {
    const STKPTR stock(static_cast<std::uint8_t>(m), 0, 0);
    // The name entry is tested first, so the trend attributes are asked only for an instrument
    // that exists.
    if (markets.GetNameEntry(stock.Packed()) && TrendAttrOf(markets, stock).IsFutures()) return stock;
  }
  return STKPTR();
}

TEST_F(EndToEndTrend, TrendPaneOfAFuturesContractFollowsTheLivePrice) {
  // The prefix match says yes to the exit question, which lets the posted WM_CLOSE go through;
  // other boxes get no.
  plat::MessageBoxResponder previous = plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) -> int {
    if (r.text.rfind("退出金融投资分析系统", 0) == 0) return plat::IDYES;
    return plat::IDNO;
  });
  plat::ModalFormResponder previousForm = plat::SetModalFormResponder([&](QDialog& form) -> int {
    if (auto* options = dynamic_cast<TQuoteOptionDlg*>(&form)) {
      // Clearing this box and answering OK is what the last expectation checks, as the
      // kPropNoEnterCycle bit of the pane's property.
      options->XPCheckBox10->SetChecked(false);
      return plat::mrOk;
    }
    auto* dialog = dynamic_cast<TClientRight*>(&form);
    if (!dialog) return plat::mrCancel;
    dialog->ConnectButton->Perform(plat::BM_CLICK, 0, 0);
    plat::testing::PumpUntil([&] { return !form.isVisible(); }, 60000);
    return plat::mrCancel;
  });

  // The text must match exactly, accelerator included; with no match the answer is 0, no item.
  plat::PopupMenuResponder previousPopup = plat::SetPopupMenuResponder([](const plat::PopupMenuRequest& r) -> plat::UINT {
    for (const plat::PopupMenuItem& item : r.items) {
      if (item.text == "当日走势(&1)") return item.id;
    }
    return 0;
  });

  enum class Step { Connecting, Opening, Watching, History, Closing } step = Step::Connecting;
  std::string failure;
  STKPTR contract;
  std::uint32_t followedPrice = 0, quotedPrice = 0;
  int livePoints = 0, pointsAtOpen = 0;
  PackedTime today = 0, historyDate = 0;
  int historyRecords = 0, daysAfterMenu = 0;
  std::uint32_t propertyAfterDialog = 0;
  float volumeAtOpen = 0;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;

  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TMFrame* frame = RunningShell().frame;
    if (step != Step::Closing && std::chrono::steady_clock::now() > deadline) {
      // The number is the step's place in the enum: "timed out while 2" means Watching, 3 means
      // History.
      if (failure.empty()) failure = "timed out while " + std::to_string(static_cast<int>(step));
      step = Step::Closing;
      if (frame) plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
      return;
    }
    if (!frame || step == Step::Closing) return;
    TMultiViewMain* page = frame->Page();
    if (step == Step::Connecting) {
      if (QuoteLinkState() != 3 || !page || page->panes.GetCount() == 0) return;
      contract = FirstFuturesContract(Context().Markets());
      if (contract.IsEmpty()) {
        failure = "no futures contract in the demo market";
        step = Step::Closing;
        plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
        return;
      }
      // The empty pane's menu choice 分时图.
      plat::PostMessage(page->Handle(), WM_PANE_SHOW + 2, 0, reinterpret_cast<plat::LPARAM>(page->panes.GetAt(0)));
      step = Step::Opening;
      return;
    }
    TRendForm* trend = nullptr;
    // The pane is looked up again on each tick, so no pointer to it is kept between ticks.
    for (int i = 0; i < page->panes.GetCount(); ++i) {
      if ((trend = dynamic_cast<TRendForm*>(page->panes.GetAt(i)))) break;
    }
    if (!trend || !trend->initialised) return;
    const RealQuote& quote = Context().Markets().GetMarket(contract.market)->quotes[contract.index];
    if (step == Step::Opening) {
      trend->ViewCommand(kCmdShowStock, contract, 0, 0);
      // This is the mark for new trading: with 500 here, Watching waits while the volume is 500
      // and goes on at 501.
      volumeAtOpen = quote.volume;
      const TickData* today = trend->Trend.NewestDay();
      pointsAtOpen = today ? today->PointCount() : 0;
      step = Step::Watching;
      return;
    }
    if (step == Step::History) {
      // The older day arrives from the server (request 31) when the client has no file of it.
      const TickData* older = trend->Trend.Day(0);
      // Day 0 is the older of the two days; it may be there before its records are, hence the wait
      // for a positive count.
      if (trend->Trend.DayCount() != 2 || !older || older->RecordCount <= 0) return;
      historyDate = older->TradeDate;
      historyRecords = older->RecordCount;
      trend->PopupContextMenu(10, 10);
      // The count is read straight after the menu call, so the responder's choice must already
      // have taken effect by then.
      daysAfterMenu = trend->Trend.DayCount();
      trend->EditProperties();
      propertyAfterDialog = trend->attributes.property;
      step = Step::Closing;
      plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
      return;
    }
    const TickData* live = trend->Trend.NewestDay();
    if (!live || live->IsHistory || live->PointCount() == 0 || quote.volume <= volumeAtOpen) return;
    const ChartPoint& last = live->PricePoints[live->PointCount() - 1];
    // A quote and its minute point may differ for a moment, so a mismatch waits for another tick;
    // one that lasts ends as a timeout.
    if (last.price != quote.last) return;
    followedPrice = last.price;
    quotedPrice = quote.last;
    livePoints = live->PointCount();
    today = live->TradeDate;
    // One history day back, as the user's Down key asks for it.
    plat::PostMessage(trend->Handle(), plat::WM_KEYDOWN, plat::VK_DOWN, 0);
    step = Step::History;
  });
  RunZentermDriven(driver);
  // The responders go back before the assertions, because a failing ASSERT leaves the test at
  // once.
  plat::SetMessageBoxResponder(std::move(previous));
  plat::SetModalFormResponder(std::move(previousForm));
  plat::SetPopupMenuResponder(std::move(previousPopup));

  ASSERT_EQ(failure, "");
  EXPECT_NE(quotedPrice, 0u);
  EXPECT_EQ(followedPrice, quotedPrice) << "the last minute point is the live price";
  // Equality is allowed, since a new trade may fall in a minute that already has its point.
  EXPECT_GE(livePoints, pointsAtOpen);
  EXPECT_GT(livePoints, 0);
  EXPECT_EQ(today, MakePackedTime(2026, 12, 16)) << "the demo's Wednesday";
  EXPECT_EQ(historyDate, MakePackedTime(2026, 12, 15)) << "the previous trading day";
  EXPECT_GT(historyRecords, 0) << "its minutes came from the server";
  EXPECT_EQ(daysAfterMenu, 1) << "当日走势 leaves today alone";
  EXPECT_EQ(propertyAfterDialog & kPropNoEnterCycle, kPropNoEnterCycle);
}

}  // namespace
}  // namespace zenterm
