/*
 * Keeps the agent's clients, groups and group members in step with the server's answers, and turns
 * order, cancel, list and detail answers into page rows, status texts and log records. Function
 * 5420 rebuilds the tables, and the group and member answers then edit them in place. The same
 * group is held in a raw table, in the shown rows and in a combo, so adding or removing one
 * touches all three. An order or cancel answer leaves its success text in SecondStatus, and the
 * next good order list answer shows it.
 */
#include "onlinetrade/protocol/answers_agent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// A code that is not listed gives an empty text here, not the code itself as in the account lists.
std::string OpenCloseWide(std::string_view code) {
  if (code == "1") return GbkText("开仓");
  if (code == "2") return GbkText("  平仓");
  if (code == "4") return GbkText("  平今仓");
  return {};
}
std::string BuySellWide(std::string_view code) {
  if (code == "1") return GbkText("买入");
  if (code == "2") return GbkText(" 卖出");
  return {};
}

// Keeps the order of the remaining rows. The match must not refer to strings inside `rows`, since
// they are moved while it runs; the callers compare with copies.
void EraseRows(StringList& rows, const std::function<bool(const std::string&)>& match) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), match), rows.end());
}

bool IsAgentDetailPage(TradeView page) {
  return page == TradeView::AgentTicket || page == TradeView::StopOrders || page == TradeView::PriceTrigger ||
         page == TradeView::FillTrigger || page == TradeView::Arbitrage || page == TradeView::BatchOrders;
}

// "6" is the answer for any page not named above it, so the result has meaning only after
// IsAgentDetailPage has accepted the page, as EntrustDetail makes sure.
std::string DetailPageKind(TradeView page) {
  if (page == TradeView::AgentTicket) return "1";
  if (page == TradeView::StopOrders) return "2";
  if (page == TradeView::PriceTrigger) return "3";
  if (page == TradeView::FillTrigger) return "4";
  if (page == TradeView::Arbitrage) return "5";
  return "6";
}

}  // namespace

// Any mode other than "1", an empty one included, reads as ordering by total.
std::string AgentModeText(std::string_view mode) { return GbkText(mode == "1" ? "按基数下单" : "按总数下单"); }

