// Operations and state of particular content views that the page reaches. A view of the kind
// implements the interface beside its pane operations; the page finds it with dynamic_cast, and a
// view that lacks one is simply not asked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"

namespace zenterm {

struct RowList;

// Shift-state bits of the views' key handlers.
enum : unsigned { kShiftKey = 1, kAltKey = 2, kCtrlKey = 4 };

// The minute-trend and tick view (kind 4097).
class TrendViewOps {
 public:
  virtual ~TrendViewOps() = default;
  // Toggles between minute trend and tick chart (bit 3 of its view flags) and reloads.
  virtual void ToggleTickChart() = 0;
  // Shows the trend of a history day (a packed date).
  virtual void ShowHistoryDay(std::uint32_t day) = 0;
  virtual bool InfoPanelVisible() const = 0;
};

// The key handler of the chart views (4097, 4098).
class ChartKeyOps {
 public:
  virtual ~ChartKeyOps() = default;
  virtual void FormKeyDown(std::uint16_t key, unsigned shift) = 0;
};

// A view that holds a RowList (charts and the F10 text) and its position in it.
class RowListOps {
 public:
  virtual ~RowListOps() = default;
  virtual RowList* HeldRowList() const = 0;
  virtual int RowListPosition() const = 0;
};

// What a quote list (8193) keeps in its pane's records when the page is saved or replaced.
struct ReportPaneState {
  int topRow = -1;
  std::vector<std::uint16_t> tabIds;
  std::uint32_t currentBlock = 0;
  std::vector<std::uint8_t> columns;
  std::uint32_t sortColumn = 0;
  std::int32_t fixedColumns = 0;
};
class ReportStateOps {
 public:
  virtual ~ReportStateOps() = default;
  virtual ReportPaneState ReportState() const = 0;
};

// What a K-line view (4098) keeps: its indicators (main chart first) with their reference lines
// (16-byte records) and current parameter values, the heights of its chart areas, the overlaid
// instruments and the main chart's overlay indicators. Names are GBK.
struct KLineIndicatorState {
  std::string name;
  std::vector<std::array<std::uint8_t, 16>> refLines;
  std::vector<double> params;
};
struct KLineOverlaidStock {
  STKPTR stock;
  bool ownFlag = false;
  std::uint8_t setting = 1;      // kept at 3809
  std::int32_t setting2 = 0;     // kept at 476
};
struct KLinePaneState {
  std::uint32_t currentBlock = 0;
  std::vector<KLineIndicatorState> indicators;
  std::vector<float> areaFractions;
  std::vector<KLineOverlaidStock> overlaid;
  std::vector<KLineIndicatorState> overlays;
  bool infoPanelVisible = true;
};
class KLineStateOps {
 public:
  virtual ~KLineStateOps() = default;
  virtual KLinePaneState KLineState() const = 0;
};

}  // namespace zenterm
