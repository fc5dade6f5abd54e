/*
 * Queries, cancels and re-prices today's orders, and holds the fixed-point price arithmetic of the
 * re-price dialog. Rows of the order query page are first rearranged by TicketColumnsOfQueryRow,
 * so DblClickCancel and ModiPrice serve both lists. A re-price runs the dialog, sends the cancel
 * (5203), takes that request's sequence number from the header and lets QueueReplacement add the
 * new order to PendingList; the new order is not sent here. Message boxes and dialogs can let a
 * list refill, so rows are copied before they are used across them.
 */
#include "onlinetrade/entrust/order_list.h"

#include <cstdio>
#include <cmath>
#include <cstdlib>

#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

// Reads a whole number with an optional sign. On failure `value` keeps its old content, which
// ReadLimits and ModiPrice count on. Grouping commas are refused, so grouped text goes through
// Ungrouped first.
bool ParseCount(std::string_view text, std::int64_t& value) {
  std::string t = TrimText(text);
  // At most 12 characters, so the sum below cannot overflow 64 bits.
  if (t.empty() || t.size() > 12) return false;
  std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
  if (i == t.size()) return false;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  value = t[0] == '-' ? -v : v;
  return true;
}

}  // namespace

// Turns a grouped figure such as "1,250" into "1250", which ParseCount and ParseFixedPrice can
// read.
std::string Ungrouped(std::string_view text) {
  std::string out;
  for (char ch : TrimText(text))
    if (ch != ',') out += ch;
  return out;
}

// The shorter filter leaves out 3, 4, C and F, which in the older alphabet are 部撤, 已撤, 已成 and 废单:
// the orders with nothing left to cancel.
std::string EntrustStatusFilter(bool cancellableOnly) { return cancellableOnly ? "12567ABE" : "1234567ABCEF"; }

std::string TodayEntrustBody(const TROperator& op, int today, bool cancellableOnly, std::string_view position,
                             bool paging) {
  std::string day = std::to_string(today);
  std::string client = std::to_string(op.ClientNo);
  // Both back ends read the filter in the older status letters.
  const std::string filter = EntrustStatusFilter(cancellableOnly);
  // Without a position 99999999 goes out in its place. A paging request differs further in leaving
  // the seventh field empty instead of "0.00".
  return RequestPrefix(op) + FieldsRow({"", day, day, position.empty() ? "99999999" : position, "2", filter,
                                        paging ? "" : "0.00", client, op.TradePassword});
}

std::string CancelEntrustBody(const TROperator& op, std::string_view entrustNo) {
  return RequestPrefix(op) + FieldsRow({TrimText(entrustNo)});
}

// The plain cancel body comes first and the client's number and password follow it, so the order
// number keeps its place in both forms.
std::string AgentCancelEntrustBody(const TROperator& op, std::string_view entrustNo, std::string_view clientNo,
                                   std::string_view clientPassword) {
  return CancelEntrustBody(op, entrustNo) + FieldsRow({TrimText(clientNo), clientPassword});
}

// Compares whole GBK words after trimming; a one-letter status code does not match and counts as
// not cancellable.
bool IsCancellableStatus(std::string_view statusGbk) {
  std::string s = TrimText(statusGbk);
  for (const char* ok : {"未报", "已报", "部成", "撤废"})
    if (s == G(ok)) return true;
  return false;
}