// Works from each '=' outwards: back to a delimiter for the key, forward to one for the value.
// "1001=abc,1002=xy|5" becomes "1001=********,1002=********|5". The fixed eight stars also hide
// the password's length.
std::string MaskClientPasswords(std::string text) {
  auto ends = [](char c) { return c == '|' || c == ',' || c == '\r' || c == '\n'; };
  for (std::size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1)) {
    std::size_t key = eq;
    while (key > 0 && !ends(text[key - 1])) --key;
    // An empty key, or one with a space or sign in it, is not a client number and its text stays.
    // The cast is needed because GBK bytes can be negative as char, which isalnum does not accept.
    if (key == eq || !std::all_of(text.begin() + key, text.begin() + eq,
                                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    // Runs to the next delimiter and not to the next '=', so a password that contains '=' is
    // covered whole.
    std::size_t end = eq + 1;
    while (end < text.size() && !ends(text[end])) ++end;
    if (end > eq + 1) text.replace(eq + 1, end - eq - 1, "********");
  }
  return text;
}

void AgentAnswers::Register(AnswerReception& reception) {
  // The handler keeps `this`, so the object must live as long as the reception can call it.
  reception.SetHandler(AnswerFamily::Agent, [this](TFunctionNumber fn) { Handle(fn); });
}

// Answers in the first switch are handled even when they failed, because their methods must still
// clear a flag, write the log or move the focus. The second switch is reached by good answers
// alone.
void AgentAnswers::Handle(TFunctionNumber fn) {
  const bool failed = AnswerFailed(c_.op);
  const StringList rows = AnswerRows(c_.op.AnswerBody);
  switch (fn) {
    case 5426:
      return AgentOrder(rows);
    case 5427:
      return AgentCancel(rows);
    case 5424:
      return UpdateMember(rows);
    case 5428:
      return AgentOrderList(rows);
    case 5429:
      return MaxAmounts(rows);
    default:
      break;
  }
  if (failed) return;
  SessionModel& m = c_.model;
  switch (fn) {
    case 5420:
      AgentInfo(rows);
      break;
    case 5421:
      AddGroups(rows);
      break;
    case 5422:
      RemoveGroups(rows);
      break;
    case 5423:
      for (const std::string& r : rows) m.GroupMembers.push_back(FieldsRow({GetField(r, 1), GetField(r, 2), GetField(r, 3)}));
      break;
    case 5425:
      for (const std::string& r : rows) {
        std::string g = GetField(r, 1), cl = GetField(r, 2);
        // Group and client must both match, since a client may be a member of several groups.
        EraseRows(m.GroupMembers, [&](const std::string& x) { return GetField(x, 0) == g && GetField(x, 1) == cl; });
      }
      break;
    case 5430:
      return EntrustDetail(rows);
    case 5431:
      return MemberOrder();
    case 5432:
      UpdateGroups(rows);
      break;
    default:
      return;
  }
  // Reached by the cases that break, which changed clients, groups or members; those that return
  // skip this redraw.
  pages_.ShowGroupMembers();
}

// Field 0 tells the kind of each row: 1 agent, 2 client, 3 group, 4 member. Member rows are
// checked against the clients read so far, so the client rows must come before them in the answer.
void AgentAnswers::AgentInfo(const StringList& rows) {
  SessionModel& m = c_.model;
  TROperator& op = c_.op;
  const std::string self = std::to_string(op.ClientNo);
  // The login client comes first, with the password of the session rather than one from the
  // answer.
  m.AgentClients.assign(1, FieldsRow({self, op.ClientName, op.TradePassword}));
  m.AgentGroups.clear();
  m.GroupMembers.clear();
  m.GroupMaxAmounts.clear();
  m.agentClientRows.clear();
  m.groupRows = {};
  m.groupClientRows.clear();
  // The group combo mirrors the group table, which is rebuilt here.
  m.groupIds = {};
  for (const std::string& r : rows) {
    const std::string kind = GetField(r, 0);
    if (kind == "1") {
      op.AgentInfoNo = static_cast<int>(IntOr(GetField(r, 1), 0));
      op.AgentInfoText = GetField(r, 2);
      m.agentOrderPageVisible = op.ClientKindText.find('1') != std::string::npos;
    } else if (kind == "2") {
      const std::string client = GetField(r, 2), name = GetField(r, 3);
      // The login client already has its row, so its own entry is not added twice. A stored
      // password that cannot be unscrambled is kept as empty.
      if (TrimText(client) != self) {
        // The password stays in memory for the agent's requests; it is never logged.
        std::string password = TrimText(UnscrambleStoredText(GetField(r, 4)).value_or(std::string()));
        m.AgentClients.push_back(FieldsRow({client, name, password}));
      }
      if (std::find(m.agentClientRows.begin(), m.agentClientRows.end(), client + '|' + name) ==
          m.agentClientRows.end())
        m.agentClientRows.push_back(client + '|' + name);
      const std::string item = client + ' ' + name;
      // These client combos are not emptied at the start as the group combo is, so AddUnique keeps
      // a repeated 5420 from doubling their items.
      m.checkClientIds.AddUnique(item);
      m.checkClientIds.ItemIndex = 0;
      for (ComboItems* cb : {&m.orderClientIds, &m.bank.query.holdingClient, &m.bank.query.fillClient,
                             &m.bank.query.orderClient})
        cb->AddUnique(item);
      m.bank.query.holdingClientSplit.Items = m.orderClientIds.Items;
      m.bank.query.holdingClientSplit.ItemIndex = 0;
    } else if (kind == "3") {
      const std::string g = GetField(r, 2), name = GetField(r, 3), mode = GetField(r, 4);
      m.AgentGroups.push_back(FieldsRow({g, name, mode}));
      // The shown row carries the mode twice, as text and as code, so the code can be read back
      // from the list.
      m.groupRows.Lines.push_back(FieldsRow({g, name, AgentModeText(mode), mode}));
      m.groupIds.AddUnique(g + ' ' + name);
      m.groupIds.ItemIndex = 0;
    } else if (kind == "4") {
      const std::string g = GetField(r, 2), client = GetField(r, 3);
      // A member whose client has no row in AgentClients is dropped.
      if (FindRowByField(m.AgentClients, 0, '|', client) < 0) continue;
      m.GroupMembers.push_back(FieldsRow({g, client, GetField(r, 4)}));
      const ListRows& groups = m.groupRows;
      if (groups.ItemIndex >= 0 && groups.ItemIndex < static_cast<int>(groups.Lines.size()) &&
          GetField(groups.Lines[groups.ItemIndex], 0) == g)
        m.groupClientRows.push_back(FieldsRow({client, GetField(r, 4), GetField(r, 5)}));
    }
  }
  // Puts the entry for all clients first in both combos and selects it. The Contains check stops a
  // repeated answer from inserting it again and leaves the current choice alone; an empty combo
  // gets no such entry.
  if (c_.op.ServerVersion != "2006") {
    const std::string all = GbkText("全部");
    for (ComboItems* cb : {&m.bank.query.orderClient, &m.bank.query.fillClient}) {
      if (cb->Items.empty() || cb->Contains(all)) continue;
      cb->Items.insert(cb->Items.begin(), all);
      cb->ItemIndex = 0;
    }
  }
}

// Same three rows as for kind 3 in AgentInfo, but the fields start one lower, because these rows
// have no kind in front of the group.
void AgentAnswers::AddGroups(const StringList& rows) {
  SessionModel& m = c_.model;
  for (const std::string& r : rows) {
    const std::string g = GetField(r, 1), name = GetField(r, 2), mode = GetField(r, 3);
    m.groupRows.Lines.push_back(FieldsRow({g, name, AgentModeText(mode), mode}));
    m.AgentGroups.push_back(FieldsRow({g, name, mode}));
    m.groupIds.AddUnique(g + ' ' + name);
    m.groupIds.ItemIndex = 0;
  }
}

void AgentAnswers::RemoveGroups(const StringList& rows) {
  SessionModel& m = c_.model;
  for (const std::string& r : rows) {
    const std::string g = GetField(r, 1);
    auto ofGroup = [&](const std::string& x) { return GetField(x, 0) == g; };
    EraseRows(m.groupRows.Lines.Edit(), ofGroup);
    EraseRows(m.AgentGroups, ofGroup);
    EraseRows(m.GroupMembers, ofGroup);
    // Combo items read "group name", so the first word is compared instead of a '|' field.
    EraseRows(m.groupIds.Items, [&](const std::string& x) { return FirstWord(x) == g; });
    // With three items and index 2, removing one leaves two, and the index goes to 0; an emptied
    // combo gets -1. An index that still fits is not moved.
    if (m.groupIds.ItemIndex >= static_cast<int>(m.groupIds.Items.size()))
      m.groupIds.ItemIndex = m.groupIds.Items.empty() ? -1 : 0;
  }
}

void AgentAnswers::UpdateMember(const StringList& rows) {
  SessionModel& m = c_.model;
  // While a member order is being saved, an answer just clears the flag and the tables stay as
  // they are; a failed answer ends here too.
  if (AnswerFailed(c_.op) || m.MemberOrderSaving) {
    m.MemberOrderSaving = false;
    return;
  }
  // Only the rows of the answer's group and client change.
  if (!rows.empty()) {
    const std::string g = GetField(rows[0], 1), client = GetField(rows[0], 2);
    for (std::string& x : m.GroupMembers)
      if (GetField(x, 0) == g && GetField(x, 1) == client) x = FieldsRow({g, client, GetField(rows[0], 3)});
    pages_.ShowGroupMembers();
  }
  // A nonzero hold suppresses this redraw once, then falls back to 0.
  if (m.groupRefreshHeld == 0) pages_.ShowGroupMembers();
  m.groupRefreshHeld = 0;
}

void AgentAnswers::WriteLog(const std::string& record) {
  // The file is chosen by trading day, which need not be the calendar day. A write that fails is
  // reported to the host's log and does not stop the handling of the answer.
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, pages_.Today()), record,
                [this](const std::string& why) { c_.host.Log("order log: " + why); });
}

