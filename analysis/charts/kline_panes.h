// The K-line view's stacked panes: each pane's chain of indicators, its rectangle, the value range
// it was last painted with and its share of the height, and the selected sub pane. Reached through
// the view (TTechForm::Panes()). GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/charts/kline_layout.h"
#include "analysis/formula/indicator.h"
#include "platform/wintypes.h"

namespace zenterm {

struct COverlappedStock;
struct UtilSettings;

struct KLinePanes {
  std::unique_ptr<CZkIndex> primary[kKLineMaxPanes];   // each pane's first indicator
  plat::RECT rects[kKLineMaxPanes]{};
  double ranges[kKLineMaxPanes][2]{};                  // min, max of the last paint
  double ratios[kKLineMaxPanes]{};
  std::int32_t selected = 0;                           // the selected pane (sub panes only count)

  // The rectangles of count panes in the chart from the ratios; the rest empty.
  void Layout(const plat::RECT& chart, int count);
  // The ratios of count panes from their rectangles (after a border drag or a removal).
  void StoreRatios(int count);
  // The pane count's default ratios, or the stored ones when pane 0's stored ratio is not 0.
  void SetDefaultRatios(int count, const float stored[5]);
  // The first selected indicator behind the pane's first one, taken out of its chain with the
  // chain's colours given anew; null when there is none.
  std::unique_ptr<CZkIndex> TakeSelectedChained(int pane, const UtilSettings& theme);
  // Sub pane `pane` of count taken away: the main pane takes its height, the panes below move
  // up, the selection and the ratios follow.
  void Remove(int pane, int count);
  // The default colours: each of count panes' chain from 3 (pane 0 not while it shows the
  // spread); pane 0 and the overlays share one sequence.
  void AssignColors(const UtilSettings& theme, int count, bool spread, COverlappedStock* overlays);
};

}  // namespace zenterm
