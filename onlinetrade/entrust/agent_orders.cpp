/*
 * Runs the agent's order ticket: it checks the typed fields, asks the back end about contract and
 * amount, sends an order for one client or a whole group, and lists and cancels agent orders.
 * First the listed clients are checked one after another; a skipped client is dropped from the
 * session's lists, and when none is left EndClientCheck opens the ticket. From then on the label
 * text in accountKind decides whether the checks and the order work on a client or a group.
 * Control texts are GBK and message boxes take UTF-8, so G and U convert between them.
 */
#include "onlinetrade/entrust/agent_orders.h"

#include <algorithm>
#include <cstdio>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

// The second blank-separated word of a combo item ("1 买入" -> "买入").
std::string ItemWord(std::string_view item) {
  std::string t = TrimText(item);
  std::size_t blank = t.find(' ');
  return blank == std::string::npos ? t : TrimText(t.substr(blank + 1));
}


}  // namespace

// Mode "1" multiplies: numbers 1, 2, 3 with amount 5 give 5, 10, 15. Other modes divide the amount
// by weight: numbers 1, 1, 1 with amount 10 give 3, 3, 4.
std::vector<long long> SplitGroupAmount(const std::vector<long long>& numbers, std::string_view mode,
                                        long long amount) {
  std::vector<long long> out;
  if (mode == "1") {
    for (long long n : numbers) out.push_back(n * amount);
    return out;
  }
  long long sum = 0;
  for (long long n : numbers) sum += n;
  long long given = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Division rounds down, so the last member takes what is left and the shares add up to the
    // amount. The test of sum avoids a division by zero; with numbers 0, 0 and amount 4 the result
    // is 0, 4.
    long long share = i + 1 == numbers.size() ? amount - given : (sum > 0 ? amount * numbers[i] / sum : 0);
    given += share;
    out.push_back(share);
  }
  return out;
}

// Twelve digits at the most keep v far inside a long long, so the loop needs no overflow test.
// Signs, decimal points, inner blanks and a plain 0 give -1, while "012" gives 12.
long long PositiveHands(std::string_view text) {
  std::string t = TrimText(text);
  if (t.empty() || t.size() > 12) return -1;
  long long v = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return -1;
    v = v * 10 + (ch - '0');
  }
  return v > 0 ? v : -1;
}

std::string AgentAmountComplaint(std::string& amount, bool groupMode, std::string_view unit) {
  // Writes into the caller's text: through CheckAgentAmount the ticket's empty amount field turns
  // into "1".
  if (amount.empty()) amount = "1";
  long long hands = PositiveHands(amount);
  if (hands < 0) return "委托手数必须大于0！";
  std::string u = TrimText(unit);
  // The unit binds group orders only. With unit 6, 12 hands pass and 10 are refused.
  if (!groupMode || u.empty()) return {};
  long long step = IntOr(u, 0);
  // Must come before the remainder below, which would divide by zero for a unit that is 0 or no
  // number.
  if (step == 0) return "委托手数输入非法！";
  if (hands % step != 0) return "委托手数必须是[" + u + "]的倍数！";
  return {};
}

// A group order leaves Client empty, a client order leaves Group and Mode empty; the fields keep
// their places in the row either way.
std::string AgentOrderBody(const TROperator& op, const AgentOrderFields& f) {
  return AgentPrefix(op) + FieldsRow({f.Group, f.Client, f.Code, f.OpenClose, f.Side, f.Price, f.Amount, f.Hedge,
                                      f.Mode, f.Passwords}) +
         "\r\n";
}

std::string OrderDetailBody(const TROperator& op, std::string_view date, std::string_view serial,
                            std::string_view kind) {
  return RequestPrefix(op) + FieldsRow({date, serial, kind});
}

// --- the ticket ----------------------------------------------------------------------------

AgentTicket::AgentTicket(AnswerContext& context, AgentGroups& groups)
    : c_(context), a_(context.model.agent), groups_(groups) {
  // Filled just when empty, so items and a choice already in the model survive a new ticket. The
  // first word of an item is the code that requests carry, the second the name that the order log
  // shows.
  ControlState& bs = a_.ticket.side;
  if (bs.Items.empty()) bs.Items = {G("1 买入"), G("2 卖出")}, bs.ItemIndex = 0;
  ControlState& hd = a_.ticket.openClose;
  if (hd.Items.empty()) hd.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")}, hd.ItemIndex = 0;
  a_.orders.hideCancelled.Checked = true;
  a_.orders.hideFilled.Checked = true;
  // Until every client is checked only the check box shows.
  a_.ticket.hint.Visible = a_.orders.panel.Visible = false;
}

