/*
 * Checks the inputs of the withdrawal page, builds the '|'-separated request bodies and sends
 * them. The inputs, the list and the bank combo live in the shared session model, while the query
 * dates and the reservation date live in s_. A click handler refuses with a warning box or passes
 * a body to Send; rows and banks come back through the model, not as return values. Drawing and
 * cancelling work on the row selected in that list, so a query has to fill it first.
 */
#include "onlinetrade/main/withdrawal.h"

#include <cstdint>
#include <optional>

#include "onlinetrade/main/bank_transfer.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {

namespace {

// In seconds, the unit of the clock passed to the constructor.
constexpr double kQueryInterval = 1.0;

std::string WipedCopy(std::string& secret) {
  std::string out = secret;
  for (char& ch : secret) ch = '\0';
  secret.clear();
  return out;
}

}  // namespace

bool WithdrawAmountKeyAccepted(char key) {
  return (key >= '0' && key <= '9') || key == '.' || key == ' ' || key == '\b' || key == '\r';
}

std::string FindBespeakBank(const SessionModel& m, std::string_view bankNo) {
  for (const SessionModel::BankRow& b : m.BespeakBanks) {
    if (b.Name.empty()) break;
    if (b.Id == bankNo) return b.Name + ',' + b.Account;
  }
  return {};
}

ScheduledWithdrawal::ScheduledWithdrawal(AnswerContext& c, std::function<double()> now, FundPassDialog dialog)
    : c_(c), m_(c.model), now_(std::move(now)), dialog_(std::move(dialog)) {}

// Index 1 is the one kind that takes its banks from the transfer table, and RegisterBody sends it
// as "3".
bool ScheduledWithdrawal::TransferKind() const {
  return m_.bank.withdrawal.kind.ItemIndex == 1;
}

// The page and sub-page are set before sending, so each request made here is marked as coming from
// the appointments page.
bool ScheduledWithdrawal::Send(TFunctionNumber fn, std::string body) {
  m_.RequestPage = TradeView::Services;
  m_.RequestSubPage = TradeView::Appointments;
  return SendNow(c_, fn, std::move(body));
}

void ScheduledWithdrawal::Refuse(std::string_view text) {
  c_.host.CenteredMessageBox(text, BoxType::Warning, kButtonsOk);
}

std::string ScheduledWithdrawal::BankText(std::string_view bankNo) const {
  return TransferKind() ? FindTransferBank(m_, bankNo) : FindBespeakBank(m_, bankNo);
}

// The queries clear Rows but leave Selected as it was, so an old index is checked against the
// present size. The pointer goes stale as soon as the rows change.
const std::string* ScheduledWithdrawal::SelectedRow() const {
  const SessionModel::List& list = m_.bank.withdrawal.list;
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return nullptr;
  return &list.Rows[static_cast<std::size_t>(list.Selected)];
}

std::string ScheduledWithdrawal::RegisterBody() const {
  const BankModel& b = m_.bank;
  std::optional<std::int64_t> amount = ParseAmount(b.withdrawal.amount.Text);
  if (!amount) return {};
  std::string bank = "0";
  if (!b.withdrawal.bank.Items.empty()) {
    std::string item = ComboShownText(b.withdrawal.bank);
    // Items start with the bank number, which ends at the first space; an item without a space is
    // taken whole. With no items the number stays "0".
    bank = item.substr(0, item.find(' '));
  }
  int kindIndex = b.withdrawal.kind.ItemIndex;
  const char* kind = kindIndex == 1 ? "3" : kindIndex == 2 ? "4" : "0";
  return RequestPrefix(c_.op) + "|0|" + bank + '|' + kind + '|' + std::to_string(s_.PreDate) + '|' +
         AmountText(*amount) + "|29991231|" + b.withdrawal.remark.Text + '|' + c_.op.PasswordChangeTail + '|';
}

std::string ScheduledWithdrawal::QueryBody() const {
  return RequestPrefix(c_.op) + "0||" + std::to_string(s_.QueryStart) + '|' + std::to_string(s_.QueryEnd) + "||||";
}

// The amount gets its minus sign here, so callers pass it unsigned: "100.00" goes out as
// "-100.00". Without a selected row the body is empty.
std::string ScheduledWithdrawal::DrawBody(std::string_view fundPassword, std::string_view amount) const {
  const std::string* row = SelectedRow();
  if (!row) return {};
  auto f = [&](int n) { return GetField(*row, n); };
  std::string bankNo = f(bespeak::BankNo);
  return RequestPrefix(c_.op) + std::string(fundPassword) + "|0|" + bankNo + "|-" + std::string(amount) + '|' +
         plat::Utf8ToGbk("周边预约取款：") + FindBespeakBank(m_, bankNo) + '|' + f(bespeak::PrecontDate) + '|' +
         f(bespeak::SerialNo) + '|' + f(bespeak::DrawTypeId) + "|||2|" + c_.op.PasswordChangeTail + '|';
}

