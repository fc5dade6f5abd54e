/*
 * Translates Enter, Up and Down into the virtual-key codes the input-field registry works with and
 * lets the registry move the focus. MoveFocusOnKeys installs a filter on the fields; the filter
 * gives their key presses to ApplyFocusKey, whose true result keeps the event from the widget.
 */
#include "onlinetrade/main/focus_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "onlinetrade/widgets/input_fields.h"
#include "platform/vkeys.h"

namespace deltrex {
namespace {

class FocusKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
      return ApplyFocusKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
    return false;
  }
};

}  // namespace

bool ApplyFocusKey(QWidget* control, const QKeyEvent& key) {
  int vk = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ? plat::VK_RETURN
           : key.key() == Qt::Key_Up                                 ? plat::VK_UP
           : key.key() == Qt::Key_Down                               ? plat::VK_DOWN
                                                                     : 0;
  if (vk == 0) return false;
  const bool shift = key.modifiers() & Qt::ShiftModifier, alt = key.modifiers() & Qt::AltModifier;
  // Remembered before the call, because a changed focus widget is one of the two signs that the
  // key was used up.
  QWidget* before = QApplication::focusWidget();
  InputFieldRegistry::InputFieldKeyDown(control, vk, shift, alt);
  // A key that moved the focus goes no further: Enter never reaches the form's default button.
  return vk == 0 || QApplication::focusWidget() != before;
}

void MoveFocusOnKeys(QObject* owner, std::initializer_list<QWidget*> fields) {
  // One filter serves all the fields; as a child of the owner, it is deleted with it.
  auto* filter = new FocusKeyFilter(owner);
  for (QWidget* w : fields) w->installEventFilter(filter);
}

}  // namespace deltrex
