/*
 * Works through a list of order tasks: sends them, follows their orders, cancels on timeout and
 * sends the unfilled rest again where the settings ask for it. The public functions build a
 * short-lived Engine for one call, so what must outlast it is kept in the task records and in the
 * host's failure count. Executor sends tasks that have no order number; OrderUpdate and Track then
 * end, fail or reset them and start Executor again when something became due. A chained task waits
 * for its predecessor to succeed and is dropped when that one fails. EndRun closes a run once the
 * list is empty.
 */
#include "analysis/trading/order_script.h"

#include <algorithm>
#include <cstring>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// A cancelled order whose cancel was not confirmed or numbered within this long fails its task.
constexpr std::uint32_t kCancelGraceMs = 20000;
// The same period as kCancelGraceMs, in seconds for messages; the two must change together.
constexpr int kCancelGraceSeconds = 20;

bool SameText(std::string_view a, std::string_view b) { return plat::AsciiUpper(a) == plat::AsciiUpper(b); }

// Slot 1 of the settings arrays serves stop tasks, slot 0 the other kinds.
int SettingIndex(const OrderScript& t) { return t.kind == kScriptStop ? 1 : 0; }

// The log of a kind; a kind no creator uses goes to the quick operations' log rather than
// naming a file of its own.
char KindChannel(int kind) { return char('0' + (kind <= kScriptCondition ? kind : kScriptQuick)); }

std::string Description(const OrderScript& t) { return plat::FieldToString(t.Description, sizeof t.Description); }

// Methods pass task indexes, since removing a task moves the next one to the same index. A
// reference from At must not be used after Fail or Succeed, which is why kind is often copied
// first.
class Engine {
 public:
  Engine(TradingTables& tables, OrderScriptHost& host)
      : tables_(tables), scripts_(tables.scripts), host_(host), settings_(host.ScriptSettings()) {}

  void Executor(bool endIfEmpty);
  void Track();
  void OrderUpdate(const CZentrikOrderField* order);
  bool CancelFailed(std::string_view orderNo, std::string_view text);
  // The tasks' orders still working at the exchange are cancelled: a chasing order left behind
  // after 中止 would still fill, at a price of before.
  void CancelTaskOrders();

 private:
  OrderScript& At(int i) { return scripts_.GetData()[i]; }

  // A line of a task: on the message page and in the 'c' and the kind's logs, with its own stamp.
  void Say(int kind, const std::string& text) {
    // Stamped once, so the page and both logs show the same time.
    const std::string line = TradeLogStamp(plat::LocalNow()) + text;
    host_.AddScriptLine(line);
    TradeLogWrite(host_.Library(), 'c', line, false);
    TradeLogWrite(host_.Library(), KindChannel(kind), line, false);
  }
  void Fail(int i);
  // Deletes the task; in the tracking pass and on a push a chained successor is released.
  void Succeed(int i, bool release);
  bool Send(int i, bool& pendingAdded);
  // The task's head lines on the page and in the logs.
  void Announce(const OrderScript& t);
  // The price task i goes at, after the limit-price rules; false when it failed for want of a
  // counter price.
  bool PriceTask(int i, const CContractInfo& contract, double& price);
  // The library took the order: true when the task waits for it.
  bool Accepted(int i, const char* orderNo);
  // The library refused it with `text`: the task fails or becomes a pending order.
  void Refused(int i, const CContractInfo& contract, double price, const std::string& text, bool& pendingAdded);
  void EndRun();
  int FindOrder(const OrderScript& t) const;
  std::string TradeSystemName() const;

  TradingTables& tables_;
  EArray<OrderScript>& scripts_;
  OrderScriptHost& host_;
  const OrderScriptSettings& settings_;
  // Set by Succeed when a chained task became free; Track and OrderUpdate read it at their end to
  // start Executor. It lasts for one call, like the Engine.
  bool released_ = false;
};

// With task A at i and chained task B behind it, failing A removes both, and whatever stood after
// B is then at i. The pair adds one to the failure count, which lives in the host because it must
// survive until EndRun.
void Engine::Fail(int i) {
  host_.SetScriptFailures(host_.ScriptFailures() + 1);
  scripts_.RemoveAt(i, 1);
  if (i < scripts_.GetCount() && At(i).chained) {
    Say(At(i).kind, TradeFormat("由于前一任务未能完成，[%s]已被撤销。", Description(At(i)).c_str()));
    scripts_.RemoveAt(i, 1);
  }
}

