/*
 * Puts up a centred, frameless box whose timer closes it, and tells from the operator's flags
 * whether an automatic upgrade is due.
 */
#include "onlinetrade/main/wait_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace deltrex {

TfrmWaiting::TfrmWaiting(QWidget* parent) : QDialog(parent) {
  setWindowTitle("请稍候");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(354, 31);
  Label1 = new QLabel("正在检查磁盘空间，请稍候...", this);
  Label1->setGeometry(0, 0, 354, 31);
  Label1->setAlignment(Qt::AlignCenter);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TfrmWaiting::Timer1Timer);
  Timer1->start();
}

void TfrmWaiting::Timer1Timer() {
  // The timer repeats, so it is stopped first; otherwise it would fire again each second on the
  // closed box.
  Timer1->stop();
  close();
}

// All four conditions must hold; a BillConfirmFlag of "1" is enough to hold the upgrade back.
bool AutoUpgradeDue(const TROperator& op) {
  return op.AutoUpgradeAfterLogin && op.BillConfirmFlag != "1" && op.UpgradeNeeded && op.UpgradeAllowed;
}

}  // namespace deltrex
