/*
 * Tests, totals and prices the rows of the trading lists with functions that keep no state between
 * calls. The filter values taken from a query choice are tested by `Match` and worded by
 * `FilterText`, and both pass over an empty value. The grid totals read their cells as text
 * through one integer parser, so a malformed cell cannot stop a count. The rest are small
 * decisions on status codes, quotes and positions, where an empty optional or the caller's own
 * value stands for missing data.
 */
#include "orderclient/windows/list_filters.h"

#include <cstdio>
#include <cstdlib>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/trading_records.h"
#include "platform/checked_number.h"
#include "platform/profile.h"
#include "platform/tree_list.h"

namespace corvord {

namespace {

bool SetAndDiffers(const std::string& want, std::string_view have) { return !want.empty() && have != want; }

// An integer cell; anything else counts 0.
std::int64_t CellNumber(const std::string& text) {
  // The whole trimmed text must be a number: " 12 " gives 12, while "12a" and "1.5" give 0 because
  // parsing stops before the end.
  const std::string t = TrimText(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  return end && *end == '\0' ? v : 0;
}

}  // namespace

// Both account bounds are inclusive and compare text, not numbers: with an end of "100", account
// "1005" is out because it sorts after its own prefix, and "99" is out as well. Accounts of equal
// length, as `PadAccount` makes them, sort like numbers.
bool ListFilter::Match(std::string_view account, std::string_view trade, std::string_view contract,
                       std::string_view direct, std::string_view offset, std::string_view oper) const {
  if (!StartUserNo.empty() && account < std::string_view(StartUserNo)) return false;
  if (!EndUserNo.empty() && account > std::string_view(EndUserNo)) return false;
  if (SetAndDiffers(Trade, trade)) return false;
  if (!Commodity.empty() && contract.find(Commodity) == std::string_view::npos) return false;
  if (SetAndDiffers(Direct, direct)) return false;
  if (SetAndDiffers(Offset, offset)) return false;
  if (SetAndDiffers(OrderOperator, oper)) return false;
  return true;
}

std::string FilterText(const ListFilter& f) {
  // `value` refers into the filter, so the parts must not outlive this call.
  struct Part {
    const char* caption;
    const char* dict;
    const std::string& value;
  };
  const Part parts[] = {{"起始帐号", nullptr, f.StartUserNo}, {"终止帐号", nullptr, f.EndUserNo},
                        {"交易所", "dxTrade", f.Trade},       {"合约", "dxCommodity", f.Commodity},
                        {"买卖", "dxDirect", f.Direct},       {"开平", "dxOffset", f.Offset},
                        {"下单人", "dxOrderOperator", f.OrderOperator}};
  std::string text;
  for (const Part& p : parts) {
    // The blank test comes after the dictionary lookup, so a part is left out by its display text,
    // not by its code.
    const std::string v = TrimText(p.dict ? GetDictText(p.dict, p.value) : p.value);
    if (v.empty()) continue;
    text += std::string(p.caption) + "＝" + v + "；";
  }
  return text;
}

// Choices of 0 or less clear their field. Directions 1 and 2 become the codes "1" and "3" (2 * 2 -
// 1 = 3), while exchange and offset numbers are used as they are.
void ApplyQueryChoice(ListFilter& f, const QueryChoice& c) {
  f.Trade = c.exchange > 0 ? std::to_string(c.exchange) : std::string();
  f.Commodity = TrimText(c.contract);
  f.Direct = c.direct > 0 ? std::to_string(c.direct * 2 - 1) : std::string();
  f.Offset = c.offset > 0 ? std::to_string(c.offset) : std::string();
  f.OrderOperator = TrimText(c.operatorNo);
}

ListOptions ReadListOptions(const std::string& configFile) {
  ListOptions o;
  // Without a file the struct's defaults apply; they equal the fallbacks given below, so a missing
  // key and a missing file act alike.
  if (configFile.empty()) return o;
  const char* s = "下单设置";
  o.padAccounts = plat::IniGetInt(configFile, s, "帐号补齐", 0) != 0;
  o.accountLength = plat::IniGetInt(configFile, s, "帐号长度", 6);
  o.padChar = plat::IniGetString(configFile, s, "补充字符", "0");
  o.fillPriceKind = plat::IniGetInt(configFile, s, "填入价格类型", 1);
  return o;
}

std::string PadAccount(std::string_view text, const ListOptions& o) {
  std::string t(text);
  // An empty account stays empty: padded to "000000" it would turn an unset bound of the filter
  // into a real one.
  if (!o.padAccounts || t.empty() || o.padChar.empty()) return t;
  const int length = o.accountLength < 0 ? 0 : o.accountLength;
  // "12" with length 6 and "0" becomes "000012"; a text already long enough is never cut.
  if (static_cast<int>(t.size()) < length) t.insert(0, static_cast<std::size_t>(length) - t.size(), o.padChar[0]);
  return t;
}

std::optional<GridTotals> CountGridVolumes(const plat::TreeListModel& grid) {
  const int direct = grid.ColumnByName("dxDirect");
  const int offset = grid.ColumnByName("dxOffset");
  int vol = grid.ColumnByName("dxVol");
  // The tag is read only once the column is known to exist; the fallback may be missing too, hence
  // the second test of `vol`.
  if (vol < 0 || grid.Column(vol).tag == 1000) vol = grid.ColumnByName("dxCVol");
  if (vol < 0 || (direct < 0 && offset < 0)) return std::nullopt;
  GridTotals t;
  t.rows = grid.RowCount();
  for (int r = 0; r < grid.RowCount(); ++r) {
    const std::int64_t v = CellNumber(grid.Cell(r, vol));
    t.total += v;
    // Any code but "1" falls on the other side, so offsets "2" and "3" both count as closed. A
    // missing column leaves its pair at 0 while the total still grows.
    if (direct >= 0) (grid.Cell(r, direct) == "1" ? t.buy : t.sell) += v;
    if (offset >= 0) (grid.Cell(r, offset) == "1" ? t.open : t.close) += v;
  }
  return t;
}

std::string StatisticsText(const GridTotals& t) {
  const std::string nl = "\r\n";
  return "表格行数：" + std::to_string(t.rows) + nl + "买入数量：" + std::to_string(t.buy) + nl +
         "卖出数量：" + std::to_string(t.sell) + nl + "开仓数量：" + std::to_string(t.open) + nl +
         "平仓数量：" + std::to_string(t.close) + nl + "合计数量：" + std::to_string(t.total);
}

std::string SumFooterText(const plat::TreeListModel& g) {
  const char* names[] = {"dxSDayBidVol", "dxSDayAskVol", "dxSBidVol", "dxSAskVol"};
  std::int64_t sums[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const int c = g.ColumnByName(names[i]);
    // A missing column keeps its sum at 0, so the footer always shows four figures.
    if (c < 0) continue;
    for (int r = 0; r < g.RowCount(); ++r) sums[i] += CellNumber(g.Cell(r, c));
  }
  return "今买" + std::to_string(sums[0]) + "　今卖" + std::to_string(sums[1]) + "　总买" + std::to_string(sums[2]) +
         "　总卖" + std::to_string(sums[3]);
}

bool IsHiddenRow(bool doubleList, bool notOrders, bool dockedInForm, std::string_view status) {
  if (!doubleList || notOrders || !dockedInForm) return false;
  // These are the codes `DoubleClickCancels` accepts plus 4, 8 and 15; a code added there for a
  // working order probably belongs here as well.
  switch (plat::LeadingInteger<int>(status)) {
    case 2: case 4: case 6: case 8: case 9: case 10: case 15: case 17: case 19: case 22: case 24: case 25:
      return !TrimText(status).empty();
    default:
      return false;
  }
}

bool DoubleClickCancels(std::string_view status, bool doubleClickCancel, bool locked) {
  if (!doubleClickCancel || locked) return false;
  switch (plat::LeadingInteger<int>(status)) {
    case 2: case 6: case 9: case 10: case 17: case 19: case 22: case 24: case 25:
      return true;
    default:
      return false;
  }
}

// With closable 3 and default 5, mode 0 gives 3; with closable 8 it gives 5, and Ctrl with
// `retake` turns that into 8. Any mode but 1 counts as mode 0.
std::int32_t CloseVolume(std::int32_t closable, std::int32_t defaultVol, int closeMode, bool ctrl, bool retake) {
  bool all = closeMode == 1;
  if (ctrl && retake) all = !all;
  if (all) return closable;
  return closable < defaultVol ? closable : defaultVol;
}

double PriceByKind(const RecSingleQuote* q, int kind, char direct, double keep) {
  if (!q) return keep;
  const bool buy = direct == '1';
  switch (kind) {
    case 1: return q->LastPrice;
    // The counter side is what an order can trade against at once: a buy takes the ask, a sell the
    // bid. Kind 4 swaps the two.
    case 2: return buy ? q->Levels[0].AskPrice : q->Levels[0].BidPrice;
    case 3: return 0;
    case 4: return buy ? q->Levels[0].BidPrice : q->Levels[0].AskPrice;
    default: return keep;
  }
}

std::optional<PositionProfit> CalcProfit(const RecSingleQuote* q, bool commodityKnown, bool exchangeClosed,
                                         std::int32_t unit, char direct, bool today, std::int32_t volume,
                                         double avgPrice) {
  if (!commodityKnown || !q) return std::nullopt;
  double p = exchangeClosed ? q->SettlePrice : q->LastPrice;
  // A price of 0 means none yet, so the previous settlement stands in before the profit is given
  // up.
  if (p == 0) p = q->PreSettle;
  if (p == 0) return std::nullopt;
  const double s = direct == '1' ? 1.0 : -1.0;
  const double u = unit;
  PositionProfit r;
  r.priceDiff = (p - avgPrice) * s;
  r.byTrade = r.priceDiff * u * volume;
  // A position opened today is measured from its own price, an older one from the previous
  // settlement. Buying 2 at 3500 with unit 10, now 3520 and settled at 3510, gives 400 by trade;
  // marked to market it is 400 if opened today, else 200.
  r.markToMarket = today ? r.byTrade : volume * u * s * (p - q->PreSettle);
  return r;
}

std::string Fixed2(double v) {
  char buf[64];
  // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0.00".
  std::snprintf(buf, sizeof buf, "%.2f", v + 0.0);
  return buf;
}

std::string PlainNumber(double v) {
  std::string t = Fixed2(v);
  while (!t.empty() && t.back() == '0') t.pop_back();
  // The point goes only after the zeros, which protects whole numbers: "100.00" becomes "100." and
  // then "100", and "12.50" becomes "12.5".
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

}  // namespace corvord
