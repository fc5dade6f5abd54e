// The widgets a view made for fields of the model, so that the model's request to focus one of
// those fields lands on its widget.
#pragma once

#include <QWidget>

#include <utility>
#include <vector>

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

class FocusTargets {
 public:
  void Add(ModelField field, QWidget* widget) { targets_.emplace_back(field, widget); }
  QWidget* WidgetOf(ModelField field) const {
    for (const auto& [f, w] : targets_)
      if (f == field) return w;
    return nullptr;
  }
  // A request for one of these fields is carried out once, when its widget is on screen; after
  // that the focus is the user's (the window refreshes five times a second).
  void Apply(ModelField& request) const {
    QWidget* w = request ? WidgetOf(request) : nullptr;
    if (!w || !w->isVisible()) return;
    if (w->isEnabled()) w->setFocus();
    request = {};
  }

 private:
  std::vector<std::pair<ModelField, QWidget*>> targets_;
};

}  // namespace deltrex
