// The minimum interval of the user's trading queries, the query page and 查可开.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

// 0 from the clock still means "a query was made".
std::uint32_t Tick(std::uint32_t now) { return now ? now : 1; }
// The unsigned difference stays right when the 32-bit clock wraps: from 0xFFFFFF00 to 0x00000100
// it gives 0x200, that is 512 elapsed.
bool Elapsed(std::uint32_t then, std::uint32_t now, unsigned interval) { return std::uint32_t(now - then) >= interval; }

// The format must hold exactly one long long conversion (%lli or %llu); text beyond 511 bytes is
// cut.
std::string Formatted(const char* format, long long value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Empty or non-numeric text counts as 0, so with a start date filled in, an empty end date fails
// the order check, while an empty start date passes it.
unsigned long DateNumber(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }

// Compares without regard to case; the casts keep toupper defined for bytes above 127.
bool SameCode(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Zero from the library means the request was sent and gives the progress text. Other values,
// including the -1 used when the adapter lacks the function, go into the failure text, and the
// flag marks it as an error.
QueryPageResult Outcome(int r, const char* failure, const char* progress) {
  if (r != 0) return {Formatted(failure, r), true};
  return {progress, false};
}

}  // namespace

// A last_ of 0 means no query yet, so the first call passes. A refused call leaves last_ alone, so
// repeated tries do not prolong the wait.
bool QueryGate::Accept(std::uint32_t now) {
  now = Tick(now);
  if (last_ != 0 && !Elapsed(last_, now, intervalMs)) return false;
  last_ = now;
  return true;
}

// The interval holds only for the same contract; another code passes at once. Without enforce
// nothing is refused, but the query is still recorded and delays a later enforced one.
bool QueryGate::AcceptMaxVolume(std::uint32_t now, std::string_view contract, bool enforce) {
  now = Tick(now);
  if (enforce && lastMax_ != 0 && !Elapsed(lastMax_, now, intervalMs) && SameCode(lastMaxContract_, contract)) return false;
  lastMax_ = now;
  // Only 31 characters are kept, so callers must cut the code likewise, or a longer one would
  // never match the stored one.
  lastMaxContract_ = std::string(contract.substr(0, 31));
  return true;
}

std::string RefreshIntervalText(unsigned seconds) {
  return Formatted(
      "为减轻对交易服务器的压力，两次查询之间应间隔 %llu 秒。\r\n\r\n刷新当日委托、当日成交和持仓，查询资金、结算单、"
      "持仓明细、历史成交、交易统计和出入金等均受此时间间隔限制。\r\n当日委托、当日成交和持仓均为自动刷新，通常您无需"
      "手工刷新，更不必频繁刷新。  ",
      seconds);
}

std::string QueryIntervalText(unsigned seconds) {
  return Formatted("为减轻对服务器的压力，两次查询之间应间隔 %llu 秒。", seconds);
}

// Empty text means the refresh may go ahead. The gate is asked first, so a try turned away because
// a refresh is still running has already started a new interval.
std::string CheckUserRefresh(QueryGate& gate, std::uint32_t now, bool refreshRunning) {
  if (!gate.Accept(now)) return RefreshIntervalText(gate.Seconds());
  if (refreshRunning)
    return "前次查询尚未完成，请稍后重试。\r\n\r\n建议：当日委托、当日成交和持仓均为自动刷新，通常您无需手工刷新，"
           "更不必频繁刷新。  ";
  return {};
}

namespace {

// Works on the caller's date strings in place: they come back cut to 15 characters and, for
// historical fills, moved back to the trading day where needed.
QueryPageResult RunAcceptedQuery(const TradeAdapterTable& a, int tab, std::string& start, std::string& end,
                                 bool dailyStatement, bool tradingTime) {
  if (start.size() > 15) start.resize(15);
  if (end.size() > 15) end.resize(15);
  // The history queries: never while market 3 trades, dates in order, and the fills only up to
  // the trading day.
  auto historyDates = [&](const char* tradingText, bool upToTradingDay) -> QueryPageResult {
    // A null tradingText skips the trading-hours check, as the money flow query does.
    if (tradingText && tradingTime) return {tradingText, true};
    if (DateNumber(end) < DateNumber(start)) return {"查询失败，起始日期应小于等于结束日期。", true};
    // The order check ran on the dates as entered; limiting both to the same day keeps them in
    // order. With trading day 20240105, a range of 20240107 to 20240110 becomes 20240105 to
    // 20240105.
    if (upToTradingDay && a.GetTradeDate) {
      char day[32] = {};
      a.GetTradeDate(day);
      const std::string tradeDay(day, strnlen(day, sizeof day));
      if (DateNumber(tradeDay) < DateNumber(end)) end = tradeDay;
      if (DateNumber(tradeDay) < DateNumber(start)) start = tradeDay;
    }
    return {};
  };
  switch (tab) {
    case 0:
      return Outcome(a.QueryTradingAccount ? a.QueryTradingAccount(start.c_str(), 0) : -1, "查询资金状况失败 (%lli) ",
                     "正在查询资金状况...");
    case 1:
      // A statement is asked for by the end date alone; the start date plays no part.
      return Outcome(a.QuerySettlementInfo ? a.QuerySettlementInfo(end.c_str(), dailyStatement ? 1 : 2, 0) : -1,
                     "查询结算单失败 (%lli) ", "正在查询结算单...");
    case 2:
      return Outcome(a.QueryInvestorPositionDetail ? a.QueryInvestorPositionDetail() : -1, "查询持仓明细失败 (%lli) ",
                     "正在查询持仓明细...");
    case 3: {
      QueryPageResult refused = historyDates("交易时段内不允许查询历史成交。", true);
      if (!refused.text.empty()) return refused;
      return Outcome(a.QueryTrade ? a.QueryTrade(start.c_str(), end.c_str(), 0) : -1, "查询历史成交失败 (%lli) ",
                     "正在查询历史成交...");
    }
    case 4: {
      QueryPageResult refused = historyDates("交易时段内不允许查询交易统计。", false);
      if (!refused.text.empty()) return refused;
      return Outcome(a.QueryTradeStatistics ? a.QueryTradeStatistics(start.data(), end.data()) : -1,
                     "查询交易统计失败 (%lli) ", "正在查询交易统计...");
    }
    case 5: {
      QueryPageResult refused = historyDates(nullptr, false);
      if (!refused.text.empty()) return refused;
      return Outcome(a.QueryMoneyHistory ? a.QueryMoneyHistory(start.c_str(), end.c_str()) : -1,
                     "查询出入金失败 (%lli) ", "正在查询出入金...");
    }
    default:
      // An unknown tab sends nothing and gives empty text without an error, though the gate has
      // already counted it.
      return {};
  }
}

}  // namespace

// The gate comes before the date checks, so a query refused for its dates also starts the
// interval. passed is set for everything beyond the gate, failures included; it does not mean that
// the query was sent.
QueryPageResult RunQueryPage(QueryGate& gate, const TradeAdapterTable& library, std::uint32_t now, int tab,
                             std::string& start, std::string& end, bool dailyStatement, bool tradingTime) {
  if (!gate.Accept(now)) return {QueryIntervalText(gate.Seconds()), true};
  QueryPageResult r = RunAcceptedQuery(library, tab, start, end, dailyStatement, tradingTime);
  r.passed = true;
  return r;
}

namespace {

// kNothing covers an empty or unknown contract, which callers pass over silently; kInterval,
// kPrice and kFailed each get a message.
enum class MaxVolumeStop { kNothing, kInterval, kPrice, kFailed, kSent };

// 查可开 for one panel's entries; result: the library's answer when it failed.
MaxVolumeStop SendMaxVolumeQuery(QueryGate& gate, std::uint32_t now, const OrderEntryValues& p, OrderPanelHost& host,
                                 bool byUser, long long& result) {
  const std::string code = p.contract.substr(0, std::min<std::size_t>(p.contract.size(), 31));
  if (code.empty()) return MaxVolumeStop::kNothing;
  // Recorded before the contract and price are checked, so an entry refused below also starts the
  // interval for its code.
  if (!gate.AcceptMaxVolume(now, code, byUser)) return MaxVolumeStop::kInterval;
  const CContractInfo* c = host.Library().FindContract(code);
  if (!c) return MaxVolumeStop::kNothing;
  double price = 0;
  // Order type 1 sends price 0 and ignores the price entry.
  if (p.orderType != 1) {
    price = PanelPriceNumber(p.price);
    // A number up to 0.0001 counts as no price. Only the current-price text is accepted in its
    // place, and the live ask is then used.
    if (price <= 0.0001) {
      if (p.price != kCurrentPriceText) return MaxVolumeStop::kPrice;
      price = host.LiveQuote(*c).ask;
    }
  }
  TradeAdapterTable& a = host.Library().Table();
  const std::string exchange(c->ExchangeCode, strnlen(c->ExchangeCode, sizeof c->ExchangeCode));
  const std::string contract(c->ContractCode, strnlen(c->ContractCode, sizeof c->ContractCode));
  // result is set only from here on, so callers may show it only for kFailed; a missing library
  // function yields -1 and ends there too.
  result = a.QueryMaxOrderVolume
               ? a.QueryMaxOrderVolume(contract.c_str(), exchange.c_str(), price, 1, 0, p.hedge ? 0 : 1)
               : -1;
  return result != 0 ? MaxVolumeStop::kFailed : MaxVolumeStop::kSent;
}

}  // namespace

// Takes the main panel's entries. A sent query, like an empty or unknown contract, shows nothing
// here; the other outcomes open a box, after which the focus is moved away.
void QueryMaxVolume(QueryGate& gate, std::uint32_t now, const OrderPanel& panel, OrderPanelHost& host, bool byUser) {
  long long r = 0;
  std::string text;
  switch (SendMaxVolumeQuery(gate, now, panel.main, host, byUser, r)) {
    case MaxVolumeStop::kInterval:
      text = Formatted("为减轻对交易服务器的压力，两次查询之间应间隔 %llu 秒。  ", gate.Seconds());
      break;
    case MaxVolumeStop::kPrice: text = "请填入正确的价格。  "; break;
    case MaxVolumeStop::kFailed: text = Formatted("查询可开数量失败(%lli)。  ", r); break;
    default: return;
  }
  host.ShowBox(text, "提示", plat::MB_ICONWARNING);
  host.FocusAway();
}

// Takes the simple panel's entries and reports in its info line instead of a box. True means that
// an error text was set; a sent query also writes the line but returns false. Any offset choice
// other than 0 leaves everything untouched.
bool SimpleQueryMaxVolume(QueryGate& gate, std::uint32_t now, OrderPanel& panel, OrderPanelHost& host, bool byUser) {
  if (panel.simple.offsetChoice != 0) return false;
  long long r = 0;
  switch (SendMaxVolumeQuery(gate, now, panel.simple, host, byUser, r)) {
    case MaxVolumeStop::kInterval: panel.simpleInfo = Formatted("两次查询之间应间隔 %llu 秒。", gate.Seconds()); break;
    case MaxVolumeStop::kPrice: panel.simpleInfo = "请填入正确的价格。"; break;
    case MaxVolumeStop::kFailed: panel.simpleInfo = Formatted("查询可开数量失败 (%lli) ", r); break;
    case MaxVolumeStop::kSent:
      panel.simpleInfo = "正在查询可开数量...";
      panel.simpleInfoRed = false;
      return false;
    default: return false;
  }
  // Reached only by the three error cases, since the others return inside the switch.
  panel.simpleInfoRed = true;
  return true;
}

}  // namespace zenterm
