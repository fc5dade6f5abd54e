// How the frame's handlers walk the panes of the current page and reach the views on them.
#pragma once

#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"

namespace zenterm {

// The view's operations of that kind, or null.
template <typename Ops>
Ops* OpsOf(TMultiViewChild& pane) {
  return dynamic_cast<Ops*>(&pane);
}

inline bool IsChartPane(const TMultiViewChild& pane) {
  return pane.ViewKind() == kViewTrend || pane.ViewKind() == kViewKLine;
}

inline STKPTR PaneStock(const TMultiViewChild& pane) { return pane.attributes.stock.Get(); }

// The page's panes from the last to the first.
template <typename Fn>
void ForEachPaneOf(TMultiViewMain* page, Fn fn) {
  if (!page) return;
  // A view command may close panes: the count is checked again at every step.
  for (int i = page->panes.GetCount() - 1; i >= 0; --i) {
    if (i >= page->panes.GetCount()) continue;
    if (TMultiViewChild* pane = page->panes.GetAt(i)) fn(*pane);
  }
}

template <typename Fn>
void TMFrame::ForEachPane(Fn fn) {
  ForEachPaneOf(page_, fn);
}

}  // namespace zenterm
