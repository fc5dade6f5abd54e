// Replacing the content of a pane, its history of earlier contents, the back command, and the
// page's lookups of panes by kind and of linked panes.
#include <vector>

#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/view_factory.h"
#include "analysis/shell/view_services.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

constexpr int kHistoryCap = 20;
constexpr int kHistoryDrop = 5;

// The kinds that carry a row list from one view to the next; ShowInLinkedPanes also limits itself
// to them.
bool SteppingKind(int kind) { return kind == kViewTrend || kind == kViewKLine || kind == kViewF10; }

bool TickMode(const VIEW_ATTR_12& attr) { return (attr.viewFlags & kViewFlagTickChart) != 0; }

// The newest history entry of the kind, when there is one.
bool NewestOfKind(const EArray<VIEW_ATTR_12>& history, int kind, VIEW_ATTR_12& out) {
  // Searching from the end finds the latest entry. The caller gets a copy, which stays valid when
  // the switch later edits the history.
  for (int i = history.GetCount() - 1; i >= 0; --i) {
    if (history.GetData()[i].kind == kind) {
      out = history.GetAt(i);
      return true;
    }
  }
  return false;
}

// At most one entry per kind (trends per mode) after every change, never more than 20.
void Remember(EArray<VIEW_ATTR_12>& history, const VIEW_ATTR_12& left) {
  for (int i = history.GetCount() - 1; i >= 0; --i) {
    const VIEW_ATTR_12& e = history.GetData()[i];
    // A minute trend and a tick trend count as different contents, so each keeps its own entry.
    // One removal is enough, as no second match can exist.
    if (e.kind == left.kind && (left.kind != kViewTrend || TickMode(e) == TickMode(left))) {
      history.RemoveAt(i, 1);
      break;
    }
  }
  // Runs after the duplicate is gone. A history still holding 20 entries loses its 5 oldest and
  // ends at 16 with the new one.
  if (history.GetCount() >= kHistoryCap) history.RemoveAt(0, kHistoryDrop);
  history.Add(left);
}

}  // namespace

// Builds the new view on the old one's data and history, puts it into the leaf and only then
// closes the old view. After a non-null return the caller's pointer to the old pane must not be
// used; on null the old view stays in place.
TMultiViewChild* TMultiViewMain::ShowViewInPane(SplitNode* leaf, VIEW_ATTR_12* attr, int store) {
  PageFrame* frame = shell_.pageFrame;
  TMultiViewChild* old = PaneOf(leaf);
  if (!old || !attr) {
    if (frame) frame->ActivateFrame();
    return nullptr;
  }
  if (store) StorePaneState(old);
  // The reference is taken before the view is built; a failed Create gives it back.
  RowList* list = SteppingKind(attr->kind) ? shell_.rowLists.Of(attr->rowList) : nullptr;
  AddRowListRef(list);

  // A kind this program has no view for shows the quote list, and without one the empty pane.
  const bool known = IsKnownViewKind(attr->kind);
  const int kind = known ? static_cast<int>(attr->kind) : kViewReport;
  TMultiViewChild* view = nullptr;
  if (shell_.views.Has(kind)) {
    // The record of an unknown kind does not describe a quote list, so the view gets null instead.
    view = shell_.views.Create(kind, this, known ? attr : nullptr, old->data, old->history, leaf);
    if (!view) {
      ReleaseRowList(list);
      if (frame) frame->ActivateFrame();
      return nullptr;
    }
  } else {
    view = new TMultiViewChild(this, old->data, old->history, leaf);
  }

  view->linked = old->linked;
  view->paneId = old->paneId;
  leaf->pane = view;
  if (old == activePane) view->Activate();
  // The zoom moves to the new view, whose command box must then offer restore instead of zoom.
  // This needs a layout of the whole page; otherwise laying out the one leaf is enough.
  if (old->zoomed) {
    old->zoomed = 0;
    zoomedPane = view;
    view->zoomed = 1;
    if (view->cmdBox) view->cmdBox->SwapCode(kCmdZoom, kCmdRestore);
    LayoutPage();
  } else {
    tree_.LayoutNode(leaf, true, true);
  }
  // SendMessage returns only after the close has been handled. The old object must outlive it,
  // because its attributes are copied into the history before DiscardPane.
  plat::SendMessage(old->Handle(), plat::WM_CLOSE, 0, 0);
  Remember(*view->history, old->attributes);
  DiscardPane(old);
  if (frame) frame->ActivateFrame();
  return view;
}

void TMultiViewMain::GoBack(TMultiViewChild* pane) {
  if (!pane || !pane->splitNode) return;
  EArray<VIEW_ATTR_12>* history = pane->history;
  VIEW_ATTR_12 record;
  int dropped = 1;
  if (history->GetCount() > 0) {
    record = history->GetLast();
    // Within the same market the quote list comes back on the stock shown now, not on the one it
    // was left with.
    if (record.kind == kViewReport && record.stock.market == pane->attributes.stock.market) {
      record.stock = pane->attributes.stock;
    }
    if (SteppingKind(record.kind) && SteppingKind(pane->ViewKind())) {
      // The new view's reference is added when it is built; the list stays with the current
      // view until that closes.
      if (auto* holder = dynamic_cast<RowListOps*>(pane)) {
        RowList* list = holder->HeldRowList();
        record.rowList = list ? list->handle : 0;
        record.rowListPos = holder->RowListPosition();
      }
    }
    // The switch appends the view being left, so two entries go: that one and the one returned to.
    // From a trend, [report, K-line] becomes [report, K-line, trend] and then [report]. With an
    // empty history only the appended entry is dropped.
    dropped = 2;
  } else {
    // Without a history the quote list is the last step back, so from there nothing happens.
    if (pane->ViewKind() == kViewReport) return;
    InitViewAttr(shell_, kViewReport, &record);
    record.stock = pane->attributes.stock;
  }
  if (TMultiViewChild* view = ShowViewInPane(pane->splitNode, &record, 1)) view->history->RemoveLast(dropped);
}

