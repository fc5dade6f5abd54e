// Keeps the widgets of a modal order dialog and the model fields they stand for in
// step: Refresh copies the model to the widgets (texts, lists, enabled state, the button-face
// colour of a locked field), hands the fields the checks marked to the input-field registry and
// moves the focus the checks asked for; Take copies what the user typed back into the model.
#pragma once

#include <string>
#include <vector>

#include "onlinetrade/protocol/page_controls.h"
#include "onlinetrade/protocol/trade_views.h"

#include <QObject>

class QLabel;
class QWidget;

namespace deltrex {

struct SessionModel;
class InputFieldRegistry;

// Spin fields keep Up and Down for their values; only Enter moves the focus on.
class EnterMovesFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class DialogModelSync {
 public:
  // `key` is the dialog's key in the input-field registry.
  DialogModelSync(SessionModel& model, InputFieldRegistry& registry, std::string key, TradeDialog dialog)
      : m_(model), registry_(registry), key_(std::move(key)), dialog_(dialog) {}

  // Line edits, combo boxes, spin boxes, date edits and check boxes, each with its model field,
  // which the focus and the field marks know the control by.
  void Add(ControlState& field, QWidget* widget) { widgets_.push_back({widget, &field}); }
  void AddLabel(ControlState& field, QLabel* label) { labels_.push_back({label, &field}); }
  QWidget* Find(ModelField field) const;

  void Refresh();
  void Take();

 private:
  SessionModel& m_;
  InputFieldRegistry& registry_;
  const std::string key_;
  const TradeDialog dialog_;
  template <class W>
  struct Bound {
    W* widget;
    ControlState* field;
  };

  std::vector<Bound<QWidget>> widgets_;
  std::vector<Bound<QLabel>> labels_;
  bool refreshing_ = false;
};

}  // namespace deltrex
