/*
 * Keeps a bank transfer's rules apart from the widgets: controls in the shared session model are
 * read, checked, joined into '|' separated bodies and sent as numbered requests. The chosen bank
 * is looked up by id in the page's account rows, so a transfer is refused until those rows hold
 * it. A fund password still standing in its field is proven first, and the answer then repeats the
 * transfer click. Direction changes decide which passwords and amounts are open, and differ
 * between the two layouts. Journal paging depends on the list's Tag and on a throttle shared with
 * the query button.
 */
#include "onlinetrade/main/bank_transfer.h"

#include <cstdio>
#include <utility>

#include "onlinetrade/main/query_pages.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace deltrex {

namespace {

// Seconds between two journal queries started by the user; the test is a strict less-than, so a
// gap of exactly 1.0 passes.
constexpr double kQueryInterval = 1.0;
// More integer digits than any edit of the page takes; keeps the sum inside 64 bits.
constexpr int kMaxIntegerDigits = 14;

}  // namespace

// Collects whole and fraction as separate integers and joins them at the end: "-1,234.5" gives
// 1234 and 5, the 5 is scaled to 5000, and the result is -12345000.
std::optional<std::int64_t> ParseAmount(std::string_view text) {
  std::string t = TrimText(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  std::int64_t whole = 0, fraction = 0;
  int digits = 0, decimals = 0;
  bool dot = false;
  for (; i < t.size(); ++i) {
    char ch = t[i];
    // Commas are skipped without checking their position, so "1,2,3" reads as 123; after the dot a
    // comma reaches the digit test and rejects the text.
    if (ch == ',' && !dot) continue;
    if (ch == '.' && !dot) {
      dot = true;
      continue;
    }
    if (ch < '0' || ch > '9') return std::nullopt;
    if (!dot) {
      // Leading zeros count too. Fourteen digits times 10000 stay below 10^18, which a signed
      // 64-bit integer holds.
      if (++digits > kMaxIntegerDigits) return std::nullopt;
      whole = whole * 10 + (ch - '0');
    } else {
      if (decimals < 4) fraction = fraction * 10 + (ch - '0'), ++decimals;
      else ++decimals;
    }
  }
  // Refuses "", "-" and "." but lets "5." and ".5" through. Callers that accept a blank amount
  // must test for it before parsing.
  if (digits == 0 && decimals == 0) return std::nullopt;
  // Scales short fractions to four places: "0.05" has fraction 5 after two decimals and becomes
  // 500.
  for (int d = decimals < 4 ? decimals : 4; d < 4; ++d) fraction *= 10;
  std::int64_t v = whole * 10000 + fraction;
  return negative ? -v : v;
}

// 1.0000 and 1.0009 agree, 1.0010 no longer does.
bool AmountsAgree(std::int64_t a, std::int64_t b) { return (a > b ? a - b : b - a) < 10; }

std::string AmountText(std::int64_t v) {
  bool negative = v < 0;
  std::int64_t a = negative ? -v : v;
  // Rounds the magnitude and puts the sign back later: 123450 becomes 1235 cents, printed as
  // "12.35".
  std::int64_t cents = (a + 50) / 100;
  char buf[40];
  // The sign is dropped when the cents round to zero, so -49 prints as "0.00".
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", negative && cents ? "-" : "", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return buf;
}

// An index past the end of the items also falls back to the combo's own text, so a shortened list
// is never read out of range.
std::string ComboShownText(const SessionModel::Control& combo) {
  return combo.ItemIndex >= 0 && combo.ItemIndex < static_cast<int>(combo.Items.size())
             ? combo.Items[static_cast<std::size_t>(combo.ItemIndex)]
             : combo.Text;
}

bool UsesNewerBankLayout(const TROperator& op) { return op.ServerVersion == "2006" && BankPasswordMode(op) != "1"; }

// The first entry with an empty name ends the search, even if a later one carries the id.
std::string FindTransferBank(const SessionModel& m, std::string_view bankId) {
  for (const SessionModel::BankRow& b : m.TransferBanks) {
    if (b.Name.empty()) break;
    if (b.Id == bankId) return b.Name + ',' + b.Account;
  }
  return {};
}

BankTransfer::BankTransfer(AnswerContext& c, std::function<double()> now, std::function<CertificateRecheck()> recheck,
                           std::string loginCertificate)
    : c_(c), m_(c.model), now_(std::move(now)), recheck_(std::move(recheck)),
      loginCertificate_(std::move(loginCertificate)) {}

// Looks at the version alone, unlike UsesNewerBankLayout: a "2006" back end in password mode "1"
// is Newer yet keeps the older input layout. Choose between the two tests with care.
bool BankTransfer::Newer() const { return c_.op.ServerVersion == "2006"; }

// The id is the part of the shown text before the first blank; text without a blank is taken
// whole, because substr then runs to the end.
std::string BankTransfer::BankId() const {
  std::string text = ComboShownText(m_.bank.transfer.bank);
  return text.substr(0, text.find(' '));
}

std::string BankTransfer::Direction() const {
  return SelectedWord(m_.bank.transfer.direction);
}

// The pointer leads into the account rows and is valid only until that list is changed; use it at
// once and don't store it.
const std::string* BankTransfer::BankRow(std::string_view id) const {
  for (const std::string& row : m_.bank.transfer.accounts.Rows)
    if (GetField(row, 0) == id) return &row;
  return nullptr;
}

// The empty id is refused before the lookup, since it would match a row whose first field is
// empty.
bool BankTransfer::HasBank(std::string_view id) const { return !id.empty() && BankRow(id) != nullptr; }

// Every request of this class goes through here, so the model names this page as the requester
// before anything is sent.
bool BankTransfer::Send(TFunctionNumber fn, std::string body) {
  m_.RequestPage = TradeView::BankTransfer;
  m_.RequestSubPage = TradeView::None;
  return SendNow(c_, fn, std::move(body));
}

void BankTransfer::Refuse(std::string_view text, BoxType type) {
  c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox(text, type, kButtonsOk);
}

void BankTransfer::StatusError(std::string_view text) {
  ShowStatusText(m_, '1', std::string(text));
  c_.host.PlaySoundEvent(6);
}

void BankTransfer::Input(SessionModel::Control& input, bool enabled) {
  input.Enabled = enabled;
  input.ButtonFace = !enabled;
}

// Numbers only the controls given, from 0; one left out, such as the hidden password field, keeps
// its former number.
void BankTransfer::Layout(std::initializer_list<SessionModel::Control*> order) {
  int n = 0;
  for (SessionModel::Control* control : order) control->TabOrder = n++;
}

std::string BankTransfer::FundPasswordBody() const {
  return RequestPrefix(c_.op) + m_.bank.transfer.fundPassword.Text;
}

// The amount comes from the confirmation field, not the first one. Blank text is sent as "0",
// "1,000.5" as "1000.50", and unreadable text makes the whole body empty.
std::string BankTransfer::TransferBody() const {
  const BankModel& b = m_.bank;
  std::string typed = TrimText(b.transfer.amountAgain.Text);
  std::string amount = "0";
  if (!typed.empty()) {
    std::optional<std::int64_t> v = ParseAmount(typed);
    if (!v) return {};
    amount = AmountText(*v);
  }
  std::string id = BankId();
  const std::string* row = BankRow(id);
  std::string account = row ? GetField(*row, 2) : std::string(), personal = row ? GetField(*row, 3) : std::string();
  // The fund password goes as proven; the field that took it is empty by now.
  const std::string fund = FundPasswordAsked() ? c_.op.FundPassword : std::string();
  // An empty value still gets its '|', so the fields behind it keep their places, for instance
  // when the newer layout carries no fund password.
  return RequestPrefix(c_.op) + fund + '|' + b.transfer.bankPassword.Text + '|' + Direction() + '|' +
         amount + '|' + id + '|' + account + '|' + personal + '|' + (c_.op.CertificateRequired ? "True" : "False") + '|';
}

std::string BankTransfer::CurrentsBody(std::string_view start, std::string_view end, std::string_view position) const {
  return RequestPrefix(c_.op) + c_.op.FundPassword + '|' + BankId() + '|' + std::string(start) + '|' + std::string(end) +
         '|' + std::string(position) + "|2|";
}

std::string BankTransfer::LimitsBody() const {
  return RequestPrefix(c_.op) + ComboShownText(m_.bank.transfer.bank);
}

std::string BankTransfer::GuaranteeBody() const {
  return RequestPrefix(c_.op) + c_.op.PasswordChangeTail + '|' + BankId() + "|0|";
}

bool BankTransfer::QueryBankAccounts() { return Send(5401, RequestPrefix(c_.op)); }

// Starts the journal over: clearing Tag lets the key handler ask for a further page again.
bool BankTransfer::QueryBankCurrents(std::string_view position) {
  m_.bank.transfer.journal.Tag = 0;
  return Send(5403, CurrentsBody(std::to_string(s_.CurrentsStart), std::to_string(s_.CurrentsEnd), position));
}

bool BankTransfer::QueryGuaranteeFund() { return Send(5405, GuaranteeBody()); }

bool BankTransfer::QueryLimits() { return Send(5404, LimitsBody()); }

// The fund password field is left alone, since proving that password is the way out of the locked
// state.
void BankTransfer::Lock() {
  BankModel& b = m_.bank;
  for (SessionModel::Control* e : {&b.transfer.bank, &b.transfer.direction, &b.transfer.bankPassword, &b.transfer.amount,
                                   &b.transfer.amountAgain})
    Input(*e, false);
  for (SessionModel::Control* button : {&b.transfer.send, &b.transfer.cancel, &b.transfer.queryJournal}) button->Enabled = false;
  b.transfer.changeFundPassword.Enabled = true;
  // A password the locked page no longer needs is not kept in its field.
  WipeControl(b.transfer.bankPassword);
}

void BankTransfer::WipeControl(SessionModel::Control& control) { WipeText(control.Text); }

// The bank combo's Enabled flag serves as the sign of an unlocked page; Lock clears it, and the
// journal is then not asked for.
void BankTransfer::Open(const std::function<bool()>& queryFund) {
  if (queryFund) queryFund();
  QueryBankAccounts();
  if (m_.bank.transfer.bank.Enabled) QueryBankCurrents();
}

// True means only that the proof request went out. Whether the password is right is learned later,
// in FundPasswordChecked.
bool BankTransfer::ProveFundPassword() {
  // Only 确认 lets a transfer follow the proof: an Enter's proof never sends money.
  s_.TransferAfterProof = false;
  if (m_.bank.transfer.accounts.Rows.empty()) {
    StatusError("没有开通转帐！");
    return false;
  }
  if (m_.bank.transfer.fundPassword.Text.empty()) {
    StatusError("输入非法不能为空！");
    if (Newer()) m_.FocusIfEnabled(m_.bank.transfer.bankPassword);
    return false;
  }
  return Send(5102, FundPasswordBody());
}

// The flag is cleared before the click is repeated, so one proof starts at most one transfer and a
// failed proof drops it. The repeated click gets past the password step only when the typed field
// is empty and op.FundPassword is filled.
void BankTransfer::FundPasswordChecked(bool ok) {
  const bool waiting = std::exchange(s_.TransferAfterProof, false);
  if (ok && waiting) btnBankReqClick();
}

bool BankTransfer::FundPasswordAsked() const { return !UsesNewerBankLayout(c_.op) || Direction() == "02"; }

bool BankTransfer::FundPasswordKey(int key) {
  if (!UsesNewerBankLayout(c_.op)) return false;
  if (key == plat::VK_UP) {
    m_.FocusIfEnabled(m_.bank.transfer.direction);
    return true;
  }
  if (key == plat::VK_DOWN) {
    m_.FocusIfEnabled(m_.bank.transfer.amount);
    return true;
  }
  if (key == plat::VK_RETURN) {
    // Set before the request, so it is in place when the answer arrives; Enter counts as handled
    // even when no proof could be sent.
    s_.LeaveToAmount = true;
    ProveFundPassword();
    return true;
  }
  return false;
}

// Field 5 of the bank's row decides: "1" opens the bank password field, any other value closes it.
// An unknown bank changes nothing.
void BankTransfer::BankPasswordCheck() {
  const std::string* row = BankRow(BankId());
  if (!row) return;
  Input(m_.bank.transfer.bankPassword, GetField(*row, 5) == "1");
  m_.bank.transfer.personalId.Text = GetField(*row, 3);
}

bool BankTransfer::ComboBoxBankIdExit() {
  std::string id = BankId();
  if (!HasBank(id)) {
    Refuse("没有开通转帐！");
    m_.FocusIfEnabled(m_.bank.transfer.fundPassword);
    return false;
  }
  if (Direction() == "01") BankPasswordCheck();
  else if (const std::string* row = BankRow(id)) m_.bank.transfer.personalId.Text = GetField(*row, 3);
  return true;
}

// Direction "02" skips the bank check and, outside "2006", closes the bank password and moves on
// to the amount. Every other direction is treated like leaving the bank combo.
bool BankTransfer::ComboBoxBusinFlagExit() {
  if (Direction() != "02") return ComboBoxBankIdExit();
  if (!Newer()) {
    WipeControl(m_.bank.transfer.bankPassword);
    Input(m_.bank.transfer.bankPassword, false);
    m_.FocusIfEnabled(m_.bank.transfer.amount);
  }
  return true;
}

// "04" is the enquiry: it takes a bank password but no amounts. The other directions reopen the
// amounts, which an earlier "04" may have closed.
void BankTransfer::ComboBoxZzTypeChange() {
  std::string dir = Direction();
  BankModel& b = m_.bank;
  if (!UsesNewerBankLayout(c_.op)) {
    if (dir == "04") {
      WipeControl(b.transfer.bankPassword);
      Input(b.transfer.bankPassword, true);
      Input(b.transfer.amount, false);
      Input(b.transfer.amountAgain, false);
      return;
    }
    if (dir == "01") ComboBoxBankIdExit();
    else if (dir == "02") {
      WipeControl(b.transfer.bankPassword);
      Input(b.transfer.bankPassword, false);
    }
    Input(b.transfer.amount, true);
    Input(b.transfer.amountAgain, true);
    return;
  }
  // Must run before the layout call: the bank check may disable the bank password, and for "01"
  // the layout then shows and enables it whatever the bank's row says.
  if (dir == "01") ComboBoxBankIdExit();
  NewerDirectionLayout(dir);
}

// Shows one password row at a time and numbers the tab order to match. A direction other than
// "01", "02" and "04" leaves the password rows as they are but still opens the amounts.
void BankTransfer::NewerDirectionLayout(const std::string& dir) {
  BankModel& b = m_.bank;
  auto show = [&](SessionModel::Control& ctl, bool on) {
    ctl.Visible = on;
    ctl.Enabled = on;
  };
  if (dir == "04" || dir == "01") {
    WipeControl(b.transfer.fundPassword);
    WipeControl(b.transfer.bankPassword);
    show(b.transfer.bankPassword, true);
    show(b.transfer.bankPasswordLabel, true);
    show(b.transfer.fundPassword, false);
    show(b.transfer.fundPasswordLabel, false);
    b.transfer.bankPasswordKeyboard.Visible = dir == "01";
    b.transfer.fundPasswordKeyboard.Visible = false;
    Layout({&b.transfer.bank, &b.transfer.direction, &b.transfer.bankPassword, &b.transfer.amount, &b.transfer.amountAgain,
            &b.transfer.send});
  } else if (dir == "02") {
    WipeControl(b.transfer.fundPassword);
    show(b.transfer.bankPassword, false);
    show(b.transfer.bankPasswordLabel, false);
    b.transfer.bankPasswordKeyboard.Visible = false;
    show(b.transfer.fundPassword, true);
    show(b.transfer.fundPasswordLabel, true);
    b.transfer.fundPasswordKeyboard.Visible = true;
    Layout({&b.transfer.bank, &b.transfer.direction, &b.transfer.fundPassword, &b.transfer.amount, &b.transfer.amountAgain,
            &b.transfer.send});
  }
  bool amounts = dir != "04";
  Input(b.transfer.amount, amounts);
  Input(b.transfer.amountAgain, amounts);
}

bool BankTransfer::BankComboCheck() {
  if (m_.bank.transfer.bank.Items.empty()) {
    c_.host.PlaySoundEvent(6);
    c_.host.CenteredMessageBox("该客户转帐还没开通！", BoxType::Information, kButtonsOk);
    m_.MarkChanged(TradeView::BankTransfer, m_.bank.transfer.bank);
    return false;
  }
  // The result is not looked at: the combo check passes even when the limits request could not be
  // sent.
  QueryLimits();
  return true;
}

bool BankTransfer::DirectionComboCheck() {
  if (!m_.bank.transfer.direction.Items.empty()) return true;
  Refuse("该转帐系统业务还没开通！");
  m_.MarkChanged(TradeView::BankTransfer, m_.bank.transfer.direction);
  return false;
}

bool BankTransfer::AmountExit() {
  std::optional<std::int64_t> v = ParseAmount(m_.bank.transfer.amount.Text);
  if (!v) {
    m_.bank.transfer.amountInWords.Text.clear();
    Refuse("金额输入非法！");
    m_.MarkChanged(TradeView::BankTransfer, m_.bank.transfer.amount);
    return false;
  }
  // Rounds to whole cents in integers before going to double, so for positive amounts the words
  // agree with AmountText: 12345678 becomes 123457 cents, or 1234.57.
  m_.bank.transfer.amountInWords.Text = MoneyToChineseText(static_cast<double>((*v + 50) / 100) / 100.0);
  return true;
}

bool BankTransfer::ConfirmationExit() {
  std::optional<std::int64_t> v = ParseAmount(m_.bank.transfer.amountAgain.Text);
  if (!v) {
    Refuse("金额输入非法！");
    m_.MarkChanged(TradeView::BankTransfer, m_.bank.transfer.amountAgain);
    return false;
  }
  std::optional<std::int64_t> first = ParseAmount(m_.bank.transfer.amount.Text);
  if (!first || !AmountsAgree(*first, *v)) {
    Refuse("两次输入金额不一致！");
    m_.MarkChanged(TradeView::BankTransfer, m_.bank.transfer.amountAgain);
    return false;
  }
  return true;
}

// The order is bank, amount, fund password, certificate, send. One transfer may pass through here
// twice, before and after the proof, so the early checks must bear repeating; the certificate
// check runs only in the pass that goes on to send.
void BankTransfer::btnBankReqClick() {
  if (!HasBank(BankId())) {
    Refuse("没有开通转帐！");
    m_.FocusIfEnabled(m_.bank.transfer.fundPassword);
    return;
  }
  std::string typed = TrimText(m_.bank.transfer.amountAgain.Text);
  std::optional<std::int64_t> amount = typed.empty() ? std::optional<std::int64_t>(0) : ParseAmount(typed);
  bool enquiry = Direction() == "04";
  // 50 is 0.0050 yuan, the least that rounds up to 0.01; 49 would be sent as "0.00". Blank counts
  // as 0 and therefore passes only for an enquiry.
  if (!amount || (!enquiry && *amount < 50)) {
    Refuse("转账金额不能小于等于0");
    m_.FocusIfEnabled(m_.bank.transfer.amount);
    return;
  }
  if (FundPasswordAsked()) {
    // A fund password typed and not yet proven is proven first; the transfer follows its answer.
    if (!m_.bank.transfer.fundPassword.Text.empty()) {
      // ProveFundPassword clears the flag itself, so it has to be set from the result afterwards;
      // when no proof was sent, no transfer is left waiting.
      s_.TransferAfterProof = ProveFundPassword();
      return;
    }
    if (c_.op.FundPassword.empty()) {
      StatusError("输入非法不能为空！");
      m_.FocusIfEnabled(m_.bank.transfer.fundPassword);
      return;
    }
  }
  if (c_.op.CertificateRequired) {
    if (!recheck_) return;
    CertificateRecheck r = recheck_();
    if (!r.Passed) return;
    // The text must equal the one from login, so a certificate changed during the session stops
    // the transfer.
    if (r.CertificateText != loginCertificate_) {
      Refuse("证书错误,请退出重新登录！");
      return;
    }
  }
  Send(5402, TransferBody());
  // The bank password has done its work: it does not stay in its field.
  WipeControl(m_.bank.transfer.bankPassword);
}

// Works in two stages: with amounts present it clears only those; with both empty, and outside
// "2006", it locks the page and drops the password, journal and drawable amount.
void BankTransfer::btnBankCancelClick() {
  SessionModel::Control &first = m_.bank.transfer.amount, &second = m_.bank.transfer.amountAgain;
  if (!first.Text.empty() || !second.Text.empty()) {
    first.Text.clear();
    second.Text.clear();
    m_.bank.transfer.amountInWords.Text.clear();
    return;
  }
  if (Newer()) return;
  WipeControl(m_.bank.transfer.fundPassword);
  Lock();
  m_.bank.transfer.journal.Rows.clear();
  m_.bank.funds.drawable.Text.clear();
}

// Only an accepted query moves the time on, so impatient clicks don't lengthen the wait: after one
// at 10.0, 10.6 is refused and 11.0 passes.
bool BankTransfer::Throttle() {
  double now = now_();
  if (queried_ && now >= lastQuery_ && now - lastQuery_ < kQueryInterval) {
    c_.host.CenteredMessageBox("你查询的频率太快了，请减慢按键速度！", BoxType::Warning, kButtonsOk);
    return false;
  }
  queried_ = true;
  lastQuery_ = now;
  return true;
}

// The date range is checked first, so a refused range doesn't use up the interval.
void BankTransfer::btnQueryBankCurrentsClick() {
  std::string why = HistoryRangeError(s_.CurrentsStart, s_.CurrentsEnd, TradingDay(c_.op, c_.host.Today()), false);
  if (!why.empty()) {
    c_.host.CenteredMessageBox(why, BoxType::Warning, kButtonsOk);
    return;
  }
  if (Throttle()) QueryBankCurrents();
}

bool BankTransfer::dxTreeListBankCurrentsKeyDown(int key) {
  if (key != plat::VK_DOWN && key != plat::VK_NEXT) return false;
  SessionModel::List& list = m_.bank.transfer.journal;
  int rows = static_cast<int>(list.Rows.size());
  // Asks for more only from the last row or an empty list, and only while Tag is 0, which keeps a
  // second request from following the first.
  if (list.Tag != 0 || (rows > 0 && list.Selected != rows - 1)) return false;
  if (!Throttle()) return false;
  std::string end = std::to_string(s_.CurrentsEnd), position = "99999999";
  // The next page continues from the last row: its fields 0 and 2 replace the end date and the
  // position, while the start date stays.
  if (rows > 0) {
    end = GetField(list.Rows.back(), 0);
    position = GetField(list.Rows.back(), 2);
  }
  if (!Send(5403, CurrentsBody(std::to_string(s_.CurrentsStart), end, position))) return false;
  // Set only after a successful send, so a failed one can be tried again.
  list.Tag = 10;
  return true;
}

void BankTransfer::ResetTabsBankInput() {
  if (!UsesNewerBankLayout(c_.op)) return;
  BankModel& b = m_.bank;
  for (SessionModel::Control* e : {&b.transfer.bank, &b.transfer.direction, &b.transfer.bankPassword, &b.transfer.amount,
                                   &b.transfer.amountAgain})
    Input(*e, true);
  // This layout never proves a fund password first, so the records are open as well.
  for (SessionModel::Control* button : {&b.transfer.send, &b.transfer.cancel, &b.transfer.queryJournal}) button->Enabled = true;
  // A default order, kept when no known direction is chosen; otherwise NewerDirectionLayout, which
  // must come last, numbers the fields again.
  Layout({&b.transfer.bank, &b.transfer.direction, &b.transfer.bankPassword, &b.transfer.amount, &b.transfer.amountAgain,
          &b.transfer.send});
  // The chosen direction's password row from the start: 银转期 asks for the bank's only.
  NewerDirectionLayout(Direction());
}

}  // namespace deltrex