// Clearing the successor's chained mark lets Executor send it even when it is not first in the
// list. Accepted passes false because it already runs inside Executor's loop.
void Engine::Succeed(int i, bool release) {
  scripts_.RemoveAt(i, 1);
  if (release && i < scripts_.GetCount() && At(i).chained) {
    At(i).chained = 0;
    released_ = true;
  }
}

// Returns the index in the order list, or -1. Pending orders are skipped because they have not
// been sent and are no target for a cancel.
int Engine::FindOrder(const OrderScript& t) const {
  const std::string no = plat::FieldToString(t.OrderNo, sizeof t.OrderNo);
  for (int i = 0; i < tables_.orders.GetCount(); ++i) {
    const CZentrikOrderField& o = tables_.orders.GetData()[i];
    if (o.OrderStatus != kPendingStatus && SameText(plat::FieldToString(o.OrderNo, sizeof o.OrderNo), no)) return i;
  }
  return -1;
}

// The library entry is optional, and without it the name is empty. The last byte is forced to zero
// before the GBK text is converted.
std::string Engine::TradeSystemName() const {
  const auto fn = host_.Library().Table().GetNameOfTradeSystem;
  if (!fn) return {};
  char name[256] = {};
  fn(name);
  name[sizeof name - 1] = 0;
  return plat::GbkToUtf8(name);
}

void Engine::Announce(const OrderScript& t) {
  const std::string head = TradeLogStamp(plat::LocalNow()) + Description(t) + "。";
  host_.AddScriptLine("");
  host_.AddScriptLine(head);
  for (char channel : {'c', KindChannel(t.kind)}) {
    TradeLogWrite(host_.Library(), channel, "", true);
    TradeLogWrite(host_.Library(), channel, head, false);
  }
}

// In priceMode 2 t.price is the price itself, in mode 1 it is a distance from the opposite best
// price, and otherwise the distance is the configured number of ticks. False means Fail has
// already removed the task, so the caller must not touch index i as that task again.
bool Engine::PriceTask(int i, const CContractInfo& contract, double& price) {
  OrderScript& t = At(i);
  const int kind = t.kind;
  const int k = SettingIndex(t);
  const bool buy = t.Direction == '0';
  const ContractQuote quote = host_.QuoteOf(contract);
  // Written as a negated comparison so that a NaN price also counts as missing.
  const bool noBid = !(quote.bid > 0.0001), noAsk = !(quote.ask > 0.0001);
  // Applies when just the side the order needs is missing. With both sides missing nothing is
  // replaced, and a task outside mode 2 fails below.
  if (settings_.actionOnLimit[k]) {
    if (!buy && noBid && !noAsk) {
      Say(kind, "警告: 没有买盘，可能为跌停状态。使用卖一价下单（可能无法成交）。");
      // Mode 2 fixes the price and makes Accepted finish the task as soon as the order is taken,
      // so it is not cancelled and chased later.
      t.priceMode = 2, t.price = quote.ask, t.timeOut = -1;
    } else if (buy && noAsk && !noBid) {
      Say(kind, "警告: 没有卖盘，可能为涨停状态。使用买一价下单（可能无法成交）。");
      t.priceMode = 2, t.price = quote.bid, t.timeOut = -1;
    }
  }
  price = t.price;
  // A fixed price needs no quote, so it passes even with both sides of the book empty.
  if (t.priceMode == 2) return true;
  if ((!buy && noBid) || (buy && noAsk)) {
    Say(kind, buy ? "错误: 没有卖盘，任务无法完成。" : "错误: 没有买盘，任务无法完成。");
    Fail(i);
    return false;
  }
  const double opposite = buy ? quote.ask : quote.bid;
  const double move = t.priceMode == 1 ? t.price : settings_.priceOffset[k] * contract.PriceTick;
  // The move goes towards the counterparty: buying at ask 3500 with 2 ticks of 1 gives 3502,
  // selling at bid 3499 gives 3497.
  price = buy ? opposite + move : opposite - move;
  return true;
}

