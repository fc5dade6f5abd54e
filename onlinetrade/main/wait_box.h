// The wait box shown once per session before the automatic download of a newer version: a
// borderless line of text that closes itself after a second.
#pragma once

#include <QDialog>

#include "onlinetrade/protocol/trade_defs.h"

class QLabel;
class QTimer;

namespace deltrex {

class TfrmWaiting : public QDialog {
 public:
  explicit TfrmWaiting(QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;   // 1000 ms
  void Timer1Timer();          // switches itself off and closes the box
};

// Whether the main timer shows the wait box and starts the automatic download after login.
bool AutoUpgradeDue(const TROperator& op);

}  // namespace deltrex
