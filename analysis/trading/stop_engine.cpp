/*
 * Tests a quote against the stop-loss and take-profit items of the positions held in its
 * instrument and queues closing order scripts for those that fire. StopOrderEngine drives it:
 * RunStopItems walks the positions in two passes and hands matching rows to StopPass::Record,
 * which moves trailing stops, tests with ItemReaches and fires through FireItem and QueueScript.
 * PassState lives for one quote and carries the firing state from row to row. Floating profit is
 * refreshed even when automatic orders are off. Condition orders and the script runner come last,
 * after the stops have queued their scripts.
 */
#include "analysis/trading/stop_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/profile.h"

namespace zenterm {

// A missing key yields the default given here. accountDir is not read from the file and stays
// empty, so the caller has to fill it in before the settings reach Record, which passes it to
// SaveStopStore. The trigger counts go through as read; QuotesReachLevel clamps them.
StopEngineSettings LoadStopEngineSettings(const std::string& consignIni) {
  StopEngineSettings s;
  s.triggerMethodL = plat::IniGetInt(consignIni, "Script", "StopTriggerMethodL", 0);
  s.triggerMethodP = plat::IniGetInt(consignIni, "Script", "StopTriggerMethodP", 1);
  s.trigger = plat::IniGetInt(consignIni, "Script", "StopTrigger", 2);
  s.triggerP = plat::IniGetInt(consignIni, "Script", "StopTriggerP", 1);
  s.lossAtPrice = plat::IniGetInt(consignIni, "Script", "StopLossPrice", 0) != 0;
  s.profitAtPrice = plat::IniGetInt(consignIni, "Script", "StopProfitPrice", 0) != 0;
  return s;
}

// With divisor 100, count 2, level 3500 and below set, a current price of 3499 passes with
// history[0] = 349950 (3499.5) and fails with 350100 (3501). The loop ends at history[count - 2],
// so the clamp to 6 keeps it inside the five entries, and a count of 1 tests the current price
// alone.
bool QuotesReachLevel(double current, const std::uint32_t history[5], std::uint32_t divisor, int count, double level,
                      bool below) {
  auto reaches = [&](double price) { return below ? price <= level : price >= level; };
  if (!reaches(current)) return false;
  const int n = std::clamp(count, 1, 6);
  for (int k = 1; k < n; ++k) {
    const std::uint32_t h = history[k - 1];
    if (h == 0 || !reaches(double(h) / divisor)) return false;
  }
  return true;
}

// Level 100.3 on a tick of 0.2 is 501.5 ticks, so the grid price is 100.2: a sell gets 100.2, a
// buy 100.4.
double StopOrderPrice(double level, double tick, bool buy) {
  if (!(tick > 0)) return level;
  // The small addend keeps a level on the grid from dropping a whole tick when the division comes
  // out a hair below the integer.
  const double n = std::floor(level / tick + 0.000001);
  const double grid = n * tick;
  return buy && level - grid >= 0.1 * tick ? grid + tick : grid;
}

namespace {

enum class Fire { kNone, kStopLoss, kTakeProfit };

const char* DirectionText(const InvestorPosition_Lite& p) { return p.PosiDirection == '2' ? "买" : "卖"; }
const char* HedgeText(const InvestorPosition_Lite& p) {
  return p.HedgeFlag == '1' ? "投" : p.HedgeFlag == '3' ? "保" : "";
}
const char* DateKindText(const InvestorPosition_Lite& p) {
  return p.DateKind == 1 ? ",昨仓" : p.DateKind == 2 ? ",今仓" : "";
}
std::string CodeText(const InvestorPosition_Lite& p) { return std::string(FieldText(p.ContractCode, 8)); }

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
  // Longer texts are cut at 511 bytes. The arguments reach snprintf unchecked, so each must match
  // its pattern and strings must be passed as c_str().
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

void LogEngineLine(const TradeLibrary& library, const std::string& text) {
  TradeLogWrite(library, 'c', text, true);
  TradeLogWrite(library, '1', text, true);
}

// What one quote offers the tests, in real prices.
struct QuoteView {
  // Held by reference, so the view must not outlive the quote or the market's history table.
  const RealQuote& quote;
  const QuoteHistory& history;
  std::uint32_t divisor;
  double last;
};

// Basis 1 tests the price a closing order would meet: the best bid for a long position, the best
// ask for a short one. Other values test the last price.
bool ItemReaches(const QuoteView& q, bool isLong, int basis, int count, double level, bool stopLoss) {
  // A stop-loss of a long position and a take-profit of a short one wait for the price to fall.
  const bool below = stopLoss == isLong;
  std::uint32_t raw = q.quote.last;
  const std::uint32_t* group = q.history.lastPrices;
  if (basis == 1) {
    const std::uint32_t counter = isLong ? q.quote.bids[0].price : q.quote.asks[0].price;
    // With no price on that side the last price stands in for the current quote, while the history
    // tested stays that of the bid or ask.
    if (counter != 0) raw = counter;
    group = isLong ? q.history.bidPrices : q.history.askPrices;
  }
  return QuotesReachLevel(double(raw) / q.divisor, group, q.divisor, count, level, below);
}

// Moves the item's trailing stop in whole steps behind the last price; true when it moved.
bool MoveTrailingStop(StopItem& item, bool isLong, double last) {
  if (!item.HasStopLoss() || item.trailing <= kStopPriceSet) return false;
  const double d = item.trailing;
  // The first quote seen with a trailing distance just sets the starting point. Returning true
  // gets it saved, so later moves are measured from it.
  if (item.reference <= kStopPriceSet) {
    item.reference = last;
    return true;
  }
  if (isLong ? last < item.reference + d : last > item.reference - d) return false;
  // A far jump (or a tiny distance from a file) is taken in one stride, the last steps one by one.
  const double gap = isLong ? last - item.reference : item.reference - last;
  // The stride stops one step short, so the loops' own comparison decides the end. With a distance
  // of 1 and a gap of 100 it moves both prices by 99 and the loop adds the last 1.
  if (const double steps = std::floor(gap / d); steps > 64) {
    const double stride = (steps - 1) * d * (isLong ? 1 : -1);
    item.reference += stride;
    item.stopLoss += stride;
  }
  // Reference and stop move by the same amount, so the gap between them stays. Long, distance 10,
  // reference 100, stop 95, last 125: two steps give reference 120 and stop 115; a third would
  // need 130.
  if (isLong) {
    while (last >= item.reference + d) {
      item.reference += d;
      item.stopLoss += d;
    }
  } else {
    while (last <= item.reference - d) {
      item.reference -= d;
      item.stopLoss -= d;
    }
  }
  return true;
}

// Shared by the StopPass objects of one RunStopItems call, since a new one is built for each row.
struct PassState {
  bool firstFiring = true;
  bool queued = false;
};

class StopPass {
 public:
  StopPass(TradingTables& tables, const CContractInfo& contract, const StopEngineSettings& settings,
           StopEngineHost& host, const QuoteView& quote, PassState& state)
      : tables_(tables), contract_(contract), settings_(settings), host_(host), q_(quote), state_(state) {}