// The active pane wins when it fits; otherwise the first match in page order. Unless any is set,
// only linked panes count.
TMultiViewChild* TMultiViewMain::FindPane(std::int16_t kind, bool any) {
  auto fits = [&](const TMultiViewChild* p) { return p->ViewKind() == kind && (any || p->linked); };
  if (activePane && fits(activePane)) return activePane;
  for (int i = 0; i < panes.GetCount(); ++i) {
    if (fits(panes.GetAt(i))) return panes.GetAt(i);
  }
  return nullptr;
}

int TMultiViewMain::ShowInLinkedPanes(VIEW_ATTR_12* attr, bool zoom) {
  // A command may change the page's panes, so the loop walks a copy and HasPane skips those that
  // have gone before they are touched.
  std::vector<TMultiViewChild*> snapshot(panes.GetData(), panes.GetData() + panes.GetCount());
  int result = 0;
  bool zoomPosted = false;
  for (TMultiViewChild* pane : snapshot) {
    if (!HasPane(pane) || !SteppingKind(pane->ViewKind()) || !pane->linked) continue;
    AddRowListRef(shell_.rowLists.Of(attr->rowList));
    // Read before the command, since the pane may be different or gone afterwards.
    const int kind = pane->ViewKind();
    pane->ViewCommand(kCmdShowStock, attr->stock.Get(), static_cast<int>(attr->currentBlock),
                      reinterpret_cast<std::intptr_t>(attr));
    // Only one pane can be zoomed, so the request is posted for the first suitable one and not
    // repeated.
    if (zoom && !zoomPosted && pane != zoomedPane) {
      plat::PostMessage(Handle(), WM_PANE_ZOOM, 0, reinterpret_cast<plat::LPARAM>(pane));
      zoomPosted = true;
    }
    // The last pane served decides the result: a K-line followed by an F10 pane gives 0, as does a
    // page with no suitable pane.
    result = kind != kViewF10 ? 1 : 0;
  }
  return result;
}

// msg must lie between WM_PANE_SHOW and WM_PANE_SHOW + 5, since its offset indexes the table
// unchecked. Offsets 1 and 2 both mean a trend, in tick and in minute mode.
void TMultiViewMain::ShowPaneContent(plat::UINT msg, plat::WPARAM wParam, TMultiViewChild* pane) {
  static constexpr int kKinds[6] = {kViewReport, kViewTrend, kViewTrend, kViewKLine, kViewF10, kViewNews};
  const int asked = kKinds[msg - WM_PANE_SHOW];
  const bool wantTick = msg == WM_PANE_SHOW + 1;
  const bool wantMinute = msg == WM_PANE_SHOW + 2;
  // A trend already on show is switched in place, and only when its mode differs, so no history
  // entry is added.
  if ((wantTick || wantMinute) && pane->ViewKind() == kViewTrend) {
    if (wantTick != TickMode(pane->attributes)) {
      if (auto* trend = dynamic_cast<TrendViewOps*>(pane)) trend->ToggleTickChart();
    }
    return;
  }
  if (pane->ViewKind() == asked) return;
  VIEW_ATTR_12 record;
  if (!NewestOfKind(*pane->history, asked, record)) InitViewAttr(shell_, asked, &record);
  // An empty pane has no stock to hand on, so the record keeps its own.
  if (pane->ViewKind() != kViewEmpty) {
    record.stock = pane->attributes.stock;
    record.currentBlock = pane->attributes.currentBlock;
  }
  TMultiViewChild* view = ShowViewInPane(pane->splitNode, &record, 1);
  if (!view || view->ViewKind() != kViewTrend) return;
  const bool tick = TickMode(view->attributes);
  // The history may have supplied a trend in the other mode. The same message is posted for the
  // new view, where the in-place branch above can switch it.
  if ((wantMinute && tick) || (wantTick && !tick)) {
    plat::PostMessage(Handle(), msg, wParam, reinterpret_cast<plat::LPARAM>(view));
  }
  if (wantMinute && wParam != 0) {
    if (auto* trend = dynamic_cast<TrendViewOps*>(view)) trend->ShowHistoryDay(static_cast<std::uint32_t>(wParam));
  }
}

void TMultiViewMain::StepChart(TMultiViewChild* pane, bool right) {
  if (!pane->IsChartKind()) return;
  if (auto* chart = dynamic_cast<ChartKeyOps*>(pane)) chart->FormKeyDown(right ? plat::VK_RIGHT : plat::VK_LEFT, kShiftKey);
}

}  // namespace zenterm
