// zenterm on the demo market with the demo clock, offscreen, started late on a Wednesday evening
// when nothing trades: the demo clock passes midnight to Thursday's open while the machine's clock
// is still on Wednesday. 断开连接 and 连接主站, and a link the server drops and the client takes up
// again by itself, keep the client on the server's day, the trend's files are stamped with it and
// kept, and a zenterm started afterwards takes the same day.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <string>

#include "analysis/charts/trend_form.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/multi_view_main.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// 07:58:30 on Thursday in the markets: before the open, so the demo clock steps over midnight.
const sim::CivilTime kWednesdayLate = {2026, 12, 16, 23, 58, 30};
constexpr unsigned kThursday = 17;

class EndToEndClock : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (HasFatalFailure()) return;
    // The machine's clock runs on from late Wednesday; the demo clock from the same moment.
    const std::int64_t start = sim::UnixFromCivil(kWednesdayLate);
    const auto since = std::chrono::steady_clock::now();
    auto machine = [start, since] {
      return start + std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since).count();
    };
    plat::SetUnixTimeSource(machine);
    server_->Model().RunClockFrom(kWednesdayLate);
    sim::RealtimeOptions o = server_->Realtime().Options();
    o.demo_clock = true;
    o.client_clock = machine;
    server_->Realtime().SetOptions(o);
    Context().Feed().clock = ReadSystemClock();   // as the program's start does
  }

  // Runs the program until step returns true or the deadline passes; the failure, or empty.
  std::string Run(const std::function<bool(TMFrame&, TMultiViewMain&)>& step) {
    plat::MessageBoxResponder previous = plat::SetMessageBoxResponder([](const plat::MessageBoxRequest& r) -> int {
      const bool yes = r.text.rfind("退出金融投资分析系统", 0) == 0 || r.text.rfind("断开与服务器的连接", 0) == 0;
      return yes ? plat::IDYES : plat::IDNO;
    });
    plat::ModalFormResponder previousForm = plat::SetModalFormResponder(ConnectThroughTheLoginDialog);
    std::string failure;
    bool closing = false, busy = false;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      TMFrame* frame = RunningShell().frame;
      if (!frame || closing || busy) return;
      busy = true;
      TMultiViewMain* page = frame->Page();
      const bool timedOut = std::chrono::steady_clock::now() > deadline;
      if (timedOut) failure = "timed out";
      if (timedOut || (page && page->panes.GetCount() > 0 && step(*frame, *page))) {
        closing = true;
        plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
      }
      busy = false;
    });
    RunZentermDriven(driver);
    plat::SetMessageBoxResponder(std::move(previous));
    plat::SetModalFormResponder(std::move(previousForm));
    return failure;
  }

  // Thursday's open reached: the link is up and the client's day is the server's.
  bool PastMidnight() const {
    const sim::CivilTime now = server_->Model().Now();
    return QuoteLinkState() == 3 && now.day == static_cast<int>(kThursday) && now.hour >= 1;
  }
};

// The UTC day of a file's last write, 0 when it is missing.
unsigned StampDay(const std::string& path) {
  const auto modified = plat::FileModifiedTime(path);
  return modified ? static_cast<unsigned>(plat::UtcFromUnix(*modified).day) : 0;
}

STKPTR FirstFuturesContract(const MarketRegistry& markets) {
  for (int m = 0; m < markets.MarketCount(); ++m) {
    const STKPTR stock(static_cast<std::uint8_t>(m), 0, 0);
    if (markets.GetNameEntry(stock.Packed()) && TrendAttrOf(markets, stock).IsFutures()) return stock;
  }
  return STKPTR();
}

