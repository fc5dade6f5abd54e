// Content views by view kind. Each subsystem registers the constructors of its views with the
// shell context; a kind without one has no view in this program, and the page shows the empty
// pane in its place.
#pragma once

#include <functional>
#include <map>

#include "analysis/core/earray.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

class TMultiViewChild;
class TMultiViewMain;
struct SplitNode;

// Builds a view of the kind on the leaf: page, attribute record (may be null: the view's own
// defaults), the pane position's data record and history (null: the view makes its own).
using ViewFactory = std::function<TMultiViewChild*(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                                   EArray<VIEW_ATTR_12>* history, SplitNode* node)>;

class ViewFactories {
 public:
  // An empty factory removes the kind's entry.
  void Register(int kind, ViewFactory factory);
  bool Has(int kind) const;
  // The view, or null when the kind has no constructor.
  TMultiViewChild* Create(int kind, TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                          EArray<VIEW_ATTR_12>* history, SplitNode* node) const;

 private:
  std::map<int, ViewFactory> factories_;
};

}  // namespace zenterm
