/*
 * Lets the user change the trading password or, in a certificate session, the key's PIN.
 * Button1Click checks the three entries locally, then either changes the PIN on the spot or sends
 * a trade package. In the second case the window stays open, registered with the engine, until
 * PasswordChanged closes it or SetErrorText shows a refusal.
 */
#include "orderclient/shell/change_pass_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/trading_records.h"
#include "orderclient/shell/password_pictures.h"

namespace corvord {

namespace {
std::string S(const QString& s) { return s.toStdString(); }
// Red sits in the low byte here (255 is 0x0000FF, 65280 is 0x00FF00), the reverse of Qt's 0xRRGGBB
// order.
constexpr std::uint32_t kRed = 255, kLime = 65280;
}  // namespace

TChangePass_Form::TChangePass_Form(ShellEngine& engine, bool certificateSession, QWidget* parent)
    : QDialog(parent), engine_(engine), certificate_(certificateSession),
      keyboard_(std::make_shared<QPointer<TLayout>>()) {
  setWindowTitle(certificate_ ? "更改EKey私钥密码" : "更改交易密码");
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(13);
  setFont(f);
  const std::string ini = engine.ConfigFile();
  // All three boxes share one keyboard slot, which the destructor empties.
  Epassword1 = new KeyboardPasswordBox(ini, keyboard_);
  Epassword2 = new KeyboardPasswordBox(ini, keyboard_);
  Epassword3 = new KeyboardPasswordBox(ini, keyboard_);
  imgPswPower = new QLabel;
  imgPswPower->setFixedSize(193, 18);
  imgPswPower->setScaledContents(true);
  Label1 = new QLabel;
  Label1->setStyleSheet("color: red");
  Button1 = new QPushButton("确定");
  Button1->setDefault(true);
  Button2 = new QPushButton("取消");
  auto* group = new QGroupBox;
  auto* g = new QGridLayout(group);
  g->addWidget(new QLabel("当前密码:"), 0, 0);
  g->addWidget(Epassword1, 0, 1);
  g->addWidget(new QLabel("新设密码:"), 1, 0);
  g->addWidget(Epassword2, 1, 1);
  g->addWidget(new QLabel("确认密码:"), 2, 0);
  g->addWidget(Epassword3, 2, 1);
  g->addWidget(new QLabel("密码强度:"), 3, 0);
  g->addWidget(imgPswPower, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(Label1);
  layout->addLayout(buttons);
  connect(Epassword2, &QLineEdit::textChanged, this, [this] { Epassword2Change(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // Registered last, because SetErrorText writes to Label1, which must exist by then.
  engine_.SetPasswordWindow(this);
}

// The engine drops its pointer before the window's parts go away. The QPointer turns null if the
// keyboard was already destroyed, so it is not deleted twice.
TChangePass_Form::~TChangePass_Form() {
  engine_.SetPasswordWindow(nullptr);
  if (*keyboard_) delete keyboard_->data();
}

void TChangePass_Form::SetErrorText(const std::string& text) { Label1->setText(QString::fromStdString(text)); }
std::string TChangePass_Form::ErrorText() const { return S(Label1->text()); }

// Enter moves on like Down; returning before QDialog's handler keeps it from pressing the default
// button.
void TChangePass_Form::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
      focusNextChild();
      return;
    case Qt::Key_Up:
      focusPreviousChild();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

void TChangePass_Form::Epassword2Change() {
  if (Epassword2->text().isEmpty()) {
    strength_ = QImage();
    imgPswPower->clear();
    return;
  }
  // The width is at least 1, since an image of zero width would be null. The label then scales the
  // picture to its own 193 by 18.
  strength_ = QImage(std::max(Epassword2->width(), 1), 18, QImage::Format_RGB32);
  strength_.fill(Qt::white);
  DrawStrengthBar(strength_, kRed, kLime, PasswordStrength(S(Epassword2->text())));
  imgPswPower->setPixmap(QPixmap::fromImage(strength_));
}

void TChangePass_Form::Button1Click() {
  SetErrorText("");
  LoginInputs& in = engine_.LoginInput();
  // The old password is compared with the one kept from the login, so a typing error is caught
  // without asking the server.
  if (TrimText(in.password) != TrimText(S(Epassword1->text()))) {
    MsgBox("旧密码输入错误!", 0, kMsgInfo);
    Epassword1->setFocus();
    return;
  }
  // The new password goes out trimmed: what is left of it must be long enough.
  const std::string fresh = TrimText(S(Epassword2->text()));
  // The two sizes count different things: fresh.size() is in UTF-8 bytes, the edit's in UTF-16
  // units. Two Chinese characters make 6 bytes and pass the first test, but their length of 2
  // fails the second.
  if (fresh.size() <= 5 || Epassword2->text().size() <= 5) {
    MsgBox("新密码长度不足6位!", 0, kMsgInfo);
    Epassword2->setFocus();
    return;
  }
  if (fresh != TrimText(S(Epassword3->text()))) {
    MsgBox("新密码两次输入不一致!", 0, kMsgInfo);
    Epassword2->setFocus();
    return;
  }
  // ChangePin answers at once, so success closes the window here and a failure leaves it open for
  // another try.
  if (certificate_) {
    std::string error;
    if (engine_.ChangePin(in.password, S(Epassword2->text()), error)) {
      MsgBox("EKey私钥密码修改成功", 0, kMsgInfo);
      done(QDialog::Accepted);
    } else {
      MsgBox("EKey私钥密码修改失败," + error, 0, kMsgInfo);
    }
    return;
  }
  PackagePtr pkg = AllocatePackageHeld();
  engine_.SetUserHeader(*pkg);
  pkg->protocol = 0x2002;
  pkg->PutField(18, "0");
  pkg->PutField(8, in.account);
  pkg->PutField(13, in.password);
  pkg->PutField(14, fresh);
  engine_.SendTrade(*pkg);
}

void TChangePass_Form::PasswordChanged() {
  MsgBox("密码更改成功,确认返回!", 0, kMsgInfo);
  // The server now holds the trimmed text that was sent.
  std::string fresh = TrimText(S(Epassword2->text()));
  LoginInputs& in = engine_.LoginInput();
  // The old text is overwritten before the assignment, which could otherwise release its buffer
  // with the password still in it. The new value must be stored, as the next change compares the
  // old password with it.
  WipeText(in.password);
  in.password = fresh;
  engine_.NotePasswordChanged(fresh);
  WipeText(fresh);
  done(QDialog::Accepted);
}

}  // namespace corvord
