// The transfer window's input panel above its records: bank, account, the two passwords,
// direction, the funds that can be moved, the amount and "执行". It keeps the window's fields and
// the controls the same and runs the window's steps on the user's clicks.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvord {

class TfrmBank;

class TBankInputPanel : public QWidget {
 public:
  TBankInputPanel(TfrmBank& form, QWidget* parent);

  // The window's fields into the controls (its replies change them too).
  void ShowFields();

  QComboBox *cbBankName, *cbBankAcc, *cbTrType;
  QLineEdit *edBankPsw, *edMoneyPsw, *edUseMoney, *edTrMoney;
  QLabel *lbBankPsw, *lbState;
  QToolButton* sbtRefMoney;
  QPushButton* btnSend;

 private:
  void TakeFields();
  void Run(void (TfrmBank::*step)());

  TfrmBank& form_;
  bool showing_ = false;
};

}  // namespace corvord
