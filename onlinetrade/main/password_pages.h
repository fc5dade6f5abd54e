// The password page (trading password 5101, fund password 5103) and the transfer page's
// fund-password dialog `TfrmModiMovePass`: the checks before anything is sent and the bodies.
// The answers (answers_client) take the new password from the page's fields or from
// `SessionModel::PendingFundPassword`. No widgets; GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// A fund password the back end takes: one or more digits and nothing else.
bool IsIntegerText(std::string_view text);

// The dialog's three fields.
struct MovePassFields {
  std::string Old, New, New2;
};

class PasswordPages {
 public:
  explicit PasswordPages(AnswerContext& c);

  // RbfPassword checked: the page changes the fund password.
  bool FundPasswordChosen() const;
  std::string TradePasswordBody() const;
  std::string FundPasswordBody(std::string_view oldPassword, std::string_view newPassword) const;

  // The page's 确认: false when a check refused (its box shown, the focus moved).
  bool btnOkClick();
  void btnCancelClick();

  // The dialog's registry checks, field by field (0 old, 1 new, 2 repetition); false when refused.
  bool MovePassFieldCheck(int field, const MovePassFields& f);
  // The dialog's 确认 with OK: the checks again, then 5103 with the proven fund password.
  // `focus` gets the field to focus when refused (0, 1 or 2).
  bool MovePassConfirm(const MovePassFields& f, int* focus = nullptr);

 private:
  bool Refuse(std::string_view text, SessionModel::Control& focus);
  bool Send(TFunctionNumber fn, std::string body);

  AnswerContext& c_;
  SessionModel& m_;
};

}  // namespace deltrex
