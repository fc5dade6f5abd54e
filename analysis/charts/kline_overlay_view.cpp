// The K-line view's overlays as the painting and key files reach them.
#include "analysis/charts/tech_form_paint.h"

namespace zenterm {

void DetachOverlaySeries(const TTechForm& view, COverlappedStock* node) { view.Overlays().DetachSeries(node); }

void ReloadBarsKeepingView(TTechForm& view) {
  const int first = view.Geometry().FirstVisible();
  const bool had = first >= 0 && static_cast<std::uint32_t>(first) < view.Data().slotCount;
  const PackedTime time = had ? view.Data().slotTimes[first] : 0;
  view.Bars().LoadBars(false, true, 0);
  if (!had) return;
  const int slot = FindTime(view.Data().slotTimes.data(), view.Data().slotCount, time);
  view.State().firstVisibleOverride = slot >= 0 && slot < FirstVisibleSlot(-1, view.Data().slotCount, view.Geometry().PlotWidth(), view.State().zoomLevel) ? slot : -1;
}

}  // namespace zenterm
