/*
 * Decides when an idle spell locks the terminal and runs the window that unlocks it. ActivityHook
 * puts itself in front of the message dispatch and calls back on input, IdleLockDue compares the
 * ticks counted since then with the lock time, and TfrmLockTime stays open until CheckUnlock
 * reports a match or the user agrees to quit. The minutes helpers share ParseInt, so the up-down
 * button and saving accept the same texts.
 */
#include "onlinetrade/main/idle_lock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/widgets/centered_box.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The whole text has to be a number: " +5 " gives 5, while "12a", "" and a value too large for int
// give nullopt. The plus is cut off by hand because from_chars does not accept one.
std::optional<int> ParseInt(std::string_view text) {
  text = plat::Trim(text, " \t");
  int v = 0;
  const char* end = text.data() + text.size();
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return v;
}

}  // namespace

// The bounds leave out 0x100 (key-down), 0x200 (mouse move) and 0x20A (wheel).
bool IsActivityMessage(plat::UINT msg) { return (msg >= 0x101 && msg <= 0x107) || (msg >= 0x201 && msg <= 0x209); }

// Five ticks make a second. With a lock time of 60, tick 299 gives 59 and does not lock; tick 300
// does.
bool IdleLockDue(int idleTicks, int lockSeconds) { return lockSeconds > 0 && idleTicks / 5 >= lockSeconds; }

// Any other kind gets the sentence without the name of a password.
std::string LockPrompt(int passwordKind) {
  std::string p = "为了您的交易安全请重新输入";
  if (passwordKind == 1) p += "交易密码：";
  if (passwordKind == 3) p += "资金密码：";
  return p;
}

// Empty is told apart from Wrong so that the window can ask for input instead of reporting an
// error.
UnlockResult CheckUnlock(std::string_view typed, std::string_view storedPassword) {
  std::string_view entry = plat::Trim(typed, " \t");
  if (entry.empty()) return UnlockResult::Empty;
  std::optional<std::string> expected = UnscrambleStoredText(storedPassword);
  // The comparison has to come before the fill, which overwrites the unscrambled text before its
  // memory is released.
  bool match = expected && *expected == entry;
  if (expected) std::fill(expected->begin(), expected->end(), '\0');
  return match ? UnlockResult::Match : UnlockResult::Wrong;
}

// "5" gives 6 or 4; "1" down stays 1, "0" down stays 0, "999" up stays 999, and "-5" gives 0
// either way.
std::optional<int> StepLockMinutes(std::string_view text, bool up) {
  std::optional<int> v = ParseInt(text);
  if (!v) return std::nullopt;
  int m = *v;
  if (up) m = std::min(m + 1, 999);
  else if (m > 1) --m;
  return std::max(m, 0);
}

// "5" gives 300 and "0" gives 60. A negative text stays negative, and with such a value
// IdleLockDue never locks.
std::optional<int> LockSecondsOf(std::string_view minutesText) {
  std::optional<int> v = ParseInt(minutesText);
  if (!v) return std::nullopt;
  return (*v == 0 ? 1 : *v) * 60;
}

ActivityHook::ActivityHook(std::function<void()> onActivity)
    : onActivity_(std::make_shared<std::function<void()>>(std::move(onActivity))) {
  // The earlier hook is known only once the new one is installed, so the lambda shares a holder
  // that is filled right afterwards. The weak pointer turns the callback off once this object is
  // gone, even if a copy of the lambda lives on.
  std::shared_ptr<plat::PreDispatchHook> previous = std::make_shared<plat::PreDispatchHook>();
  std::weak_ptr<std::function<void()>> act = onActivity_;
  previous_ = plat::SetPreDispatchHook([act, previous](plat::MSG& m) {
    if (IsActivityMessage(m.message))
      if (auto f = act.lock(); f && *f) (*f)();
    return *previous && (*previous)(m);
  });
  *previous = previous_;
}

// Puts the earlier hook back, so hooks installed on top of each other have to be removed in
// reverse order.
ActivityHook::~ActivityHook() { plat::SetPreDispatchHook(std::move(previous_)); }

TfrmLockTime::TfrmLockTime(int passwordKind, std::string storedPassword) : stored_(std::move(storedPassword)) {
  setObjectName("frmLockTime");
  setWindowTitle(QString::fromUtf8("系统已锁定"));
  // Minimise and maximise boxes only: no close box to get past the lock.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  setFixedSize(334, 134);
  auto* layout = new QVBoxLayout(this);
  auto* notice = new QLabel(QString::fromUtf8("由于您已经长时间未进行操作，系统已自动锁定"), this);
  layout->addWidget(notice);
  lbl1 = new QLabel(QString::fromStdString(LockPrompt(passwordKind)), this);
  lbl1->setObjectName("lbl1");
  layout->addWidget(lbl1);
  edt1 = new QLineEdit(this);
  edt1->setObjectName("edt1");
  edt1->setEchoMode(QLineEdit::Password);
  layout->addWidget(edt1);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QString::fromUtf8("确定"), this);
  btnOK->setObjectName("btnOK");
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the edit would then
  // press one.
  btnOK->setAutoDefault(false);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // Enter in the password moves to 确定 without pressing it.
  connect(edt1, &QLineEdit::returnPressed, this, [this] { btnOK->setFocus(); });
}

TfrmLockTime::~TfrmLockTime() { std::fill(stored_.begin(), stored_.end(), '\0'); }

void TfrmLockTime::btnOKClick() {
  std::string typed = edt1->text().toStdString();
  UnlockResult r = CheckUnlock(typed, stored_);
  // The typed text is overwritten as soon as the verdict is known, before a message box can hold
  // up the function.
  std::fill(typed.begin(), typed.end(), '\0');
  if (r == UnlockResult::Match) {
    done(plat::mrOk);
    return;
  }
  CenteredMessageBox(plat::HandleOf(this), r == UnlockResult::Empty ? "请输入密码！" : "密码错误！", BoxType::Warning,
                     kButtonsOk);
  edt1->setFocus();
}

void TfrmLockTime::btnCancelClick() {
  // Any answer but yes leaves the window open and the terminal locked.
  if (CenteredMessageBox(plat::HandleOf(this), "即将退出本系统，是否继续?", BoxType::Information, kButtonsYesNo) ==
      kAnswerYes)
    done(plat::mrCancel);
}

void TfrmLockTime::keyPressEvent(QKeyEvent* event) {
  // Enter must not press a default button: only 确定 itself unlocks.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

// QDialog calls this for Esc, so that way out asks the same question. done() does not come back
// through here.
void TfrmLockTime::reject() { btnCancelClick(); }

}  // namespace deltrex
