/*
 * Hides the program's windows and brings them back, counts password attempts, and runs the lock
 * window that stays in between. The button, Escape and the title bar all end in done(), which lets
 * the window close only once TryUnlock has succeeded. TryUnlock hands the entry to UnlockAttempts
 * and acts on its verdict: close, ask again, or offer a restart.
 */
#include "orderclient/shell/terminal_lock.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "orderclient/engine/links.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/shell/keyboard_box.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "orderclient/share/trading_records.h"

namespace corvord {

// Counts before comparing and never resets: wrong entries one and two give WrongRetry, the third
// and each later one WrongRestart. Without a matching function no entry unlocks.
UnlockResult UnlockAttempts::Try(const std::string& entry) {
  ++count_;
  if (matches_ && matches_(TrimText(entry))) return UnlockResult::Unlocked;
  return count_ < 3 ? UnlockResult::WrongRetry : UnlockResult::WrongRestart;
}

// Starts a new list, so Restore has to run before the next Hide; otherwise the windows of the
// first call are forgotten and stay hidden.
void LockedWindows::Hide(std::vector<Window> windows) {
  hidden_.clear();
  for (auto& w : windows) {
    if (!w.visible()) continue;
    w.setVisible(false);
    hidden_.push_back(std::move(w));
  }
}

void LockedWindows::Restore() {
  for (auto& w : hidden_)
    if (w.isMain) w.setVisible(true);
  for (auto& w : hidden_)
    if (!w.isMain) w.setVisible(true);
  // Raising waits until all windows are shown, as one shown later could cover the active one.
  for (auto& w : hidden_)
    if (w.active && w.raise) w.raise();
  hidden_.clear();
}

std::vector<LockedWindows::Window> ProgramTopWindows(QWidget* mainWindow, QWidget* except) {
  std::vector<LockedWindows::Window> out;
  QWidget* active = QApplication::activeWindow();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == except || w->parentWidget()) continue;
    // A window may be destroyed during the lock. The QPointer then turns null, and the three
    // functions report it as not visible or do nothing.
    QPointer<QWidget> p(w);
    out.push_back({[p] { return p && p->isVisible(); }, [p](bool on) { if (p) p->setVisible(on); },
                   [p] { if (p) { p->raise(); p->activateWindow(); } }, w == mainWindow, w == active});
  }
  return out;
}

// attempts_ copies its matching function out of session_, so session_ must stay declared before it
// in the class.
TSysLock_Form::TSysLock_Form(Session session, QWidget* parent)
    : QDialog(parent),
      session_(std::move(session)),
      attempts_(session_.passwordMatches),
      keyboard_(std::make_shared<QPointer<TLayout>>()) {
  setWindowTitle(QString::fromUtf8("系统锁定"));
  setMinimumSize(350, 195);
  setMaximumWidth(358);
  auto* grid = new QGridLayout(this);
  Image1 = new QLabel(this);
  const std::string banner = plat::MapPath(
      plat::ProgramDir() + plat::IniGetString(session_.configFile, "Exterior", "LogBmp", "Login.bmp"));
  if (plat::FileExists(banner)) Image1->setPixmap(QPixmap(QString::fromStdString(banner)));
  grid->addWidget(Image1, 0, 0, 1, 2);
  Label1 = new QLabel(QString::fromUtf8("此系统正在使用，并己被锁定。    此系统只能由下面用户解除锁定！"), this);
  Label1->setWordWrap(true);
  lbUser = new QLabel(QString::fromUtf8(session_.certificate ? "用户标识:" : "用户帐号:"), this);
  lbPsw = new QLabel(QString::fromUtf8(session_.certificate ? "私钥密码:" : "用户密码:"), this);
  edUser = new QLineEdit(QString::fromStdString(session_.certificate ? session_.certId : session_.account).toUpper(), this);
  edUser->setEnabled(false);
  Epassword = new KeyboardPasswordBox(session_.configFile, keyboard_, this);
  Epassword->setEchoMode(QLineEdit::Password);
  btnEnter = new QPushButton(QString::fromUtf8("确定"), this);
  btnEnter->setDefault(true);
  grid->addWidget(Label1, 1, 0, 1, 2);
  grid->addWidget(lbUser, 2, 0);
  grid->addWidget(edUser, 2, 1);
  grid->addWidget(lbPsw, 3, 0);
  grid->addWidget(Epassword, 3, 1);
  grid->addWidget(btnEnter, 4, 1);
  connect(btnEnter, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  PlaceFormOnScreen(this);
}

TSysLock_Form::~TSysLock_Form() {
  // The on-screen keyboard exists only if it was opened, and the QPointer is null again if
  // something else has already deleted it.
  if (keyboard_ && *keyboard_) delete keyboard_->data();
}

bool TSysLock_Form::TryUnlock() {
  std::string typed = Epassword->text().toStdString();
  const UnlockResult result = attempts_.Try(typed);
  // The plain copy is wiped right after the comparison, before a warning box can keep this method
  // waiting.
  WipeText(typed);
  switch (result) {
    case UnlockResult::Unlocked:
      Epassword->clear();   // the box lives on with the main window
      unlocked_ = true;
      return true;
    case UnlockResult::WrongRetry:
      if (session_.warn) session_.warn("密码错误，请重新输入！");
      Epassword->setFocus();
      Epassword->selectAll();
      return false;
    case UnlockResult::WrongRestart:
      if (session_.warn) session_.warn("密码错误，系统即将注销！");
      // If the restart is declined the window stays locked, and since the count is kept, the next
      // wrong entry leads straight here again.
      if (session_.relogin && session_.relogin()) {
        unlocked_ = true;   // the program is ending: let the window go
        return true;
      }
      return false;
  }
  return false;
}

void TSysLock_Form::reject() { done(QDialog::Rejected); }

void TSysLock_Form::done(int r) {
  // unlocked_ spares a second password check when TryUnlock has already succeeded.
  if (!unlocked_ && !TryUnlock()) return;
  // Closing by Escape or the title bar with the right password is an unlock too, so the caller
  // gets Accepted for it.
  QDialog::done(r == QDialog::Rejected ? QDialog::Accepted : r);
}

}  // namespace corvord
