/*
 * Supplies captions, cell texts and colours for a table of bars, one bar to a row below the header
 * row 0. Each function answers for a single cell from its arguments alone, so the grid may ask in
 * any order. PriceOf maps columns 1 to 4 to a bar's prices for both text and colour, which keeps
 * the two in step.
 */
#include "analysis/charts/kline_info_grid.h"

#include <cstdio>

#include "analysis/charts/kline_layout.h"
#include "analysis/core/user_settings.h"

namespace zenterm {

namespace {

std::uint32_t PriceOf(int column, const BarRecord& bar) {
  switch (column) {
    case 1: return bar.open;
    case 2: return bar.high;
    case 3: return bar.low;
    default: return bar.close;
  }
}

}  // namespace

const char* InfoGridHeader(int column, int marketType) {
  static constexpr const char* kHeaders[kInfoGridColumns] = {"时间", "开", "高", "低", "收", "成交量", "成交额"};
  // Market type 2 shows open interest in the last column, so only the caption changes there.
  if (column == 6 && marketType == 2) return "持仓量";
  return column >= 0 && column < kInfoGridColumns ? kHeaders[column] : "";
}

int InfoGridAlignment(int column) { return column == 0 ? 0 : 2; }

std::string InfoGridCellText(int column, const BarRecord& bar, const InfoGridInstrument& instrument, PackedTime t,
                             int cycle) {
  char text[64] = {};
  // A double, so the price division keeps its fraction; 0 counts as 1.
  const double divisor = instrument.divisor ? instrument.divisor : 1;
  switch (column) {
    case 0:
      if (IsDayBasedCycle(cycle)) {
        std::snprintf(text, sizeof text, "%02d-%02d-%02d", static_cast<int>(PackedYear(t)), static_cast<int>(PackedMonth(t)),
                      static_cast<int>(PackedDay(t)));
      } else {
        std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", static_cast<int>(PackedMonth(t)),
                      static_cast<int>(PackedDay(t)), static_cast<int>(PackedHour(t)), static_cast<int>(PackedMinute(t)));
      }
      break;
    case 1:
    case 2:
    case 3:
    case 4:
      // Raw 1234 with divisor 100 and 2 decimals gives "12.34", padded on the right to 8
      // characters.
      std::snprintf(text, sizeof text, "%-8.*f", instrument.decimals, PriceOf(column, bar) / divisor);
      break;
    case 5:
      std::snprintf(text, sizeof text, "%8.0f",
                    static_cast<double>(bar.volume) / (instrument.volumeUnit ? instrument.volumeUnit : 1));
      break;
    case 6:
      if (instrument.marketType == 1 || instrument.marketType == 6) {
        // Shown in units of ten thousand: 1234500 becomes 123.45.
        std::snprintf(text, sizeof text, "%8.2f", static_cast<double>(bar.amount) * 0.0001);
      } else {
        std::snprintf(text, sizeof text, "%8.0f", static_cast<double>(bar.amount));
      }
      break;
    default:
      break;
  }
  return text;
}

int InfoGridBackground(int row, int selectedRow) {
  // Tested first, so the selection colour wins over the header and the striping.
  if (row == selectedRow) return ColorIndex(colour::kSelectedRow);
  if (row == 0) return ColorIndex(colour::kHeaderBackground);
  if (row % 2 == 0) return ColorIndex(colour::kEvenRow);
  return ColorIndex(colour::kRowBackground);
}

int InfoGridTextColor(int column, int row, const BarRecord& bar, const BarRecord* previous) {
  if (row == 0) return ColorIndex(colour::kHeaderText);
  if (column == 0 || column >= 5) return ColorIndex(colour::kCaptionText);
  if (!previous) return ColorIndex(colour::kUnchanged);
  // Both prices are raw integers on one scale, so no divisor is needed. Every price column, the
  // open included, is compared with the previous bar's close.
  return CompareColorIndex(PriceOf(column, bar), previous->close);
}

}  // namespace zenterm