// True leaves the task at i with its order number, to be followed by OrderUpdate and Track. False
// means it was removed as done, without a known fill.
bool Engine::Accepted(int i, const char* orderNo) {
  OrderScript& t = At(i);
  std::memcpy(t.OrderNo, orderNo, sizeof t.OrderNo);
  // The fill processing protects the position this order opens with these prices.
  if (t.OffsetFlag == '0' && (t.stopLoss > 0.0001 || t.takeProfit > 0.0001)) {
    // The entry is keyed by the order number and written before the task may be removed below.
    // Stop 2950, no trailing value and profit 3100 are stored as "2950.00,0.00,3100.00".
    const std::string ini = host_.Library().AccountFile("scriptorder.ini");
    if (!ini.empty())
      plat::IniWriteString(ini, "Order", plat::FieldToString(orderNo, sizeof t.OrderNo),
                           TradeFormat("%.2f,%.2f,%.2f", t.stopLoss, t.trailing, t.takeProfit));
  }
  if (t.priceMode == 2) {
    Say(t.kind, "完成: 下单完毕。");
    Succeed(i, false);
    return false;
  }
  // A task's timeOut of 0 takes the setting of its kind, a positive one is its own number of
  // seconds, and a negative one means not to wait.
  const int kindTimeOut = settings_.timeOut[SettingIndex(t)];
  // Without a reference the order's pushes cannot be told apart, and a task left waiting
  // unsent would go out again on the next pass.
  if (t.OrderNo[0] != 0 && ((t.timeOut == 0 && kindTimeOut > 0) || t.timeOut > 0)) return true;
  Say(t.kind, "完成: 下单完毕（不保证成交）。");
  Succeed(i, false);
  return false;
}

// Removes the task on every path. A stop task refused for a closed market can live on as a pending
// order when autopending3 is on; other refusals end in Fail.
void Engine::Refused(int i, const CContractInfo& contract, double price, const std::string& text, bool& pendingAdded) {
  const OrderScript& t = At(i);
  const int kind = t.kind;
  if (kind == kScriptStop && settings_.autopending3 && IsMarketClosedText(text)) {
    const unsigned number = NextPendingNumber(host_.Library());
    const CZentrikOrderField pending = MakePendingOrder(contract, t.Direction, t.OffsetFlag, t.HedgeFlag, price,
                                                        int(t.volume), number, plat::LocalNow());
    // Number 0 or a negative result of Add means the order could not be kept, and the task then
    // counts as failed.
    if (number == 0 || tables_.orders.Add(pending) < 0) {
      Say(kind, "错误: 下单出错。内存不足，添加预埋单失败。" + text);
      Fail(i);
      return;
    }
    pendingAdded = true;
    Say(kind, t.priceMode == 2 ? "下单出错，已添加为预埋单。" + text
                               : TradeFormat("下单出错，已添加为预埋单 %u。%s", number, text.c_str()));
    // Neither Fail nor Succeed fits: the failure count stays as it is, and a chained successor is
    // neither dropped nor released.
    scripts_.RemoveAt(i, 1);
    return;
  }
  Say(kind, (t.priceMode == 2 ? "错误: 下单出错，任务无法完成。" : "错误: 任务无法完成。") + text);
  Fail(i);
}