// Reads a price into ten-thousandths without floating point: "12.5" becomes 12 and 5, the 5 is
// padded to 5000, and the result is 125000. ".5" and "5." are accepted. On failure `units` is left
// untouched.
bool ParseFixedPrice(std::string_view text, std::int64_t& units) {
  std::string t = TrimText(text);
  bool negative = !t.empty() && t[0] == '-';
  std::size_t i = negative || (!t.empty() && t[0] == '+') ? 1 : 0;
  std::int64_t whole = 0, fraction = 0;
  int wholeDigits = 0, fractionDigits = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++wholeDigits) {
    // Twelve whole digits times 10000 still fit well within 64 bits.
    if (wholeDigits >= 12) return false;
    whole = whole * 10 + (t[i] - '0');
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++fractionDigits) {
      // A fifth decimal is refused rather than rounded, even when it is a zero.
      if (fractionDigits >= 4) return false;
      fraction = fraction * 10 + (t[i] - '0');
    }
  }
  // Turns down trailing characters, grouping commas included, and text without a digit, such as an
  // empty box, a lone sign or a lone point.
  if (i != t.size() || wholeDigits + fractionDigits == 0) return false;
  for (int d = fractionDigits; d < 4; ++d) fraction *= 10;
  // The sign is applied to the sum, because "-0.5" has a whole part of 0 that could not carry it.
  units = (whole * 10000 + fraction) * (negative ? -1 : 1);
  return true;
}

// The reverse of ParseFixedPrice, with no trailing zeros: 125000 gives "12.5" and 120000 gives
// "12".
std::string FixedPriceText(std::int64_t units) {
  std::int64_t a = units < 0 ? -units : units;
  std::string out = (units < 0 ? "-" : "") + std::to_string(a / 10000);
  std::int64_t f = a % 10000;
  if (f != 0) {
    char buf[8];
    // Four digits with leading zeros keep the decimal places: 500 becomes "0500", then "05", so
    // the price reads 0.05.
    std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(f));
    std::string frac = buf;
    while (frac.back() == '0') frac.pop_back();
    out += '.' + frac;
  }
  return out;
}

// --- TfrmModiPrice -------------------------------------------------------------------------

std::string ModiPriceDialog::ConfirmError() const {
  // Returns the first complaint, or an empty text when the order may go. Price, limits and tick
  // are all compared in ten-thousandths.
  std::int64_t amount = 0, price = 0;
  if (!ParseCount(Amount, amount) || amount <= 0) return "手数输入非法！";
  if (!ParseFixedPrice(Price, price)) return "价格输入非法！";
  if (price > UpLimited) return "价格大于涨停板！";
  if (price < DownLimited) return "价格小于跌停板！";
  // A tick of zero or less is refused before the remainder is taken, which would otherwise divide
  // by zero. With a tick of 0.2 (2000 units), 12.4 passes, while 12.5 leaves 125000 % 2000 = 1000
  // and is refused.
  if (TickUnits() <= 0 || price % TickUnits() != 0) return "该合约的最小价差为：" + FixedPriceText(TickUnits());
  return {};
}

// The new amount is not checked here: 3 hands stepped down by 5 give -2, which ConfirmError then
// refuses.
std::string ModiPriceDialog::AmountArrow(bool up) {
  std::int64_t amount = 0;
  if (!ParseCount(Amount, amount) || (!up && amount <= 0)) return "委托手数非法！";
  Amount = std::to_string(amount + (up ? AmountStep : -AmountStep));
  return {};
}

// Stepping in whole units avoids binary rounding: 3510.8 plus a tick of 0.2 is 35108000 + 2000,
// shown as "3511". The price limits are left to ConfirmError.
std::string ModiPriceDialog::PriceArrow(bool up) {
  std::int64_t price = 0;
  if (!ParseFixedPrice(Price, price)) return "委托价输入非法！";
  Price = FixedPriceText(price + (up ? TickUnits() : -TickUnits()));
  return {};
}

// ParseCount takes no decimal point, so the limit texts have to be whole numbers in the units of
// ConfirmError. A text that cannot be read keeps the former limit.
void ModiPriceDialog::ReadLimits(SessionModel& model) {
  std::int64_t v = 0;
  if (ParseCount(model.ticket.orders.modifyPrice.upLimit.Text, v)) UpLimited = v;
  if (ParseCount(model.ticket.orders.modifyPrice.downLimit.Text, v)) DownLimited = v;
}

// --- The list ------------------------------------------------------------------------------

OrderList::OrderList(AnswerContext& context, OrderListHost& host) : c_(context), host_(host) {}

bool OrderList::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