std::string ScheduledWithdrawal::BanksBody() const { return RequestPrefix(c_.op) + '|' + c_.op.PasswordChangeTail + '|'; }

// The selected row's InitDate and SerialNo go along to name the reservation; without a selected
// row the body is empty.
std::string ScheduledWithdrawal::DropBody() const {
  const std::string* row = SelectedRow();
  if (!row) return {};
  auto f = [&](int n) { return GetField(*row, n); };
  return RequestPrefix(c_.op) + c_.op.PasswordChangeTail + '|' + f(bespeak::InitDate) + '|' + f(bespeak::SerialNo) +
         '|' + f(bespeak::MaxBalance) + '|';
}

bool ScheduledWithdrawal::QueryBanks() {
  if (TransferKind()) return Send(5401, RequestPrefix(c_.op));
  return Send(5504, BanksBody());
}

bool ScheduledWithdrawal::BtnQueryBaspeakFundClick() {
  // Dates are YYYYMMDD numbers, so plain integer comparison orders them: 20240131 < 20240201.
  if (s_.QueryStart > c_.host.Today()) {
    Refuse("查询起始日期不能大于当前日期！");
    return false;
  }
  if (s_.QueryEnd < s_.QueryStart) {
    Refuse("查询结束日期不能小于起始日期！");
    return false;
  }
  m_.bank.withdrawal.list.Rows.clear();
  double now = now_();
  // queried_ lets the first query through whatever the clock reads. After a query at 10.0, a press
  // at 10.4 is refused and one at 11.0 passes. A refused press does not move lastQuery_, so
  // hurried presses do not lengthen the wait.
  if (queried_ && now >= lastQuery_ && now - lastQuery_ < kQueryInterval) {
    Refuse("你查询的频率太快了，请减慢按键速度！");
    return false;
  }
  queried_ = true;
  lastQuery_ = now;
  return Send(5502, QueryBody());
}

// Makes the same date checks as the button but without a box, and leaves lastQuery_ alone, so an
// automatic query does not delay the user's next press.
bool ScheduledWithdrawal::Requery() {
  if (s_.QueryStart > c_.host.Today() || s_.QueryEnd < s_.QueryStart) return false;
  m_.bank.withdrawal.list.Rows.clear();
  return Send(5502, QueryBody());
}

void ScheduledWithdrawal::Refresh() {
  // The result is ignored on purpose of the next step: an empty bank combo is filled even when the
  // list query was refused.
  BtnQueryBaspeakFundClick();
  if (m_.bank.withdrawal.bank.Items.empty()) QueryBanks();
}

void ScheduledWithdrawal::BtnBaspeakFundOkClick() {
  std::optional<std::int64_t> amount = ParseAmount(m_.bank.withdrawal.amount.Text);
  // Less than a cent would be sent as nothing.
  if (!amount || *amount < 50) {
    Refuse("预约金额不能为空并且要大于零！");
    m_.FocusIfEnabled(m_.bank.withdrawal.amount);
    return;
  }
  // The account is filled in by cbbFundPreBankListChange and stays empty until a known bank is
  // chosen.
  if (TrimText(m_.bank.withdrawal.fundAccount.Text).empty()) {
    Refuse("银行帐号不存在！");
    return;
  }
  // The body must be built before the next call, which empties the amount and the remark it is
  // made from.
  Send(5501, RegisterBody());
  BtnBaspeakFundCancelClick();
}

void ScheduledWithdrawal::BtnBaspeakFundCancelClick() {
  m_.bank.withdrawal.amount.Text.clear();
  m_.bank.withdrawal.remark.Text.clear();
  s_.PreDate = c_.host.Today();
}

void ScheduledWithdrawal::cbbFundPretypeChange() {
  // The shown account belongs to the former kind's bank table, so it goes before the banks of the
  // new kind are asked for.
  m_.bank.withdrawal.fundAccount.Text.clear();
  QueryBanks();
}