TEST_F(EndToEndClock, AReconnectAndALaterStartKeepTheDemoClocksDay) {
  enum class Step { Live, Trend, Disconnect, Reconnect, Stamped, Dropped } step = Step::Live;
  STKPTR contract;
  unsigned dayBefore = 0, dayAfter = 0, stampAfter = 0, dayAfterDrop = 0;
  bool offline = false, dropped = false;
  STKPTR other;
  std::string otherMinutes;
  const std::string failure = Run([&](TMFrame& frame, TMultiViewMain& page) {
    switch (step) {
      case Step::Live:
        if (!PastMidnight() || PackedDay(Context().Feed().clock) != kThursday) return false;
        contract = FirstFuturesContract(Context().Markets());
        if (contract.IsEmpty()) return true;
        other = STKPTR(contract.market, contract.group, static_cast<std::uint16_t>(contract.index + 1));
        if (!Context().Markets().GetNameEntry(other.Packed())) return true;
        otherMinutes = Context().Markets().GetMarket(other.market)->InstrumentFile(other.index, "tick", ".trd");
        plat::PostMessage(page.Handle(), WM_PANE_SHOW + 2, 0, reinterpret_cast<plat::LPARAM>(page.panes.GetAt(0)));
        step = Step::Trend;
        return false;
      case Step::Trend: {
        TRendForm* trend = nullptr;
        for (int i = 0; i < page.panes.GetCount() && !trend; ++i) trend = dynamic_cast<TRendForm*>(page.panes.GetAt(i));
        if (!trend || !trend->initialised) return false;
        trend->ViewCommand(kCmdShowStock, contract, 0, 0);
        dayBefore = PackedDay(Context().Feed().clock);
        step = Step::Disconnect;
        return false;
      }
      case Step::Disconnect:
        frame.Menus()->Item("C1")->Click();   // 断开连接
        offline = QuoteLinkState() != 3;
        step = Step::Reconnect;
        return false;
      case Step::Reconnect:
        frame.Menus()->Item("C1")->Click();   // 连接主站
        if (!plat::testing::PumpUntil([this] { return QuoteLinkState() == 3; }, 20000)) return true;
        step = Step::Stamped;
        return false;
      case Step::Stamped: {
        // Another contract in the trend: its minutes come from the server now and are stamped.
        TRendForm* trend = nullptr;
        for (int i = 0; i < page.panes.GetCount() && !trend; ++i) trend = dynamic_cast<TRendForm*>(page.panes.GetAt(i));
        if (!trend) return true;
        trend->ViewCommand(kCmdShowStock, other, 0, 0);
        plat::testing::PumpUntil([&] { return StampDay(otherMinutes) != 0; }, 10000);
        plat::testing::PumpFor(500);
        dayAfter = PackedDay(Context().Feed().clock);
        stampAfter = StampDay(otherMinutes);
        step = Step::Dropped;
        return false;
      }
      case Step::Dropped:
        // The server closes the real-time link; the main timer takes it up again silently.
        server_->Realtime().PushRaw({}, true);
        dropped = plat::testing::PumpUntil([this] { return QuoteLinkState() != 3; }, 10000);
        if (!dropped || !plat::testing::PumpUntil([this] { return QuoteLinkState() == 3; }, 20000)) return true;
        plat::testing::PumpFor(1000);   // the new link's clock records
        dayAfterDrop = PackedDay(Context().Feed().clock);
        return true;
    }
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_FALSE(contract.IsEmpty());
  ASSERT_FALSE(otherMinutes.empty());
  EXPECT_EQ(dayBefore, kThursday);
  EXPECT_TRUE(offline) << "断开连接 took the link down";
  EXPECT_EQ(dayAfter, kThursday) << "连接主站 keeps the server's day";
  EXPECT_EQ(stampAfter, kThursday) << "a minutes file of the new link is stamped with the server's day and kept";
  EXPECT_TRUE(dropped) << "the server's close took the real-time link down";
  EXPECT_EQ(dayAfterDrop, kThursday) << "the silent reconnection keeps the server's day";
  EXPECT_EQ(server_->Model().Now().day, static_cast<int>(kThursday)) << "the demo clock never went back";

  // A zenterm started now against the running servers: its machine still says Wednesday.
  ASSERT_EQ(plat::UtcNow().day, 16) << "the machine's clock passed midnight itself";
  FreshProcessClock();
  Context().Feed().clock = ReadSystemClock();
  unsigned dayOfSecond = 0;
  const std::string second = Run([&](TMFrame&, TMultiViewMain&) {
    if (QuoteLinkState() != 3) return false;
    plat::testing::PumpUntil([&] { return PackedDay(Context().Feed().clock) == kThursday; }, 3000);
    dayOfSecond = PackedDay(Context().Feed().clock);
    return true;
  });
  ASSERT_EQ(second, "");
  EXPECT_EQ(dayOfSecond, kThursday) << "the second client counts its way to the server's day";
}

}  // namespace
}  // namespace zenterm