// The label is the state itself; there is no separate flag. The text compared here must stay the
// same as the one mnuSwitchClientOrGroupClick writes.
bool AgentTicket::GroupMode() const { return a_.ticket.accountKind.Text == G("小组编码"); }

bool AgentTicket::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

void AgentTicket::Box(std::string_view utf8, BoxType type) { c_.host.CenteredMessageBox(utf8, type, kButtonsOk); }

// Points the user at the field but does not touch the result, so a check has to set its own ok to
// false.
void AgentTicket::Refuse(const ControlState& control) {
  c_.host.PlaySoundEvent(6);
  c_.model.MarkChanged(TradeView::AgentTicket, control);
  c_.model.FocusIfEnabled(control);
}

void AgentTicket::AskFromTicket() {
  c_.model.RequestPage = TradeView::Tickets;
  c_.model.RequestSubPage = TradeView::AgentTicket;
}

// "4 平今仓" gives "4"; without a valid selection the text is empty.
std::string AgentTicket::SelectedWord(const ControlState& c) {
  if (c.ItemIndex < 0 || c.ItemIndex >= static_cast<int>(c.Items.size())) return {};
  return FirstWord(c.Items[c.ItemIndex]);
}

// Typed text goes before the list's selection, and text of blanks counts as not typed. Just the
// first word is used, so a full item text works as well as a bare id. ClientWord follows the same
// rule.
std::string AgentTicket::GroupWord() {
  const std::string& typed = a_.ticket.group.Text;
  if (!TrimText(typed).empty()) return FirstWord(typed);
  const ComboItems& box = c_.model.groupIds;
  return box.ItemIndex >= 0 && box.ItemIndex < static_cast<int>(box.Items.size()) ? FirstWord(box.Items[box.ItemIndex])
                                                                                  : std::string();
}

std::string AgentTicket::ClientWord() {
  const std::string& typed = a_.ticket.client.Text;
  if (!TrimText(typed).empty()) return FirstWord(typed);
  const ComboItems& box = c_.model.orderClientIds;
  return box.ItemIndex >= 0 && box.ItemIndex < static_cast<int>(box.Items.size()) ? FirstWord(box.Items[box.ItemIndex])
                                                                                  : std::string();
}

// The login's own client takes its password from the login data, before the agent's client list is
// searched. A client found in neither gives an empty text.
std::string AgentTicket::PasswordOf(std::string_view client) const {
  if (TrimText(client) == std::to_string(c_.op.ClientNo)) return c_.op.TradePassword;
  int at = FindRowByField(c_.model.AgentClients, 0, '|', TrimText(client));
  return at >= 0 ? GetField(c_.model.AgentClients[at], 2) : std::string();
}

// Keeps the order of GroupMembers, which matters to SplitGroupAmount: the last member there
// receives the rest. A number that cannot be read counts as 0.
std::vector<std::pair<std::string, long long>> AgentTicket::Members(std::string_view group) const {
  std::vector<std::pair<std::string, long long>> out;
  for (const std::string& r : c_.model.GroupMembers)
    if (GetField(r, 0) == group) out.emplace_back(GetField(r, 1), IntOr(GetField(r, 2), 0));
  return out;
}

// The mode code stored for a group, unlike the overload without arguments, which tells what the
// ticket is set to. An unknown group gives an empty text, which SplitGroupAmount treats as a split
// of the total.
std::string AgentTicket::GroupMode(std::string_view group) const {
  int at = FindRowByField(c_.model.AgentGroups, 0, '|', group);
  return at >= 0 ? GetField(c_.model.AgentGroups[at], 2) : std::string();
}

void AgentTicket::WriteLog(const std::string& record) {
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()), record,
                [this](const std::string& why) { c_.host.Log("order log: " + why); });
}

// --- client check --------------------------------------------------------------------------

void AgentTicket::TicketPageShown() {
  c_.model.MarkChanged(TradeView::AgentTicket, GroupMode() ? a_.ticket.group : a_.ticket.client);
  StartClientCheck();
}

void AgentTicket::StartClientCheck() {
  ControlState& box = a_.clientCheck.panel;
  // Tag makes this run once: it goes from 0 to 1 here, so showing the page again does not start a
  // second round.
  if (!box.Visible || box.Tag != 0) return;
  box.Tag = 1;
  // Clients still to follow after the one asked now: three items give 2. The password has to be
  // filled in before the click below, which sends the text of that field.
  c_.model.AgentCheckCountdown = static_cast<int>(a_.clientCheck.client.Items.size()) - 1;
  CboCombineEntrustCheckClientIdChange();
  btnCombineClientCheckClick();
}

void AgentTicket::CboCombineEntrustCheckClientIdChange() {
  std::string client = SelectedWord(a_.clientCheck.client);
  int at = FindRowByField(c_.model.AgentClients, 0, '|', client);
  // A client without a row leaves the password field as it was.
  if (at >= 0) a_.clientCheck.password.Text = GetField(c_.model.AgentClients[at], 2);
}