bool OrderList::Yes(std::string_view utf8) {
  return c_.host.CenteredMessageBox(utf8, BoxType::Information, kButtonsYesNo) == kAnswerYes;
}

void OrderList::Warn(std::string_view utf8) { c_.host.CenteredMessageBox(utf8, BoxType::Warning, kButtonsOk); }

void OrderList::QueryTodayEntrust() {
  c_.model.RequestPage = TradeView::Tickets;
  c_.model.RequestSubPage = TradeView::NormalTicket;
  // Marks a fresh query, in contrast to the 10 that Page sets before it asks for more rows.
  List().Tag = 0;
  Send(5301, TodayEntrustBody(c_.op, TradingDay(c_.op, c_.host.Today()), c_.model.ticket.orders.cancellableOnly.Checked,
                              "", false));
}

void OrderList::Page() {
  double now = c_.host.TimeOfDay();
  // Reached through a pointer, so the limit on key queries can be shared with other lists.
  double& last = *LastKeyQuery;
  // A clock that went back past midnight counts as time passed.
  if (last >= 0 && now >= last && now - last < kKeyQueryInterval) {
    Warn("你查询的频率太快了，请减慢按键速度！");
    return;
  }
  // Set only for a query that goes ahead, so presses refused above do not lengthen the wait.
  last = now;
  const auto& rows = List().Rows;
  // The next page continues from the position stored in the last row; an empty list starts as a
  // fresh query does.
  std::string position = rows.empty() ? "99999999" : TrimText(GetField(rows.back(), entrust_row::Position));
  c_.model.RequestPage = TradeView::Tickets;
  c_.model.RequestSubPage = TradeView::NormalTicket;
  List().Tag = 10;
  Send(5301, TodayEntrustBody(c_.op, TradingDay(c_.op, c_.host.Today()), c_.model.ticket.orders.cancellableOnly.Checked,
                              position, true));
}

// The record has two forms: a double click logs the client number and the exchange as the row has
// it, the other cancels log the account and the exchange name from QuoteExchangeName.
void OrderList::LogCancel(const std::string& row, bool doubleClick) {
  auto f = [&](int n) { return TrimText(GetField(row, n)); };
  std::string hedge = f(entrust_row::Hedge);
  bool speculation = hedge == "1" || (doubleClick && hedge == G("投机"));
  std::string record = OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()) + '|' +
                       FieldsRow({std::to_string(c_.op.ClientNo),
                                  doubleClick ? f(entrust_row::ClientNo) : f(entrust_row::Account),
                                  doubleClick ? f(entrust_row::ExchType) : QuoteExchangeName(f(entrust_row::ExchType)),
                                  f(entrust_row::Code), G("撤单(") + f(entrust_row::Hd) + G(")"), f(entrust_row::Bs),
                                  G(speculation ? "投机" : "套保"), f(entrust_row::Price),
                                  f(entrust_row::EntrustAmount)});
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()), record,
                [this](const std::string& why) { c_.host.Log(why); });
}

void OrderList::CancelSelected(const std::vector<int>& selected) {
  if (selected.empty() || c_.op.PasswordKind != 1) return;
  if (!Yes("真的要撤消所选的委托单吗？")) return;
  for (int at : selected) {
    // The list is fetched again in each round and the index checked again, because the boxes and
    // sends of the round before may have let it refill.
    const auto& rows = List().Rows;
    if (at < 0 || at >= static_cast<int>(rows.size())) continue;
    std::string row = rows[at];
    std::string status = TrimText(GetField(row, entrust_row::Status));
    if (!IsCancellableStatus(status)) {
      Warn("您选的一笔委托状态为[" + U(status) + "]时不可撤单！");
      continue;
    }
    // A refused send ends the whole run. The log record follows a successful send, so it stands
    // for a cancel that went out.
    if (!Send(5203, CancelEntrustBody(c_.op, GetField(row, entrust_row::EntrustNo)))) return;
    LogCancel(row, false);
  }
}

