#include "orderclient/shell/keyboard_box.h"

#include <QMouseEvent>

namespace corvord {

KeyboardPasswordBox::KeyboardPasswordBox(std::string configIni, std::shared_ptr<QPointer<TLayout>> keyboard,
                                         QWidget* parent)
    : TEditBox(parent), configIni_(std::move(configIni)), keyboard_(std::move(keyboard)) {
  setEchoMode(QLineEdit::Password);
  setMaxLength(20);
  SetBtnStyle(TBtnType::btGlyph);
}

TLayout& KeyboardPasswordBox::AttachKeyboard() {
  if (!keyboard_) keyboard_ = std::make_shared<QPointer<TLayout>>();
  if (!*keyboard_) *keyboard_ = new TLayout(window(), KeyLayoutFileName(configIni_));
  TLayout* kb = keyboard_->data();
  kb->SetEditBox(this);
  if (DownBox() != kb) SetDownBox(kb);
  // The keyboard is wider than the box: cut to the box's width, most keys were out of reach.
  Panel().BoxSizeType = TSizeType::stAuto;
  return *kb;
}

void KeyboardPasswordBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && ButtonRect().contains(e->position().toPoint())) {
    // Without a keyboard layout there are no keys to drop down: the box stays a plain password box.
    if (AttachKeyboard().Keys().empty()) {
      e->accept();
      return;
    }
  }
  TEditBox::mousePressEvent(e);
}

}  // namespace corvord