// Prices and sends task i. True when the task stays in the list at i waiting for its order.
bool Engine::Send(int i, bool& pendingAdded) {
  OrderScript& t = At(i);
  const CContractInfo* contract =
      host_.Library().FindContract(plat::FieldToString(t.ContractCode, sizeof t.ContractCode));
  if (!contract) {
    Say(t.kind, TradeFormat("错误: 合约不可交易，[%s]无法完成。", Description(t).c_str()));
    Fail(i);
    return false;
  }
  // Comes before pricing so that warnings and errors from PriceTask appear under the task's head
  // lines.
  Announce(t);
  double price = 0;
  if (!PriceTask(i, *contract, price)) return false;
  const bool buy = t.Direction == '0';
  const std::string code = plat::FieldToString(contract->ContractCode, sizeof contract->ContractCode);
  const std::string exchange = plat::FieldToString(contract->ExchangeCode, sizeof contract->ExchangeCode);
  const char* hedge = t.HedgeFlag == '3' ? "保值" : "投机";
  Say(t.kind, TradeFormat("自动下单: %s %s %s %u手 价格: %.2f，%s。", code.c_str(), buy ? "买入" : "卖出",
                          OffsetText(t.OffsetFlag), t.volume, price, hedge));

  // Goes in as the order's remark and comes back holding the library's message when the order is
  // refused.
  std::string text = Description(t);
  char orderNo[16] = {};
  const int result = InsertOrder(host_.Library().Table(), code.c_str(), exchange.c_str(), price, int(t.volume),
                                 buy ? 1 : 0, OffsetCode(t.OffsetFlag), t.HedgeFlag == '1' ? 1 : 0, orderNo, text);
  const std::uint32_t tick = plat::TickCount();
  // OrderUpdate stores 0 when it resets a task for sending, so a real tick of 0 is kept as 1.
  t.sendTick = tick ? tick : 1;
  if (result == 0) return Accepted(i, orderNo);
  Refused(i, *contract, price, CutServerMessage(text), pendingAdded);
  return false;
}

// After failures the count is reported and reset and the button caption changed, leaving the press
// to the user; a run without failures presses the button itself.
void Engine::EndRun() {
  const int failures = host_.ScriptFailures();
  if (failures > 0) {
    const std::string line =
        TradeLogStamp(plat::LocalNow()) + TradeFormat("所有任务均已结束，其中 %i 个任务失败。", failures);
    host_.AddScriptLine("");
    host_.AddScriptLine(line);
    TradeLogWrite(host_.Library(), 'c', "", false);
    TradeLogWrite(host_.Library(), 'c', line, false);
    host_.SetScriptButtonCaption("确定");
    host_.SetScriptFailures(0);
    return;
  }
  TradeLogWrite(host_.Library(), 'c', "", true);
  TradeLogWrite(host_.Library(), 'c', "所有任务均已结束。\r\n\r\n", false);
  host_.PressScriptButton();
}

// Passes once over the list and sends what is due. The index advances only for a task that stays,
// since Send removes the task whenever it returns false and the next one is then at i.
void Engine::Executor(bool endIfEmpty) {
  // Callers that have just ended a task pass true, so a list that became empty still reaches
  // EndRun. With false an empty list means there is no run to close.
  if (scripts_.GetCount() == 0 && !endIfEmpty) return;
  bool pendingAdded = false;
  for (int i = 0; i < scripts_.GetCount();) {
    const OrderScript& t = At(i);
    // A task with an order number is already under way. A chained one at index 0 has no
    // predecessor left in front of it and may go.
    if (t.OrderNo[0] != 0 || (t.chained && i != 0)) {
      ++i;
      continue;
    }
    if (Send(i, pendingAdded)) ++i;
  }
  // Sorting and saving wait until the loop is done, so several refused tasks cost one save and one
  // refresh.
  if (pendingAdded) {
    SortOrders(tables_.orders);
    SavePendingOrders(tables_, host_);
    host_.RefreshOrderList();
  }
  if (scripts_.GetCount() == 0) EndRun();
}