void OrderList::dxTreeListEntrustKeyDown(Key key, bool lastRowFocused, const std::vector<int>& selected) {
  if ((key == Key::Down || key == Key::PageDown) && lastRowFocused) Page();
  else if (key == Key::Delete) CancelSelected(selected);
}

void OrderList::dxTreeListEntrustDblClick() {
  const auto& list = List();
  if (c_.op.PasswordKind != 1 || list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return;
  DblClickCancel(list.Rows[list.Selected]);
}

// Rows of a past day's query are never cancelled from here, whatever their status says.
void OrderList::QueryEntrustDblClick(bool history) {
  const SessionModel::List& list = c_.model.bank.query.orders;
  if (c_.op.PasswordKind != 1 || history || list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size()))
    return;
  DblClickCancel(TicketColumnsOfQueryRow(list.Rows[list.Selected]));
}

// By value: the confirmation lets the list refill under a reference to its row.
void OrderList::DblClickCancel(std::string row) {
  if (DoubleClickConfirm && !Yes("真的要撤消所选的委托单吗？")) return;
  auto f = [&](int n) { return TrimText(GetField(row, n)); };
  // Checked on the copied row; should the order have changed during the question, the back end has
  // the last word.
  if (!IsCancellableStatus(f(entrust_row::Status))) {
    Warn("您选的一笔委托状态为[" + U(f(entrust_row::Status)) + "]时不可撤单！");
    return;
  }
  bool agent = AgentPage();
  std::string owner = f(entrust_row::ClientNo);
  // Outside the agent page an order of another client is passed over without a message.
  if (owner != std::to_string(c_.op.ClientNo) && !agent) return;
  std::string body;
  if (agent) {
    // The client's password comes from field 2 of its AgentClients row and is sent empty when the
    // client is not listed.
    int at = FindRowByField(c_.model.AgentClients, 0, '|', owner);
    body = AgentCancelEntrustBody(c_.op, f(entrust_row::EntrustNo), owner,
                                  at >= 0 ? GetField(c_.model.AgentClients[at], 2) : std::string());
  } else {
    body = CancelEntrustBody(c_.op, f(entrust_row::EntrustNo));
  }
  if (!Send(5203, std::move(body))) return;
  LogCancel(row, true);
  // From here the cancelled order is put back into the ticket, so that it can be changed and
  // entered again.
  if (!FillTicketAfterCancel) return;
  SessionModel& m = c_.model;
  m.ticket.normal.code.Text = f(entrust_row::Code);
  // Items look like "5 反向开仓", so the word after the blank is compared with the row's text. Without
  // a match the box keeps its choice.
  auto pick = [&](SessionModel::Control& box, const std::string& word) {
    for (std::size_t i = 0; i < box.Items.size(); ++i)
      if (GetField(TrimText(box.Items[i]), 1, ' ') == word) box.ItemIndex = static_cast<int>(i);
  };
  pick(m.ticket.normal.side, f(entrust_row::Bs));
  pick(m.ticket.normal.openClose, f(entrust_row::Hd));
  // The full ordered amount, fills not taken off, and without grouping commas.
  m.ticket.normal.amount.Text = Ungrouped(f(entrust_row::EntrustAmount));
}

std::string OrderList::dxTreeListEntrustClick() {
  const auto& list = List();
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return {};
  return GetField(list.Rows[list.Selected], entrust_row::ErrorMessage);
}

void OrderList::btnWidthdrwAllClick() {
  if (c_.op.PasswordKind != 1 || !Yes("真的要撤消全部委托单吗？")) return;
  // Order number and status columns of the order query page's rows.
  constexpr int kNo = 2, kStatus = 10;
  bool any = false;
  // Works on a copy of the order query page's rows, not on the ticket's list, and writes no log
  // record.
  std::vector<std::string> rows = c_.model.bank.query.orders.Rows;
  for (const std::string& row : rows) {
    if (!IsCancellableStatus(GetField(row, kStatus))) continue;
    any = true;
    if (!Send(5203, CancelEntrustBody(c_.op, GetField(row, kNo)))) return;
  }
  // Reached only when no send was refused; the box appears when no row had a cancellable status.
  if (!any) c_.host.CenteredMessageBox("当前无委托单可撤！", BoxType::Information, kButtonsOk);
}