std::string AgentTicket::CheckPasswordDisplay() const {
  const std::string& password = a_.clientCheck.password.Text;
  // A stored password that could not be read is empty here.
  if (password.empty()) return "********";
  return std::string(password.size(), '*');
}

void AgentTicket::btnCombineClientCheckClick() {
  std::string client = SelectedWord(a_.clientCheck.client);
  if (client.empty()) return;
  // The password goes in field 5, as in every client check.
  std::string body = FieldsRow({std::to_string(c_.op.OperatorNo), c_.op.OperatorPassword, client, "", "",
                                a_.clientCheck.password.Text, c_.host.FileVersion(),
                                std::to_string(c_.op.PasswordKind), "2", std::to_string(c_.op.AgentInfoNo)});
  AskFromTicket();
  // Switched off once the request is out, to hold back a second click while the answer is awaited.
  // A refused send leaves the button usable for another try.
  if (Send(5100, std::move(body))) a_.clientCheck.check.Enabled = false;
}

// Takes the whole item text because the combo boxes are searched by complete item, while the row
// lists are searched by the client number in its first word. Only the session's own lists change;
// nothing is sent.
void AgentTicket::DropClient(const std::string& item) {
  SessionModel& m = c_.model;
  const std::string client = FirstWord(item);
  std::erase_if(m.AgentClients, [&](const std::string& r) { return TrimText(GetField(r, 0)) == client; });
  std::erase_if(m.GroupMembers, [&](const std::string& r) { return GetField(r, 1) == client; });
  for (ComboItems* cb : {&m.orderClientIds, &m.bank.query.orderClient, &m.bank.query.fillClient,
                         &m.bank.query.holdingClient}) {
    std::erase(cb->Items, item);
    // An index past the shortened list returns to the first item, or to -1 when the list is empty.
    if (cb->ItemIndex >= static_cast<int>(cb->Items.size())) cb->ItemIndex = cb->Items.empty() ? -1 : 0;
  }
  std::erase_if(m.groupClientRows, [&](const std::string& r) { return GetField(r, 0) == client; });
  std::erase_if(m.agentClientRows, [&](const std::string& r) { return GetField(r, 0) == client; });
  // With a single client row left, these three boxes are cut down further to clients found in
  // CheckedAgentClients, so clients that have not passed the check cannot be chosen there.
  if (m.agentClientRows.size() == 1) {
    auto unchecked = [&](const std::string& i) {
      return std::find(m.CheckedAgentClients.begin(), m.CheckedAgentClients.end(), FirstWord(i)) ==
             m.CheckedAgentClients.end();
    };
    for (ComboItems* cb :
         {&m.orderClientIds, &m.bank.query.orderClient, &m.bank.query.fillClient}) {
      std::erase_if(cb->Items, unchecked);
      if (cb->ItemIndex >= static_cast<int>(cb->Items.size())) cb->ItemIndex = cb->Items.empty() ? -1 : 0;
    }
  }
}

// Brings back what the constructor hid. The cancel click is reused to empty the ticket and put the
// focus on its first field.
void AgentTicket::EndClientCheck() {
  a_.clientCheck.panel.Visible = false;
  a_.ticket.hint.Visible = true;
  a_.orders.panel.Visible = true;
  BrnCombineEntrustCancelClick();
  a_.settings.page.Visible = true;
}

void AgentTicket::btnCombineClientCheckSkipClick() {
  ControlState& box = a_.clientCheck.client;
  if (box.Items.empty()) return;
  int at = box.ItemIndex >= 0 && box.ItemIndex < static_cast<int>(box.Items.size()) ? box.ItemIndex : 0;
  // Copied before the erase, since DropClient still needs the text to find the same client in the
  // other boxes.
  std::string item = box.Items[at];
  box.Items.erase(box.Items.begin() + at);
  DropClient(item);
  // The next client comes from the end of the list: after B is skipped in A, B, C the check goes
  // on with C. For an empty list this gives -1.
  box.ItemIndex = static_cast<int>(box.Items.size()) - 1;
  // DropClient has removed rows from GroupMembers, so the member list is rebuilt and its selection
  // trimmed.
  groups_.ShowGroupMembers();
  if (!box.Items.empty()) {
    CboCombineEntrustCheckClientIdChange();
    btnCombineClientCheckClick();
  } else {
    EndClientCheck();
  }
}

// --- client or group ----------------------------------------------------------------------