void AgentAnswers::AgentOrder(const StringList& rows) {
  SessionModel& m = c_.model;
  // The record is put together before anything else happens, so it holds the status text as it was
  // when the answer came in.
  const bool ok = !AnswerFailed(c_.op);
  // The back end may echo the order's "client=password" pairs, the login client's among them.
  std::string record = MaskClientPasswords(LogTimeStamp(pages_.Today(), c_.host.TimeOfDay()) + '|' +
                                           GbkText(m.LastStatusText) + '|' + c_.op.AnswerBody);
  if (ok && !rows.empty()) {
    // The text is not shown here: AgentOrderList shows SecondStatus once the flag is 1, after the
    // list has been refreshed.
    m.agentOrderStatusHeld = 1;
    m.SecondStatus = {'2', "委托发送成功！"};
    AgentModel& a = m.agent;
    // The lock keeps price and amount for the next order; the limits and maximum are cleared
    // either way.
    if (!a.ticket.lock.Checked) {
      a.ticket.price.Text.clear();
      a.ticket.amount.Text.clear();
    }
    a.ticket.available.Text.clear();
    a.ticket.downLimit.Text.clear();
    a.ticket.upLimit.Text.clear();
    a.ticket.maxHands.Text.clear();
    // The account kind tells whether the order went to a client or to a group, and so which field
    // must be treated as changed after the clearing above.
    if (m.agent.ticket.accountKind.Text == GbkText("资产帐号")) {
      pages_.MarkFieldChanged(m.agent.ticket.client);
      if (!m.KeepAgentOrderData) pages_.Focus(m.agent.ticket.client);
    } else {
      pages_.MarkFieldChanged(m.agent.ticket.group);
    }
  }
  // Depends on success alone, so the list is asked again even when the answer brought no rows.
  if (ok) {
    pages_.QueryAgentOrders();
    pages_.CheckAgentOrderPrice();
  }
  WriteLog(record);
}

