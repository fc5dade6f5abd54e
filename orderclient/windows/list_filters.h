// The plain rules of the list windows: the seven filter values and their row test, the text that
// states the active filter, the account padding of the filter bar, the statistics of a grid, the
// sum view's footer, the rows the orders window leaves to the working-orders list, the closing
// volume and the ticket price a double click prepares, and the floating profit of a position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orderclient/engine/quote_records.h"
#include "orderclient/windows/list_host.h"

namespace plat {
class TreeListModel;
}

namespace corvord {

// Codes, not display texts; an empty value accepts everything.
struct ListFilter {
  std::string StartUserNo;
  std::string EndUserNo;
  std::string Trade;
  std::string Commodity;
  std::string Direct;
  std::string Offset;
  std::string OrderOperator;

  void Clear() { *this = ListFilter{}; }
  // Ordinal (byte by byte, case-sensitive) comparisons; the contract is a substring test.
  bool Match(std::string_view account, std::string_view trade, std::string_view contract, std::string_view direct,
             std::string_view offset, std::string_view oper) const;
};

// The filter-text label: "caption＝value；" per set value, exchange, direction and offset shown as
// their dictionary texts; empty when nothing is set (the panel is then hidden).
std::string FilterText(const ListFilter& filter);

// Exchange, contract, direction, offset and operator from the query dialog (all five, the empty
// ones too); the account range stays.
void ApplyQueryChoice(ListFilter& filter, const QueryChoice& choice);

// The Config.ini options of the lists that the engine's configuration does not keep.
struct ListOptions {
  bool padAccounts = false;   // 帐号补齐
  int accountLength = 6;      // 帐号长度
  std::string padChar = "0";  // 补充字符
  int fillPriceKind = 1;      // 填入价格类型
};
ListOptions ReadListOptions(const std::string& configFile);

// A non-empty account shorter than the length gets the first padding character before it.
std::string PadAccount(std::string_view text, const ListOptions& options);

// Volumes of every row of a grid by direction and offset.
struct GridTotals {
  int rows = 0;
  std::int64_t buy = 0, sell = 0, open = 0, close = 0, total = 0;
};
// Nothing without a volume column ("dxVol", or "dxCVol" when that is missing or technical) or
// without both the direction and the offset column.
std::optional<GridTotals> CountGridVolumes(const plat::TreeListModel& grid);
// The lines of the statistics box, joined by CR LF.
std::string StatisticsText(const GridTotals& totals);

// "今买…　今卖…　总买…　总卖…" over the sum grid's rows (a cell that is no number counts 0).
std::string SumFooterText(const plat::TreeListModel& sumGrid);

// The orders window docked beside the working-orders list (double-list mode 0) leaves out the
// orders that list shows.
bool IsHiddenRow(bool doubleList, bool notOrders, bool dockedInForm, std::string_view status);

// A double click cancels instead of filling: a working status, 双击撤单 on, not locked.
bool DoubleClickCancels(std::string_view status, bool doubleClickCancel, bool locked);

// The closing volume: mode 0 (分笔) the smaller of closable and default, 1 (全部) the closable;
// Ctrl with RetakeCoveStyle inverts the mode for this once.
std::int32_t CloseVolume(std::int32_t closable, std::int32_t defaultVol, int closeMode, bool ctrl, bool retake);

// The ticket price from a quote by 填入价格类型: 1 last, 2 counter, 3 none (0), 4 same side;
// any other kind, or no quote, keeps the given price.
double PriceByKind(const RecSingleQuote* quote, int kind, char direct, double keep);

// Floating profit of a position; nothing without a commodity or a quote, or with no price.
struct PositionProfit {
  double priceDiff = 0;   // 单笔盈亏
  double byTrade = 0;     // 逐笔浮盈
  double markToMarket = 0;   // 盯市浮盈
};
std::optional<PositionProfit> CalcProfit(const RecSingleQuote* quote, bool commodityKnown, bool exchangeClosed,
                                         std::int32_t unit, char direct, bool today, std::int32_t volume,
                                         double avgPrice);

// "0.00" of a value; and the plain number text a ticket field takes (no trailing zeros).
std::string Fixed2(double v);
std::string PlainNumber(double v);

}  // namespace corvord
