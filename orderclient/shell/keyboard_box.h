// The password box of the login side: the kit's edit box whose button drops down the on-screen
// keyboard, made on the first press from the layout Config.ini names. Several boxes of one
// window may share the keyboard; it types into the box it was last dropped from.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "orderclient/share/onscreen_keyboard.h"
#include "orderclient/share/own_edits.h"

namespace corvord {

class KeyboardPasswordBox : public TEditBox {
 public:
  // keyboard: where the window keeps its one keyboard (made on the first use by any box).
  KeyboardPasswordBox(std::string configIni, std::shared_ptr<QPointer<TLayout>> keyboard, QWidget* parent = nullptr);
  TLayout* Keyboard() const { return keyboard_ ? keyboard_->data() : nullptr; }
  // Makes the keyboard when there is none and points it at this box.
  TLayout& AttachKeyboard();

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  std::string configIni_;
  std::shared_ptr<QPointer<TLayout>> keyboard_;
};

}  // namespace corvord