void AgentAnswers::AgentCancel(const StringList& rows) {
  SessionModel& m = c_.model;
  const bool ok = !AnswerFailed(c_.op);
  std::string record = LogTimeStamp(pages_.Today(), c_.host.TimeOfDay()) + '|' + GbkText(m.LastStatusText) + '|';
  if (ok && !rows.empty()) {
    m.agentOrderStatusHeld = 1;
    // Converted to UTF-8 because they are joined with UTF-8 literals; GbkText turns the joined
    // text back for the log record.
    const std::string serial = plat::GbkToUtf8(GetField(rows[0], 0)), count = plat::GbkToUtf8(GetField(rows[0], 1));
    // The page that asked tells a batch cancel from an agent order cancel. Only the batch case
    // asks for its list again here.
    if (m.RequestSubPage == TradeView::BatchOrders) {
      pages_.QueryBatchEntrust();
      m.SecondStatus = {'2', "批量委托撤单发送成功，批号：" + serial + "，撤单笔数：" + count};
      record += GbkText("批号：" + serial);
    } else {
      m.SecondStatus = {'2', "代理委托撤单发送成功，组合流水号：" + serial + "，撤单笔数：" + count};
      record += GbkText("组合流水号：" + serial);
    }
    // Shown at once, unlike after an order; the held flag makes the next good list answer show it
    // once more.
    ShowStatus(m, m.SecondStatus);
  }
  if (ok) pages_.CheckAgentOrderPrice();
  WriteLog(MaskClientPasswords(std::move(record)));
}

void AgentAnswers::AgentOrderList(const StringList& rows) {
  SessionModel& m = c_.model;
  if (!AnswerFailed(c_.op)) {
    ListRows& list = m.agentOrderRows;
    const bool first = BeginPagedRefresh(list);
    for (const std::string& r : rows) {
      auto f = [&](int n) { return GetField(r, n); };
      const long long amount = IntOr(f(8), 0), filled = IntOr(f(11), 0), cancelled = IntOr(f(12), 0);
      // Set ahead of the filters, so a hidden row still moves the position on.
      m.AgentEntrustPosition = f(15);
      // Amount 10 with 4 filled and 6 cancelled is finished and hidden. 10 filled and 0 cancelled
      // is left to the next filter.
      if (m.agent.orders.hideCancelled.Checked && filled + cancelled == amount && cancelled > 0) continue;
      // An empty filled field reads as 0, so without this check an order with amount 0 would pass
      // as filled.
      if (m.agent.orders.hideFilled.Checked && !f(11).empty() && filled == amount) continue;
      const std::string mode = f(2) == "0" ? GbkText("单客户下单") : AgentModeText(f(10));
      // Cuts to two decimals instead of rounding: 3.149 shows as 3.14.
      const std::string price = ShortFloatText(std::trunc(TextToFloat(f(7), 0) * 100) / 100);
      list.Lines.push_back(FieldsRow({f(0), f(2), f(3), mode, f(4), BuySellWide(f(6)), OpenCloseWide(f(5)), price,
                                FormatGroupedInt(static_cast<double>(amount)),
                                FormatGroupedInt(static_cast<double>(filled)),
                                FormatGroupedInt(static_cast<double>(cancelled)), GbkText(f(9) == "1" ? "投机" : "套保"),
                                f(14), AmountStatusText(f(8), f(11), f(12)), f(13), f(10), f(9)}));
    }
    EndPagedRefresh(list, first);
    if (m.agentOrderStatusHeld == 1) {
      m.agentOrderStatusHeld = 0;
      ShowStatus(m, m.SecondStatus);
    }
  } else if (m.ActivePage == TradeView::BankTransfer) {
    pages_.Focus(m.bank.transfer.amount);
  }
  // Taken after a failed list answer too, and shown last, so it replaces the held order status.
  std::string bank = pages_.TakeBankResultText();
  if (!bank.empty()) ShowStatus(m, {'2', bank});
}

