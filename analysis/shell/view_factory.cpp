/*
 * Keeps at most one view constructor per kind in a map, where a later registration replaces the
 * earlier one, and builds views by passing the arguments through unchanged.
 */
#include "analysis/shell/view_factory.h"

namespace zenterm {

void ViewFactories::Register(int kind, ViewFactory factory) {
  if (factory) {
    factories_[kind] = std::move(factory);
  } else {
    factories_.erase(kind);
  }
}

bool ViewFactories::Has(int kind) const { return factories_.count(kind) != 0; }

TMultiViewChild* ViewFactories::Create(int kind, TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                       EArray<VIEW_ATTR_12>* history, SplitNode* node) const {
  auto it = factories_.find(kind);
  // Calling an empty std::function would throw; Register stores none, so a found entry can be
  // called.
  return it == factories_.end() ? nullptr : it->second(page, attr, data, history, node);
}

}  // namespace zenterm
