#include "onlinetrade/widgets/input_fields.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>

#include "platform/input.h"
#include "platform/vkeys.h"

namespace deltrex {

namespace {

constexpr std::size_t kKeyLength = 32;

// Keys are kept to 32 bytes; a longer key given by an owner is cut the same way, so it still
// names its own entries.
std::string_view CutKey(std::string_view key) { return key.substr(0, kKeyLength); }

bool IsTabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

bool CanTakeFocus(const QWidget* w) {
  return w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus;
}

// Every control of the window in tab order; a control whose focus goes to an inner editor
// stands for both.
std::vector<QWidget*> TabOrderList(QWidget* form) {
  std::vector<QWidget*> out;
  for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
    if (!form->isAncestorOf(w) || w->focusProxy()) continue;
    QWidget* shown = w;
    if (QWidget* p = w->parentWidget(); p && p != form && p->focusProxy() == w) shown = p;
    if (std::find(out.begin(), out.end(), shown) == out.end()) out.push_back(shown);
  }
  return out;
}

constexpr const char* kFieldBoxProperty = "inputFieldBox";

// The panel a field stands on, past any box that holds only the field and its buttons.
QWidget* PanelOf(const QWidget* w) {
  QWidget* p = w->parentWidget();
  while (p && p->property(kFieldBoxProperty).toBool()) p = p->parentWidget();
  return p;
}

int TabIndex(const std::vector<QWidget*>& order, const QWidget* w) {
  auto it = std::find(order.begin(), order.end(), w);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

void FocusControl(QWidget* w) {
  if (w && CanTakeFocus(w)) w->setFocus(Qt::OtherFocusReason);
}

bool IsMemo(const QWidget* w) {
  return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

}  // namespace

InputFieldRegistry::~InputFieldRegistry() {
  for (QWidget* w : hooked_) {
    w->removeEventFilter(this);
    if (w->focusProxy()) w->focusProxy()->removeEventFilter(this);
  }
}

TInputFieldItem* InputFieldRegistry::FindItem(std::string_view formKey, const QWidget* control) {
  formKey = CutKey(formKey);
  for (TInputFieldItem& item : items_)
    if (item.Control == control && item.FormKey == formKey) return &item;
  return nullptr;
}

const TInputFieldItem* InputFieldRegistry::Find(std::string_view formKey, const QWidget* control) const {
  return const_cast<InputFieldRegistry*>(this)->FindItem(formKey, control);
}

void InputFieldRegistry::UnregisterInputFields(std::string_view formKey) {
  formKey = CutKey(formKey);
  std::erase_if(items_, [&](const TInputFieldItem& i) { return i.FormKey == formKey || !i.Control; });
}

void InputFieldRegistry::RegisterInputField(std::string_view formKey, QWidget* control, InputCheck check) {
  if (!control || !IsTabStop(control)) return;
  formKey = CutKey(formKey);
  std::erase_if(items_, [&](const TInputFieldItem& i) { return (i.FormKey == formKey && i.Control == control) || !i.Control; });
  items_.push_back({std::string(formKey), control, true, std::move(check)});
  Hook(control);
}

void InputFieldRegistry::Hook(QWidget* control) {
  if (!hooked_.insert(control).second) return;
  control->installEventFilter(this);
  if (control->focusProxy()) control->focusProxy()->installEventFilter(this);
  connect(control, &QObject::destroyed, this, [this, control] { hooked_.erase(control); });
  auto changed = [this, control] { ChangedEverywhere(control, false); };
  if (auto* e = qobject_cast<QLineEdit*>(control)) connect(e, &QLineEdit::textChanged, this, changed);
  else if (auto* c = qobject_cast<QComboBox*>(control)) {
    auto comboChanged = [this, control] { ChangedEverywhere(control, true); };
    connect(c, &QComboBox::currentIndexChanged, this, comboChanged);
    // Text typed into an editable box is judged when the user leaves it: a check on every key
    // would ask the back end about half a code and open its box in the middle of the typing.
    connect(c, &QComboBox::editTextChanged, this, changed);
  } else if (auto* s = qobject_cast<QSpinBox*>(control)) connect(s, &QSpinBox::valueChanged, this, changed);
  else if (auto* d = qobject_cast<QDoubleSpinBox*>(control)) connect(d, &QDoubleSpinBox::valueChanged, this, changed);
  else if (auto* t = qobject_cast<QDateTimeEdit*>(control)) connect(t, &QDateTimeEdit::dateTimeChanged, this, changed);
  else if (auto* m = qobject_cast<QTextEdit*>(control)) connect(m, &QTextEdit::textChanged, this, changed);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) connect(p, &QPlainTextEdit::textChanged, this, changed);
}

void InputFieldRegistry::ChangedEverywhere(QWidget* control, bool isCombo) {
  std::vector<std::string> keys;
  for (const TInputFieldItem& i : items_)
    if (i.Control == control) keys.push_back(i.FormKey);
  for (const std::string& key : keys) {
    InputFieldChanged(key, control);
    // A combo box's choice is judged at once.
    if (isCombo) CheckInputField(key, control);
  }
}

void InputFieldRegistry::InputFieldChanged(std::string_view formKey, QWidget* control) {
  TInputFieldItem* self = FindItem(formKey, control);
  if (!self) return;
  self->NeedCheck = true;
  std::vector<QWidget*> order = TabOrderList(control->window());
  int at = TabIndex(order, control);
  formKey = CutKey(formKey);
  for (TInputFieldItem& i : items_) {
    if (i.FormKey != formKey || !i.Control || PanelOf(i.Control) != PanelOf(control)) continue;
    if (TabIndex(order, i.Control) > at) i.NeedCheck = true;
  }
}

void InputFieldRegistry::InputFieldChecked(std::string_view formKey, QWidget* combo) {
  if (TInputFieldItem* i = FindItem(formKey, combo)) i->NeedCheck = false;
}

// The owner's routine, when the field is marked; false when it refused (focus put back).
bool InputFieldRegistry::RunCheck(std::string_view formKey, QWidget* control) {
  TInputFieldItem* item = FindItem(formKey, control);
  if (!item || !item->NeedCheck || !IsTabStop(control)) return true;
  bool accept = true;
  if (InputCheck check = item->OnCheck) {
    bool wasChecking = checking_;
    checking_ = true;
    check(control, accept);
    checking_ = wasChecking;
  }
  // The routine may have changed the registry; look the entry up again.
  item = FindItem(formKey, control);
  if (accept) {
    if (item) item->NeedCheck = false;
    return true;
  }
  bool wasChecking = checking_;
  checking_ = true;
  FocusControl(control);
  checking_ = wasChecking;
  return false;
}

void MarkFieldBox(QWidget* box) {
  if (box) box->setProperty(kFieldBoxProperty, true);
}

bool InputFieldRegistry::CheckInputField(std::string_view formKey, QWidget* control) {
  return RunCheck(formKey, control);
}

bool InputFieldRegistry::CheckPriorInputFields(std::string_view formKey, QWidget* entered) {
  if (!entered) return true;
  QWidget* form = entered->window();
  QWidget* first = FindNextTabControl(form, nullptr, true, false);
  for (QWidget* w = first; w && w != entered;) {
    const TInputFieldItem* item = Find(formKey, w);
    if (item && item->NeedCheck && PanelOf(w) == PanelOf(entered) && IsTabStop(w))
      if (!RunCheck(formKey, w)) return false;
    w = FindNextTabControl(form, w, true, false);
    if (w == first) break;   // walked round without meeting the entered control
  }
  return true;
}

QWidget* InputFieldRegistry::FindNextTabControl(QWidget* control, QWidget* current, bool forward, bool tabStopOnly) {
  if (!control) return nullptr;
  std::vector<QWidget*> order = TabOrderList(control->window());
  if (order.empty()) return nullptr;
  const int n = static_cast<int>(order.size());
  int start = TabIndex(order, current);
  if (start < 0) start = forward ? n - 1 : 0;
  int i = start;
  do {
    i = forward ? (i + 1) % n : (i + n - 1) % n;
    QWidget* w = order[i];
    if (CanTakeFocus(w) && (!tabStopOnly || IsTabStop(w))) return w;
  } while (i != start);
  return nullptr;
}

void InputFieldRegistry::InputFieldKeyDown(QWidget* control, int& key, bool shift, bool alt) {
  if (!control || shift || alt) return;
  if (key != plat::VK_RETURN && key != plat::VK_DOWN && key != plat::VK_UP) return;
  if (IsMemo(control) && key == plat::VK_RETURN) return;
  bool forward = key != plat::VK_UP;
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (combo->view() && combo->view()->isVisible()) return;   // the open list has the keys
    FocusControl(FindNextTabControl(control, control, forward, true));
    if (key != plat::VK_RETURN) key = 0;
    return;
  }
  FocusControl(FindNextTabControl(control, control, forward, true));
}

