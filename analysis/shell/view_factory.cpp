#include "analysis/shell/view_factory.h"

#include <map>

namespace zenterm {

namespace {

std::map<int, ViewFactory>& Factories() {
  static std::map<int, ViewFactory> factories;
  return factories;
}

}  // namespace

void RegisterViewFactory(int kind, ViewFactory factory) {
  if (factory) {
    Factories()[kind] = std::move(factory);
  } else {
    Factories().erase(kind);
  }
}

bool HasViewFactory(int kind) { return Factories().count(kind) != 0; }

TMultiViewChild* CreateContentView(int kind, TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                   EArray<VIEW_ATTR_12>* history, SplitNode* node) {
  auto it = Factories().find(kind);
  return it == Factories().end() ? nullptr : it->second(page, attr, data, history, node);
}

}  // namespace zenterm