void OrderList::mnuEntrustDelAllClick() {
  if (!Yes("真的要撤消全部委托单吗？")) return;
  bool any = false;
  // A copy, so that a refill during the sends can neither skip nor repeat a row.
  std::vector<std::string> rows = List().Rows;
  for (const std::string& row : rows) {
    if (!IsCancellableStatus(GetField(row, entrust_row::Status))) continue;
    any = true;
    if (!Send(5203, CancelEntrustBody(c_.op, GetField(row, entrust_row::EntrustNo)))) return;
    LogCancel(row, false);
  }
  if (!any) c_.host.CenteredMessageBox("当前无委托单可撤！", BoxType::Information, kButtonsOk);
}

void OrderList::mnuEntrustModiPriceClick() {
  const auto& list = List();
  if (list.Rows.empty()) return Warn("没有委托纪录");
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return Warn("没有选择委托纪录");
  ModiPrice(list.Rows[list.Selected], true);
}

// By value: the open dialog and the wait let the list refill under a reference to its row.
void OrderList::ModiPrice(std::string row, bool ticketPage) {
  // Order of the steps: check the row, fill the dialog and replace_ from it, ask, cancel, then
  // queue. A cancelled dialog leaves the order as it was, since nothing but the contract check has
  // been sent by then.
  auto f = [&](int n) { return TrimText(GetField(row, n)); };
  if (!IsCancellableStatus(f(entrust_row::Status)))
    return Warn("委托状态为[" + U(f(entrust_row::Status)) + "]时不可撤单！");
  // Rows carry the order kind as text, so each refused kind is turned into its text before the
  // comparison.
  for (const char* kind : {"1", "2", "6", "7", "8"})
    if (f(entrust_row::WeaveType) == TrimText(OrderKindText(kind))) return Warn("不支持对套利组合合约的撤单改价!");

  ModiPriceDialog dialog;
  // Both stay 0 when their column cannot be read.
  std::int64_t ordered = 0, filled = 0;
  ParseCount(Ungrouped(f(entrust_row::EntrustAmount)), ordered);
  ParseCount(Ungrouped(f(entrust_row::BusinAmount)), filled);
  dialog.Code = f(entrust_row::Code);
  dialog.Bs = f(entrust_row::Bs);
  dialog.Hd = f(entrust_row::Hd);
  // The dialog offers the unfilled hands: 10 ordered and 4 filled give 6. The 4 is kept in
  // replace_ so that only later fills are taken off the replacement.
  dialog.Amount = std::to_string(ordered - filled);
  dialog.Price = Ungrouped(f(entrust_row::Price));
  std::string hedge = f(entrust_row::Hedge);
  replace_ = {f(entrust_row::EntrustNo), dialog.Code, dialog.Bs, dialog.Hd, hedge == "2" ? "0" : hedge,
              f(entrust_row::ExchType), f(entrust_row::Account), f(entrust_row::ClientNo), f(entrust_row::Position),
              std::to_string(filled)};

  if (!RunModiPriceDialog(c_, host_, dialog)) return;

  std::string price = TrimText(dialog.Price), amount = TrimText(dialog.Amount);
  if (ticketPage) LogCancel(row, false);
  if (!Send(5203, CancelEntrustBody(c_.op, replace_.EntrustNo))) return;
  // Taken before the wait, during which another request could overwrite the header.
  std::string sequence = TrimText(HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4));
  if (ticketPage) c_.host.Wait(100);
  QueueReplacement(c_, replace_, sequence, price, amount);
}

