#include "analysis/trading/manual_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/checked_number.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace zenterm {

namespace {

constexpr char kCurrentPrice[] = "当前价";
constexpr char kRemark[] = "手工下单";
// No futures contract trades near this; anything above is a slip of the keyboard.
constexpr double kHighestPrice = 9999999.0;
constexpr char kCloseHelp[] =
    "\r\n\r\n\r\n解决方法：\r\n1. 如持仓数量显示不正确，请在持仓列表中点击鼠标右键，选择“刷新”；\r\n2. "
    "对于上海期货交易所合约，今仓请使用“平今”，昨仓请使用“平仓”；\r\n3. 登录交易时，电信用户请选择电信站点，网通"
    "用户请选择网通站点。";

void Log(const TradeLibrary& library, const std::string& line) { TradeLogWrite(library, 'c', line, true); }

bool ExceedsClosable(const std::string& text) {
  for (const char* phrase : {"过平仓", "超过可平仓数量", "超过可平今数量", "大于可平仓数量", "超过可平数量"})
    if (text.find(phrase) != std::string::npos) return true;
  return false;
}

// The price of the entries, or the message that refuses it.
struct PriceCheck {
  double price = 0;
  std::string refusal;
};

PriceCheck CheckPrice(const ManualOrderEntries& e, bool buy, const CContractInfo& contract, const ContractQuote& quote,
                      int manualOffset) {
  PriceCheck r;
  if (e.orderType == 1) {
    r.price = -1.0;
    return r;
  }
  const double tick = contract.PriceTick;
  char* end = nullptr;
  const double value = std::strtod(e.price.c_str(), &end);
  const bool number = !e.price.empty() && end && *end == '\0';
  if (number && !(value > 0.0001 && std::isfinite(value) && value <= kHighestPrice)) {
    // A typo like "1e308" is never sent as whatever it happens to parse to.
    r.refusal = "请填入正确的下单价格。  ";
    return r;
  }
  if (number) {
    r.price = value;
    if (tick > 0) {
      const double n = std::floor(value / tick + 1e-7);
      if (std::fabs(value - n * tick) > 0.0001) {
        const std::string format = TradeFormat("下单价格应为 %%.%if 的倍数。  ", std::clamp(quote.decimals, 0, 9));
        r.refusal = TradeFormat(format.c_str(), tick);
      }
    }
    return r;
  }
  if (e.price != kCurrentPrice) {
    r.refusal = "请填入正确的下单价格。  ";
    return r;
  }
  r.price = buy ? quote.ask : quote.bid;
  if (!(r.price > 0.0001)) {
    r.refusal = buy ? "卖一价为 0 ，请手工设定下单价格。" : "买一价为 0 ，请手工设定下单价格。";
    return r;
  }
  if (manualOffset != 0) r.price += (buy ? 1 : -1) * manualOffset * tick + 1e-7;
  return r;
}

std::string PriceText(double price, bool market, const char* hedge) {
  return market ? TradeFormat("市价（任意价），%s", hedge) : TradeFormat("%.2f，%s", price, hedge);
}

// An order the checks let through, on its way to the library.
struct ManualOrder {
  CContractInfo contract;
  std::string code, exchange;
  double price = 0;
  bool market = false;
  bool buy = false;
  bool hedge = false;
  int volume = 0;
  char offset = '0';