// Text the user typed into an editable combo box is judged once he leaves the box for another
// field of the window, however he leaves it (the prior-field walk does not reach a box that sits
// in another container). A box or menu taking the focus is not leaving.
void InputFieldRegistry::LeftTypedCombo(QWidget* control, Qt::FocusReason reason) {
  auto* combo = qobject_cast<QComboBox*>(control);
  QLineEdit* edit = combo && combo->isEditable() ? combo->lineEdit() : nullptr;
  if (!edit || !edit->isModified() || checking_) return;
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
    return;
  edit->setModified(false);
  std::vector<std::string> keys;
  for (const TInputFieldItem& i : items_)
    if (i.Control == control && i.NeedCheck) keys.push_back(i.FormKey);
  for (const std::string& key : keys)
    if (!CheckInputField(key, control)) break;
}

QWidget* InputFieldRegistry::RegisteredFor(QObject* watched) const {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return nullptr;
  if (hooked_.count(w)) return w;
  // An inner editor that takes the focus for a registered control.
  for (QWidget* h : hooked_)
    if (h->focusProxy() == w) return h;
  return nullptr;
}

bool InputFieldRegistry::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    LeftTypedCombo(RegisteredFor(watched), static_cast<QFocusEvent*>(event)->reason());
    return false;
  }
  if (event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress) return false;
  QWidget* control = RegisteredFor(watched);
  if (!control) return false;
  if (event->type() == QEvent::FocusIn) {
    if (checking_) return false;
    std::vector<std::string> keys;
    for (const TInputFieldItem& i : items_)
      if (i.Control == control) keys.push_back(i.FormKey);
    for (const std::string& key : keys)
      if (!CheckPriorInputFields(key, control)) break;
    return false;
  }
  auto* ke = static_cast<QKeyEvent*>(event);
  int key = plat::detail::VirtualKeyOf(*ke);
  InputFieldKeyDown(control, key, ke->modifiers() & Qt::ShiftModifier, ke->modifiers() & Qt::AltModifier);
  return key == 0;
}

}  // namespace deltrex
