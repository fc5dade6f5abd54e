// The frame's one-second heartbeat: keep-alives, the connection lamp and the silent
// reconnection schedule, the periodic refresh notices to the panes, and the new trading day.
#include <cstdlib>
#include <ctime>

#include "analysis/core/data_agent.h"
#include "analysis/core/date_util.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace zenterm {
namespace {

constexpr std::uint32_t kRealtimeSilenceMs = 10000;
constexpr std::uint32_t kHeartbeatTicks = 57;
constexpr std::uint32_t kReconnectTicks = 5;
constexpr std::uint32_t kNewDayTicks = 63;
// A budget still at this value means no attempt has been made yet. The first tick without both
// connections tries at once and leaves 11; each later try waits for a multiple of kReconnectTicks,
// so 12 tries are made in all.
constexpr int kReconnectBudget = 12;

bool IsWeekday(PackedTime clock) {
  const int w = WeekdayOfDate(clock);
  return w >= 1 && w <= 5;
}

// A group whose new trading day has begun but whose data are still of the day before.
bool NewDayDue(const TMarketData& store, int group) {
  return store.IsDayStarted(group) && IsWeekday(store.marketClock) &&
         !SameDay(store.marketClock, store.groupTradingDate[group]);
}

}  // namespace

// The sign of the tag holds the state, positive for normal and negative for congested, and its
// size runs from 1 to 4. A change of state flips the sign and still counts on: 2 becomes -3 when
// congestion starts, and -3 becomes 4 when it ends. Only the first step meets 0, and the hint is
// written only when the state changes.
void StepLamp(ConnectionLamp& lamp, bool congested) {
  constexpr const char* kNormal = "已联机，网络正常";
  constexpr const char* kBlocked = "已联机，行情堵塞";
  if (lamp.tag == 0) {
    lamp.hint = congested ? kBlocked : kNormal;
    lamp.tag = congested ? -1 : 1;
  } else if (lamp.tag > 0) {
    if (congested) {
      lamp.hint = kBlocked;
      lamp.tag = -(lamp.tag + 1);
    } else {
      lamp.tag += 1;
    }
  } else if (congested) {
    lamp.tag -= 1;
  } else {
    lamp.hint = kNormal;
    lamp.tag = 1 - lamp.tag;
  }
  // Wraps the count after either branch, so 4 is followed by 1, and a switch from 4 to congested
  // gives -5 and then -1.
  if (lamp.tag == 5) lamp.tag = 1;
  if (lamp.tag == -5) lamp.tag = -1;
}

