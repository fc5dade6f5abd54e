// Stop-loss and take-profit orders: the dialog "止损止盈委托" as a model over the SessionModel's
// m.dialogs.stop (where the code and price check answers put the contract's limits, tick
// and smallest hands), its field checks in exact decimal arithmetic, the new-order
// (5438) and modify (5440) requests, and the parameter panel under the list. Control texts are
// GBK. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "onlinetrade/entrust/conditional_lists.h"

namespace deltrex {

namespace stop_dialog {
inline constexpr std::string_view Name = "frmStopEntrust";
}  // namespace stop_dialog

// Columns of a row of dxTreeListStopEntrust.
namespace stop_row {
inline constexpr int Code = 4, Bs = 5, Direction = 6, Price = 7, Amount = 8, LossTrigger = 12, ProfitTrigger = 13,
                     LossCount = 14, LossPrice = 16, ProfitCount = 17, ProfitPrice = 19;
}

// One dialog, alive for one add or modify: it opens itself in the model and closes itself,
// forgetting its controls, when destroyed.
class StopEntrustDialog {
 public:
  StopEntrustDialog(AnswerContext& context, bool modify);
  ~StopEntrustDialog();
  StopEntrustDialog(const StopEntrustDialog&) = delete;
  StopEntrustDialog& operator=(const StopEntrustDialog&) = delete;

  const bool Modify;

  // The input-field registry's checks (registered under stop_dialog::Name).
  void CheckCode(bool& ok);
  void CheckSide(bool& ok);
  void CheckAmount(bool& ok);
  void CheckPrice(bool& ok);
  void CheckLossTrigger(bool& ok);
  void CheckLossPrice(bool& ok);
  void CheckProfitTrigger(bool& ok);
  void CheckProfitPrice(bool& ok);

  void CheckBoxLossClick();
  void CheckBoxProfitClick();
  // True when the dialog may close with OK.
  bool BtnStopEntrustClick();
  void FormActivate();
  // The arrows beside a trigger (`diff` false) or beside its difference (`diff` true).
  void UpDownLossClick(bool diff, bool up);
  void UpDownProfitClick(bool diff, bool up);

  // Filled from a row of the list for a modify.
  void FillFrom(std::string_view row);

  StopEntrustDialogModel& Controls() { return c_.model.dialogs.stop; }
  std::string& Text(StopEntrustField control) { return (Controls().*control).Text; }
  // The name the focus and the field marks know a control by ("frmStopEntrust.EdtStopEntrustCode").
  ControlState& Ctl(StopEntrustField control) { return Controls().*control; }
  bool Buy();

  // One of the two closing instructions: its fields and the texts of its checks.
  struct Instruction;

 private:
  void Fail(std::string_view utf8, StopEntrustField field, bool& ok);
  void CheckRelation(const Instruction& in, bool trigger, bool& ok);
  void BoxClick(const Instruction& in);
  void Arrow(const Instruction& in, bool diff, bool up);
  void ShowDiff(const Instruction& in);
  std::int64_t Tick();

  AnswerContext& c_;
};

class StopOrderHost {
 public:
  virtual ~StopOrderHost() = default;
  // Shows the dialog modally; true for OK.
  virtual bool ShowStopEntrust(StopEntrustDialog& dialog) = 0;
};

std::string StopEntrustBody(const TROperator& op, SessionModel& m, int today);
std::string StopModifyBody(const TROperator& op, SessionModel& m, std::string_view row, int today);

class StopOrders {
 public:
  StopOrders(AnswerContext& context, ConditionalLists& lists, StopOrderHost& host)
      : c_(context), lists_(lists), host_(host) {}

  bool btnStopEntrustAddClick();
  bool btnStopEntrustModiClick();
  void ShowStopOrderDetail();

 private:
  bool Send(TFunctionNumber fn, std::string body);

  AnswerContext& c_;
  ConditionalLists& lists_;
  StopOrderHost& host_;
};

}  // namespace deltrex
