/*
 * Gives content views their common start and end: shared fonts made anew on construction,
 * attributes taken over, a neutral answer to view commands, and freeing on close.
 */
#include "analysis/shell/child_view.h"

#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

TChildView::TChildView(PaneOwner page, VIEW_ATTR_12*, MVCDATA_12* paneData, EArray<VIEW_ATTR_12>* paneHistory,
                       SplitNode* node)
    : TMultiViewChild(page, paneData, paneHistory, node) {
  fontStep = 1;
  Shell().viewFonts.Recreate(Shell().App().Settings());
  RemovePopupMenu();
}

int TChildView::ViewCommand(int, STKPTR, int, std::intptr_t) { return 0; }

void TChildView::UpdateHotkeyCaptions() { TMultiViewChild::UpdateHotkeyCaptions(); }

void TChildView::FormClose(CloseAction& action) {
  TMultiViewChild::FormClose(action);
  // Set after the base call so that it wins over the base's choice.
  action = CloseAction::caFree;
}

void TChildView::AdoptAttributes(const VIEW_ATTR_12* attr, int kind) {
  if (attr) {
    attributes = *attr;
  } else {
    InitViewAttr(Shell(), kind, &attributes);
  }
}

}  // namespace zenterm
