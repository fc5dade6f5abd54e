// The scheduled-withdrawal page of the service pages: registering a reservation (5501), listing
// them (5502) with the hide boxes, drawing against a confirmed one with the fund password (5503),
// cancelling one (5505) and the banks that may receive the money (5504, or the transfer banks of
// 5401 for the kind 银期转帐). The answers (answers_bank) fill the list and the bank combo in
// `SessionModel`; this side checks and asks. No widgets: the window binds them. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// The reservation list's fields (rows as answers_bank writes them).
namespace bespeak {
inline constexpr int InitDate = 0, MaxBalance = 2, PrecontDate = 3, SerialNo = 7, BankNo = 8, TreatStatus = 9,
                     ValidDate = 10, DrawTypeId = 11;
}

// What the fund-password dialog hands back: the password and the amount to draw. The dialog
// returns false when it was cancelled.
struct FundPassEntry {
  std::string Password;
  std::string Amount;
};
using FundPassDialog = std::function<bool(FundPassEntry&)>;

// The keys the dialog's amount field takes: digits, '.', space, backspace and Enter.
bool WithdrawAmountKeyAccepted(char key);

// The withdrawal bank table's entry for a bank number: its 5504 fields 1 and 2 joined by ',';
// empty when no entry before the table's closing empty one matches.
std::string FindBespeakBank(const SessionModel& m, std::string_view bankNo);

struct WithdrawalState {
  int QueryStart = 0, QueryEnd = 0;   // YYYYMMDD
  int PreDate = 0;                    // the reservation date
};

class ScheduledWithdrawal {
 public:
  // `now` counts seconds on a clock that never goes back; `dialog` is TfrmEnterFundPass.
  ScheduledWithdrawal(AnswerContext& c, std::function<double()> now, FundPassDialog dialog);

  WithdrawalState& State() { return s_; }
  // Kind 银期转帐 shown in the kind combo.
  bool TransferKind() const;

  // Request bodies (the selected row for 5503 and 5505).
  std::string RegisterBody() const;   // empty when the amount is unreadable
  std::string QueryBody() const;
  std::string DrawBody(std::string_view fundPassword, std::string_view amount) const;
  std::string BanksBody() const;
  std::string DropBody() const;

  bool QueryBanks();   // 5504, or 5401 for 银期转帐
  // 查询 and both hide boxes; false when refused or not sent.
  bool BtnQueryBaspeakFundClick();
  // The list asked again after a register, draw or cancel answer: the throttle is for keys, an
  // answer arriving within the second must not be refused.
  bool Requery();
  // The refresh command: the list, and the banks when the combo is empty.
  void Refresh();
  void BtnBaspeakFundOkClick();
  void BtnBaspeakFundCancelClick();
  void cbbFundPretypeChange();
  void cbbFundPreBankListChange();
  void BtnBaspeakFundClick();
  void btnBaspeakfundDropClick();
  // Enter in one of the inputs: the control that takes the focus next (none after the last).
  static const SessionModel::Control* NextOnEnter(const BankModel& b, const SessionModel::Control* from);
  // "累计[n]" (GBK) under the list's first column.
  std::string Footer() const;

 private:
  bool Send(TFunctionNumber fn, std::string body);
  void Refuse(std::string_view text);
  const std::string* SelectedRow() const;
  std::string BankText(std::string_view bankNo) const;

  AnswerContext& c_;
  SessionModel& m_;
  std::function<double()> now_;
  FundPassDialog dialog_;
  WithdrawalState s_;
  double lastQuery_ = 0;
  bool queried_ = false;
};

}  // namespace deltrex
