/*
 * Applies the outcome of a client check or a password change to the session model, the operator's
 * stored passwords and the host window. The dispatcher at the end picks a handler by function
 * number, and each handler tests the answer's flag before it takes over what the trader typed. The
 * agent client check works through a list: a client that passes moves from the combo to the
 * checked list, and a countdown may start the check of the next one. The helpers at the top also
 * serve other answer families.
 */
#include "onlinetrade/protocol/answers_client.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "onlinetrade/protocol/packet_header.h"
#include "platform/text.h"

namespace deltrex {

char AnswerErrorFlag(const TROperator& op) { return op.AnswerHeader[hdr::ErrorFlag]; }

std::string FirstAnswerRow(std::string_view body) { return std::string(body.substr(0, body.find("\r\n"))); }

std::string SelectedWord(const SessionModel::Control& combo) {
  // An index of -1 or one past the end of the list counts as no selection, so a stale index never
  // reads outside Items.
  bool selected = combo.ItemIndex >= 0 && combo.ItemIndex < static_cast<int>(combo.Items.size());
  return FirstWord(selected ? combo.Items[combo.ItemIndex] : combo.Text);
}

int ClampToInt(double x) {
  // NaN is tested first because it fails both comparisons below, and casting it or a value outside
  // the int range is undefined. So 3e9 gives 2147483647 and -2.7 gives -2.
  if (std::isnan(x)) return 0;
  if (x >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (x <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

bool SendNow(AnswerContext& c, TFunctionNumber fn, std::string body) { return SendFollowUp(c, fn, std::move(body)); }

bool AskedFrom(const SessionModel& m, TradeView page, TradeView sub) {
  if (m.RequestPage != page || m.RequestSubPage != sub || m.ActivePage != page) return false;
  if (sub == TradeView::None) return true;
  return page == TradeView::Services ? m.ActiveServersPage == sub : m.ActiveEntrustPage == sub;
}

void ShowStatusText(SessionModel& m, char kind, std::string text) { ShowStatus(m, TRDisplay{kind, std::move(text)}); }

void WipeText(std::string& secret) {
  // Writes through a volatile pointer may not be optimised away, whereas clear() alone would only
  // reset the length and could leave the characters in memory.
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

namespace {

constexpr ControlState BankTransferModel::* kBankInputs[] = {&BankTransferModel::bank, &BankTransferModel::direction,
                                                     &BankTransferModel::bankPassword, &BankTransferModel::amount,
                                                     &BankTransferModel::amountAgain};
constexpr ControlState BankTransferModel::* kBankButtons[] = {&BankTransferModel::send, &BankTransferModel::cancel,
                                                      &BankTransferModel::queryJournal};

void AgentClientCheck(AnswerContext& c) {
  SessionModel& m = c.model;
  AgentModel& a = m.agent;
  // Enabled before the page test, so the button comes back even when the trader has left the page
  // or the check failed.
  a.clientCheck.check.Enabled = true;
  if (!AskedFrom(m, TradeView::Tickets, TradeView::AgentTicket)) return;
  ControlState& combo = a.clientCheck.client;
  if (!AnswerOk(c.op)) {
    a.clientCheck.password.TextSelected = true;
    m.FocusIfEnabled(a.clientCheck.client);
    return;
  }
  std::string row = FirstAnswerRow(c.op.AnswerBody);
  std::string client = GetField(row, 1), name = GetField(row, 2);
  // The reconnect checks the user and the clients checked before again; their answers confirm
  // what the page already shows and must not add the clients twice or clear the agent ticket.
  double number = 0;
  // The client number is compared as a number, so leading zeros make no difference: "0012" matches
  // client 12. The checked list is compared as trimmed text, the form in which it is filled below.
  if ((TryTextToFloat(TrimText(client), number) && number == c.op.ClientNo) ||
      std::find(m.CheckedAgentClients.begin(), m.CheckedAgentClients.end(), TrimText(client)) !=
          m.CheckedAgentClients.end())
    return;
  const std::string& typed = a.clientCheck.password.Text;
  int at = FindRowByField(m.AgentClients, 0, '|', client);
  if (at >= 0) SetFieldInPlace(m.AgentClients[at], typed, 2);
  a.clientCheck.checkedClients.Rows.push_back(client + '|' + name);
  m.CheckedAgentClients.push_back(TrimText(client));
  for (std::size_t i = 0; i < combo.Items.size(); ++i)
    if (FirstWord(combo.Items[i]) == client) {
      combo.Items.erase(combo.Items.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (!combo.Items.empty()) {
    combo.ItemIndex = 0;
    m.FocusIfEnabled(a.clientCheck.client);
    a.clientCheck.password.Text.clear();
  } else {
    combo.ItemIndex = -1;
    a.clientCheck.panel.Visible = false;
    a.ticket.hint.Visible = true;
    a.orders.panel.Visible = true;
    c.host.ResetAgentTicket();
    a.settings.page.Visible = true;
    ShowStatusText(m, '0', "恭喜，所有代理客户验证成功！");
  }
  if (combo.Items.empty()) --m.AgentCheckCountdown;
  // The countdown is an index into the shortened list. With two clients left, a countdown of 2
  // becomes 1, so the second item replaces the first one chosen above and its check starts. Below
  // zero or past the end the chain stops and the panel's Tag is reset.
  --m.AgentCheckCountdown;
  if (m.AgentCheckCountdown >= 0 && m.AgentCheckCountdown < static_cast<int>(combo.Items.size())) {
    combo.ItemIndex = m.AgentCheckCountdown;
    // The combo's change handler: the stored password of the selected client.
    std::string next = FirstWord(combo.Items[combo.ItemIndex]);
    int r = FindRowByField(m.AgentClients, 0, '|', next);
    a.clientCheck.password.Text = r >= 0 ? GetField(m.AgentClients[r], 2) : std::string();
    c.host.CheckAgentClient();
  } else {
    a.clientCheck.panel.Tag = 0;
  }
}

void TradePasswordChanged(AnswerContext& c) {
  SessionModel& m = c.model;
  m.ActivePage = TradeView::Passwords;
  if (!AnswerOk(c.op)) {
    m.FocusIfEnabled(m.bank.password.oldPassword);
    return;
  }
  // The new password is taken from the edit, so this has to run before the edits are cleared
  // below.
  c.op.TradePassword = m.bank.password.newPassword.Text;
  // The operator's own client may also stand in the agent list; its first matching row gets the
  // new password, or a later check from that row would use the old one.
  for (std::string& row : m.AgentClients) {
    double no = 0;
    if (TryTextToFloat(GetField(row, 0), no) && no == c.op.ClientNo) {
      SetFieldInPlace(row, c.op.TradePassword, 2);
      break;
    }
  }
  for (ControlState* e : {&m.bank.password.oldPassword, &m.bank.password.newPassword, &m.bank.password.newPasswordAgain}) e->Text.clear();
  m.FocusIfEnabled(m.bank.password.oldPassword);
  c.state.PasswordChangedFlag = true;
}

void LockInput(SessionModel::Control& ctl, bool enabled) {
  ctl.Enabled = enabled;
  ctl.ButtonFace = !enabled;
}

void FundPasswordChecked(AnswerContext& c) {
  SessionModel& m = c.model;
  bool reservation = AskedFrom(m, TradeView::Services, TradeView::Appointments);
  bool ok = AnswerOk(c.op);
  // The copy is made before the field is wiped; a refused password never reaches the operator.
  if (ok) c.op.FundPassword = m.bank.transfer.fundPassword.Text;
  // Proven or not, the typed password does not stay in its field.
  WipeText(m.bank.transfer.fundPassword.Text);
  if (!ok) c.host.CenteredMessageBox(m.LastStatusText, BoxType::Error, kButtonsOk);
  if (reservation) {
    for (ControlState* e : {&m.bank.withdrawal.amount, &m.bank.withdrawal.date, &m.bank.withdrawal.remark}) {
      e->Enabled = ok;
      e->ButtonFace = !ok && e == &m.bank.withdrawal.amount;
    }
    m.bank.withdrawal.send.Enabled = true;
    m.bank.withdrawal.cancel.Enabled = true;
    return;
  }
  for (ControlState BankTransferModel::* e : kBankInputs) LockInput(m.bank.transfer.*e, ok);
  for (ControlState BankTransferModel::* b : kBankButtons) (m.bank.transfer.*b).Enabled = ok;
  m.bank.transfer.changeFundPassword.Enabled = true;
  if (ok) m.FocusIfEnabled(m.bank.transfer.bank);
  else m.FocusIfEnabled(m.bank.transfer.fundPassword);
  c.host.FundPasswordChecked(ok);
}

void FundPasswordChanged(AnswerContext& c) {
  SessionModel& m = c.model;
  if (!AnswerOk(c.op)) {
    c.host.CenteredMessageBox(TrimText(AnswerMessage(c.op)), BoxType::Error, kButtonsOk);
    return;
  }
  // The pending copy becomes the stored password only once the change is accepted, and it is wiped
  // as soon as it has been copied.
  c.op.FundPassword = m.PendingFundPassword;
  WipeText(m.PendingFundPassword);
  for (ControlState* e : {&m.bank.password.oldPassword, &m.bank.password.newPassword, &m.bank.password.newPasswordAgain}) e->Text.clear();
  c.host.CenteredMessageBox("资金密码修改成功！", BoxType::Information, kButtonsOk);
}

}  // namespace

void HandleClientCheckAnswer(AnswerContext& c, TFunctionNumber fn) {
  switch (fn) {
    case 5100: AgentClientCheck(c); break;
    case 5101: TradePasswordChanged(c); break;
    case 5102: FundPasswordChecked(c); break;
    case 5103: FundPasswordChanged(c); break;
    default: break;
  }
}

void RegisterClientCheckAnswers(AnswerReception& reception, AnswerContext& c) {
  // The handler keeps a reference to the context, which must therefore outlive the reception's use
  // of it.
  reception.SetHandler(AnswerFamily::ClientCheck, [&c](TFunctionNumber fn) { HandleClientCheckAnswer(c, fn); });
}

}  // namespace deltrex