  void Record(int row, int pass) {
    InvestorPosition_Lite& p = tables_.positions.GetData()[row];
    StopStore* store = p.stops;
    const bool isLong = p.PosiDirection == '2';
    bool changed = false, fired = false;
    for (int i = 0; i < store->items.GetCount();) {
      StopItem& item = store->items.GetData()[i];
      // The call stands left of the || so that it runs for each item even after an earlier one has
      // set changed. It precedes the tests, so an item is tested against its moved stop.
      changed = MoveTrailingStop(item, isLong, q_.last) || changed;
      Fire kind = Fire::kNone;
      // The stop-loss goes first, so an item fires once per quote even if both of its prices are
      // reached.
      if (item.HasStopLoss() &&
          ItemReaches(q_, isLong, settings_.triggerMethodL, settings_.trigger, item.stopLoss, true))
        kind = Fire::kStopLoss;
      else if (item.HasTakeProfit() &&
               ItemReaches(q_, isLong, settings_.triggerMethodP, settings_.triggerP, item.takeProfit, false))
        kind = Fire::kTakeProfit;
      const Fired result = kind == Fire::kNone ? Fired::kNothing : FireItem(p, *store, i, kind, pass);
      fired = fired || result != Fired::kNothing;
      // RemoveAt brings the next item to index i, so the index advances only when the item stayed.
      if (result != Fired::kRemoved) ++i;
    }
    if (fired) host_.SetStopMark(row, CountStopItems(p) > 0);
    // One save per record covers all its items, and a moved trailing stop is reason enough for it.
    // The host is told even if the write failed, because the items in memory have changed.
    if (fired || changed) {
      if (SaveStopStore(tables_.positions, &p, settings_.accountDir, &host_) != 0)
        Problem(Format("错误: 止损止盈单写文件失败，%s(%s,%s) 的设置未能保存。", CodeText(p).c_str(), DirectionText(p),
                       HedgeText(p)));
      host_.StopItemsChanged(p);
    }
  }