void AgentTicket::mnuSwitchClientOrGroupClick() {
  SessionModel& m = c_.model;
  if (a_.clientCheck.panel.Visible || m.ActiveEntrustPage != TradeView::AgentTicket) return;
  // Read before the label is rewritten, because GroupMode looks at that label and would give the
  // opposite answer afterwards.
  const bool toClient = GroupMode();
  a_.ticket.accountKind.Text = G(toClient ? "资产帐号" : "小组编码");
  ControlState &group = a_.ticket.group, &client = a_.ticket.client;
  group.Visible = group.Enabled = !toClient;
  client.Visible = client.Enabled = toClient;
  // The unit concerns group orders, so it is hidden while a single client is chosen.
  a_.ticket.unitHint.Visible = a_.ticket.unit.Visible = !toClient;
  const ControlState& focus = toClient ? a_.ticket.client : a_.ticket.group;
  m.MarkChanged(TradeView::AgentTicket, focus);
  m.FocusIfEnabled(focus);
}

// --- field checks ---------------------------------------------------------------------------

void AgentTicket::CheckAgentGroup(bool& ok) {
  SessionModel& m = c_.model;
  const std::string group = GroupWord();
  bool listed = false;
  // An empty id is refused even if the list holds an item whose first word is empty.
  for (const std::string& item : m.groupIds.Items) listed = listed || (!group.empty() && FirstWord(item) == group);
  if (!listed) {
    Box("分组编码输入非法！", BoxType::Information);
    a_.ticket.group.TextSelected = true;
    Refuse(a_.ticket.group);
    ok = false;
    return;
  }
  long long count = 0, sum = 0;
  for (const auto& [client, number] : Members(group)) ++count, sum += number;
  if (count == 0) return Box("该小组未设置客户！", BoxType::Information);
  if (sum == 0) return Box("该小组下单基数/倍数未设置完整！", BoxType::Information);
  std::string mode = GroupMode(group);
  a_.ticket.group.Tag = static_cast<int>(IntOr(mode, 0));
  // In mode "2" the unit is the sum of the members' numbers, so an accepted amount divides without
  // a rest: numbers 1, 2, 3 give unit 6, and 12 hands become 2, 4 and 6.
  if (mode == "2") a_.ticket.unit.Text = std::to_string(sum);
}

void AgentTicket::CheckAgentClient(bool& ok) {
  const std::string client = ClientWord();
  // An empty client matches no item and is refused like an unknown one.
  for (const std::string& item : c_.model.orderClientIds.Items)
    if (!client.empty() && FirstWord(item) == client) return;
  Box("资产帐号输入非法！", BoxType::Information);
  Refuse(a_.ticket.client);
  ok = false;
}

void AgentTicket::CheckAgentContract(bool& ok) {
  const std::string code = a_.ticket.code.Text;
  if (code.empty()) {
    Box("输入非法不能为空！", BoxType::Warning);
    Refuse(a_.ticket.code);
    ok = false;
    return;
  }
  std::string body;
  if (GroupMode()) {
    body = CheckContractBody(c_.op, code);
  } else {
    const std::string client = ClientWord();
    // Built by hand so that the request carries the chosen client and that client's password; the
    // group branch uses the body shared with other tickets.
    body = FieldsRow({std::to_string(c_.op.OperatorNo), c_.op.OperatorPassword, client, PasswordOf(client), code});
  }
  // Stored before the send, so the code is in place by the time its answer is handled.
  c_.model.CheckedCode = TrimText(code);
  AskFromTicket();
  if (!Send(5200, std::move(body))) {
    Refuse(a_.ticket.code);
    ok = false;
  }
}

void AgentTicket::CheckAgentAmount(bool& ok) {
  std::string& amount = a_.ticket.amount.Text;
  std::string complaint = AgentAmountComplaint(amount, GroupMode(), a_.ticket.unit.Text);
  if (complaint.empty()) return;
  Box(complaint, BoxType::Warning);
  Refuse(a_.ticket.amount);
  ok = false;
}

