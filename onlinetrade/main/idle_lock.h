// The idle lock: which input counts as activity, when an idle spell locks the terminal, the lock
// window `TfrmLockTime` that only the login's trading password opens again, and the rules of the
// lock settings' minutes edit. GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/messages.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace deltrex {

// Key-up and the keyboard messages after it, and the mouse-button messages; moves and the wheel
// are not activity.
bool IsActivityMessage(plat::UINT msg);
// 200 ms ticks: a lock time of 0 or below never locks.
bool IdleLockDue(int idleTicks, int lockSeconds);
// lbl1's text for the login's password kind (1 trading, 3 fund).
std::string LockPrompt(int passwordKind);

enum class UnlockResult { Empty, Match, Wrong };
// The typed text without surrounding blanks against the stored (scrambled) password; a stored
// text that does not unscramble matches nothing.
UnlockResult CheckUnlock(std::string_view typed, std::string_view storedPassword);

// The up-down button on the minutes: nullopt when the text is no integer; up adds one (at most
// 999), down takes one off above 1, a negative value becomes 0.
std::optional<int> StepLockMinutes(std::string_view text, bool up);
// Saving: the seconds stored for the minutes text (0 minutes store 60); nullopt when no integer.
std::optional<int> LockSecondsOf(std::string_view minutesText);

// Resets the idle count on activity for as long as it lives; the hook before it keeps running.
class ActivityHook {
 public:
  explicit ActivityHook(std::function<void()> onActivity);
  ~ActivityHook();
  ActivityHook(const ActivityHook&) = delete;
  ActivityHook& operator=(const ActivityHook&) = delete;

 private:
  plat::PreDispatchHook previous_;
  std::shared_ptr<std::function<void()>> onActivity_;
};

class TfrmLockTime : public QDialog {
 public:
  // storedPassword: the trading password in its stored (scrambled) form.
  TfrmLockTime(int passwordKind, std::string storedPassword);
  ~TfrmLockTime() override;

  void btnOKClick();
  void btnCancelClick();

  QLabel* lbl1 = nullptr;
  QLineEdit* edt1 = nullptr;
  QPushButton *btnOK = nullptr, *btnCancel = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;   // Esc leaves as 取消 does

 private:
  std::string stored_;
};

}  // namespace deltrex
