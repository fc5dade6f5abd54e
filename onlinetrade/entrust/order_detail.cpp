/*
 * Works on the '|' separated GBK rows of one order's member orders: it decodes their status, sums
 * the hands still open, and pages, cancels or re-prices them. AddRows takes in an answer and
 * either replaces or extends Rows according to Tag, which the key handler sets to 10 just before
 * asking for the next page; Hint carries the position that page starts from. Cancel and
 * btnModiPriceClick both send 5203 with a body from CancelBody, stop at the first refused send,
 * and ask for the detail again once if at least one cancel went out.
 */
#include "onlinetrade/entrust/order_detail.h"

#include <algorithm>
#include <span>
#include <cmath>
#include <cstdio>

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Literals here are UTF-8 and row fields are GBK, so a literal passes through G before a
// comparison and a row field through U before it is shown.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

// Grouping commas are stripped first, so "1,200" counts as 1200; the fallback is 0.
long long Hands(std::string_view text) { return IntOr(Ungrouped(text), 0); }

bool StatusIn(const std::string& statusGbk, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (statusGbk == G(t)) return true;
  return false;
}

}  // namespace

// Only a text of exactly one byte is looked up. A GBK Chinese character takes two bytes, so a
// status word is never mistaken for a code. The alphabet matters: '7' is 部成 in the 2006 one but 正报
// in the older one.
std::string DetailStatusText(std::string_view status, bool v2006) {
  std::string s = TrimText(status);
  if (s.size() != 1) return s;
  struct Code {
    char code;
    const char* text;
  };
  static constexpr Code kNewer[] = {{'0', "未报"}, {'1', "待报"}, {'2', "已报"}, {'3', "已报待撤"}, {'4', "部成待撤"},
                                    {'5', "部撤"}, {'6', "已撤"}, {'7', "部成"}, {'8', "已成"},     {'9', "废单"},
                                    {'B', "未报"}, {'C', "正报"}, {'D', "撤废"}};
  static constexpr Code kOlder[] = {{'1', "待撤"}, {'2', "正撤"}, {'3', "部撤"}, {'4', "已撤"}, {'5', "未报"},
                                    {'6', "待报"}, {'7', "正报"}, {'A', "已报"}, {'B', "部成"}, {'C', "已成"},
                                    {'E', "撤废"}, {'F', "废单"}};
  // The two tables differ in length, so both are turned into spans to give the conditional one
  // common type.
  for (const Code& c : v2006 ? std::span<const Code>(kNewer) : std::span<const Code>(kOlder))
    if (c.code == s[0]) return G(c.text);
  // An unknown code comes back unchanged and so matches none of the status words that permit a
  // cancel.
  return s;
}

long long OpenDetailHands(const StringList& rows, bool v2006) {
  long long sum = 0;
  for (const std::string& r : rows) {
    // Narrower than the list in Cancel: 撤废 can be cancelled by hand there, but adds no hands here
    // and is passed over by the re-pricing.
    if (!StatusIn(DetailStatusText(GetField(r, detail_row::Status), v2006), {"未报", "已报", "部成"})) continue;
    // A row with 10 ordered, 2 cancelled and 3 filled adds 5.
    sum += Hands(GetField(r, detail_row::EntrustAmount)) - Hands(GetField(r, detail_row::CancelAmount)) -
           Hands(GetField(r, detail_row::BusinAmount));
  }
  return sum;
}

OrderDetailWindow::OrderDetailWindow(AnswerContext& context, OrderListHost& host, const StringList& rows,
                                     bool modiPriceEnabled)
    : ModiPriceEnabled(modiPriceEnabled), c_(context), host_(host) {
  // Tag is still 0 at this point, so AddRows below treats the first rows as a fresh list.
  WithdrawEnabled = c_.op.PasswordKind == 1;
  AddRows(rows);
}