// Works in three steps: a price of "0" may be replaced by a limit, the number is tested against
// the limits, and then a request goes out with the current ticket fields. A failed step sets ok to
// false and skips the rest.
void AgentTicket::CheckAgentOrderPrice(bool& ok) {
  std::string& price = a_.ticket.price.Text;
  const std::string up = TrimText(a_.ticket.upLimit.Text), down = TrimText(a_.ticket.downLimit.Text);
  const ControlState& side = a_.ticket.side;
  const std::string sideItem =
      side.ItemIndex >= 0 && side.ItemIndex < static_cast<int>(side.Items.size()) ? side.Items[side.ItemIndex] : "";
  // Buying takes the upper limit, anything else the lower one. The text must be exactly "0", and
  // the option has to be both set and shown on the ticket. price refers to the ticket's field, so
  // the user sees the replacement.
  if (ZeroPriceToLimit && *ZeroPriceToLimit && a_.ticket.zeroPriceToLimit.Visible && price == "0")
    price = sideItem.find(G("买")) != std::string::npos ? up : down;
  double value = 0;
  // A blank price is let through with value 0, which also skips the limit tests below.
  if (!TrimText(price).empty() && !TryTypedNumber(price, value)) {
    Box("委托价输入非法！", BoxType::Warning);
    Refuse(a_.ticket.price);
    ok = false;
    return;
  }
  // Without an upper limit neither bound is tested. With limits 3000 and 3300 a price of 2990 is
  // refused as too low and 3310 as too high.
  if (value != 0 && !up.empty()) {
    std::string complaint;
    if (TextToFloat(down, 0) > value) complaint = "委托价小于跌停价:" + U(down);
    else if (TextToFloat(up, 0) < value) complaint = "委托价高于涨停价:" + U(up);
    if (!complaint.empty()) {
      Box(complaint, BoxType::Warning);
      Refuse(a_.ticket.price);
      ok = false;
      return;
    }
  }
  const std::string code = TrimText(a_.ticket.code.Text);
  // With no contract there is nothing to ask the back end, and the price itself has already
  // passed.
  if (code.empty()) return;
  std::string body;
  TFunctionNumber fn = 5429;
  if (GroupMode()) {
    body = AgentPrefix(c_.op) + FieldsRow({GroupWord(), c_.op.CurrentExchType, code,
                                           SelectedWord(a_.ticket.openClose), SelectedWord(a_.ticket.side),
                                           TrimText(price), HedgeFlag()});
    // The detail on show belongs to the values asked before, so it is hidden until new figures
    // arrive.
    c_.model.maxAmountDetailVisible = false;
  } else {
    const std::string client = ClientWord();
    if (client.empty()) return;
    // A single client uses another function number, and its body carries that client's password,
    // where the group body names the group instead.
    fn = 5201;
    body = FieldsRow({std::to_string(c_.op.OperatorNo), c_.op.OperatorPassword, client, PasswordOf(client),
                      c_.op.CurrentExchType, code, SelectedWord(a_.ticket.openClose),
                      SelectedWord(a_.ticket.side), TrimText(price), HedgeFlag()});
  }
  AskFromTicket();
  if (!Send(fn, std::move(body))) {
    Refuse(a_.ticket.price);
    ok = false;
  }
}

// Milder than CheckAgentContract: an empty code is passed over without a message, and a refused
// send does not hold the user in the field.
void AgentTicket::EdtCombineEntrustCodeExit() {
  const std::string code = TrimText(a_.ticket.code.Text);
  if (code.empty()) return;
  Send(5200, CheckContractBody(c_.op, a_.ticket.code.Text));
}

void AgentTicket::ComboBoxCombineEntrustHdChange() {
  c_.model.MarkChanged(TradeView::AgentTicket, a_.ticket.openClose);
  // Only the opening minimum is known from the contract check; closing takes any whole hand.
  a_.ticket.unit.Text =
      SelectedWord(a_.ticket.openClose) == "1" ? a_.ticket.minOpenHands.Text : std::string();
  // The request of the price check carries the open or close code, so a change of that code has to
  // ask again.
  CheckAgentOrderPrice();
}

void AgentTicket::AgentOrderPriceChanged() {
  c_.model.MarkChanged(TradeView::AgentTicket, a_.ticket.price);
  c_.model.maxAmountDetailVisible = false;
}

// --- group detail and the order button --------------------------------------------------------