void TMFrame::Timer1Timer() {
  const std::uint32_t now = plat::TickCount();
  ++tickCounter;
  // What the program wrote without waiting for the disk.
  plat::FlushDeferredWrites();
  if (quoteFilesDue_) {
    quoteFilesDue_ = false;
    WriteQuoteFiles(context_.App().Markets(), context_.App().Markets().MarketCount());
  }

  // Keep-alives: the sockets are in notification mode, so these sends never wait.
  bool realtimeKept = false;
  if (connection_.RealtimeClient() && now - connection_.RealtimeClient()->LastActivity() >= kRealtimeSilenceMs) {
    connection_.RealtimeClient()->SendHeartbeat();
    // Keeps the periodic heartbeat below from sending a second one in the same tick.
    realtimeKept = true;
  }
  if (tickCounter % kHeartbeatTicks == 0) {
    if (connection_.InfoClient()) connection_.InfoClient()->SendHeartbeat();
    if (connection_.RealtimeClient() && !realtimeKept) connection_.RealtimeClient()->SendHeartbeat();
  }

  // 0 means nothing is scheduled. NewTradingDayCheck sets 1 to 300, and the requests go out on the
  // tick that brings the count down to 0.
  if (nameTableCountdown != 0 && --nameTableCountdown == 0 && connection_.InfoClient()) {
    connection_.InfoClient()->RequestNameTable(0);
    connection_.InfoClient()->RequestNameTable(1);
  }

  if (connection_.InfoClient() && connection_.RealtimeClient()) {
    StepLamp(lamp, connection_.RealtimeClient()->SlowNetwork());
    if (env_.statusBar) env_.statusBar->InvalidateLamp();
  } else {
    const plat::DateTime utc = plat::UtcNow();
    // Minutes since midnight UTC: 13:45 gives 825.
    clockMinutes = utc.hour * 60 + utc.minute;
    if (env_.statusBar) env_.statusBar->InvalidateClock();
    if (reconnectBudget == kReconnectBudget) {
      reconnectBudget = kReconnectBudget - 1;
      connection_.ReconnectQuoteServer();
    } else if (tickCounter % kReconnectTicks == 0) {
      if (reconnectBudget > 0) {
        --reconnectBudget;
        connection_.ReconnectQuoteServer();
      } else if (reconnectBudget == 0) {
        // -1 matches neither branch, so the message is posted once and the attempts stop until the
        // budget is set anew.
        reconnectBudget = -1;
        plat::PostMessage(hwnd_, WM_QUOTE_LINK_EVENT, 1, 0);
      }
    }
  }

  const STKPTR none(0, 0, 0);
  // The argument after the stock tells the panes which schedule fired: 1 for sorting, 0 for
  // paging, 2 for refreshing, and 3 for the charts on every tick.
  if (tickCounter - lastSortTick >= sortTime) {
    lastSortTick = tickCounter;
    BroadcastViewCommand(kCmdTimer, none, 1, 0);
  }
  if (quoteCycling && tickCounter - lastPageTick >= pageTime) {
    lastPageTick = tickCounter;
    BroadcastViewCommand(kCmdTimer, none, 0, 0);
  }
  if (tickCounter - lastRefreshTick >= refreshTime) {
    lastRefreshTick = tickCounter;
    BroadcastViewCommand(kCmdTimer, none, 2, 0);
  }
  ForEachPane([&](TMultiViewChild& pane) {
    if (IsChartPane(pane)) pane.ViewCommand(kCmdTimer, none, 3, 0);
  });

  if (tickCounter % kNewDayTicks == 0) NewTradingDayCheck();
  if (env_.trading) env_.trading->TradeTimerTick();
}

// Works in two passes for each market: the first clears the groups that are due, the second stamps
// their new date and refreshes. Both passes ask NewDayDue, so the date must not be set in the
// first, or the second would find nothing to do.
void TMFrame::NewTradingDayCheck() {
  const MarketRegistry& markets = context_.App().Markets();
  const TMarketData* first = markets.GetMarket(0);
  if (connection_.InfoClient() && first && first->GroupCount() > 0 && NewDayDue(*first, 0)) {
    // Spread the name-table requests of all clients over five minutes.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The added 1 keeps the result within 1 to 300, as 0 would mean that no request is scheduled.
    nameTableCountdown = std::rand() % 300 + 1;
  }
  for (int i = 0; i < markets.MarketCount(); ++i) {
    TMarketData* store = markets.GetMarket(i);
    if (!store) continue;
    bool changed = false;
    for (int j = 0; j < store->GroupCount(); ++j) {
      if (!NewDayDue(*store, j)) continue;
      store->ClearGroup(j);
      if (i == 0 && j == 0) {
        for (IndexSlot& slot : indexSlots) {
          slot.previousClose = slot.last = 0;
          slot.amount = 0;
        }
        if (env_.statusBar) env_.statusBar->InvalidateIndex();
      }
      changed = true;
    }
    if (!changed) continue;
    UpdateQuoteSubscription(true);
    ForEachPane([](TMultiViewChild& pane) {
      if (ReportFrameOps* report = OpsOf<ReportFrameOps>(pane)) report->RepaintGrid();
    });
    for (int j = 0; j < store->GroupCount(); ++j) {
      if (!NewDayDue(*store, j)) continue;
      // From here NewDayDue is false for this group until the market clock reaches another day, so
      // the next check does not clear it again.
      store->groupTradingDate[j] = store->marketClock;
      context_.App().Agents().RefreshAll(i, j);
      ForEachPane([&](TMultiViewChild& pane) {
        const STKPTR stock = PaneStock(pane);
        ChartFrameOps* chart = OpsOf<ChartFrameOps>(pane);
        if (chart && stock.market == i && stock.group == j) chart->RefreshChart();
      });
    }
  }
}

}  // namespace zenterm
