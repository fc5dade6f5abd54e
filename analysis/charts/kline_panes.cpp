#include "analysis/charts/kline_panes.h"

#include <algorithm>
#include <vector>

#include "analysis/charts/kline_bars.h"

namespace zenterm {

void KLinePanes::Layout(const plat::RECT& chart, int count) {
  const int n = std::clamp(count, 1, kKLineMaxPanes);
  const std::vector<plat::RECT> panes = KLinePaneRects(chart, ratios, n);
  for (int i = 0; i < kKLineMaxPanes; ++i) rects[i] = i < n ? panes[static_cast<std::size_t>(i)] : plat::RECT{};
}

void KLinePanes::StoreRatios(int count) {
  const int n = std::clamp(count, 1, kKLineMaxPanes);
  const std::vector<double> shares = RatiosOfPanes(std::vector<plat::RECT>(rects, rects + n));
  for (int i = 0; i < n; ++i) ratios[i] = shares[static_cast<std::size_t>(i)];
}

void KLinePanes::SetDefaultRatios(int count, const float stored[5]) { PaneRatiosFor(count, stored, ratios); }

}  // namespace zenterm
