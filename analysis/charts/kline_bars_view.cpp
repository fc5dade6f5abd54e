// Where the K-line view's panes, plot and bars are now.
#include "analysis/charts/tech_form.h"

namespace zenterm {

KLineGeometry TTechForm::Geometry() const {
  KLineGeometry g;
  g.chart = state_.chartRect;
  g.axisWidth = state_.axisWidth;
  g.property = attributes.property;
  g.paneCount = PaneCount();
  g.panes = panes_.rects;
  g.ranges = panes_.ranges;
  g.slotCount = data_.slotCount;
  g.zoomLevel = state_.zoomLevel;
  g.firstOverride = state_.firstVisibleOverride;
  return g;
}

}  // namespace zenterm
