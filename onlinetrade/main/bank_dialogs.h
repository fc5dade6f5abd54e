// The two small password dialogs of the transfer pages: `TfrmEnterFundPass` (fund password and
// amount before drawing against a reservation) and `TfrmModiMovePass` (the transfer page's
// fund-password change). Both are shown through plat::ShowModalForm and freed after each use;
// their passwords are wiped when they close. GUI thread only.
#pragma once

#include <QDialog>

#include "onlinetrade/main/password_pages.h"
#include "onlinetrade/main/withdrawal.h"

class QLineEdit;
class QPushButton;

namespace deltrex {

class TfrmEnterFundPass : public QDialog {
 public:
  explicit TfrmEnterFundPass(QWidget* parent = nullptr);
  ~TfrmEnterFundPass() override;
  QLineEdit* edt1;   // 资金密码
  QLineEdit* edt2;   // 取款金额
  QPushButton* btn1;
  QPushButton* btn2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs TfrmEnterFundPass with the reserved amount; false when it was cancelled.
bool ShowEnterFundPass(QWidget* parent, FundPassEntry& entry);

class TfrmModiMovePass : public QDialog {
 public:
  TfrmModiMovePass(PasswordPages& pages, QWidget* parent = nullptr);
  ~TfrmModiMovePass() override;
  QLineEdit* EdtOrderPass;
  QLineEdit* EdtOrderNewPass;
  QLineEdit* EdtOrderNewPass2;
  QPushButton* BtnOk;
  QPushButton* btnCancel;
  // 确认: the checks, then 5103; the dialog closes with OK once it was sent.
  void BtnOkClick();

 private:
  MovePassFields Fields() const;
  PasswordPages& pages_;
};

// Opens the change dialog, staying on top when the main window does; true when 5103 was sent.
bool ShowModiMovePass(PasswordPages& pages, QWidget* parent, bool stayOnTop);

}  // namespace deltrex