 private:
  void Problem(const std::string& text) {
    LogEngineLine(host_.Library(), text);
    host_.ReportStopProblem(text);
  }

  // kKept counts as fired: part of the volume was queued and the item stays with the rest.
  // kNothing leaves the item as it was, to be tested again on a later quote.
  enum class Fired { kNothing, kKept, kRemoved };

  // Fires item i; kRemoved when it left the list (the next item took its place).
  Fired FireItem(InvestorPosition_Lite& p, StopStore& store, int i, Fire kind, int pass) {
    // CommittedVolume counts the lots queued during this quote, so older counts are cleared once,
    // before their first use. Clearing again at a later firing would let a second item close lots
    // the first has taken.
    if (state_.firstFiring) {
      state_.firstFiring = false;
      for (int k = 0; k < tables_.positions.GetCount(); ++k) tables_.positions.GetData()[k].CommittedVolume = 0;
    }
    StopItem& item = store.items.GetData()[i];
    const std::int32_t v = item.volume;
    // Volume 5 with 1 frozen and 2 committed leaves 2 lots.
    const std::int32_t available = p.Volume - p.FrozenVolume - p.CommittedVolume;
    const bool shared = store.shareCount >= 2;
    // A record that shares its store and has no free lots leaves the item to the other records. An
    // unshared one goes on, logs the shortage and drops the item below.
    if (shared && available <= 0) return Fired::kNothing;

    const bool loss = kind == Fire::kStopLoss;
    const std::string code = CodeText(p);
    // The 32 bits hold, from the top, 6 of years since 2000, 4 of month, 5 of day, 5 of hour, 6 of
    // minute and 6 of second.
    const unsigned t = item.setTime;
    const unsigned year = (t >> 26) + 2000, month = (t >> 22) & 0xF, day = (t >> 17) & 0x1F, hour = (t >> 12) & 0x1F,
                   minute = (t >> 6) & 0x3F, second = t & 0x3F;
    const std::int32_t shown = shared ? std::min(v, available) : v;
    if (loss) {
      const char* pattern = p.PosiDirection == '2' && pass == 1
                                ? "止损 %s(%s,%s%s) 已触发，数量: %i，止损价: %.2f，浮动止损: %.2f，设置时间: %u-%02u-%02u %02u:%02u:%02u。"
                                : "止损: %s(%s,%s%s) 已触发，数量: %i，止损价: %.2f，浮动止损: %.2f，设置时间: %u-%02u-%02u %02u:%02u:%02u。";
      LogEngineLine(host_.Library(),
                    Format(pattern, code.c_str(), DirectionText(p), HedgeText(p), DateKindText(p), shown,
                           item.stopLoss, item.trailing, year, month, day, hour, minute, second));
    } else {
      LogEngineLine(host_.Library(),
                    Format("止盈: %s(%s,%s%s) 已触发，数量: %i，止盈价: %.2f，设置时间: %u-%02u-%02u %02u:%02u:%02u。",
                           code.c_str(), DirectionText(p), HedgeText(p), DateKindText(p), shown, item.takeProfit, year,
                           month, day, hour, minute, second));
    }
    if (!shared) {
      if (available < 1)
        LogEngineLine(host_.Library(), "错误: 持仓可用数量为 0，未能平仓。");
      else if (available < v)
        LogEngineLine(host_.Library(), Format(loss ? "警告: 持仓可用数量（%i）小于止损数量，以可用数量下单。"
                                                   : "警告: 持仓可用数量（%i）小于止盈数量，以可用数量下单。",
                                              available));
    }
    if (available > 0) {
      const std::int32_t lots = std::min(available, v);
      if (!QueueScript(p, item, loss, lots)) {
        // The protection stays armed for the next quote rather than vanish with the script.
        Problem(Format("错误: 内存不足，%s(%s,%s) 的平仓任务未能加入，止损止盈单保留。", code.c_str(), DirectionText(p),
                       HedgeText(p)));
        return Fired::kNothing;
      }
      p.CommittedVolume += lots;
      state_.queued = true;
    }
    // A shared item of 5 lots with 3 available queues 3 and stays with 2 for another record. An
    // unshared item goes even if fewer lots were closed.
    if (!shared || available >= v) {
      store.items.RemoveAt(i, 1);
      return Fired::kRemoved;
    }
    item.volume = v - available;
    return Fired::kKept;
  }

