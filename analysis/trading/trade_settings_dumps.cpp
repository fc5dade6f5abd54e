/*
 * Renders the trading options, stop items, condition orders and pending orders as Chinese log text
 * and writes them to the trade log. The builders only read their arguments and return strings, so
 * the text can be had without logging; the log functions pass that text on to TradeLogWrite. Each
 * list builder starts with its title line, so an empty list still leaves a title in the log.
 * Contract codes, sides and offsets go through the small helpers at the top, which keeps the
 * wording the same across the lists.
 */
#include "analysis/trading/trade_settings_dumps.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_panel.h"

namespace zenterm {
namespace {

// The array reference keeps the size 8 in the type, so strnlen stops at the array's end even when
// a code fills it without a terminating zero.
std::string Code(const char (&code)[8]) { return {code, strnlen(code, sizeof code)}; }
const char* YesNo(int v) { return v ? "是" : "否"; }
const char* TriggerKind(int v) { return v == 0 ? "最新价" : "买卖价"; }
const char* Side(char direction) { return direction == '0' ? "买" : "卖"; }
// Flags other than '0' and '1' all come out as 平今.
const char* Offset(char flag) {
  if (flag == '0') return "开仓";
  if (flag == '1') return "平仓";
  return "平今";
}
// Decimal places for a contract's prices: 2 when the stock is empty or has no name entry,
// otherwise the entry's own number capped at 8, so 3 stays 3 and 12 becomes 8.
int Decimals(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* entry = stock.IsEmpty() ? nullptr : markets.GetNameEntry(stock.Packed());
  return entry ? std::min<int>(entry->decimals, 8) : 2;
}
void WriteLines(const TradeLibrary& library, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) TradeLogWrite(library, 's', line, true);
}

}  // namespace

std::string TradeSettingsText(const TradeSessionSettings& s, bool oneClick) {
  // Three-way, unlike the yes/no options: 0 is 提示, 1 is 自动, and any other value reads 禁用.
  const char* pending1 = s.Autopending1 == 0 ? "提示" : s.Autopending1 == 1 ? "自动" : "禁用";
  // Arguments are matched to the format by position alone, so a field added to the text needs its
  // argument at the same place in the list.
  return TradeFormat(
      "当前参数设置:\r\n        一键下单:%s；以止损价止损:%s；以止盈价止盈:%s；止损触发:%s；止盈触发:%s；预埋单1:%s；"
      "预埋单2:%s；\r\n        价位调整1:%i；价位调整2:%i；价位调整3:%i；超时1:%i；超时2:%i；止损触发:%i笔；\r\n"
      "        止盈触发:%i笔；重新下单1:%s；重新下单2:%s；涨跌停价下单1:%s；涨跌停价下单2:%s。",
      YesNo(oneClick), YesNo(s.StopLossPrice), YesNo(s.StopProfitPrice), TriggerKind(s.StopTriggerMethodL),
      TriggerKind(s.StopTriggerMethodP), pending1, s.Autopending3 ? "自动" : "禁用", s.ManualOffset, s.PriceOffset,
      s.PriceOffsetS, s.TimeOut, s.TimeOutS, s.StopTrigger, s.StopTriggerP, YesNo(s.ReInputOrder),
      YesNo(s.ReInputOrderS), YesNo(s.ActionOnLimit), YesNo(s.ActionOnLimitS));
}