void ScheduledWithdrawal::cbbFundPreBankListChange() {
  std::string item = ComboShownText(m_.bank.withdrawal.bank);
  // An item "2 Bank" looks up "2"; an entry "Bank,6222" then gives the account "6222". An unknown
  // number gives no comma and empties the account, which the register button refuses.
  std::string found = BankText(item.substr(0, item.find(' ')));
  std::size_t comma = found.find(',');
  m_.bank.withdrawal.fundAccount.Text = comma == std::string::npos ? std::string() : found.substr(comma + 1);
}

// Tests the row's status, validity and bank account before opening the password dialog, so a row
// that cannot be drawn costs the user no typing. With no row, or a PasswordKind other than 1, it
// returns silently.
void ScheduledWithdrawal::BtnBaspeakFundClick() {
  const std::string* row = SelectedRow();
  if (!row || c_.op.PasswordKind != 1) return;
  auto f = [&](int n) { return GetField(*row, n); };
  if (f(bespeak::TreatStatus) != "1") {
    Refuse("此条记录不能进行预约取款操作！");
    return;
  }
  double valid = TextToFloat(f(bespeak::ValidDate), 0);
  if (valid < c_.host.Today()) {
    Refuse("此条预约记录已不在有效期内！");
    return;
  }
  std::string bank = FindBespeakBank(m_, f(bespeak::BankNo));
  std::size_t comma = bank.find(',');
  if (comma == std::string::npos || TrimText(bank.substr(comma + 1)).empty()) {
    Refuse("银行帐号不存在！");
    return;
  }
  FundPassEntry entry;
  // The dialog opens with the full reserved amount, which the user may lower.
  entry.Amount = f(bespeak::MaxBalance);
  // A dialog function that was not supplied counts as cancelled; cancelling and an empty password
  // end in the same refusal.
  bool ok = dialog_ && dialog_(entry);
  std::string password = ok ? WipedCopy(entry.Password) : std::string();
  if (!ok) WipedCopy(entry.Password);
  if (password.empty()) {
    Refuse("请输入资金密码！");
    return;
  }
  std::string typed = TrimText(entry.Amount);
  // An empty field becomes 0 and is refused further down as not above zero, while unreadable text
  // is refused as a wrong amount.
  std::optional<std::int64_t> amount = typed.empty() ? std::optional<std::int64_t>(0) : ParseAmount(typed);
  std::optional<std::int64_t> reserved = ParseAmount(f(bespeak::MaxBalance));
  // A negative amount would reach the back end with two signs.
  if (!amount || *amount < 0) {
    WipedCopy(password);
    Refuse("请正确输入取款金额！");
    return;
  }
  // Both sides are rounded to cents before comparing. Against 1000000 reserved units (10000
  // cents), 1000040 units still pass as 10000, while 1000050 round to 10001 and are refused.
  std::int64_t cents = (*amount + 50) / 100;
  if (reserved && cents > (*reserved + 50) / 100) {
    WipedCopy(password);
    Refuse("取款金额不能大于预约金额！");
    return;
  }
  if (cents == 0) {
    WipedCopy(password);
    Refuse("取款金额必须大于零！");
    return;
  }
  Send(5503, DrawBody(password, AmountText(*amount)));
  WipedCopy(password);
}

void ScheduledWithdrawal::btnBaspeakfundDropClick() {
  const std::string* row = SelectedRow();
  if (!row || c_.op.PasswordKind != 1) return;
  std::string status = GetField(*row, bespeak::TreatStatus);
  // Cancelling is open to status "0" as well as "1", whereas drawing needs "1".
  if (status != "0" && status != "1") {
    Refuse("此条记录不能进行预约取消操作！");
    return;
  }
  if (c_.host.CenteredMessageBox("确实要废除本条预约记录吗，是否继续?", BoxType::Warning, kButtonsYesNo) != kAnswerYes)
    return;
  Send(5505, DropBody());
}

const SessionModel::Control* ScheduledWithdrawal::NextOnEnter(const BankModel& b, const SessionModel::Control* from) {
  const SessionModel::Control* order[] = {&b.withdrawal.bank,    &b.withdrawal.kind,       &b.withdrawal.amount,
                                          &b.withdrawal.date, &b.withdrawal.remark, &b.withdrawal.send};
  // The loop stops one short of the end, so the send button, like a control not in the list, gives
  // nullptr. Controls are matched by address, so `from` must point into this same b.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    if (from == order[i]) return order[i + 1];
  return nullptr;
}

std::string ScheduledWithdrawal::Footer() const {
  std::size_t rows = m_.bank.withdrawal.list.Rows.size();
  return plat::Utf8ToGbk("累计[") + std::to_string(rows) + "]";
}

}  // namespace deltrex