  std::string Text() const {
    return TradeFormat("%s %s %s %i手 价格: ", code.c_str(), buy ? "买入" : "卖出", OffsetText(offset), volume) +
           PriceText(price, market, hedge ? "保值" : "投机");
  }
  int Send(const TradeAdapterTable& adapter, std::string& text) const {
    text = kRemark;
    return InsertOrder(adapter, code.c_str(), exchange.c_str(), price, volume, buy ? 1 : 0, OffsetCode(offset),
                       hedge ? 0 : 1, nullptr, text);
  }
  // A refusal, logged without the back end's technical tail, with help for a close that asks
  // for more than is held.
  std::string Explain(const TradeLibrary& library, std::string text) const {
    text = CutServerMessage(std::move(text));
    Log(library, text);
    if (offset != '0' && ExceedsClosable(text)) text += kCloseHelp;
    return text;
  }
};

bool Refuse(ManualOrderHost& host, const std::string& text, const char* caption, unsigned icon) {
  plat::MessageBox(host.BoxOwner(), text, caption, plat::MB_TOPMOST | icon);
  host.ReturnFocus(ManualOrderFocus::kOrderPanel);
  return false;
}

// The volume typed, raised to the least; none when it is missing or above the most.
std::optional<int> CheckVolume(const ManualOrderEntries& e, ManualOrderHost& host) {
  // Never send a volume the trader did not type: an emptied box is no order of the minimum.
  const std::optional<int> typed = plat::TextToInteger<int>(e.volume);
  if (!typed || *typed > e.volumeMax) {
    Refuse(host, TradeFormat("下单数量应为 %i 到 %i 手。  ", e.volumeMin, e.volumeMax), "下单出错",
           plat::MB_ICONWARNING);
    return std::nullopt;
  }
  return std::max(*typed, e.volumeMin);
}

// The question before sending; the answer is logged when it is no.
bool Confirmed(const ManualOrder& o, ManualOrderHost& host) {
  const int answer = plat::MessageBox(host.BoxOwner(), o.Text() + "，确认吗？  ", "确认",
                                      plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO);
  host.ReturnFocus(ManualOrderFocus::kAfterConfirm);
  if (answer == plat::IDYES) return true;
  Log(host.Library(), "用户放弃下单。");
  return false;
}

// The order kept as a pending order, sent once the market opens.
bool KeepAsPending(const ManualOrder& o, TradingTables& tables, ManualOrderHost& host) {
  const unsigned number = NextPendingNumber(host.Library());
  const CZentrikOrderField pending = MakePendingOrder(o.contract, o.buy ? '0' : '1', o.offset, o.hedge ? '3' : '1',
                                                      o.price, o.volume, number, plat::LocalNow());
  if (number == 0 || tables.orders.Add(pending) < 0) {
    Log(host.Library(), "内存不足，添加预埋单失败。");
    return Refuse(host, "内存不足，添加预埋单失败。  ", "错误", plat::MB_ICONERROR);
  }
  SortOrders(tables.orders);
  SavePendingOrders(tables, host);
  Log(host.Library(), TradeFormat("已将下单出错的委托添加为预埋单 %u", number));
  host.RefreshOrderList();
  host.ReturnFocus(ManualOrderFocus::kOrderPanel);
  return true;
}

// Sends; refused because the market is closed, the order may wait as a pending order (asked
// first when the settings say so).
bool SendOrKeep(const ManualOrder& o, const ManualOrderSettings& settings, TradingTables& tables,
                ManualOrderHost& host) {
  std::string text;
  if (o.Send(host.Library().Table(), text) == 0) {
    Log(host.Library(), "下单完毕。");
    return true;
  }
  text = o.Explain(host.Library(), text);
  if (settings.autopending1 == 2 || !IsMarketClosedText(text)) return Refuse(host, text, "错误", plat::MB_ICONWARNING);
  text += "\r\n\r\n是否将该委托存为预埋单，待开盘后自动发出？";
  if (settings.autopending1 == 0) {
    const int answer =
        plat::MessageBox(host.BoxOwner(), text, "下单出错", plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO);
    if (answer != plat::IDYES) {
      host.ReturnFocus(ManualOrderFocus::kOrderPanel);
      return false;
    }
    if (o.Send(host.Library().Table(), text) == 0) {
      Log(host.Library(), "下单完毕。");
      return true;
    }
    text = o.Explain(host.Library(), text);
    if (!IsMarketClosedText(text)) return Refuse(host, text, "错误", plat::MB_ICONWARNING);
  }
  return KeepAsPending(o, tables, host);
}

}  // namespace

ManualOrderSettings LoadManualOrderSettings(const std::string& consignIni, bool pendingAllowed) {
  ManualOrderSettings s;
  s.manualOffset = plat::IniGetInt(consignIni, "Script", "ManualOffset", 0);
  s.autopending1 = pendingAllowed ? std::clamp(plat::IniGetInt(consignIni, "Script", "Autopending1", 0), 0, 2) : 2;
  return s;
}

bool PlaceManualOrder(const ManualOrderEntries& e, bool buy, int offsetChoice, TradingTables& tables,
                      ManualOrderHost& host) {
  // The contract: unknown text ends without a word.
  if (e.contract.empty()) return false;
  const CContractInfo* found = host.Library().FindContract(e.contract);
  if (!found) return false;
  ManualOrder o;
  o.contract = *found;
  o.code.assign(o.contract.ContractCode, strnlen(o.contract.ContractCode, sizeof o.contract.ContractCode));
  o.exchange.assign(o.contract.ExchangeCode, strnlen(o.contract.ExchangeCode, sizeof o.contract.ExchangeCode));
  o.buy = buy;
  o.hedge = e.hedge;
  const ManualOrderSettings& settings = host.ManualSettings();

  const PriceCheck price = CheckPrice(e, buy, o.contract, host.QuoteOf(o.contract), settings.manualOffset);
  if (!price.refusal.empty()) {
    plat::MessageBox(host.BoxOwner(), price.refusal, "下单出错", plat::MB_TOPMOST | plat::MB_ICONWARNING);
    host.ReturnFocus(ManualOrderFocus::kPriceEdit);
    return false;
  }
  o.price = price.price;
  o.market = e.orderType == 1;

  host.ClearMessageLine();
  const std::optional<int> volume = CheckVolume(e, host);
  if (!volume) return false;
  o.volume = *volume;
  host.SetVolume(o.volume);

  // What the user asked for is logged before the close-today substitution.
  o.offset = offsetChoice == 1 ? '3' : offsetChoice == 2 ? '1' : '0';
  Log(host.Library(), "手工下单: " + o.Text() + "。");
  // Exchanges without close-today rules close with an ordinary close.
  if (o.offset == '3' && !NeedCloseToday(host.Library().Table(), o.exchange.c_str())) {
    Log(host.Library(), TradeFormat("市场%s无需使用平今，以平仓代替。", o.exchange.c_str()));
    o.offset = '1';
  }
  // One-click ordering sends without the question.
  if (!e.oneClick && !Confirmed(o, host)) return false;
  return SendOrKeep(o, settings, tables, host);
}

}  // namespace zenterm
