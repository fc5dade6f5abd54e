/*
 * Checks password input, builds the '|'-separated request bodies and sends them as 5101 or 5103.
 * The page reads its fields from the session model, while the dialog passes its own in; both use
 * the same 5103 body and the same Send. Both also store the new fund password in
 * PendingFundPassword before sending. A refused check shows its box and returns false, and nothing
 * goes out.
 */
#include "onlinetrade/main/password_pages.h"

#include "onlinetrade/protocol/new_function.h"

namespace deltrex {

bool IsIntegerText(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

PasswordPages::PasswordPages(AnswerContext& c) : c_(c), m_(c.model) {}

bool PasswordPages::FundPasswordChosen() const {
  return m_.bank.password.fundPassword.Checked;
}

std::string PasswordPages::TradePasswordBody() const {
  const TROperator& op = c_.op;
  return std::to_string(op.OperatorNo) + '|' + op.OperatorPassword + '|' + std::to_string(op.ClientNo) + "|0|" +
         m_.bank.password.oldPassword.Text + '|' + m_.bank.password.newPassword.Text + '|' + op.PasswordChangeTail + '|';
}

std::string PasswordPages::FundPasswordBody(std::string_view oldPassword, std::string_view newPassword) const {
  return RequestPrefix(c_.op) + std::string(oldPassword) + '|' + std::string(newPassword) + '|';
}

// The constant false lets btnOkClick show the box, move the focus and stop in a single return.
bool PasswordPages::Refuse(std::string_view text, SessionModel::Control& focus) {
  c_.host.CenteredMessageBox(text, BoxType::Warning, kButtonsOk);
  m_.FocusIfEnabled(focus);
  return false;
}

bool PasswordPages::Send(TFunctionNumber fn, std::string body) {
  // The dialog's request is marked with the password page too, since MovePassConfirm also sends
  // through here.
  m_.RequestPage = TradeView::Passwords;
  m_.RequestSubPage = TradeView::None;
  return SendNow(c_, fn, std::move(body));
}

bool PasswordPages::btnOkClick() {
  BankModel& b = m_.bank;
  const std::string& oldPass = b.password.oldPassword.Text;
  const std::string& newPass = b.password.newPassword.Text;
  const std::string& newPass2 = b.password.newPasswordAgain.Text;
  bool fund = FundPasswordChosen();
  if (TrimText(oldPass).empty()) return Refuse("请输入旧密码！", b.password.oldPassword);
  if (newPass.empty()) return Refuse("请输入新密码！", b.password.newPassword);
  if (newPass2.empty()) return Refuse("请输入确认密码！", b.password.newPasswordAgain);
  // Only the trading password is compared with the session's copy here; on the fund path the old
  // password goes into the body as typed.
  if (!fund && oldPass != c_.op.TradePassword) return Refuse("旧密码输入错误！", b.password.oldPassword);
  if (fund && !IsIntegerText(newPass)) return Refuse("资金密码只能使用数字", b.password.newPassword);
  if (newPass != newPass2) return Refuse("新密码两次输入不一致！", b.password.newPassword);
  if (newPass == oldPass) return Refuse("新密码和旧密码相同！", b.password.newPassword);
  if (!fund) return Send(5101, TradePasswordBody());
  // Stored only after every check has passed, and before the send, so it is in place when the
  // answer comes.
  m_.PendingFundPassword = newPass;
  return Send(5103, FundPasswordBody(oldPass, newPass));
}

void PasswordPages::btnCancelClick() {
  for (SessionModel::Control* e : {&m_.bank.password.oldPassword, &m_.bank.password.newPassword, &m_.bank.password.newPasswordAgain}) e->Text.clear();
}

bool PasswordPages::MovePassFieldCheck(int field, const MovePassFields& f) {
  const char* why = nullptr;
  // The first two fields are right and New is "12", New2 "13": fields 0 and 1 leave why null and
  // pass, field 2 refuses.
  if (field == 0 && f.Old != c_.op.FundPassword) why = "原调拨人密码错误！";
  else if (field == 1 && f.New.empty()) why = "新调拨人密码不能为空！";
  else if (field == 2 && f.New2 != f.New) why = "新调拨人密码两次输入不一致！";
  if (!why) return true;
  c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox(why, BoxType::Warning, kButtonsOk);
  return false;
}

bool PasswordPages::MovePassConfirm(const MovePassFields& f, int* focus) {
  // Pressing 确认 leaves the old-password field, so its check runs here as well.
  for (int field = 0; field < 3; ++field) {
    // Stops at the first refusal, so one press shows at most one box and focus names that field.
    if (!MovePassFieldCheck(field, f)) {
      if (focus) *focus = field;
      return false;
    }
  }
  m_.PendingFundPassword = f.New;
  return Send(5103, FundPasswordBody(c_.op.FundPassword, f.New));
}

}  // namespace deltrex
