// The password-change window: the trading password on the server, or the key's PIN in a
// certificate session. The server's answer comes later through the engine's message window.
#pragma once

#include <QDialog>

#include <memory>

#include "orderclient/shell/keyboard_box.h"
#include "orderclient/shell/shell_engine.h"

class QLabel;
class QPushButton;

namespace corvord {

class TChangePass_Form : public QDialog, public PasswordChangeWindow {
 public:
  TChangePass_Form(ShellEngine& engine, bool certificateSession, QWidget* parent = nullptr);
  ~TChangePass_Form() override;

  void SetErrorText(const std::string& text) override;
  void PasswordChanged() override;
  std::string ErrorText() const;

  void Epassword2Change();
  void Button1Click();
  // The strength picture as drawn last (null when the new password is empty).
  const QImage& StrengthPicture() const { return strength_; }

  KeyboardPasswordBox *Epassword1, *Epassword2, *Epassword3;
  QLabel* imgPswPower;
  QLabel* Label1;
  QPushButton *Button1, *Button2;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  ShellEngine& engine_;
  bool certificate_;
  QImage strength_;
  std::shared_ptr<QPointer<TLayout>> keyboard_;
};

}  // namespace corvord
