/*
 * Shows the depth-quote login as a dialog over TfrmDeepQuoteLogin, which holds the rules while
 * this class holds the widgets. The texts go into the model before a login click and before
 * teardown; the button state and the status come back after a click, a time-out or an answer. The
 * model owns no timer and drives timOut through a callback. The engine's answer enters through
 * LoginDone, which closes the dialog on success.
 */
#include "orderclient/windows/depth_login_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "orderclient/share/own_edits.h"
#include "orderclient/share/shared_ui.h"

namespace corvord {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

DepthLoginDialog::DepthLoginDialog(DepthLoginEngine& engine, BoardHost& host, std::string configFile,
                                   bool savePassword, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("上期所深度行情登录"));
  resize(313, 201);
  edUser = new QLineEdit(this);
  edPsw = new TEditBox(this);
  // More than 20 characters are refused at login with a message, not dropped while typed.
  edIP = new QLineEdit(this);
  edPort = new QLineEdit(this);
  ckSaveUser = new QCheckBox(QString::fromUtf8("记住帐号"), this);
  ckSaveUser->setChecked(true);
  ckSaveUser->setFocusPolicy(Qt::NoFocus);
  btnLogin = new QPushButton(QString::fromUtf8("登录"), this);
  btnLogin->setDefault(true);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  StatusBar = new QLabel(this);
  timOut = new QTimer(this);
  timOut->setSingleShot(true);
  auto* grid = new QGridLayout(this);
  const char* labels[] = {"帐号:", "密码:", "地址:", "端口:"};
  QWidget* edits[] = {edUser, edPsw, edIP, edPort};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i, 0);
    grid->addWidget(edits[i], i, 1, 1, 2);
  }
  grid->addWidget(ckSaveUser, 4, 0);
  grid->addWidget(btnLogin, 4, 1);
  grid->addWidget(btnCancel, 4, 2);
  grid->addWidget(StatusBar, 5, 0, 1, 3);
  // textEdited fires for typing but not for setText, so the correction does not trigger itself
  // again.
  for (QLineEdit* e : {edUser, edIP, edPort})
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
      if (t != t.toUpper()) e->setText(t.toUpper());
    });
  host.AttachKeyboard(*edPsw);
  login_ = std::make_unique<TfrmDeepQuoteLogin>(engine, host, std::move(configFile), savePassword, [this](int ms) {
    if (ms > 0) timOut->start(ms);
    else timOut->stop();
  });
  QObject::connect(timOut, &QTimer::timeout, this, [this] {
    login_->timOutTimer();
    FromModel();
  });
  QObject::connect(btnLogin, &QPushButton::clicked, this, [this] {
    ToModel();
    login_->btnLoginClick();
    FromModel();
    // A field name outside these four leaves the focus where it is.
    QWidget* focus = login_->focused == "edUser" ? static_cast<QWidget*>(edUser)
                     : login_->focused == "edPsw" ? static_cast<QWidget*>(edPsw)
                     : login_->focused == "edIP"  ? static_cast<QWidget*>(edIP)
                     : login_->focused == "edPort" ? static_cast<QWidget*>(edPort)
                                                   : nullptr;
    if (focus) focus->setFocus();
  });
  QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  edUser->setText(Q(login_->edUser));
  edPsw->setText(Q(login_->edPsw));
  edIP->setText(Q(login_->edIP));
  edPort->setText(Q(login_->edPort));
  PlaceFormOnScreen(this);
}

// The last texts must reach the model before it is destroyed, because its destructor saves them.
// This holds after Cancel too.
DepthLoginDialog::~DepthLoginDialog() {
  ToModel();
  login_.reset();   // writes the fields back
}

void DepthLoginDialog::ToModel() {
  login_->edUser = S(edUser);
  login_->edPsw = S(edPsw);
  login_->edIP = S(edIP);
  login_->edPort = S(edPort);
  login_->ckSaveUser = ckSaveUser->isChecked();
}

// The edit boxes are left alone, so text typed while a login is under way is not overwritten.
void DepthLoginDialog::FromModel() {
  btnLogin->setEnabled(login_->btnLoginEnabled);
  StatusBar->setText(Q(login_->status));
}

// Code 0 gives modalResult 1 and closes the dialog; another value leaves it open with the button
// enabled for a new try.
void DepthLoginDialog::LoginDone(const std::string& code) {
  login_->LoginDone(code);
  FromModel();
  if (login_->modalResult == 1) done(1);
}

}  // namespace corvord
