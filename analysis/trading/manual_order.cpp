#include "analysis/trading/manual_order.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "analysis/trading/contract_table.h"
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

void Log(const std::string& line) { TradeLogWrite('c', line, true); }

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

}  // namespace

ManualOrderSettings LoadManualOrderSettings(const std::string& consignIni, bool pendingAllowed) {
  ManualOrderSettings s;
  s.manualOffset = plat::IniGetInt(consignIni, "Script", "ManualOffset", 0);
  s.autopending1 = pendingAllowed ? std::clamp(plat::IniGetInt(consignIni, "Script", "Autopending1", 0), 0, 2) : 2;
  return s;
}

bool PlaceManualOrder(const ManualOrderEntries& e, bool buy, int offsetChoice, TradingTables& tables,
                      ManualOrderHost& host) {
  // 1. The contract: unknown text ends without a word.
  if (e.contract.empty()) return false;
  const CContractInfo* found = FindContractInfo(e.contract);
  if (!found) return false;
  const CContractInfo contract = *found;
  const std::string code(contract.ContractCode, strnlen(contract.ContractCode, sizeof contract.ContractCode));
  const std::string exchange(contract.ExchangeCode, strnlen(contract.ExchangeCode, sizeof contract.ExchangeCode));
  const ManualOrderSettings& settings = host.ManualSettings();

  // 2. The price.
  const PriceCheck price = CheckPrice(e, buy, contract, host.QuoteOf(contract), settings.manualOffset);
  if (!price.refusal.empty()) {
    plat::MessageBox(host.BoxOwner(), price.refusal, "下单出错", plat::MB_TOPMOST | plat::MB_ICONWARNING);
    host.ReturnFocus(ManualOrderFocus::kPriceEdit);
    return false;
  }
  const bool market = e.orderType == 1;

  // 3-4. The message line and the volume.
  host.ClearMessageLine();
  // Never send a volume the trader did not type: an emptied box is no order of the minimum.
  const std::optional<int> typed = plat::TextToInteger<int>(e.volume);
  if (!typed || *typed > e.volumeMax) {
    plat::MessageBox(host.BoxOwner(), TradeFormat("下单数量应为 %i 到 %i 手。  ", e.volumeMin, e.volumeMax), "下单出错",
                     plat::MB_TOPMOST | plat::MB_ICONWARNING);
    host.ReturnFocus(ManualOrderFocus::kOrderPanel);
    return false;
  }
  const int volume = std::max(*typed, e.volumeMin);
  host.SetVolume(volume);

  // 5. What the user asked for, before the close-today substitution.
  char offset = offsetChoice == 1 ? '3' : offsetChoice == 2 ? '1' : '0';
  const char* side = buy ? "买入" : "卖出";
  const char* hedge = e.hedge ? "保值" : "投机";
  Log(TradeFormat("手工下单: %s %s %s %i手 价格: ", code.c_str(), side, OffsetText(offset), volume) +
      PriceText(price.price, market, hedge) + "。");

  // 6. Exchanges without close-today rules close with an ordinary close.
  if (offset == '3' && !NeedCloseToday(exchange.c_str())) {
    Log(TradeFormat("市场%s无需使用平今，以平仓代替。", exchange.c_str()));
    offset = '1';
  }

  // 7. The question, unless one-click ordering is on.
  if (!e.oneClick) {
    const std::string question = TradeFormat("%s %s %s %i手 价格: ", code.c_str(), side, OffsetText(offset), volume) +
                                 PriceText(price.price, market, hedge) + "，确认吗？  ";
    const int answer =
        plat::MessageBox(host.BoxOwner(), question, "确认", plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO);
    host.ReturnFocus(ManualOrderFocus::kAfterConfirm);
    if (answer != plat::IDYES) {
      Log("用户放弃下单。");
      return false;
    }
  }

  // 8. Send.
  auto send = [&](std::string& text) {
    text = kRemark;
    return InsertOrder(code.c_str(), exchange.c_str(), price.price, volume, buy ? 1 : 0, OffsetCode(offset),
                       e.hedge ? 0 : 1, nullptr, text);
  };
  // 9. A refusal: logged without the back end's technical tail, with help for a close that
  // asks for more than is held.
  auto explain = [&](std::string text) {
    text = CutServerMessage(std::move(text));
    Log(text);
    if (offset != '0' && ExceedsClosable(text)) text += kCloseHelp;
    return text;
  };
  auto refuse = [&](const std::string& text) {
    plat::MessageBox(host.BoxOwner(), text, "错误", plat::MB_TOPMOST | plat::MB_ICONWARNING);
    host.ReturnFocus(ManualOrderFocus::kOrderPanel);
    return false;
  };

  std::string text;
  if (send(text) == 0) {
    Log("下单完毕。");
    return true;
  }
  text = explain(text);

  // 10. Closed market: the order can wait as a pending order.
  if (settings.autopending1 == 2 || !IsMarketClosedText(text)) return refuse(text);
  text += "\r\n\r\n是否将该委托存为预埋单，待开盘后自动发出？";
  if (settings.autopending1 == 0) {
    const int answer =
        plat::MessageBox(host.BoxOwner(), text, "下单出错", plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO);
    if (answer != plat::IDYES) {
      host.ReturnFocus(ManualOrderFocus::kOrderPanel);
      return false;
    }
    if (send(text) == 0) {
      Log("下单完毕。");
      return true;
    }
    text = explain(text);
    if (!IsMarketClosedText(text)) return refuse(text);
  }

  // 11. Kept as a pending order.
  const unsigned number = NextPendingNumber();
  const CZentrikOrderField pending = MakePendingOrder(contract, buy ? '0' : '1', offset, e.hedge ? '3' : '1',
                                                      price.price, volume, number, plat::LocalNow());
  if (number == 0 || tables.orders.Add(pending) < 0) {
    Log("内存不足，添加预埋单失败。");
    plat::MessageBox(host.BoxOwner(), "内存不足，添加预埋单失败。  ", "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
    host.ReturnFocus(ManualOrderFocus::kOrderPanel);
    return false;
  }
  SortOrders(tables.orders);
  SavePendingOrders(tables, host);
  Log(TradeFormat("已将下单出错的委托添加为预埋单 %u", number));
  host.RefreshOrderList();
  host.ReturnFocus(ManualOrderFocus::kOrderPanel);
  return true;
}

}  // namespace zenterm