// Checks the tasks for timeouts. It passes over those without a first push, as hasOrder is set by
// OrderUpdate, and those with a cancel on its way, whose outcome comes through OrderUpdate or
// CancelFailed.
void Engine::Track() {
  bool ended = false;
  const std::uint32_t now = plat::TickCount();
  for (int i = 0; i < scripts_.GetCount();) {
    OrderScript& t = At(i);
    if (!t.hasOrder || t.cancelRequested) {
      ++i;
      continue;
    }
    const int kind = t.kind;
    const int kindTimeOut = settings_.timeOut[SettingIndex(t)];
    const int wait = t.timeOut > 0 ? t.timeOut : kindTimeOut;
    if (t.timeOut < 0 || (t.timeOut == 0 && kindTimeOut < 1)) {
      Say(kind, TradeFormat("完成: [%s]下单完毕（不保证成交）。", Description(t).c_str()));
      Succeed(i, true);
      ended = true;
      continue;
    }
    // Unsigned subtraction stays right when the tick counter wraps: sent at 4294967000 and read at
    // 704 gives 1000 ms.
    const std::uint32_t elapsed = now - t.sendTick;
    if (elapsed < std::uint32_t(wait) * 1000u) {
      ++i;
      continue;
    }
    const int at = FindOrder(t);
    const CZentrikOrderField* order = at >= 0 ? &tables_.orders.GetData()[at] : nullptr;
    // A cancel is tried only once the order has a SysOrderNo.
    const bool numbered = order && order->SysOrderNo[0] != 0;
    // The number named in the final error: a wait of 5 reports 20 seconds, a wait of 30 reports
    // 30.
    const int reported = std::max(wait, kCancelGraceSeconds);
    if (numbered && IsOrderActive(*order)) {
      Say(kind, TradeFormat("%d 秒内未全部成交，撤单。", wait));
      const auto cancel = host_.Library().Table().OrderAction;
      const int result = cancel ? cancel(order, plat::Utf8ToGbk("自动撤单").c_str()) : -1;
      // Keeps later passes from cancelling again and tells OrderUpdate that a status '5' push
      // answers this request.
      t.cancelRequested = 1;
      if (result == 0) {
        TradeLogWrite(host_.Library(), 'c', "自动撤单: 委托号-" + plat::FieldToString(t.OrderNo, sizeof t.OrderNo), true);
        ++i;
      } else {
        Say(kind, TradeFormat("错误: 撤单出错 (%i)，[%s]无法完成。", result, Description(t).c_str()));
        Fail(i);
        ended = true;
      }
    } else if (elapsed < kCancelGraceMs) {
      // With a wait of 5 the task is kept from second 5 up to second 20 in the hope of a number or
      // a final status. A wait of 20 or more has no such period and goes straight to the failure
      // below.
      Say(kind, TradeFormat(numbered ? "异常: %d 秒内未全部成交，但委托不可撤销。"
                                     : "异常: %d 秒内未全部成交，但委托号为空，无法撤单。",
                            wait));
      ++i;
    } else {
      Say(kind, TradeFormat(numbered ? "错误: %i 秒内未能撤单。[%s]无法完成。"
                                     : "错误: 由于委托号为空，%i 秒内未能撤单。[%s]无法完成。",
                            reported, Description(t).c_str()));
      Fail(i);
      ended = true;
    }
  }
  // Left until the loop is over, because Executor walks and shortens the same list.
  if (released_ || (ended && scripts_.GetCount() == 0)) Executor(true);
}

// Applies a pushed order to the task waiting for it. A null order reports that orders could not be
// stored.
void Engine::OrderUpdate(const CZentrikOrderField* order) {
  if (!order) {
    const std::string line = TradeLogStamp(plat::LocalNow()) + "内存不足，部分委托未能保存，程序可能无法正常运行。";
    host_.AddScriptLine(line);
    TradeLogWrite(host_.Library(), 'c', line, false);
    return;
  }
  const std::string no = plat::FieldToString(order->OrderNo, sizeof order->OrderNo);
  int i = 0;
  while (i < scripts_.GetCount() &&
         !(At(i).OrderNo[0] && SameText(plat::FieldToString(At(i).OrderNo, sizeof At(i).OrderNo), no)))
    ++i;
  // Pushes also arrive for orders that belong to no task; they are ignored.
  if (i == scripts_.GetCount()) return;
  OrderScript& t = At(i);
  t.hasOrder = 1;
  const int kind = t.kind;
  bool ended = false, again = false;
  switch (order->OrderStatus) {
    case '0':
      Say(kind, "委托已全部成交。");
      Succeed(i, true);
      ended = true;
      break;
    case '5':
      // A cancellation counts as expected only after a cancel by Track; without one the trading
      // system withdrew the order and the task fails.
      if (t.cancelRequested) {
        // An order for 10 with 4 traded leaves 6 as the task's new volume.
        const int rest = std::max(0, order->VolumeTotal - order->VolumeTraded);
        t.volume = std::uint32_t(rest);
        // An empty order number is what makes Executor regard the task as due, so the next send
        // starts from a clean record.
        std::memset(t.OrderNo, 0, sizeof t.OrderNo);
        t.hasOrder = 0, t.sendTick = 0, t.cancelRequested = 0;
        // Condition tasks carry their own choice; the other kinds follow the setting.
        const bool reOrder = t.kind == kScriptCondition ? t.reInput != 0 : settings_.reInputOrder[SettingIndex(t)];
        // The fill completed before the cancel took effect, so this is a success despite the
        // status.
        if (rest == 0) {
          Say(kind, "委托已全部成交。");
          Succeed(i, true);
          ended = true;
        } else if (reOrder) {
          Say(kind, "撤单成功。");
          again = true;
        } else {
          Say(kind, "撤单成功，任务完成。");
          Succeed(i, true);
          ended = true;
        }
      } else {
        Say(kind, TradeFormat("错误: 委托被%s交易系统撤销，[%s]无法完成。", TradeSystemName().c_str(),
                              Description(t).c_str()));
        Fail(i);
        ended = true;
      }
      break;
    case '4':
    case '2':
      Say(kind,
          TradeFormat("错误: 委托被%s交易系统挂起，[%s]无法完成。", TradeSystemName().c_str(), Description(t).c_str()));
      Fail(i);
      ended = true;
      break;
    default:
      break;
  }
  // Executor sends the reset or released task, or closes the run when the last task has gone.
  if (again || released_ || (ended && scripts_.GetCount() == 0)) Executor(true);
}