  bool QueueScript(const InvestorPosition_Lite& p, const StopItem& item, bool loss, std::int32_t lots) {
    OrderScript s{};
    std::memcpy(s.ContractCode, p.ContractCode, sizeof s.ContractCode);
    s.ContractCode[sizeof s.ContractCode - 1] = 0;
    const std::string code = CodeText(p);
    const std::string text =
        loss ? Format("对 %s(%s,%s%s) 执行止损（止损触发: %.2f，浮动: %.2f）", code.c_str(), DirectionText(p), HedgeText(p),
                      DateKindText(p), item.stopLoss, item.trailing)
             : Format("对 %s(%s,%s%s) 执行止盈（止盈触发: %.2f）", code.c_str(), DirectionText(p), HedgeText(p),
                      DateKindText(p), item.takeProfit);
    SetOrderScriptDescription(s, text);
    // Closing reverses the position: a long one ('2') is sold with '1', a short one bought with
    // '0'. These codes run opposite to InsertOrder's 1 buy / 0 sell.
    const bool buy = p.PosiDirection != '2';
    s.Direction = buy ? '0' : '1';
    s.OffsetFlag = p.DateKind == 2 ? '3' : '1';
    s.HedgeFlag = p.HedgeFlag;
    s.chained = 0;
    const bool fixed = loss ? settings_.lossAtPrice : settings_.profitAtPrice;
    // priceMode, timeOut and price belong together: 2, -1 and a price on the tick grid when the
    // setting asks for a fixed price, otherwise three zeros.
    s.priceMode = fixed ? 2 : 0;
    s.kind = kScriptStop;
    s.volume = std::uint32_t(lots);
    s.timeOut = fixed ? -1 : 0;
    s.price = fixed ? StopOrderPrice(loss ? item.stopLoss : item.takeProfit, contract_.PriceTick, buy) : 0;
    return tables_.scripts.Add(s) >= 0;
  }