// Lists each client's maximum and shows their sum: 5, 0 and 7 give 12. A good answer without rows
// empties the table and shows 0; a failed one leaves the table alone and has the page handle the
// price as changed.
void AgentAnswers::MaxAmounts(const StringList& rows) {
  SessionModel& m = c_.model;
  if (AnswerFailed(c_.op)) {
    pages_.AgentOrderPriceChanged();
    return;
  }
  m.GroupMaxAmounts.clear();
  long long total = 0;
  for (const std::string& r : rows) {
    m.maxAmountDetailVisible = true;
    m.GroupMaxAmounts.push_back(FieldsRow({GetField(r, 1), GetField(r, 2), GetField(r, 3)}));
    total += IntOr(GetField(r, 3), 0);
  }
  m.agent.ticket.maxHands.Text = std::to_string(total);
}

void AgentAnswers::EntrustDetail(const StringList& rows) {
  SessionModel& m = c_.model;
  // The user may have changed the page since asking; the answer is then dropped and the earlier
  // detail rows stay.
  if (m.ActivePage != TradeView::Tickets || !IsAgentDetailPage(m.ActiveEntrustPage)) return;
  StringList& detail = c_.state.EntrustDetailRows;
  detail.clear();
  const std::string kind = DetailPageKind(m.ActiveEntrustPage);
  for (const std::string& r : rows) {
    auto f = [&](int n) { return GetField(r, n); };
    char price[64];
    std::snprintf(price, sizeof price, "%.2f", TextToFloat(f(6), 0));
    const std::string hedge = f(8) == "1" ? GbkText("投机") : f(8) == "2" ? GbkText("套保") : f(8);
    // The detail window's columns are amount, cancelled, filled: field 11 cancelled, 12 filled.
    detail.push_back(FieldsRow({f(2), f(1), f(3), BuySellWide(f(5)), OpenCloseWide(f(4)), price,
                          FormatGroupedInt(TextToFloat(f(7), 0)), FormatGroupedInt(TextToFloat(f(11), 0)),
                          FormatGroupedInt(TextToFloat(f(12), 0)), f(10), hedge, f(0), kind, f(13), f(14), f(15)}));
  }
  // If no open detail window takes the rows, they wait in the state and the flag asks for the
  // window to be shown.
  if (!pages_.AddToOpenEntrustDetail(EntrustDetailListRows(detail, c_.state.EntrustDetailKind),
                                     m.ActiveEntrustPage == TradeView::AgentTicket))
    c_.state.ShowEntrustDetailFlag = true;
}

// Reads nothing from the answer, which just confirms the order. The selected group's members are
// removed and added again in the order of the shown rows, so they move to the end of the table
// while other groups keep theirs. Without a valid selection nothing changes.
void AgentAnswers::MemberOrder() {
  SessionModel& m = c_.model;
  const ListRows& groups = m.groupRows;
  if (groups.ItemIndex < 0 || groups.ItemIndex >= static_cast<int>(groups.Lines.size())) return;
  const std::string g = GetField(groups.Lines[groups.ItemIndex], 0);
  EraseRows(m.GroupMembers, [&](const std::string& x) { return GetField(x, 0) == g; });
  for (const std::string& r : m.groupClientRows)
    m.GroupMembers.push_back(FieldsRow({g, GetField(r, 0), GetField(r, 1)}));
}

// Replaces matching rows where they stand, so order and selection hold; a group that is not in the
// tables is not added.
void AgentAnswers::UpdateGroups(const StringList& rows) {
  SessionModel& m = c_.model;
  for (const std::string& r : rows) {
    const std::string g = GetField(r, 1), name = GetField(r, 2), mode = GetField(r, 3);
    for (std::string& x : m.AgentGroups)
      if (GetField(x, 0) == g) x = FieldsRow({g, name, mode});
    for (std::string& x : m.groupRows.Lines)
      if (GetField(x, 0) == g) x = FieldsRow({g, name, AgentModeText(mode), mode});
  }
}

}  // namespace deltrex