// True means the order belongs to a task and the failure has been dealt with here; false leaves it
// to the caller.
bool Engine::CancelFailed(std::string_view orderNo, std::string_view text) {
  int i = 0;
  while (i < scripts_.GetCount() &&
         !(At(i).hasOrder && SameText(plat::FieldToString(At(i).OrderNo, sizeof At(i).OrderNo), orderNo)))
    ++i;
  if (i == scripts_.GetCount()) return false;
  // The fill push ends the task.
  if (text.find("不允许撤销全部成交状态的委托单") != std::string_view::npos ||
      text.find("委托已全部成交，不可撤单") != std::string_view::npos)
    return true;
  // The precision argument is needed because a string_view need not end in a zero byte.
  Say(At(i).kind,
      TradeFormat("错误: 撤单出错，%.*s，[%s]无法完成。", int(text.size()), text.data(), Description(At(i)).c_str()));
  Fail(i);
  if (scripts_.GetCount() == 0) Executor(true);
  return true;
}

}  // namespace

void SetOrderScriptDescription(OrderScript& script, std::string_view utf8) {
  // One byte is held back for the terminating zero. With room for 4 bytes and two 3-byte
  // characters, n backs off from 4 to 3, so no half character is stored.
  std::size_t n = std::min(utf8.size(), sizeof script.Description - 1);
  // Back off to the start of a character.
  if (n < utf8.size())
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memset(script.Description, 0, sizeof script.Description);
  std::memcpy(script.Description, utf8.data(), n);
}

// PriceOffsetS and TimeOutS fall back to the general values, so TimeOut 8 alone gives 8 for stop
// tasks too. ReInputOrderS and ActionOnLimitS have fixed defaults and do not inherit.
OrderScriptSettings LoadOrderScriptSettings(const std::string& consignIni, bool pendingAllowed) {
  OrderScriptSettings s;
  plat::IniFile ini(consignIni);
  s.priceOffset[0] = ini.GetInt("Script", "PriceOffset", 0);
  s.priceOffset[1] = ini.GetInt("Script", "PriceOffsetS", s.priceOffset[0]);
  s.timeOut[0] = ini.GetInt("Script", "TimeOut", 5);
  s.timeOut[1] = ini.GetInt("Script", "TimeOutS", s.timeOut[0]);
  s.reInputOrder[0] = ini.GetInt("Script", "ReInputOrder", 1) != 0;
  s.reInputOrder[1] = ini.GetInt("Script", "ReInputOrderS", 1) != 0;
  s.actionOnLimit[0] = ini.GetInt("Script", "ActionOnLimit", 0) != 0;
  s.actionOnLimit[1] = ini.GetInt("Script", "ActionOnLimitS", 0) != 0;
  s.autopending3 = pendingAllowed && ini.GetInt("Script", "Autopending3", 1) != 0;
  return s;
}

