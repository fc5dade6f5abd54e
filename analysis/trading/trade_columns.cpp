/*
 * Loads and saves the pixel widths of the three trade lists through an ini file, driven by the
 * column tables at the top. Both load functions share one routine and differ in the default that
 * replaces a missing key. A width's place in the result follows from its list and position, its
 * place in the file from section and key. Moving a column within a table therefore shifts the
 * first but not the second.
 */
#include "analysis/trading/trade_columns.h"

#include <algorithm>

#include "platform/profile.h"

namespace zenterm {
namespace {

// The quantity columns of the orders list come back wider from "恢复默认值" than after login.
constexpr TradeColumnDef kOrderColumns[] = {
    {"ot", "委托时间", 78, 78}, {"cc", "合约", 60, 60},    {"bs", "买卖", 42, 42},  {"oc", "开平", 42, 42},
    {"op", "委托价格", 78, 78}, {"ov", "委手", 42, 46},    {"tv", "成手", 42, 46},  {"st", "状态", 148, 148},
    {"co", "备注", 200, 200},   {"sh", "投保", 42, 42},    {"on", "委托号", 108, 108}};
constexpr TradeColumnDef kTradeColumns[] = {{"tt", "成交时间", 78, 78}, {"cc", "合约", 60, 60},
                                            {"bs", "买卖", 42, 42},     {"oc", "开平", 42, 42},
                                            {"tp", "成交价格", 78, 78}, {"tv", "手数", 42, 42},
                                            {"sh", "投保", 42, 42},     {"on", "委托号", 108, 108}};
// The order matters outside this table: ConditionStopPart writes to columns 7, 8 and 9 by number,
// which are p3, p4 and as here. p2 and p4 have default width 0 and stay hidden until a file gives
// them one.
constexpr TradeColumnDef kPositionColumns[] = {
    {"cc", "合约", 60, 60},       {"bs", "方向", 42, 42},     {"pp", "属性", 42, 42},     {"hp", "持仓", 60, 60},
    {"vp", "可用", 60, 60},       {"p1", "开仓均价", 76, 76}, {"p2", "持仓均价", 0, 0},   {"p3", "浮动盈亏", 116, 116},
    {"p4", "持仓盈亏", 0, 0},     {"as", "止损止盈", 72, 72}, {"sh", "投保", 42, 42}};
// A list longer than its block of 16 would overwrite the widths of the next list.
static_assert(std::size(kOrderColumns) <= kTradeColumnBlock && std::size(kPositionColumns) <= kTradeColumnBlock);

constexpr TradeList kLists[] = {TradeList::Orders, TradeList::Trades, TradeList::Positions};

TradeColumnWidths Load(std::string_view path, bool restore) {
  // Zeroed, because the lists fill only part of their blocks.
  TradeColumnWidths widths{};
  const plat::IniFile ini(path);  // a missing (or unnamed) file gives every default
  for (TradeList list : kLists) {
    const auto columns = TradeColumns(list);
    for (int k = 0; k < int(columns.size()); ++k) {
      const TradeColumnDef& c = columns[k];
      const int width = ini.GetInt(TradeColumnSection(list), c.key, restore ? c.restoreWidth : c.loginWidth);
      // Column 3 of the positions goes to entry 2 * 16 + 3 = 35. A stored -5 becomes 0.
      widths[TradeColumnIndex(list, k)] = std::max(0, width);
    }
  }
  return widths;
}

}  // namespace

// Positions leaves the switch for the final return, so a value outside the enum also ends in a
// valid section name.
const char* TradeColumnSection(TradeList list) {
  switch (list) {
    case TradeList::Orders: return "order";
    case TradeList::Trades: return "trade";
    case TradeList::Positions: break;
  }
  return "position";
}

std::span<const TradeColumnDef> TradeColumns(TradeList list) {
  switch (list) {
    case TradeList::Orders: return {kOrderColumns, std::size(kOrderColumns)};
    case TradeList::Trades: return {kTradeColumns, std::size(kTradeColumns)};
    case TradeList::Positions: break;
  }
  return {kPositionColumns, std::size(kPositionColumns)};
}

TradeColumnWidths LoadTradeColumnWidths(std::string_view path) { return Load(path, false); }

TradeColumnWidths LoadDefaultTradeColumnWidths(std::string_view path) { return Load(path, true); }

// Sets the widths in the same order as Load reads them, then writes the file with a single Save,
// whose result is returned.
bool SaveTradeColumnWidths(std::string_view path, const TradeColumnWidths& widths) {
  if (path.empty()) return false;  // no account folder: nowhere to keep them
  plat::IniFile ini(path);
  for (TradeList list : kLists) {
    const auto columns = TradeColumns(list);
    for (int k = 0; k < int(columns.size()); ++k)
      ini.SetInt(TradeColumnSection(list), columns[k].key, widths[TradeColumnIndex(list, k)]);
  }
  return ini.Save();
}

}  // namespace zenterm
