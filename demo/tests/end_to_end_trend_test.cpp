// zenterm on the demo market, offscreen: after the login the empty pane's minute-trend choice
// opens a trend pane, which is shown a futures contract and follows its live price minute by
// minute.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "analysis/app/program.h"
#include "analysis/charts/register_charts.h"
#include "analysis/charts/trend_form.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"

namespace zenterm {
namespace {

class EndToEndTrend : public EndToEnd {};

// The first instrument of the first futures market, none when there is none.
STKPTR FirstFuturesContract() {
  for (int m = 0; m < MarketCount(); ++m) {
    const STKPTR stock(static_cast<std::uint8_t>(m), 0, 0);
    if (GetNameEntry(stock.Packed()) && TrendAttrOf(stock).IsFutures()) return stock;
  }
  return STKPTR();
}

TEST_F(EndToEndTrend, TrendPaneOfAFuturesContractFollowsTheLivePrice) {
  std::optional<ConnectAndQuit> answers(std::in_place);

  enum class Step { Connecting, Opening, Watching, Closing } step = Step::Connecting;
  std::string failure;
  STKPTR contract;
  std::uint32_t followedPrice = 0, quotedPrice = 0;
  int livePoints = 0, pointsAtOpen = 0;
  float volumeAtOpen = 0;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;

  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TMFrame* frame = MainFrame();
    if (step != Step::Closing && std::chrono::steady_clock::now() > deadline) {
      if (failure.empty()) failure = "timed out while " + std::to_string(static_cast<int>(step));
      step = Step::Closing;
      if (frame) plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
      return;
    }
    if (!frame || step == Step::Closing) return;
    TMultiViewMain* page = frame->Page();
    if (step == Step::Connecting) {
      if (GetQuoteLinkState() != 3 || !page || page->panes.GetCount() == 0) return;
      contract = FirstFuturesContract();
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
    for (int i = 0; i < page->panes.GetCount(); ++i) {
      if ((trend = dynamic_cast<TRendForm*>(page->panes.GetAt(i)))) break;
    }
    if (!trend || !trend->initialised) return;
    const RealQuote& quote = GetMarket(contract.market)->quotes[contract.index];
    if (step == Step::Opening) {
      trend->ViewCommand(kCmdShowStock, contract, 0, 0);
      volumeAtOpen = quote.volume;
      const TickData* today = trend->Trend.NewestDay();
      pointsAtOpen = today ? today->PointCount() : 0;
      step = Step::Watching;
      return;
    }
    const TickData* today = trend->Trend.NewestDay();
    if (!today || today->IsHistory || today->PointCount() == 0 || quote.volume <= volumeAtOpen) return;
    const ChartPoint& last = today->PricePoints[today->PointCount() - 1];
    if (last.price != quote.last) return;
    followedPrice = last.price;
    quotedPrice = quote.last;
    livePoints = today->PointCount();
    step = Step::Closing;
    plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
  });
  RunZentermDriven(driver);
  answers.reset();

  ASSERT_EQ(failure, "");
  EXPECT_NE(quotedPrice, 0u);
  EXPECT_EQ(followedPrice, quotedPrice) << "the last minute point is the live price";
  EXPECT_GE(livePoints, pointsAtOpen);
  EXPECT_GT(livePoints, 0);
}

}  // namespace
}  // namespace zenterm
