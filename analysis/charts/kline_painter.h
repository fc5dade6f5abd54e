// The K-line chart's picture on the back buffer: frame lines, title, time strip with the
// ex-rights and information-mine marks, the main pane (own bars, overlays or the spread) and the
// sub panes. The painter reads the view through KLinePaintView and hands back the value ranges
// it drew with; it keeps no state. GUI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "analysis/charts/ex_rights.h"
#include "analysis/charts/kline_layout.h"
#include "analysis/charts/kline_mines.h"
#include "analysis/charts/kline_overlay.h"
#include "analysis/core/market_records.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "analysis/formula/paint/paint_settings.h"
#include "platform/wintypes.h"

namespace zenterm {

// What one paint of the chart draws, taken from the view before the painter runs.
struct KLinePaintView {
  plat::HDC dc = nullptr;
  const EDibBitmap* buffer = nullptr;
  plat::RECT chart{};
  KLineColumns cols{};
  KLineSlots axis{};
  int paneCount = 1;
  const plat::RECT* paneRects = nullptr;          // paneCount rectangles
  CZkIndex* panes[kKLineMaxPanes] = {};           // each pane's first indicator
  bool reversed[kKLineMaxPanes] = {};
  bool panelLeft = false;                         // a visible quote panel on the left
  bool panelRight = false;                        // ... on the right
  const NameTableEntry* entry = nullptr;
  const char* code = nullptr;                     // short code for the draw statements
  std::uint32_t first = 0;                        // first visible slot
  std::uint32_t visible = 0;                      // visible slots
  std::uint8_t dataType = 0;
  std::uint32_t multiplier = 0;
  const PackedTime* times = nullptr;
  std::uint32_t slotCount = 0;
  const BarRecord* bars = nullptr;
  std::uint32_t barCount = 0;
  COverlappedStock* overlays = nullptr;
  const DataAgentTable* series = nullptr;         // the table of the overlays' series
  bool spread = false;                            // overlays is the spread partner
  bool dayBased = false;
  std::span<const WeightRecord> weights;
  std::span<const InfoMine> mines;
  std::uint8_t antiAlias = 0;
  bool percentScale = false;
  IndexPaintSettings settings{};
};

// The texts of the title strip and the period label (UTF-8).
struct KLineTitle {
  std::string name;
  std::string code;
  std::string period;
  int exRights = 0;
};

// Paints the chart's picture; ranges gets every pane's value range (0 .. 0.0001 where nothing
// was scaled).
void PaintKLineChart(const KLinePaintView& view, const KLineTitle& title, double (&ranges)[kKLineMaxPanes][2]);

}  // namespace zenterm
