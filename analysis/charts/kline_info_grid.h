// The K-line view's information grid: one row per bar with time, open, high, low, close, volume
// and amount (open interest on futures markets), its header texts, cell texts, alignments and
// colours. The view's grid draws the cells with these. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"

namespace zenterm {

inline constexpr int kInfoGridColumns = 7;

// The instrument facts a cell needs.
struct InfoGridInstrument {
  std::uint32_t divisor = 1;
  int decimals = 0;
  std::uint32_t volumeUnit = 1;
  int marketType = 0;
};

// "时间", "开", "高", "低", "收", "成交量", "成交额" ("持仓量" for markets of type 2).
const char* InfoGridHeader(int column, int marketType);
// 0 centre (the time), 2 right (the numbers), as DrawCellText takes them.
int InfoGridAlignment(int column);
// The text of one column of a bar; zoneTime is the bar's time in the market's zone.
std::string InfoGridCellText(int column, const BarRecord& bar, const InfoGridInstrument& instrument, PackedTime zoneTime,
                             int cycle);
// Colour-table index of a cell's background: the selected row, the header, even rows, others.
int InfoGridBackground(int row, int selectedRow);
// Colour-table index of a cell's text; previous is the bar before (null for the first bar).
int InfoGridTextColor(int column, int row, const BarRecord& bar, const BarRecord* previous);

}  // namespace zenterm