void OrderDetailWindow::AddRows(const StringList& rows) {
  // Selected holds indices into Rows, so it is emptied together with them; appended rows leave the
  // old indices valid.
  if (Tag != 10) Rows.clear(), Selected.clear();
  Rows.insert(Rows.end(), rows.begin(), rows.end());
  // An empty answer leaves the paging position where it was.
  if (!rows.empty()) Hint = TrimText(GetField(rows.back(), detail_row::Position));
  // The append mark serves one answer only; the next one replaces the list unless a page is asked
  // for again.
  Tag = 0;
}

bool OrderDetailWindow::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

void OrderDetailWindow::Box(std::string_view utf8) { c_.host.CenteredMessageBox(utf8, BoxType::Information, kButtonsOk); }

// The first row selected counts as the current one; -1 stands for no selection or an index outside
// Rows.
int OrderDetailWindow::SelectedRow() const {
  if (Selected.empty() || Selected.front() < 0 || Selected.front() >= static_cast<int>(Rows.size())) return -1;
  return Selected.front();
}

// Tag is left alone and no position is sent, unlike the paging request below.
void OrderDetailWindow::btnRefreshClick() {
  int at = SelectedRow();
  if (at < 0) return;
  const std::string& row = Rows[at];
  Send(5430, OrderDetailBody(c_.op, std::to_string(TradingDay(c_.op, c_.host.Today())),
                             TrimText(GetField(row, detail_row::CombineSerial)),
                             TrimText(GetField(row, detail_row::CombineType))));
}

void OrderDetailWindow::dxTreeListQueryEntrustKeyDown(Key key, bool lastRowFocused) {
  // Handled before the paging conditions, so Delete works on any focused row and with either back
  // end.
  if (key == Key::Delete) return Cancel();
  if ((key != Key::Down && key != Key::PageDown) || !lastRowFocused || !V2006() || Rows.empty()) return;
  const double now = c_.host.TimeOfDay();
  // The time is kept through a pointer, so the owner can make several lists share one limit; it
  // points to this window's own value by default.
  double& last = *LastKeyQuery;
  // Times are fractions of a day, so 1/86400 is one second. A negative value means no query yet,
  // and a clock that has passed midnight does not block. A refused press does not restart the
  // second.
  if (last >= 0 && now >= last && now - last < 1.0 / 86400) return Box("你查询的频率太快了，请减慢按键速度！");
  last = now;
  int at = SelectedRow();
  const std::string& row = Rows[at >= 0 ? at : Rows.size() - 1];
  Tag = 10;
  // The body is that of the refresh with the paging position added as a last field.
  Send(5430, OrderDetailBody(c_.op, std::to_string(TradingDay(c_.op, c_.host.Today())),
                             TrimText(GetField(row, detail_row::CombineSerial)),
                             TrimText(GetField(row, detail_row::CombineType))) +
                 Hint + '|');
}

// On the agent page the body also names the client and its password: the login's own for its own
// number, otherwise field 2 of the client's row in AgentClients, or empty when the client is not
// listed.
std::string OrderDetailWindow::CancelBody(const std::string& row) {
  const std::string no = GetField(row, detail_row::EntrustNo);
  if (!c_.model.agent.page.Visible) return CancelEntrustBody(c_.op, no);
  const std::string client = TrimText(GetField(row, detail_row::ClientId));
  int at = FindRowByField(c_.model.AgentClients, 0, '|', client);
  std::string password = client == std::to_string(c_.op.ClientNo) ? c_.op.TradePassword
                         : at >= 0                                 ? GetField(c_.model.AgentClients[at], 2)
                                                                   : std::string();
  return AgentCancelEntrustBody(c_.op, no, client, password);
}

