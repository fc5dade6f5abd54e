// The spread setup window ("本地套利设置"): the tick offsets of the two legs and the leg ratios per
// contract or commodity pair of the spread engine. "确定" stores them in the engine and saves its
// settings and ratio file; "取消" stores nothing.
#pragma once

#include <QDialog>

#include <functional>

#include "orderclient/windows/auto_spread.h"
#include "platform/tree_list.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace corvord {

class TfrmAutoSpreadSet : public QDialog {
 public:
  // gridStyle gives the ratio grid the list windows' look (nothing without the orders window).
  TfrmAutoSpreadSet(TAutoSpread& engine, AutoHost& tables, std::function<void(plat::TreeList&)> gridStyle = {},
                    QWidget* parent = nullptr);

  // Checks both codes; then the row of the pair (added when new) at ratios 1 and 1. False when a
  // code is neither a commodity nor a contract (the user was told).
  bool btnAddClick();
  void btnDelClick();
  // Refuses, naming it, a code longer than the ratio file holds (nothing is stored, the window
  // stays open); otherwise stores the settings and ratios, saves them and closes with OK.
  bool btnEnterClick();

  QGroupBox *gbDot, *gbRatio;
  QLabel *lbOutDot1, *lbOutDot2, *lbBackDot, *lbSafeDot;
  QSpinBox *sedOutDot1, *sedOutDot2, *sedBackDot, *sedSafeDot;
  QCheckBox* ckWaitDelFirst;
  QLineEdit *edCode1, *edCode2;
  QPushButton *btnAdd, *btnDel, *btnEnter, *btnCancel;
  // The pairs: the codes are read-only, the ratios take whole numbers up to 100000.
  plat::TreeList* dxTreeList;

 private:
  bool CodesFit();
  TAutoSpread& engine_;
  AutoHost& tables_;
};

}  // namespace corvord
