// The terminal lock: every top-level window of the program is hidden and one modal window stays
// that only the session password opens again; from the third wrong password on, the program
// offers to start anew.
#pragma once

#include <QDialog>

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvord {

class KeyboardPasswordBox;
class TLayout;

// What an unlock attempt gives.
enum class UnlockResult { Unlocked, WrongRetry, WrongRestart };

class UnlockAttempts {
 public:
  // matches: the trimmed entry against the session password.
  explicit UnlockAttempts(std::function<bool(const std::string&)> matches) : matches_(std::move(matches)) {}
  UnlockResult Try(const std::string& entry);
  int Count() const { return count_; }

 private:
  std::function<bool(const std::string&)> matches_;
  int count_ = 0;
};

// The program's own top-level windows around the lock: those visible at the start are hidden,
// and after it the main window comes back first, then the others that were visible, then the
// one that was active is raised. Windows hidden before the lock stay hidden.
class LockedWindows {
 public:
  struct Window {
    std::function<bool()> visible;
    std::function<void(bool)> setVisible;
    std::function<void()> raise;
    bool isMain = false;
    bool active = false;
  };
  void Hide(std::vector<Window> windows);
  void Restore();

 private:
  std::vector<Window> hidden_;
};
// The Qt top-level widgets of the program as lock windows (the lock window itself excluded).
std::vector<LockedWindows::Window> ProgramTopWindows(QWidget* mainWindow, QWidget* except = nullptr);

// The lock window.
class TSysLock_Form : public QDialog {
 public:
  struct Session {
    std::string configFile;   // Config.ini: the banner and the on-screen keyboard's layout
    bool certificate = false;
    std::string account;    // the login account
    std::string certId;     // the certificate's unique id
    std::function<bool(const std::string&)> passwordMatches;
    // The restart question after a third wrong password; true when the program restarts.
    std::function<bool()> relogin;
    std::function<void(const std::string&)> warn;   // a warning box with OK
  };
  TSysLock_Form(Session session, QWidget* parent = nullptr);
  ~TSysLock_Form() override;

  QLabel *Image1, *Label1, *lbUser, *lbPsw;
  QLineEdit* edUser;
  KeyboardPasswordBox* Epassword;
  QPushButton* btnEnter;
  const UnlockAttempts& Attempts() const { return attempts_; }
  // The close attempt (button or title bar); true when it unlocked.
  bool TryUnlock();

 protected:
  void reject() override;
  void done(int r) override;

 private:
  Session session_;
  UnlockAttempts attempts_;
  std::shared_ptr<QPointer<TLayout>> keyboard_;
  bool unlocked_ = false;
};

}  // namespace corvord