void OrderDetailWindow::Cancel() {
  if (Selected.empty()) return;
  if (c_.host.CenteredMessageBox("真的要撤消所选的委托单吗？", BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  bool sent = false;
  const StringList rows = Rows;
  for (int at : Selected) {
    if (at < 0 || at >= static_cast<int>(rows.size())) continue;
    const std::string& row = rows[at];
    auto f = [&](int n) { return TrimText(GetField(row, n)); };
    std::string status = DetailStatusText(f(detail_row::Status), V2006());
    // A row in another state is reported and passed over; the remaining selected rows are still
    // handled.
    if (!StatusIn(status, {"未报", "已报", "部成", "撤废"})) {
      Box("您选的一笔委托状态为[" + U(status) + "]时不可撤单！");
      continue;
    }
    WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()),
                  OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()) + '|' +
                      FieldsRow({std::to_string(c_.op.ClientNo), f(detail_row::ClientId), f(detail_row::ExchType),
                                 f(detail_row::Code), G("撤单(") + f(detail_row::Hd) + ")", f(detail_row::Bs),
                                 f(detail_row::Hedge), f(detail_row::Price), f(detail_row::EntrustAmount)}),
                  [this](const std::string& why) { c_.host.Log("order log: " + why); });
    if (!Send(5203, CancelBody(row))) break;
    sent = true;
  }
  if (sent && AskDetailAgain) AskDetailAgain();
}

void OrderDetailWindow::btnModiPriceClick() {
  if (Rows.empty()) return Box("没有委托记录！");
  const long long open = OpenDetailHands(Rows, V2006());
  if (open <= 0) return Box("没有可撤单委托！");
  if (SelectedRow() < 0) Selected = {0};
  // A copy, since an answer may replace Rows while the dialog is open. This row only supplies what
  // the dialog shows.
  const std::string row = Rows[SelectedRow()];
  auto f = [&](const std::string& r, int n) { return TrimText(GetField(r, n)); };

  ModiPriceDialog dialog;
  dialog.Code = f(row, detail_row::Code);
  dialog.Bs = f(row, detail_row::Bs);
  dialog.Hd = f(row, detail_row::Hd);
  dialog.Price = f(row, detail_row::Price);
  // The sum over all open rows is for display: dialog.Amount is not read back, and each
  // replacement gets its own hands below.
  dialog.Amount = std::to_string(open);

  c_.model.ticket.orders.modifyPrice.amount.ButtonFace = true;
  if (!RunModiPriceDialog(c_, host_, dialog)) return;

  const std::string price = TrimText(dialog.Price);
  bool sent = false;
  for (const std::string& r : StringList(Rows)) {
    if (!StatusIn(DetailStatusText(f(r, detail_row::Status), V2006()), {"未报", "已报", "部成"})) continue;
    if (!Send(5203, CancelBody(r))) break;
    sent = true;
    // Read straight after its send, because the next cancel in the loop puts its own number in the
    // header. It ties the replacement to this cancel.
    const std::string sequence = TrimText(HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4));
    // The replacement is for the hands still open; the fills already known are counted so a
    // later part fill is taken off once (as for the ticket's own re-pricing).
    const long long filled = Hands(f(r, detail_row::BusinAmount));
    // With 10 ordered, none cancelled and 3 filled, 7 hands are queued and 3 is passed along as
    // already counted.
    const long long left = Hands(f(r, detail_row::EntrustAmount)) - Hands(f(r, detail_row::CancelAmount)) - filled;
    const std::string hedge = f(r, detail_row::Hedge);
    // The column may hold a word or a digit; 套保, "2" and "0" give flag "0", anything else "1".
    const std::string hedgeFlag = hedge == G("套保") || hedge == "2" || hedge == "0" ? "0" : "1";
    QueueReplacement(c_,
                     {f(r, detail_row::EntrustNo), f(r, detail_row::Code), f(r, detail_row::Bs), f(r, detail_row::Hd),
                      hedgeFlag, f(r, detail_row::ExchType), f(r, detail_row::Account), f(r, detail_row::ClientId), "",
                      std::to_string(filled)},
                     sequence, price, std::to_string(left));
  }
  if (sent && AskDetailAgain) AskDetailAgain();
}

}  // namespace deltrex