  TradingTables& tables_;
  const CContractInfo& contract_;
  const StopEngineSettings& settings_;
  StopEngineHost& host_;
  const QuoteView& q_;
  PassState& state_;
};

// The market argument may be set even when the result is null, so callers must test the result
// before they use either.
const NameTableEntry* EntryOf(const MarketRegistry& markets, const STKPTR& stock, const TMarketData*& market) {
  market = markets.GetMarket(stock.market);
  if (!market || !market->nameTable || !market->quotes || !market->history || stock.index >= market->instrumentCount)
    return nullptr;
  return &market->nameTable[stock.index];
}

void ShowFloatingProfit(TradingTables& tables, const ContractTable& contracts, StopEngineHost& host,
                        const STKPTR& stock, const RealQuote& quote, std::uint32_t divisor) {
  bool asked = false, noPositionAverage = false;
  const CContractInfo* contract = nullptr;
  for (int row = 0; row < tables.positions.GetCount(); ++row) {
    const InvestorPosition_Lite& p = tables.positions.GetData()[row];
    if (!(p.stock == stock) || p.Volume <= 0) continue;
    // Looked up at the first held row, so quotes of instruments without a position cost no search.
    if (!contract && !(contract = contracts.FindStock(stock))) return;
    // Before the first trade the previous close values the position; with neither price both cells
    // are emptied.
    const std::uint32_t raw = quote.last != 0 ? quote.last : quote.previousClose;
    if (raw == 0) {
      host.SetFloatingProfit(row, "", "");
      continue;
    }
    if (!asked) {
      asked = true;
      const TradeAdapterTable& adapter = host.Library().Table();
      noPositionAverage = adapter.GetShortNameOfTradeSystem && adapter.GetShortNameOfTradeSystem(nullptr) == 2;
    }
    const double current = double(raw) / divisor;
    // Long 2 lots with a multiple of 10, opened at 3500 and now at 3510, show 10 * 20 = 200.00; a
    // short position shows -200.00.
    const double lots = double(p.Volume) * contract->VolumeMultiple;
    const double sign = p.PosiDirection == '2' ? 1 : -1;
    host.SetFloatingProfit(row, Format("%.2f", sign * (current - p.OpenAvgPrice) * lots),
                           noPositionAverage ? "" : Format("%.2f", sign * (current - p.PositionAvgPrice) * lots));
  }
}

}  // namespace

bool RunStopItems(TradingTables& tables, const ContractTable& contracts, const StopEngineSettings& settings,
                  StopEngineHost& host, const STKPTR& stock, const RealQuote& quote) {
  if (quote.last == 0) return false;
  const TMarketData* market = nullptr;
  const NameTableEntry* entry = EntryOf(contracts.Markets(), stock, market);
  if (!entry || entry->priceDivisor == 0) return false;
  const QuoteView view{quote, market->history[stock.index], entry->priceDivisor, double(quote.last) / entry->priceDivisor};
  const CContractInfo* contract = nullptr;
  bool looked = false;
  PassState state;
  for (int pass = 1; pass <= 2; ++pass) {
    for (int row = 0; row < tables.positions.GetCount(); ++row) {
      const InvestorPosition_Lite& p = tables.positions.GetData()[row];
      // Pass 1 takes the records whose DateKind is not 1, pass 2 those with 1. On a shared store
      // an item of 5 lots thus takes 3 from today's part first and the remaining 2 from
      // yesterday's.
      if ((pass == 1) == (p.DateKind == 1)) continue;
      if (!p.stops || p.stops->items.GetCount() == 0 || !(p.stock == stock) || p.Volume <= 0) continue;
      if (p.PosiDirection != '2' && p.PosiDirection != '3') continue;
      if (!looked) {
        looked = true;
        contract = contracts.FindStock(stock);
      }
      // Nothing can have been queued yet, as the lookup precedes the first Record call.
      if (!contract) return false;
      StopPass(tables, *contract, settings, host, view, state).Record(row, pass);
    }
  }
  return state.queued;
}

void StopOrderEngine(TradingTables& tables, const ContractTable& contracts, const StopEngineSettings& settings,
                     StopEngineHost& host, const STKPTR& stock, const RealQuote& quote) {
  const bool enabled = host.AutoOrdersEnabled();
  // Read before the stops run, because RunOrderScripts must know whether the list was empty before
  // this quote, and RunStopItems may fill it.
  const bool hadScripts = tables.scripts.GetCount() > 0;
  if (enabled) RunStopItems(tables, contracts, settings, host, stock, quote);
  const TMarketData* market = nullptr;
  const NameTableEntry* entry = EntryOf(contracts.Markets(), stock, market);
  if (entry && entry->priceDivisor != 0)
    ShowFloatingProfit(tables, contracts, host, stock, quote, entry->priceDivisor);
  if (!enabled) return;
  if (quote.last != 0) host.TestConditionOrders(stock, quote);
  if (tables.scripts.GetCount() > 0) host.RunOrderScripts(!hadScripts);
}

}  // namespace zenterm
