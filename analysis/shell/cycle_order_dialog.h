// TCycleOrder ("周期循环次序"): the order in which F8 cycles through the chart periods and which
// periods take part.
#pragma once

#include <QDialog>

#include "analysis/shell/input_state.h"

class QLabel;

namespace zenterm {

class TXPButton;
class TXPCheckListBox;
struct UtilSettings;

class TCycleOrder : public QDialog {
 public:
  // Lists the positions of the cycle order whose code is a period (0-14), checked when enabled.
  TCycleOrder(QWidget* owner, UtilSettings& settings);
  ~TCycleOrder() override;

  // 上移 and 下移: every selected item whose neighbour on that side is not selected changes
  // places with it, check mark and all.
  void UpButtonClick();
  void DownButtonClick();
  // 确定: the list becomes the cycle order; with at least two periods checked it is saved and the
  // dialog ends with OK, else the user is told and the dialog stays.
  void OkButtonClick();

  QLabel* HintLabel;
  TXPCheckListBox* CycleList;
  TXPButton* UpButton;
  TXPButton* DownButton;
  TXPButton* OkButton;
  TXPButton* CancelButton;

 private:
  void Exchange(int a, int b);

  UtilSettings& settings_;
};

// The period names of the dialog by code 0-14.
const char* CycleName(int code);

// Runs the dialog modally for the owner while the hot keys stay quiet; the modal result.
int RunCycleOrderDialog(QWidget* owner, UtilSettings& settings, InputState& input);

}  // namespace zenterm