std::string AgentTicket::GroupAmountDetail(bool confirmation) {
  // An empty result means that a message has already been shown, so callers stop without adding
  // their own.
  const std::string group = GroupWord();
  const auto members = Members(group);
  std::vector<long long> numbers;
  long long sum = 0;
  for (const auto& [client, number] : members) numbers.push_back(number), sum += number;
  if (members.empty()) return Box("该小组未设置客户！", BoxType::Information), std::string();
  if (sum == 0) return Box("该小组下单基数未设置完整！", BoxType::Information), std::string();
  // An amount that is missing or wrong counts as 0 here instead of the -1 that PositiveHands
  // returns, which would give negative shares.
  const long long amount = std::max(0LL, PositiveHands(a_.ticket.amount.Text));
  const auto shares = SplitGroupAmount(numbers, GroupMode(group), amount);
  const bool opening = SelectedWord(a_.ticket.openClose) == "1";
  const long long minOpen = IntOr(a_.ticket.minOpenHands.Text, 0);
  // With right set, short text is filled with blanks on its left, so "12" in width 4 lines up with
  // longer figures below it.
  auto cut = [](std::string s, std::size_t width, bool right) {
    if (s.size() > width) return s.substr(0, width);
    return right ? std::string(width - s.size(), ' ') + s : s;
  };
  std::string text = "代理小组各客户最大委托量明细：\r\n";
  std::string over;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& client = members[i].first;
    // One share under the opening minimum ends the whole detail, and with it an order waiting for
    // confirmation: minimum 2 with shares 3 and 1 stops at the second client. An empty minimum
    // reads as 0 and stops no share that is 0 or more.
    if (opening && shares[i] < minOpen) {
      Box("资产帐号：" + U(client) + "开仓数量小于最小开仓量！", BoxType::Information);
      return {};
    }
    int at = FindRowByField(c_.model.GroupMaxAmounts, 1, '|', client);
    // A client without a row has a largest amount of 0, so a positive share puts it on the list of
    // those over the limit.
    long long most = at >= 0 ? IntOr(GetField(c_.model.GroupMaxAmounts[at], 2), 0) : 0;
    std::string share = std::to_string(shares[i]), max = std::to_string(most);
    if (confirmation) text += "资产帐号：" + U(client) + "；委托量:" + cut(share, 4, true) + "；最大可委托量:" + cut(max, 4, true);
    else text += "资产帐号：" + cut(U(client), 8, true) + "；委托量:" + share + "；最大可委托量:" + max;
    text += "\r\n";
    if (shares[i] > most) over += (over.empty() ? "" : ",") + U(client);
  }
  // Going over is a warning in the text and does not block; in the confirmation the user still
  // decides with yes or no.
  if (!over.empty()) text += "\r\n客户[" + over + "]委托量超出最大可委托量！！！\r\n";
  return text;
}

void AgentTicket::btnCombineMaxAmountDetailClick() {
  std::string text = GroupAmountDetail(false);
  if (!text.empty()) Box(text, BoxType::Information);
}

void AgentTicket::BtnCombineEntrustClick() {
  SessionModel& m = c_.model;
  const std::string price = TrimText(a_.ticket.price.Text);
  const std::string openClose = SelectedWord(a_.ticket.openClose);
  if (price.empty()) {
    Box("请输人委托价格！", BoxType::Warning);
    return m.FocusIfEnabled(a_.ticket.price);
  }
  // With this flag at "1" opening is refused, while the closing codes "2" and "4" pass.
  if (c_.op.BillConfirmFlag == "1" && openClose == "1")
    return Box("您的最后一次帐单没有确认，只能平仓，不能开仓！", BoxType::Warning);
  const std::string amount = TrimText(a_.ticket.amount.Text);
  const std::string max = TrimText(a_.ticket.maxHands.Text);
  // Tested just when a largest amount is known: with 5 on the ticket, 8 hands are refused; with an
  // empty field the order goes on.
  if (!max.empty() && IntOr(max, 0) < IntOr(amount, 0)) return Box("超出最大委托量[" + U(max) + "手]", BoxType::Warning);
  const bool group = GroupMode();
  const std::string groupId = GroupWord(), client = ClientWord();
  // The question appears for group orders with the detail box checked. Other orders go out without
  // a question from this method.
  if (group && a_.ticket.showDetail.Checked) {
    std::string text = GroupAmountDetail(true);
    if (text.empty()) return;
    if (c_.host.CenteredMessageBox(text, BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  }

  AgentOrderFields f;
  // The order takes the fields as typed; the trimmed copies above serve the tests alone.
  f.Code = a_.ticket.code.Text;
  f.OpenClose = openClose;
  f.Side = SelectedWord(a_.ticket.side);
  f.Price = a_.ticket.price.Text;
  f.Amount = a_.ticket.amount.Text;
  f.Hedge = HedgeFlag();
  std::string clientList;
  if (group) {
    f.Group = groupId;
    f.Mode = GroupMode(groupId);
    for (const auto& [member, number] : Members(groupId)) {
      // Members without a row in AgentClients appear neither in the password list nor in the
      // logged client list. The list is built as client, '=', password and a comma for each member
      // kept.
      if (FindRowByField(m.AgentClients, 0, '|', member) < 0) continue;
      f.Passwords += member + '=' + PasswordOf(member) + ',';
      clientList += member + ',';
    }
  } else {
    f.Client = client;
    f.Passwords = client + '=' + PasswordOf(client) + ',';
    clientList = client;
  }
  ControlState& button = a_.ticket.send;
  // Off while the order is being sent, so that a further click cannot start a second one; it is
  // switched on again below whether or not the send worked.
  button.Enabled = false;
  // A refused send was shown by the session and leaves no order-log line.
  if (Send(5426, AgentOrderBody(c_.op, f))) {
    // The log shows the item's name, such as "买入", where the request carried its code "1".
    auto word = [&](const ControlState& c) {
      return c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) ? ItemWord(c.Items[c.ItemIndex])
                                                                                : std::string();
    };
    std::string record = OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()) + '|' +
                         FieldsRow({std::to_string(c_.op.ClientNo), G("代理委托"),
                                    G("组合编码:") + std::to_string(c_.op.AgentInfoNo),
                                    G("组号：") + (group ? groupId : std::string("0")), f.Code,
                                    word(a_.ticket.openClose), word(a_.ticket.side),
                                    G(f.Hedge == "1" ? "投机" : "套保"), f.Price, f.Amount,
                                    G(f.Mode == "1" ? "基数" : "总数"), G("代理的客户:") + clientList});
    WriteLog(record);
  }
  AskFromTicket();
  button.Enabled = true;
  // Keeping the order leaves the ticket filled with the focus on the price, ready to repeat.
  // Otherwise amount and price are emptied, while contract and side stay.
  if (KeepLastOrder) {
    m.FocusIfEnabled(a_.ticket.price);
  } else {
    a_.ticket.amount.Text.clear();
    a_.ticket.price.Text.clear();
  }
}