std::vector<std::string> StopSettingsLines(const EArray<InvestorPosition_Lite>& positions) {
  std::vector<std::string> lines{"当前止损止盈设置:"};
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = positions.GetData()[i];
    // A missing store and an empty one are treated alike: the position adds no line.
    if (!p.stops || p.stops->items.GetCount() == 0) continue;
    // The earlier row of a shared store: its items come with the today row.
    if (p.stops->shareCount > 1 && p.DateKind != 2) continue;
    const std::string code = Code(p.ContractCode);
    for (int k = 0; k < p.stops->items.GetCount(); ++k) {
      const StopItem& item = p.stops->items.GetData()[k];
      lines.push_back(TradeFormat("%s%s%s %i手，止损:%.2f、浮动止损:%.2f、止盈:%.2f、参考价:%.2f，有效期：%s。",
                                  code.c_str(), p.PosiDirection == '2' ? "买" : "卖", p.HedgeFlag == '1' ? "投" : "保",
                                  item.volume, item.stopLoss, item.trailing, item.takeProfit, item.reference,
                                  item.expiry != 0 ? "当日" : "永久"));
    }
  }
  return lines;
}

std::vector<std::string> ConditionSettingsLines(const MarketRegistry& markets, const EArray<ConditionOrder>& orders) {
  std::vector<std::string> lines{"当前条件单设置:"};
  // With no orders the index starts at -1 and the title stands alone.
  for (int i = orders.GetCount() - 1; i >= 0; --i) {
    const ConditionOrder& o = orders.GetData()[i];
    const int decimals = Decimals(markets, o.stock);
    const char* source = o.PriceSource == 1 ? "买一价" : o.PriceSource == 2 ? "卖一价" : "最新价";
    // The precision argument goes in just before the price. With TickCount 3, Compare 0, one
    // decimal and a trigger of 3500, the condition reads 连续3笔>=3500.0.
    std::string line = TradeFormat("当 %s%s连续%i笔%s%.*f 时以 ", Code(o.ContractCode).c_str(), source,
                                   int(o.TickCount), o.Compare == 0 ? ">=" : "<=", decimals, o.TriggerPrice);
    // Only mode 2 prints the order's own price. Otherwise the opposite side of the book is named:
    // 卖一价 for a buy, 买一价 for a sell.
    const std::string price = o.PriceMode == 2 ? TradeFormat("%.*f", decimals, o.OrderPrice)
                                               : std::string(o.Direction == '0' ? "卖一价" : "买一价");
    // An adjustment of 0 is left out; -2 on a buy in another mode than 2 gives "卖一价 调整-2价位".
    line += o.Adjust != 0 ? TradeFormat("%s 调整%i价位", price.c_str(), o.Adjust) : price;
    line += TradeFormat(" %s%s%i手, %s。", Side(o.Direction), Offset(o.OffsetFlag), int(o.Volume),
                        o.ValidDate != 0 ? "当日有效" : "永久有效");
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> PendingSettingsLines(const EArray<CZentrikOrderField>& orders) {
  std::vector<std::string> lines{"当前预埋单设置:"};
  for (int i = 0; i < orders.GetCount(); ++i) {
    const CZentrikOrderField& o = orders.GetData()[i];
    // Orders in any other status are skipped here, though they still count in what
    // LogPendingSettings returns.
    if (o.OrderStatus != 'p') continue;
    lines.push_back(TradeFormat("开盘后, %s以价格%.2f%s%s%i手。", Code(o.ContractCode).c_str(), o.LimitPrice,
                                Side(o.Direction), Offset(o.OffsetFlag), o.VolumeTotal));
  }
  return lines;
}

void LogTradeSettings(const TradeLibrary& library, const TradeSessionSettings& settings, bool oneClick) {
  TradeLogWrite(library, 's', TradeSettingsText(settings, oneClick), true);
}
void LogStopSettings(const TradeLibrary& library, const EArray<InvestorPosition_Lite>& positions) {
  WriteLines(library, StopSettingsLines(positions));
}
void LogConditionSettings(const TradeLibrary& library, const EArray<ConditionOrder>& orders) {
  WriteLines(library, ConditionSettingsLines(library.Markets(), orders));
}
// The result is not the number of lines written: five orders with two pending write three lines,
// title included, and return 5.
int LogPendingSettings(const TradeLibrary& library, const EArray<CZentrikOrderField>& orders) {
  WriteLines(library, PendingSettingsLines(orders));
  return orders.GetCount();
}

}  // namespace zenterm
