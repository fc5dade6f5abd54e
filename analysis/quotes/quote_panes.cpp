/*
 * Resolves a pane anew on each call: the callback gives the page shown now and its panes are
 * searched, so no pane pointer is kept between a request and its answer. Without a callback or a
 * page the lookups give null or 0 and the repaint calls do nothing.
 */
#include "analysis/quotes/quote_panes.h"

#include "analysis/quotes/notes.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"

namespace zenterm {

QuotePaneServices::QuotePaneServices(std::function<TMultiViewMain*()> currentPage)
    : currentPage_(std::move(currentPage)) {}

TMultiViewChild* QuotePaneServices::FindPane(std::uint32_t paneId) const {
  TMultiViewMain* page = currentPage_ ? currentPage_() : nullptr;
  if (!page) return nullptr;
  for (int i = page->panes.GetCount() - 1; i >= 0; --i) {
    TMultiViewChild* pane = page->panes.GetAt(i);
    if (pane && pane->paneId == paneId) return pane;
  }
  return nullptr;
}

plat::HWND QuotePaneServices::FindPaneWindow(std::uint32_t paneId) {
  TMultiViewChild* pane = FindPane(paneId);
  return pane ? pane->Handle() : 0;
}

void QuotePaneServices::RepaintSpeedColumn(std::uint32_t paneId) {
  TMultiViewChild* pane = FindPane(paneId);
  // A report pane that does not implement SpeedColumnOps is passed over as well, since the cast
  // then gives null.
  if (!pane || pane->ViewKind() != kViewReport) return;
  if (auto* list = dynamic_cast<SpeedColumnOps*>(pane)) list->RepaintSpeedColumn();
}

void QuotePaneServices::ShowNoteAgain(const char key[16]) {
  TMultiViewMain* page = currentPage_ ? currentPage_() : nullptr;
  if (!page) return;
  for (int i = 0; i < page->panes.GetCount(); ++i) {
    if (auto* notes = dynamic_cast<TZQNote*>(page->panes.GetAt(i))) notes->ShowNoteAgain(key);
  }
}

}  // namespace zenterm