// Returns whether the user confirmed; the edited price and amount are left in `dialog`. When the
// contract's steps are unknown, the dialog keeps its default steps.
bool RunModiPriceDialog(AnswerContext& c, OrderListHost& host, ModiPriceDialog& dialog) {
  double minOpen = 0, step = 0;
  if (host.ContractSteps(dialog.Code, minOpen, step)) {
    dialog.AmountStep = plat::RoundToIntegerClamped<int>(minOpen);
    // A tick like 0.2 is 0.19999... in binary: round before truncating so it keeps its 20.
    dialog.PriceTickX100 = plat::FloatToIntegerClamped<int>(step * 100 + 1e-6);
  }
  // The 5200 answer fills the dialog's limits while it is open.
  SessionModel& m = c.model;
  // Clears the limits of the contract shown before. If -10000 is read as the upper limit,
  // ConfirmError refuses every price above -1, so no order passes on old limits.
  m.ticket.orders.modifyPrice.upLimit.Text = "-10000";
  m.ticket.orders.modifyPrice.downLimit.Text = "-10000";
  // Listed as open before the check is sent, so that its answer finds the dialog there.
  m.OpenDialogs.push_back(TradeDialog::ModifyPrice);
  m.RequestPage = TradeView::Tickets;
  m.RequestSubPage = TradeView::NormalTicket;
  // The check goes out as the ticket's own, so that its answer is taken (for the dialog's limits).
  if (SendFollowUp(c, 5200, CheckContractBody(c.op, dialog.Code)))
    m.NormalTicketSequence = HeaderField(c.op.RequestHeader, hdr::SequenceNo, 4);
  m.CheckedCode = dialog.Code;
  const bool ok = host.ShowModiPrice(dialog);
  // Taken off again whether the user confirmed or not.
  std::erase(m.OpenDialogs, TradeDialog::ModifyPrice);
  return ok;
}

// Adds one 16-field row to PendingList; the order of the fields is the contract with whoever reads
// the list. `sequence` must be that of the cancel the new order waits for.
void QueueReplacement(AnswerContext& c, const ReplaceOrder& r, std::string_view sequence, std::string_view price,
                      std::string_view amount) {
  char time[32];
  // The time is a fraction of the day; ten significant digits keep it far finer than a second.
  std::snprintf(time, sizeof time, "%.10g", c.host.TimeOfDay());
  // Field 15 holds the fills already allowed for in the amount.
  const char* notReported = c.op.ServerVersion == "2006" ? "0" : "5";
  // The status field starts as 未报 in the back end's own alphabet, which is "0" for 2006 and "5"
  // for the older one.
  c.state.PendingList.push_back(FieldsRow({"1", time, sequence, r.EntrustNo, r.Code, r.Bs, r.Hd, price, amount,
                                           r.HedgeFlag, notReported, r.ExchType, r.Account, r.ClientNo, r.Position,
                                           r.BusinAmount}));
}

std::string TicketColumnsOfQueryRow(std::string_view q) {
  auto f = [&](int n) { return GetField(q, n); };
  std::string hedge = TrimText(f(18));
  // The query page shows the hedge kind as a word, while QueueReplacement and the log go by the
  // flag: 投机 becomes "1" and 套保 "0". Other content passes unchanged.
  hedge = hedge == G("投机") ? "1" : hedge == G("套保") ? "0" : hedge;
  // Ticket columns: number, status, code, side, open/close, price, amount, filled, hedge,
  // exchange, account, client, reason, position, price type, arbitrage code, order kind.
  return FieldsRow({f(2), f(10), f(3), f(4), f(5), f(6), f(7), f(8), hedge, f(20), f(16), f(12), f(21), f(22), f(13),
                    f(14), f(15)});
}

// The query page logs no cancel.
void OrderList::QueryEntrustModiPriceClick() {
  const SessionModel::List& list = c_.model.bank.query.orders;
  if (list.Rows.empty()) return Warn("没有委托纪录");
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return Warn("没有选择委托纪录");
  // With false, ModiPrice also skips the short wait between the cancel and the queueing.
  ModiPrice(TicketColumnsOfQueryRow(list.Rows[list.Selected]), false);
}

}  // namespace deltrex