// When the market, its tables or the instrument is not there, the quote is returned as
// constructed.
ContractQuote LiveContractQuote(const MarketRegistry& markets, const CContractInfo& contract) {
  ContractQuote q;
  const TMarketData* m = markets.GetMarket(contract.stock.market);
  const int index = contract.stock.index;
  if (!m || !m->quotes || !m->nameTable || contract.stock.IsEmpty() || index >= m->instrumentCount) return q;
  const NameTableEntry& name = m->nameTable[index];
  // A stored price of 350050 with divisor 100 becomes 3500.5; a divisor of 0 is treated as 1.
  const double divisor = name.priceDivisor ? double(name.priceDivisor) : 1.0;
  q.bid = m->quotes[index].bids[0].price / divisor;
  q.ask = m->quotes[index].asks[0].price / divisor;
  q.decimals = name.decimals;
  return q;
}

// The page and the failure count are reset before the first send, as Executor may already write
// lines, count failures and even end the run.
void StartOrderScripts(TradingTables& tables, OrderScriptHost& host) {
  if (tables.scripts.GetCount() == 0) return;
  host.ClearScriptPage();
  host.SetScriptButtonCaption("中止");
  host.SetScriptFailures(0);
  host.ShowScriptPage();
  Engine(tables, host).Executor(false);
}

void OrderScriptExecutor(TradingTables& tables, OrderScriptHost& host) { Engine(tables, host).Executor(false); }

void TrackOrderScripts(TradingTables& tables, OrderScriptHost& host) { Engine(tables, host).Track(); }

void OrderScriptOrderUpdate(TradingTables& tables, OrderScriptHost& host, const CZentrikOrderField* order) {
  Engine(tables, host).OrderUpdate(order);
}

// Reads the tasks without changing them. Orders not found, no longer active or already being
// cancelled are passed over; a cancel that fails is logged and shown, and the loop goes on with
// the next task.
void Engine::CancelTaskOrders() {
  for (int i = 0; i < scripts_.GetCount(); ++i) {
    const OrderScript& t = scripts_.GetData()[i];
    const int at = t.OrderNo[0] && !t.cancelRequested ? FindOrder(t) : -1;
    if (at < 0) continue;
    const CZentrikOrderField& order = tables_.orders.GetData()[at];
    if (!IsOrderActive(order)) continue;
    const std::string no = plat::FieldToString(t.OrderNo, sizeof t.OrderNo);
    std::string failure;
    if (order.SysOrderNo[0] == 0) {
      failure = "错误: 委托号为空，无法撤单，委托 " + no + " 仍可成交。";
    } else {
      const auto cancel = host_.Library().Table().OrderAction;
      const int result = cancel ? cancel(&order, plat::Utf8ToGbk("自动撤单").c_str()) : -1;
      if (result == 0) {
        TradeLogWrite(host_.Library(), 'c', "自动撤单: 委托号-" + no, true);
        continue;
      }
      failure = TradeFormat("错误: 撤单出错 (%i)，委托 %s 仍可成交。", result, no.c_str());
    }
    TradeLogWrite(host_.Library(), 'c', failure, true);
    plat::MessageBox(host_.BoxOwner(), failure + "  ", "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
  }
}

// True when no tasks remain, including when there were none to begin with; false when the user
// declines.
bool AbortOrderScripts(TradingTables& tables, OrderScriptHost& host) {
  if (tables.scripts.GetCount() == 0) return true;
  const int answer = plat::MessageBox(host.BoxOwner(), "中止所有的任务吗？  ", "确认",
                                      plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO);
  if (answer != plat::IDYES) return false;
  // Must come before RemoveAll, since the tasks hold the order numbers by which their orders are
  // found.
  Engine(tables, host).CancelTaskOrders();
  tables.scripts.RemoveAll();
  TradeLogWrite(host.Library(), 'c', "用户中止了所有的任务。", true);
  return true;
}

bool OrderScriptCancelFailed(TradingTables& tables, OrderScriptHost& host, std::string_view orderNo,
                             std::string_view text) {
  return Engine(tables, host).CancelFailed(orderNo, text);
}

}  // namespace zenterm