void AgentTicket::BrnCombineEntrustCancelClick() {
  a_.ticket.code.Text.clear();
  a_.ticket.amount.Text.clear();
  a_.ticket.price.Text.clear();
  if (a_.ticket.client.Enabled && !GroupMode())
    c_.model.FocusIfEnabled(a_.ticket.client);
  else
    c_.model.FocusIfEnabled(a_.ticket.group);
}

// --- the agent order list ------------------------------------------------------------------

void AgentTicket::QueryAgentOrders() {
  const std::string today = std::to_string(TradingDay(c_.op, c_.host.Today()));
  // Tells the two order queries apart: 0 for a fresh list from the top, 10 for the paging query in
  // the key handler.
  c_.model.agentOrderRows.Tag = 0;
  AskFromTicket();
  Send(5428, AgentPrefix(c_.op) + FieldsRow({today, today, "99999999", "2", c_.op.PasswordChangeTail}));
}

void AgentTicket::dxTreeListCombineEntrustKeyDown(Key key, bool lastRowFocused, const std::vector<int>& selected) {
  if (selected.empty()) return;
  if ((key == Key::Down || key == Key::PageDown) && lastRowFocused) {
    const double now = c_.host.TimeOfDay();
    double& last = *LastKeyQuery;
    // Times are fractions of a day, so 1.0 / 86400 is one second. A negative last time means no
    // query so far, and a time smaller than the last one, as after midnight, is let through.
    if (last >= 0 && now >= last && now - last < 1.0 / 86400) {
      Box("你查询的频率太快了，请减慢按键速度！", BoxType::Warning);
      return;
    }
    last = now;
    ListRows& list = c_.model.agentOrderRows;
    // An empty list starts from the same position as a fresh query. Otherwise a "2006" back end
    // continues from the position kept in the model, and others from the serial of the last row
    // shown.
    std::string position = list.Lines.empty()              ? std::string("99999999")
                           : c_.op.ServerVersion == "2006" ? c_.model.AgentEntrustPosition
                                                           : GetField(list.Lines.back(), agent_row::Serial);
    const std::string today = std::to_string(TradingDay(c_.op, c_.host.Today()));
    list.Tag = 10;
    AskFromTicket();
    Send(5428, AgentPrefix(c_.op) + FieldsRow({today, today, position, "2"}));
  } else if (key == Key::Delete) {
    CancelSelected(selected);
  } else if (key == Key::Space) {
    mnuCombineEntrustDetailClick();
  }
}

// The log line is written after the send has worked. False tells the callers to stop, so the
// remaining rows are not tried once a send is refused.
bool AgentTicket::CancelRow(const std::string& row) {
  const std::string batch = TrimText(GetField(row, agent_row::Batch));
  if (!Send(5427, RequestPrefix(c_.op) + FieldsRow({batch, "1"}))) return false;
  WriteLog(OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()) + '|' +
           FieldsRow({std::to_string(c_.op.ClientNo), G("代理委托"), G("撤单(批号：") + batch + ")"}));
  AskFromTicket();
  return true;
}

