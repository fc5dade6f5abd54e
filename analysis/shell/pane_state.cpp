// StorePaneState: what a view keeps in its pane's records before the page is saved or the
// pane's content is replaced.
#include <algorithm>
#include <cstring>

#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/view_services.h"

namespace zenterm {

namespace {

// At most 16 values are stored, each as the raw 8 bytes of a double. Slots past the last value
// keep what they held: three parameters overwrite slots 0 to 2 only.
void PutParams(std::uint8_t (&slot)[16][8], const std::vector<double>& params) {
  const std::size_t n = std::min<std::size_t>(params.size(), 16);
  for (std::size_t k = 0; k < n; ++k) std::memcpy(slot[k], &params[k], 8);
}

// The slot is zeroed and at most 15 bytes are copied, so the stored name ends in a zero byte
// whatever its length.
void PutName(char (&slot)[16], const std::string& gbk) {
  std::memset(slot, 0, sizeof slot);
  std::memcpy(slot, gbk.data(), std::min<std::size_t>(gbk.size(), sizeof slot - 1));
}

void StoreDisplay(const VIEW_ATTR_12& attr, MVCDATA_12& data) {
  std::memcpy(data.detailItems, attr.detailItems, sizeof data.detailItems);
  data.property = attr.property;
}

void StoreKLine(const KLinePaneState& s, MVCDATA_12& d) {
  d.currentBlock = s.currentBlock;
  const std::size_t count = s.indicators.size();
  d.indicatorCount = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < std::min<std::size_t>(count, 6); ++i) {
    const KLineIndicatorState& ind = s.indicators[i];
    PutName(d.indicatorNames[i], ind.name);
    const std::size_t lines = std::min<std::size_t>(ind.refLines.size(), 16);
    for (std::size_t j = 0; j < lines; ++j) std::memcpy(d.refLines[i][j], ind.refLines[j].data(), 16);
    if (lines < 16) std::memset(&d.refLines[i][lines][8], 0xFF, 8);
    PutParams(d.params[i], ind.params);
  }
  // The smallest of the three bounds wins: 7 indicators with 3 fractions store 3, and the record
  // never takes more than 5.
  const std::size_t areas = std::min<std::size_t>({count, 5, s.areaFractions.size()});
  for (std::size_t i = 0; i < areas; ++i) d.areaFractions[i] = s.areaFractions[i];

  const std::size_t overlaid = std::min<std::size_t>(s.overlaid.size(), 8);
  for (std::size_t i = 0; i < overlaid; ++i) d.overlaid[i].Set(s.overlaid[i].stock);
  // The marker goes right behind the last stock, so leftovers of a longer earlier list are not
  // read as current. A full list of 8 has no marker.
  if (overlaid < 8) d.overlaid[overlaid].SetEndMarker();

  const std::size_t overlays = std::min<std::size_t>(s.overlays.size(), 8);
  for (std::size_t j = 0; j < overlays; ++j) {
    PutName(d.overlayNames[j], s.overlays[j].name);
    PutParams(d.overlayParams[j], s.overlays[j].params);
  }
  if (overlays < 8) d.overlayNames[overlays][0] = 0;

  const KLineOverlaidStock* first = s.overlaid.empty() ? nullptr : &s.overlaid.front();
  d.overlayFlag = !first || first->ownFlag ? 0 : 1;
  d.overlaySetting2 = first ? first->setting : 1;
  d.overlaySetting = first ? static_cast<std::uint32_t>(first->setting2) : 0;
  d.infoVisible = s.infoPanelVisible ? 1 : 0;
}

// The top row goes into the view's attributes, not the pane's data. ShowViewInPane copies those
// attributes into the history after this call, so the scroll position travels with the history
// entry.
void StoreReport(const ReportPaneState& s, VIEW_ATTR_12& attr, MVCDATA_12& d) {
  attr.topRow = s.topRow;
  const std::size_t tabs = std::min<std::size_t>(s.tabIds.size(), 64);
  d.tabCount = static_cast<std::uint32_t>(tabs);
  for (std::size_t i = 0; i < tabs; ++i) d.tabIds[i] = s.tabIds[i];
  d.currentBlock = s.currentBlock;
  const std::size_t columns = std::min<std::size_t>(s.columns.size(), 64);
  d.columnCount = static_cast<std::uint32_t>(columns);
  for (std::size_t i = 0; i < columns; ++i) d.columns[i] = s.columns[i];
  d.sortColumn = s.sortColumn;
  d.fixedColumns = s.fixedColumns;
}

}  // namespace

// Must run before a pane's view is replaced, because the new view is built on the same data
// record. A pane without a view or a record is left alone.
void TMultiViewMain::StorePaneState(TMultiViewChild* pane) {
  if (!pane || !pane->data) return;
  MVCDATA_12& d = *pane->data;
  switch (pane->ViewKind()) {
    case kViewTrend:
      d.trendIndicatorCount = pane->attributes.indicatorCount;
      if (auto* trend = dynamic_cast<TrendViewOps*>(pane)) d.infoVisible = trend->InfoPanelVisible() ? 1 : 0;
      StoreDisplay(pane->attributes, d);
      break;
    case kViewKLine:
      if (auto* kline = dynamic_cast<KLineStateOps*>(pane)) StoreKLine(kline->KLineState(), d);
      StoreDisplay(pane->attributes, d);
      break;
    case kViewReport:
      if (auto* report = dynamic_cast<ReportStateOps*>(pane)) StoreReport(report->ReportState(), pane->attributes, d);
      break;
    default:
      break;
  }
  // Stored for every kind, also for those that keep nothing else.
  d.linked = pane->linked;
}

}  // namespace zenterm
