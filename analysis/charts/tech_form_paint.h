// What the K-line view's files share beside its parts: the view's geometry as the layout helpers
// see it, the quote panel beside the chart, the indicators' calculation, the series of an
// overlay, the hover tooltip and the bar table. GUI thread.
#pragma once

#include "analysis/charts/kline_layout.h"
#include "analysis/charts/tech_form.h"

namespace zenterm {

// The quote panel beside the chart.
QuotePanelPlace QuotePanelOf(const TTechForm& view);
// The view prints (no smoothing) or asks for a new picture after printing.
bool ViewPrinting(const TTechForm& view);

KLineColumns ColumnsOf(const TTechForm& view);
KLineSlots SlotsOf(const TTechForm& view);

// The indicator over the view's own bars (follow: the chain behind it too), and an overlay's
// indicator over its instrument's bars.
void CalcOwnIndex(const TTechForm& view, CZkIndex& index, bool follow, bool incremental);
void CalcOverlayIndex(const TTechForm& view, COverlappedStock& node, bool incremental);
// The information-mine record around the bar opened; false when there is none.
bool OpenInfoMineAt(const TTechForm& view, int bar);

// Removes the view as subscriber of the node's and every later node's series.
void DetachOverlaySeries(const TTechForm& view, COverlappedStock* node);
// Remembers the first visible slot's time, reloads the bars and keeps that slot in view.
void ReloadBarsKeepingView(TTechForm& view);
// The hover tooltip of the charts hidden.
void HideKLineHoverTip(const TTechForm& view);
// The pointer resting on the chart once it was armed: the ex-rights or information-mine details
// of the slots under it, else the name of the self-drawn line under it, in the frame's tooltip.
void OnKLineHover(TTechForm& view, plat::LPARAM lParam);
// The frame asked to subscribe the pages' instruments anew.
void PostSubscribe(const TTechForm& view);

// The page's constructor of a K-line pane, over the library the program set.
TMultiViewChild* CreateKLineView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                 EArray<VIEW_ATTR_12>* history, SplitNode* node);

// Applies the pane ratios to the chart rectangle.
void LayoutPaneRects(TTechForm& view);

// The user's parameters of the view's period for index, its calculation over the view's bars
// when asked, then the default colours of chain (when given) from palette index 3.
void RecomputePaneIndex(TTechForm& view, CZkIndex& index, CZkIndex* chain, bool recalculate);
// The previous or next sub-chart indicator of the library into the selected sub pane (nothing
// with fewer than two panes).
void SelectPrevSubIndex(TTechForm& view);
void SelectNextSubIndex(TTechForm& view);
// The pane count becomes count (1..6): removed panes lose their lines and indicators, new pane j
// gets defaultNames[j] (GBK; may be null) from the library; the default ratios; repainted.
void ChangeKLinePaneCount(TTechForm& view, int count, const char* const* defaultNames);

class TDrawGrid;
struct UtilSettings;
// The information grid of the view's window; made hidden when create is set and it is missing.
TDrawGrid* InfoGridOf(TTechForm& view, bool create);
// The table's theme colours: COLOR01 behind the cells, COLOR34 for its fixed row.
void ApplyInfoGridColors(const UtilSettings& theme, TDrawGrid& grid);
// The table grown with the bars while it is shown (its last row selected); a pane restored with
// its table opens on it.
void RefreshInfoGrid(TTechForm& view);
// Shows the bars as the table instead of the chart (rows at least bars + 1, the last selected,
// focused), or hides it again with 2 rows and repaints the chart.
void ShowInfoGrid(TTechForm& view, bool show);
// The table over the chart rectangle, the client's full height.
void PlaceInfoGrid(TTechForm& view);

}  // namespace zenterm
