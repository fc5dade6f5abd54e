// The base of every content view of a page (quote list, F10 text, news, ranking, notes and the
// chart base). The derived views' constructors call it first with the arguments they received.
#pragma once

#include <cstdint>

#include "analysis/shell/multi_view_child.h"

namespace zenterm {

class TChildView : public TMultiViewChild {
 public:
  // attr is not used here but by the derived views.
  TChildView(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
             SplitNode* node);

  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void UpdateHotkeyCaptions() override;

  // The text views move it within 0..10 on view command 15 and size their fonts base + step - 1.
  std::int32_t fontStep = 1;

 protected:
  // The view's attributes: the page's record when it gives one, else the defaults of the kind.
  void AdoptAttributes(const VIEW_ATTR_12* attr, int kind);
  void FormClose(CloseAction& action) override;
};

}  // namespace zenterm
