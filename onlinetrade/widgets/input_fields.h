// Deltrex's input-field registry: tickets and dialogs register their fields under a form key,
// each with the owner's check routine. A changed field (and every later field of its panel) is
// marked; entering a later field checks the marked ones before it in tab order, and the first
// that refuses keeps the focus. Enter and the arrow keys move between fields. The registry
// judges no content itself. The program owns one registry and hands it to its forms; it hooks
// the fields through an event filter and their change signals. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace deltrex {

// The owner's check: shows its own message and sets accept to false to refuse.
using InputCheck = std::function<void(QWidget* sender, bool& accept)>;

// A box that only holds one field with its buttons (an edit with its up-down arrows): the field
// counts as standing on the box's own panel, beside the fields around the box.
void MarkFieldBox(QWidget* box);

struct TInputFieldItem {
  std::string FormKey;   // at most 32 bytes
  QPointer<QWidget> Control;
  bool NeedCheck = true;
  InputCheck OnCheck;
};

class InputFieldRegistry : public QObject {
 public:
  InputFieldRegistry() = default;
  ~InputFieldRegistry() override;

  void UnregisterInputFields(std::string_view formKey);
  // Only a control that is a tab stop is registered; one entry per key and control.
  void RegisterInputField(std::string_view formKey, QWidget* control, InputCheck check);
  void InputFieldChanged(std::string_view formKey, QWidget* control);
  void InputFieldChecked(std::string_view formKey, QWidget* combo);
  bool CheckInputField(std::string_view formKey, QWidget* control);
  bool CheckPriorInputFields(std::string_view formKey, QWidget* entered);

  // Focus movement by Enter, Down and Up; key becomes 0 when consumed.
  static void InputFieldKeyDown(QWidget* control, int& key, bool shift, bool alt);
  // The next control of the control's form in tab order from `current` (none: from the end
  // walking forward, from the start walking backward), wrapping; nullptr when none qualifies.
  static QWidget* FindNextTabControl(QWidget* control, QWidget* current, bool forward, bool tabStopOnly);

  const TInputFieldItem* Find(std::string_view formKey, const QWidget* control) const;
  std::size_t Count() const { return items_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TInputFieldItem* FindItem(std::string_view formKey, const QWidget* control);
  void Hook(QWidget* control);
  void ChangedEverywhere(QWidget* control, bool isCombo);
  bool RunCheck(std::string_view formKey, QWidget* control);
  QWidget* RegisteredFor(QObject* watched) const;
  void LeftTypedCombo(QWidget* control, Qt::FocusReason reason);

  std::vector<TInputFieldItem> items_;
  std::set<QWidget*> hooked_;
  bool checking_ = false;   // a check moving the focus does not start another walk
};

}  // namespace deltrex
