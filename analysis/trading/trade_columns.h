// Column widths of the orders, trades and positions lists, kept per account in Tradecol.ini: one
// section per list, one key per column in the lists' order, decimal pixel widths; 0 hides a
// column. The program-wide "..\cfg\Tradecol.ini" holds the defaults "恢复默认值" brings back.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace zenterm {

enum class TradeList { Orders = 0, Trades = 1, Positions = 2 };

// The width table: three blocks of 16, entry k of a block is column k of its list.
inline constexpr int kTradeColumnBlock = 16;
using TradeColumnWidths = std::array<int, 3 * kTradeColumnBlock>;

struct TradeColumnDef {
  const char* key;      // key in the list's section
  const char* caption;  // the column's caption (UTF-8)
  int loginWidth;       // default when loading after login
  int restoreWidth;     // default of "恢复默认值" when the program-wide file lacks the key
};

// The list's section name ("order", "trade", "position").
const char* TradeColumnSection(TradeList list);
// The list's columns in order (11, 8 and 11 of them).
std::span<const TradeColumnDef> TradeColumns(TradeList list);
// Entry of the width table for column k of a list.
constexpr int TradeColumnIndex(TradeList list, int column) { return int(list) * kTradeColumnBlock + column; }

// The account's widths (path: the account's Tradecol.ini, AccountFile("Tradecol.ini")), with
// the after-login defaults for missing keys; a negative width reads as 0 (hidden).
TradeColumnWidths LoadTradeColumnWidths(std::string_view path);
// The program-wide defaults of "恢复默认值" from this file (normally "..\cfg\Tradecol.ini"), with
// the restore defaults for missing keys.
TradeColumnWidths LoadDefaultTradeColumnWidths(std::string_view path = "..\\cfg\\Tradecol.ini");
// Writes all columns' widths as decimal text in one rewrite; false without a path or when the
// file could not be written (the old file is left as it was).
bool SaveTradeColumnWidths(std::string_view path, const TradeColumnWidths& widths);

}  // namespace zenterm
