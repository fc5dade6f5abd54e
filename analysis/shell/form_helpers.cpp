/*
 * Builds form controls as children of a given parent and ties labels, windows and input limits to
 * them. The Make functions create and place one control each and return it for further wiring.
 * FollowField copies a field's present state to its label and leaves a LabelFollower behind to
 * pass on later changes.
 */
#include "analysis/shell/form_helpers.h"

#include <QEvent>
#include <algorithm>
#include <QIntValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "platform/msgwindow.h"

namespace zenterm {

QLabel* MakeLabel(QWidget* parent, std::string_view text, int x, int y, int w, int h) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(x, y, w, h);
  return label;
}

TXPButton* MakeButton(QWidget* parent, std::string_view caption, int x, int y, int w, int h,
                      std::function<void()> onClick) {
  auto* button = new TXPButton(parent);
  button->SetCaption(caption);
  button->SetBounds(x, y, w, h);
  // The wrapper drops the sender argument that OnClick passes, so callers can give a plain
  // function.
  if (onClick) button->OnClick = [onClick = std::move(onClick)](TObject*) { onClick(); };
  return button;
}

TXPCheckBox* MakeCheckBox(QWidget* parent, std::string_view caption, int x, int y, int w, int h) {
  auto* box = new TXPCheckBox(parent);
  box->SetCaption(caption);
  box->SetBounds(x, y, w, h);
  return box;
}

TXPRadioButton* MakeRadioButton(QWidget* parent, std::string_view caption, int x, int y, int w, int h) {
  auto* button = new TXPRadioButton(parent);
  button->SetCaption(caption);
  button->SetBounds(x, y, w, h);
  return button;
}

TXPEdit* MakeEdit(QWidget* parent, int x, int y, int w, int h, int maxLength, bool password) {
  auto* edit = new TXPEdit(parent);
  edit->SetBounds(x, y, w, h);
  if (maxLength > 0) edit->SetMaxLength(maxLength);
  if (password) edit->SetPasswordChar('*');
  return edit;
}

namespace {

// Event filter owned by the label, so it goes when the label does and label_ cannot outlive its
// target.
class LabelFollower : public QObject {
 public:
  LabelFollower(QLabel* label, QWidget* field) : QObject(label), label_(label) { field->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* field = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::ShowToParent:
      // isHidden() tells the field's own state; isVisible() would also be false while the whole
      // form is closed, hiding the label wrongly.
      case QEvent::HideToParent: label_->setVisible(!field->isHidden()); break;
      case QEvent::EnabledChange: label_->setEnabled(field->isEnabled()); break;
      default: break;
    }
    // False lets the field handle the event itself.
    return false;
  }

 private:
  QLabel* label_;
};

}  // namespace

void FollowField(QLabel* label, QWidget* field) {
  label->setBuddy(field);
  label->setEnabled(field->isEnabled());
  // Qt counts a child never yet shown as hidden, so the attribute test picks out fields on which
  // show or hide was called.
  if (field->isHidden() && field->testAttribute(Qt::WA_WState_ExplicitShowHide)) label->hide();
  new LabelFollower(label, field);
}

void PlaceOverOwner(QWidget& window, const QWidget& owner) {
  // Placed at the size it will show with.
  window.ensurePolished();
  if (QLayout* layout = window.layout()) layout->activate();
  const QWidget& top = *owner.window();
  const QRect area = top.geometry();   // a window's geometry is on the screen
  const QSize size = window.frameGeometry().size();
  QRect placed(QPoint(0, 0), size);
  placed.moveCenter(area.center());
  // The outer max wins when the window is too wide: with an owner from 100 to 899 and a width of
  // 1000, the limit is -100 and the left edge stays at 100. The + 1 is there because QRect's
  // right() is left + width - 1.
  placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - size.width())));
  placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - size.height())));
  window.move(placed.topLeft());
}

// An empty text counts as unfinished, not invalid, so the field can still be read back empty.
void AcceptPortOnly(TXPEdit* edit) { edit->Editor()->setValidator(new QIntValidator(0, 65535, edit->Editor())); }

plat::HWND FormHandle(QWidget* form) { return plat::HandleOf(form); }

}  // namespace zenterm
