// The initialisation window after the login: loads the local record files, then drives the
// engine's chain of initial queries one reply at a time, showing the progress; users other than
// traders confirm the settlement statement first. It ends with OK only when the chain finished;
// a failed or unanswered step ends the wait with its text and leaves the way back to the login.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "orderclient/shell/login_form.h"
#include "orderclient/shell/shell_engine.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace corvord {

class TInitData_Form : public QDialog {
 public:
  // How long a step may wait for its reply before the window gives up on it.
  static constexpr std::uint32_t kStepTimeoutMs = 90'000;

  explicit TInitData_Form(ShellEngine& engine, QWidget* parent = nullptr);
  ~TInitData_Form() override;

  plat::HWND Handle() const { return relay_->Handle(); }
  // "1" initialisation, anything else the statement confirmation.
  void SetMode(const std::string& mode);
  bool ConfirmationMode() const { return confirmation_; }
  std::string MemoText() const;
  // Ended: finished, failed or timed out.
  bool Waiting() const { return waiting_; }
  // True when "返回" chose to start the program again.
  bool RestartChosen() const { return restart_; }

  void StartInit();
  void OnInitStep(std::uint32_t key);
  void OnOpened(plat::WPARAM up, plat::LPARAM link);
  // A query of the chain was refused (the message window's text), or its reply never came.
  void StepFailed(const std::string& text);
  void StepTimedOut();
  void btnEnterClick();
  void btnCancelClick();
  void btnSaveClick();
  void btnBackClick();
  void lOnLineClick();

  QFrame* Bevel;
  QPlainTextEdit* mView;
  QLabel* lOnLine;
  QPushButton *btnEnter, *btnCancel, *btnSave, *btnBack;

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Add(const std::string& line);
  // The next query after the reply of the key; next is what the memo says is now asked.
  void Next(std::uint32_t key, const std::string& next, char agreed = 'Y');
  void InitFinished();
  void ArmWatchdog();
  void StopWatchdog();
  void OpenMarginCentreOnce();

  ShellEngine& engine_;
  std::unique_ptr<EngineMessageRelay> relay_;
  bool confirmation_ = false;
  bool waiting_ = false;
  bool groupsLoaded_ = false;
  bool restart_ = false;
  bool closed_ = false;
};

}  // namespace corvord
