// The real-time subscription: everything that needs live quotes gathered into one list of at
// most 256 instruments, sent as a difference against what the server already streams, and in
// the same pass one request for the statistics that the shown instruments still lack.
#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/core/blocks.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {
namespace {

constexpr int kListCapacity = 384;

bool Holds(const EArray<STKMS>& list, const STKMS& key) {
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    if (list.GetAt(i) == key) return true;
  }
  return false;
}

STKMS KeyOf(const STKPTR& stock) { return STKMS{stock.market, stock.index}; }

// The group of an instrument from its market's name table; -1 without that market.
int GroupOf(const MarketRegistry& markets, const STKPTR& stock) {
  const TMarketData* store = markets.GetMarket(stock.market);
  return store ? store->GetGroupOf(stock.index) : -1;
}

const StaticInfo* StaticOf(const MarketRegistry& markets, const STKPTR& stock) {
  const TMarketData* store = markets.GetMarket(stock.market);
  if (!store || !store->staticInfo || stock.index >= store->instrumentCount) return nullptr;
  return &store->staticInfo[stock.index];
}

// A chart's instrument whose statistics have not come, for the request after the subscription.
void AddMissingStatic(const TMFrame& frame, const STKPTR& stock, EArray<STKMS>& missing) {
  const MarketRegistry& markets = frame.Context().App().Markets();
  const StaticInfo* info = StaticOf(markets, stock);
  const int group = GroupOf(markets, stock);
  if (info && info->loaded == 0 && group >= 0 && frame.HasMarketRight(stock.market, static_cast<std::uint32_t>(group)) &&
      !Holds(missing, KeyOf(stock))) {
    missing.Add(KeyOf(stock));
  }
}

// The list to the server; with diff only when it differs from what the server streams.
void SendSubscription(IRealtimeLink& client, std::unique_ptr<EArray<STKMS>> wanted, bool diff) {
  EArray<STKMS>& s = *wanted;
  const EArray<STKMS>* current = client.Subscription();
  if (!diff || !current) {
    const int count = s.GetCount();
    client.Subscribe(std::move(wanted), count, 1);
    return;
  }
  std::vector<STKMS> fresh, kept;
  for (int i = 0; i < s.GetCount(); ++i) (Holds(*current, s.GetAt(i)) ? kept : fresh).push_back(s.GetAt(i));
  if (!fresh.empty()) {
    // New keys lead the list: the server sends their quotes at once.
    STKMS* data = s.GetData();
    std::copy(fresh.begin(), fresh.end(), data);
    std::copy(kept.begin(), kept.end(), data + fresh.size());
    client.Subscribe(std::move(wanted), static_cast<int>(fresh.size()), 1);
  } else if (static_cast<int>(kept.size()) < current->GetCount()) {
    client.Subscribe(std::move(wanted), 0, 1);
  }
}

}  // namespace

void TMFrame::UpdateQuoteSubscription(bool diff) {
  if (!connection_.InfoClient() || !connection_.RealtimeClient() || !page_) return;
  auto wanted = std::make_unique<EArray<STKMS>>(kListCapacity);
  auto missing = std::make_unique<EArray<STKMS>>(kListCapacity);
  EArray<STKMS>& s = *wanted;

  auto full = [&] { return s.GetCount() >= kMaxSubscribed; };
  auto consider = [&](const STKPTR& stock) {
    const int group = GroupOf(context_.App().Markets(), stock);
    if (group < 0 || !HasMarketRight(stock.market, static_cast<std::uint32_t>(group))) return;
    const STKMS key = KeyOf(stock);
    if (!Holds(s, key)) s.Add(key);
  };

  if (ITradingPanel* trading = env_.trading) {
    for (int i = 0; i < trading->PositionCount() && !full(); ++i) {
      const STKPTR stock = trading->PositionStock(i);
      if (stock.market != 255) consider(stock);
    }
    for (int i = 0; i < trading->ConditionOrderCount() && !full(); ++i) consider(trading->ConditionOrderStock(i));
  }
  if (IAlarmEngine* alarms = env_.alarms) {
    for (int i = 0; i < alarms->AlarmCount() && !full(); ++i) {
      if (alarms->FiredConditions(i) == 0) consider(alarms->AlarmStock(i));
    }
  }
  ForEachPane([&](TMultiViewChild& pane) {
    pane.AddRealtimeCodes(wanted.get());
    if (missing->GetCount() >= kMaxSubscribed) return;
    if (ReportFrameOps* report = OpsOf<ReportFrameOps>(pane); report && pane.ViewKind() == kViewReport) {
      report->AddMissingStatCodes(missing.get());
    } else if (IsChartPane(pane)) {
      AddMissingStatic(*this, PaneStock(pane), *missing);
    }
  });
  const DataAgentTable& agents = context_.App().Agents();
  for (int i = 0; i < agents.Count() && !full(); ++i) {
    if (const CDataAgent* agent = agents.At(i); agent && agent->IsLive()) consider(agent->stock);
  }
  // The index instruments need no right (the status bar always shows them); a key already
  // wanted elsewhere is not listed twice.
  for (int m = 0; m < 2; ++m) {
    if (indexSlots[m].index < 0 || full()) continue;
    const STKMS key{static_cast<std::uint8_t>(m), static_cast<std::uint16_t>(indexSlots[m].index)};
    if (!Holds(s, key)) s.Add(key);
  }
  if (env_.quoteRow && env_.quoteRow->Visible() && quoteRowBlock) {
    const int n = std::min<int>(env_.quoteRow->CellCount(), quoteRowBlock->itemCount);
    for (int i = 0; i < n && !full(); ++i) {
      const BlockItem& item = quoteRowBlock->items[i];
      consider(STKPTR(item.market, item.group, item.index));
    }
  }
  if (s.GetCount() > kMaxSubscribed) s.SetSize(kMaxSubscribed);

  SendSubscription(*connection_.RealtimeClient(), std::move(wanted), diff);

  if (missing->GetCount() > 0) {
    if (missing->GetCount() > kMaxSubscribed) missing->SetSize(kMaxSubscribed);
    // The client may have gone with the subscription's send failure.
    if (connection_.InfoClient()) connection_.InfoClient()->RequestStaticInfo(std::move(missing));
  }
}

}  // namespace zenterm
