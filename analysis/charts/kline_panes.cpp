/*
 * Keeps the stacked panes' indicators, rectangles, ranges and height shares in step, all indexed
 * by pane number. Layout turns the ratios into rectangles and StoreRatios goes the other way, so a
 * change made to the rectangles lasts only once StoreRatios has run.
 */
#include "analysis/charts/kline_panes.h"

#include <algorithm>
#include <vector>

#include "analysis/charts/kline_bars.h"
#include "analysis/charts/kline_index_source.h"
#include "analysis/charts/kline_overlay.h"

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

std::unique_ptr<CZkIndex> KLinePanes::TakeSelectedChained(int pane, const UtilSettings& theme) {
  CZkIndex* head = primary[pane].get();
  // The search looks one node ahead, because unlinking needs the predecessor; the head itself is
  // never taken.
  for (CZkIndex* before = head; before && before->Next; before = before->Next.get()) {
    if (!before->Next->Selected) continue;
    std::unique_ptr<CZkIndex> gone = std::move(before->Next);
    before->Next = std::move(gone->Next);
    AssignChainColors(theme, head);
    return gone;
  }
  return nullptr;
}

void KLinePanes::Remove(int pane, int count) {
  if (pane <= 0 || pane >= count) return;
  const int height = rects[pane].bottom - rects[pane].top;
  // Removing pane 2 at 400 .. 500 from four panes grows a main pane of 0 .. 300 to 0 .. 400 and
  // moves pane 1 from 300 .. 400 to 400 .. 500. Pane 3 keeps its place and becomes pane 2.
  rects[0].bottom += height;
  for (int p = 1; p < pane; ++p) {
    rects[p].top += height;
    rects[p].bottom += height;
  }
  for (int p = pane; p + 1 < count; ++p) {
    primary[p] = std::move(primary[p + 1]);
    rects[p] = rects[p + 1];
    ranges[p][0] = ranges[p + 1][0];
    ranges[p][1] = ranges[p + 1][1];
  }
  // Frees the indicator when the last pane is removed, where the loop does not run.
  primary[count - 1].reset();
  if (selected >= count - 1) selected = count - 2;
  StoreRatios(count - 1);
}

void KLinePanes::AssignColors(const UtilSettings& theme, int count, bool spread, COverlappedStock* overlays) {
  for (int i = 0; i < count; ++i)
    if (!(i == 0 && spread)) AssignChainColors(theme, primary[i].get());
  if (!overlays || spread || !primary[0]) return;
  // The returned palette position carries on from overlay to overlay.
  int palette = primary[0]->AssignDefaultColors(theme, 3);
  for (COverlappedStock* n = overlays; n; n = n->Next.get())
    if (n->Index) palette = n->Index->AssignDefaultColors(theme, palette);
}

}  // namespace zenterm
