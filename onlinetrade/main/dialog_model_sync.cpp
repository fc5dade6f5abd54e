/*
 * Copies values between a dialog's widgets and their ControlState fields, working through the list
 * of bound pairs. Refresh writes the model to the widgets, then greys captions, passes on change
 * marks and carries out a focus request; Take reads the widgets back. Both return at once while
 * refreshing_ is set, so signals raised by a running Refresh can neither start another nor copy
 * half-updated widgets into the model.
 */
#include "onlinetrade/main/dialog_model_sync.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "onlinetrade/main/focus_keys.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/input_fields.h"
#include "platform/text.h"

namespace deltrex {
namespace {

QString Q(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string G(const QString& text) { return plat::Utf8ToGbk(text.toStdString()); }

void ButtonFace(QWidget* w, bool face) {
  QPalette p = w->palette();
  // Base is the palette role that fills entry fields, so this recolours the input area and not the
  // whole widget.
  p.setColor(QPalette::Base, face ? w->palette().color(QPalette::Button) : QColor(Qt::white));
  w->setPalette(p);
}

}  // namespace

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  return ApplyFocusKey(static_cast<QWidget*>(watched), *key);
}

// Null means that this dialog has not bound the field; Refresh then passes over a mark or focus
// request for it.
QWidget* DialogModelSync::Find(ModelField field) const {
  for (const Bound<QWidget>& b : widgets_)
    if (field == ModelField(*b.field)) return b.widget;
  return nullptr;
}

void DialogModelSync::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  for (const Bound<QWidget>& bound : widgets_) {
    QWidget* w = bound.widget;
    const ControlState& c = *bound.field;
    w->setEnabled(c.Enabled);
    ButtonFace(w, c.ButtonFace);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // setText moves the cursor to the end and drops the selection and undo history, so equal
      // text is left alone while the user is typing.
      if (e->text() != Q(c.Text)) e->setText(Q(c.Text));
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
      // Text that is not a number falls back to the field's minimum, and Qt clamps a number
      // outside the field's range.
      s->setValue(static_cast<int>(IntOr(c.Text, s->minimum())));
    } else if (auto* de = qobject_cast<QDateEdit*>(w)) {
      // Text that does not parse as a date leaves the shown date as it was.
      const QDate date = QDate::fromString(QString::fromStdString(TrimText(c.Text)), "yyyyMMdd");
      if (date.isValid()) de->setDate(date);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      b->setText(Q(c.Text));
      b->setChecked(c.Checked);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
      // Only the user changes a choice: a list filled or set from the model must not look
      // changed, or the registry would run its check at once (a side checked with no code).
      const QSignalBlocker quiet(cb);
      // The list is rebuilt only when its count or a text differs. Clearing loses the current
      // choice, so the index is set after this.
      bool same = cb->count() == static_cast<int>(c.Items.size());
      for (int i = 0; same && i < cb->count(); ++i) same = cb->itemText(i) == Q(c.Items[i]);
      if (!same) {
        cb->clear();
        for (const std::string& item : c.Items) cb->addItem(Q(item));
      }
      cb->setCurrentIndex(c.ItemIndex);
    }
  }
  for (const Bound<QLabel>& l : labels_) l.widget->setText(Q(l.field->Text));
  // A field's caption greys with it.
  if (!widgets_.empty())
    for (QLabel* l : widgets_.front().widget->window()->findChildren<QLabel*>())
      if (l->buddy()) l->setEnabled(l->buddy()->isEnabled());
  // Marks for other dialogs stay for their own Refresh; this dialog's marks are erased even when
  // no widget is bound to the field.
  for (auto it = m_.ChangedMarks.begin(); it != m_.ChangedMarks.end();) {
    if (it->first != dialog_) {
      ++it;
      continue;
    }
    if (QWidget* w = Find(it->second)) registry_.InputFieldChanged(key_, w);
    it = m_.ChangedMarks.erase(it);
  }
  // A request is carried out once; after that the focus is the user's, and a new request for the
  // same field moves it again.
  if (QWidget* w = m_.Focused ? Find(m_.Focused) : nullptr; w && w->isEnabled()) {
    // A request for a field that is disabled or not bound here does not get this far and stays in
    // the model for a later Refresh.
    w->setFocus();
    m_.Focused = {};
  }
  refreshing_ = false;
}

void DialogModelSync::Take() {
  if (refreshing_) return;
  for (const Bound<QWidget>& bound : widgets_) {
    QWidget* w = bound.widget;
    ControlState& c = *bound.field;
    // Dates go back as yyyyMMdd, the form Refresh parses. A combo box returns only its index and a
    // check box only its state, so their Text and Items remain as the model set them.
    if (auto* e = qobject_cast<QLineEdit*>(w)) c.Text = G(e->text());
    else if (auto* s = qobject_cast<QSpinBox*>(w)) c.Text = std::to_string(s->value());
    else if (auto* de = qobject_cast<QDateEdit*>(w)) c.Text = de->date().toString("yyyyMMdd").toStdString();
    else if (auto* b = qobject_cast<QCheckBox*>(w)) c.Checked = b->isChecked();
    else if (auto* cb = qobject_cast<QComboBox*>(w)) c.ItemIndex = cb->currentIndex();
  }
}

}  // namespace deltrex