void AgentTicket::CancelSelected(const std::vector<int>& selected) {
  if (selected.empty() || c_.op.PasswordKind != 1) return;
  if (c_.host.CenteredMessageBox("真的要撤消所选的代理委托单吗？", BoxType::Information, kButtonsYesNo) != kAnswerYes)
    return;
  // A copy, so that the numbers in selected keep meaning the same rows even if the list changes
  // during the sends.
  const StringList rows = c_.model.agentOrderRows.Lines;
  for (int at : selected) {
    if (at < 0 || at >= static_cast<int>(rows.size())) continue;
    const std::string& row = rows[at];
    auto n = [&](int col) { return Ungrouped(GetField(row, col)); };
    // An order of 10 with 10 filled or 10 cancelled is finished and gets a message; one with 4
    // filled and none cancelled can still be cancelled.
    const char* state = n(agent_row::Amount) == n(agent_row::Filled)      ? "已成"
                        : n(agent_row::Amount) == n(agent_row::Cancelled) ? "已撤"
                                                                          : nullptr;
    if (state) {
      Box(std::string("您选的一笔委托状态为[") + state + "]时不可撤单！", BoxType::Warning);
      continue;
    }
    if (!CancelRow(row)) break;
  }
  // Raised by hand because the refresh follows the cancels directly, without waiting here for
  // their answers.
  c_.op.ReadyToSend = true;
  QueryAgentOrders();
}

void AgentTicket::CancelAll() {
  if (c_.host.CenteredMessageBox("真的要撤消全部代理委托单吗？", BoxType::Information, kButtonsYesNo) != kAnswerYes)
    return;
  const StringList rows = c_.model.agentOrderRows.Lines;
  for (const std::string& row : rows) {
    auto n = [&](int col) { return Ungrouped(GetField(row, col)); };
    // Finished orders are passed over silently, since the user did not pick them one by one as in
    // CancelSelected.
    if (n(agent_row::Amount) == n(agent_row::Filled) || n(agent_row::Amount) == n(agent_row::Cancelled)) continue;
    if (!CancelRow(row)) break;
  }
  c_.op.ReadyToSend = true;
  QueryAgentOrders();
}

bool AgentTicket::mnuCombineEntrustDetailClick() {
  struct Page {
    TradeView page;
    const char* kind;
  };
  // The kind is used three ways: it picks the list to read, it is stored as a number for the
  // answer, and it is sent in the request.
  static constexpr Page kPages[] = {{TradeView::AgentTicket, "1"},     {TradeView::StopOrders, "2"},
                                    {TradeView::PriceTrigger, "3"}, {TradeView::FillTrigger, "4"},
                                    {TradeView::Arbitrage, "5"},   {TradeView::BatchOrders, "6"}};
  SessionModel& m = c_.model;
  for (const Page& p : kPages) {
    if (m.ActiveEntrustPage != p.page) continue;
    const ListRows& list = p.kind[0] == '1'   ? m.agentOrderRows
                           : p.kind[0] == '2' ? m.stopOrderRows
                           : p.kind[0] == '3' ? m.priceTriggerRows
                           : p.kind[0] == '4' ? m.fillTriggerRows
                           : p.kind[0] == '5' ? m.arbitrageRows
                                              : m.batchOrderRows;
    if (list.Lines.empty()) return Box("没有委托记录！", BoxType::Information), false;
    if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size()))
      return Box("没有选择记录！", BoxType::Information), false;
    const std::string& row = list.Lines[list.ItemIndex];
    std::string date = std::to_string(TradingDay(c_.op, c_.host.Today()));
    std::string serial = TrimText(GetField(row, agent_row::Batch));
    // Agent orders are found by today's date and their batch number. The other lists depend on
    // DetailKeyOf to supply date and serial, and without that hook or on its refusal nothing is
    // sent.
    if (p.kind[0] != '1' && !(DetailKeyOf && DetailKeyOf(p.page, row, date, serial))) return false;
    c_.state.EntrustDetailKind = p.kind[0] - '0';
    AskFromTicket();
    // Has to follow AskFromTicket, which has just set the subpage to the agent ticket.
    m.RequestSubPage = p.page;
    return Send(5430, OrderDetailBody(c_.op, date, serial, p.kind));
  }
  return false;
}

// --- answers -------------------------------------------------------------------------------

AgentAnswersOnPage::AgentAnswersOnPage(AnswerReception& reception, AnswerContext& context, AgentTicket& ticket)
    : answers_(context, ticket) {
  // The handler keeps references to this object, the context and the ticket, so they must live as
  // long as the reception may call it.
  reception.SetHandler(AnswerFamily::Agent, [this, &context, &ticket](TFunctionNumber fn) {
    SessionModel& m = context.model;
    // Copied before the answer is handled, so that the handling sees the ticket's present setting.
    m.KeepAgentOrderData = ticket.KeepLastOrder;
    answers_.Handle(fn);
    // The clients to check are the loaded clients.
    if (fn == 5420 && !AnswerFailed(context.op)) {
      ControlState& box = m.agent.clientCheck.client;
      box.Items = m.checkClientIds.Items;
      box.ItemIndex = box.Items.empty() ? -1 : 0;
    }
    // Any answer to the member-order save ends it, so the next member change is applied.
    if (fn == 5431) m.MemberOrderSaving = false;
  });
}

}  // namespace deltrex
