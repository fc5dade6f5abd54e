/*
 * Turns a pushed return into display text, a changed order row and, for an opening fill, a waiting
 * closing order. ProcessRealBackRecord remembers the fields of the last return; the row update
 * uses them at once or later, when UpdateEntrustRow is called with a page. A fill becomes counted
 * only when a row has really taken it, so one that arrives before its row can still be applied.
 * Waiting closing orders stay queued until OrderListAnswered finds the fill in the back end's
 * rows, and only then does ApplyPrefill write to the ticket.
 */
#include "onlinetrade/entrust/returns_apply.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

std::string F(std::string_view record, int n) { return GetField(record, n, ','); }

// Whole hands of a text that may carry decimals; false when it does not read.
bool WholeHands(std::string_view text, std::int64_t& hands) {
  std::string plain;
  for (char ch : TrimText(text))
    if (ch != ',') plain += ch;
  double v = 0;
  if (plain.empty() || !TryTextToFloat(plain, v) || !std::isfinite(v) || std::fabs(v) > 1e12) return false;
  hands = std::llround(v);
  return true;
}

// A fill price with one decimal, ".0" dropped; the text as it came when it does not read.
std::string OneDecimal(std::string_view text) {
  std::int64_t units = 0;
  if (!ParseFixedPrice(text, units)) return TrimText(text);
  // Half a tenth is added away from zero because integer division cuts towards zero. 3.4567 is
  // 34567 units, plus 500 is 35067, which gives 35 tenths; -3.4567 gives -35 in the same way.
  std::int64_t tenths = (units < 0 ? units - 500 : units + 500) / 1000;
  return FixedPriceText(tenths * 1000);
}

std::string TwoDecimals(std::string_view text) {
  double v = 0;
  if (!TryTextToFloat(TrimText(text), v)) return TrimText(text);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

std::string ReturnDisplayText(std::string_view record) {
  char status = FirstChar(TrimText(F(record, 20)));
  std::string head = G("委托号：[") + F(record, 0);
  // Field 20 carries the status. A status without a case gives an empty text, which
  // ProcessRealBackRecord takes as a sign not to announce a return or query the orders.
  switch (status) {
    case '2':
      return head + G("] 下单成功：[主场单号：") + F(record, 11) + "]";
    case '7':
    case '8':
      return head + G("] 回报[ 资金帐号：") + F(record, 10) + "," + F(record, 4) + "," + F(record, 5) + "," +
             F(record, 6) + "," + G(" 成交价格：") + TwoDecimals(F(record, 7)) + "," + G(" 数量：") + F(record, 8) +
             "," + G(" 主场单号：") + F(record, 11) + "," + F(record, 9) + "," + G(" 成交编号：") + F(record, 3) + "]";
    case '3':
    case '4':
    case '5':
    case '6': {
      std::int64_t cancelled = 0;
      std::string shown = WholeHands(F(record, 15), cancelled) ? std::to_string(cancelled) : TrimText(F(record, 15));
      return head + G("] 撤单成功：[撤单数量：") + shown + G("][主场单号:") + F(record, 11) + "]";
    }
    case 'D':
      return head + G("] 撤单废单：[主场单号：") + F(record, 11) + "]";
    case '9':
      return head + G("] 下单废单：[主场单号：") + F(record, 11) + "]";
    default:
      return {};
  }
}

ReturnsApply::ReturnsApply(AnswerContext& context, NormalTicket* ticket) : c_(context), ticket_(ticket) {}

std::string ReturnsApply::ProcessRealBackRecord(std::string_view record, bool ticketShown) {
  // An empty record returns before the remembered fields are touched, so the previous return can
  // still be applied.
  if (TrimText(record).empty()) return {};
  lastStatus_ = FirstChar(TrimText(F(record, 20)));
  lastEntrustNo_ = TrimText(F(record, 0));
  lastHands_ = TrimText(F(record, 8));
  bool fill = lastStatus_ == '7' || lastStatus_ == '8';
  std::string fillNo = TrimText(F(record, 3));
  // The separator keeps order "12" with fill "3" apart from order "1" with fill "23". Without a
  // fill number the key stays empty, and such a return is never taken for a repeat.
  lastFillKey_ = fill && !fillNo.empty() ? lastEntrustNo_ + '\x1f' + fillNo : std::string();
  // The same fill pushed again changes nothing but the list's text.
  bool repeated = !lastFillKey_.empty() && countedFills_.count(lastFillKey_) != 0;

  std::int64_t hands = 0;
  if (!repeated && PrefillCloseOption && fill && WholeHands(lastHands_, hands) && hands >= 1 &&
      TrimText(F(record, 6)) == G("开仓")) {
    // Kept until the back end's order list shows the fill.
    std::string amount = lastHands_.substr(0, lastHands_.find('.'));
    prefills_.push_back({lastEntrustNo_, TrimText(F(record, 4)), TrimText(F(record, 5)), amount,
                         OneDecimal(F(record, 7)), TrimText(F(record, 2)) == G("上海交易所")});
    // The queue is bounded: the 33rd entry pushes out the oldest one.
    if (prefills_.size() > kMaxWaitingPrefills) prefills_.pop_front();
  }

  std::string text = ReturnDisplayText(record);
  if (ticketShown && !repeated) {
    std::string whole = WholeHands(lastHands_, hands) ? std::to_string(hands) : lastHands_;
    UpdateEntrustRow(lastEntrustNo_, whole, kNormalPage, lastStatus_);
  }
  if (!text.empty()) {
    c_.model.ReturnArrived = true;
    // The back end's own rows replace what the datagram said.
    if (ticketShown) c_.host.QueryTodayEntrust();
  }
  return text;
}

void ReturnsApply::UpdateEntrustRow(TradeView page) {
  // A fill that a row has already taken must not be added a second time, whichever page the row
  // was on.
  if (!lastFillKey_.empty() && countedFills_.count(lastFillKey_)) return;
  std::int64_t hands = 0;
  std::string whole = WholeHands(lastHands_, hands) ? std::to_string(hands) : lastHands_;
  UpdateEntrustRow(lastEntrustNo_, whole, page, lastStatus_);
}

bool ReturnsApply::UpdateEntrustRow(std::string_view entrustNo, std::string_view handsText, TradeView page,
                                    char status) {
  std::string number = TrimText(entrustNo);
  std::string given = TrimText(handsText);
  if (page == kNormalPage) {
    auto& rows = c_.model.ticket.orders.rows.Rows;
    const int found = entrustRows_.Find(rows, number);
    const std::size_t at = found < 0 ? rows.size() : static_cast<std::size_t>(found);
    if (at == rows.size()) {
      // The order is not in the list yet. The flag notes that an update is outstanding, and since
      // the fill key is not entered, the page overload can apply the same return later.
      c_.model.PendingRowUpdate = true;
      return false;
    }
    const std::string row = rows[at];
    auto f = [&](int n) { return TrimText(GetField(row, n)); };
    std::int64_t ordered = 0, filled = 0, hands = 0;
    if (!WholeHands(f(entrust_row::EntrustAmount), ordered) || !WholeHands(f(entrust_row::BusinAmount), filled))
      return false;
    std::string filledText = f(entrust_row::BusinAmount);
    // "0" leaves the filled amount as the row has it. Other hands are added, negative ones
    // counting as 0, and the sum is capped: 3 filled plus 4 new on an order of 5 shows 5.
    if (given != "0") {
      if (!WholeHands(given, hands)) return false;
      filledText = std::to_string(std::min(filled + std::max<std::int64_t>(hands, 0), ordered));
    }
    rows[at] = FieldsRow({f(entrust_row::EntrustNo), OrderStatusText(status, c_.op.ServerVersion),
                          f(entrust_row::Code), f(entrust_row::Bs), f(entrust_row::Hd), f(entrust_row::Price),
                          f(entrust_row::EntrustAmount), filledText, f(entrust_row::Hedge), f(entrust_row::ExchType),
                          f(entrust_row::Account), f(entrust_row::ClientNo), f(entrust_row::ErrorMessage),
                          f(entrust_row::Position), f(entrust_row::PriceType), f(entrust_row::ArbiCode),
                          f(entrust_row::WeaveType)});
    // Reached only after the row was rewritten, so a failed update leaves the fill open for
    // another try. The number is compared because a caller may pass an order other than the last
    // return's.
    if (number == lastEntrustNo_ && !lastFillKey_.empty()) countedFills_.insert(lastFillKey_);
    return true;
  }
  if (page == kAgentPage) {
    // Columns: batch number, status, code, side, open/close, price, ordered, filled.
    auto& rows = c_.model.agent.orders.list.Rows;
    std::size_t at = 0;
    while (at < rows.size() && TrimText(GetField(rows[at], 0)) != number) ++at;
    if (at == rows.size()) return false;
    const std::string row = rows[at];
    auto f = [&](int n) { return TrimText(GetField(row, n)); };
    std::string filledText;
    // The status decides what the given hands mean: a fill adds them to field 7 up to the ordered
    // hands, '2' starts again at 0, and '3' to '6' put the given text in as it stands. Other
    // statuses leave the row alone.
    if (status == '7' || status == '8') {
      std::int64_t ordered = 0, filled = 0, hands = 0;
      if (!WholeHands(f(6), ordered) || !WholeHands(f(7), filled) || !WholeHands(given, hands)) return false;
      filledText = given == "0" ? f(7) : std::to_string(std::min(filled + std::max<std::int64_t>(hands, 0), ordered));
    } else if (status == '2') {
      filledText = "0";
    } else if (status >= '3' && status <= '6') {
      filledText = given;
    } else {
      return false;
    }
    rows[at] = FieldsRow({f(0), OrderStatusText(status, "2006"), f(2), f(3), f(4), f(5), f(6), filledText});
    if (number == lastEntrustNo_ && !lastFillKey_.empty()) countedFills_.insert(lastFillKey_);
    return true;
  }
  return false;
}

void ReturnsApply::OrdersListed(const StringList& answerRows) {
  for (const std::string& r : answerRows)
    if (std::string number = TrimText(GetField(r, 1)); !number.empty()) listedOrders_.insert(std::move(number));
  // Called after the numbers are stored, so that a callback asking KnowsOrder already sees them.
  if (OnOrdersListed) OnOrdersListed();
}

bool ReturnsApply::KnowsOrder(std::string_view entrustNo) const {
  const std::string number = TrimText(entrustNo);
  if (number.empty()) return false;
  // Numbers from earlier answers are kept in the set, so an order stays known after its row has
  // left the screen. The lists on screen are searched only when the set does not have it.
  if (listedOrders_.count(number)) return true;
  auto listed = [&](const StringList& rows, int field) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return TrimText(GetField(r, field)) == number; });
  };
  return listed(c_.model.ticket.orders.rows.Rows, entrust_row::EntrustNo) ||
         listed(c_.model.bank.query.orders.Rows, 2);
}

void ReturnsApply::KeepClosePrefill(const ClosePrefill& p) {
  if (!PrefillCloseOption) return;
  // The side word is that of the opening order, as in prefills from type '3' returns, because the
  // rows are matched by it and ApplyPrefill reverses it. Buy set therefore stores "卖出" and ends as
  // a closing buy. The empty order number selects matching by contract and side.
  prefills_.push_back({std::string(), TrimText(p.Code), p.Buy ? G("卖出") : G("买入"), TrimText(p.Amount),
                       TrimText(p.Price), false});
  if (prefills_.size() > kMaxWaitingPrefills) prefills_.pop_front();
}

void ReturnsApply::OrderListAnswered(const StringList& answerRows) {
  for (auto it = prefills_.begin(); it != prefills_.end();) {
    const std::string* row = nullptr;
    std::int64_t hands = 0;
    // The loop runs to the end, so the last matching row counts. With an order number the number
    // alone decides; without one the row must be an opening order of the same contract and side
    // with at least one hand filled.
    for (const std::string& r : answerRows)
      if (it->entrustNo.empty() ? TrimText(GetField(r, 4)) == it->code && TrimText(GetField(r, 5)) == "1" &&
                                      TrimText(GetField(r, 6)) == BuySellCode(it->sideWord) &&
                                      WholeHands(GetField(r, 10), hands) && hands >= 1
                                : TrimText(GetField(r, 1)) == it->entrustNo)
        row = &r;
    if (!row) {
      ++it;   // not on this page: wait for a later answer
      continue;
    }
    std::int64_t filled = 0;
    bool same = TrimText(GetField(*row, 4)) == it->code && TrimText(GetField(*row, 5)) == "1" &&
                TrimText(GetField(*row, 6)) == BuySellCode(it->sideWord);
    bool shown = WholeHands(GetField(*row, 10), filled) && filled >= 1;
    if (same && shown) ApplyPrefill(*it, filled);
    // A row that is not this opening order, or shows it filled, settles the candidate; an
    // unfilled one waits for the next answer.
    if (!same || shown) it = prefills_.erase(it);
    else ++it;
  }
}

void ReturnsApply::ApplyPrefill(const Prefill& p, std::int64_t confirmedHands) {
  SessionModel& m = c_.model;
  bool sell = p.sideWord != G("卖出");   // a buy was filled: close it with a sell
  m.ticket.normal.code.Text = p.code;
  // The exchange is set and the list rebuilt before the picks below, since pick can only select
  // "4" if the list already has it.
  if (p.shanghai && ticket_) {
    // Close-today exists on Shanghai contracts only: the list must offer it.
    c_.op.CurrentExchType = "3";
    ticket_->RebuildOpenCloseList();
  }
  auto pick = [&](SessionModel::Control& box, std::string_view firstWord, int fallback) {
    // The fallback position is set first and then replaced by an item whose first word matches. A
    // fallback beyond the end of a filled list leaves the selection unchanged.
    if (box.Items.empty() || fallback < static_cast<int>(box.Items.size())) box.ItemIndex = fallback;
    for (std::size_t i = 0; i < box.Items.size(); ++i)
      if (FirstWord(box.Items[i]) == firstWord) box.ItemIndex = static_cast<int>(i);
  };
  pick(m.ticket.normal.side, sell ? "2" : "1", sell ? 1 : 0);
  pick(m.ticket.normal.openClose, p.shanghai ? "4" : "2", p.shanghai ? 2 : 1);
  std::int64_t hands = 0;
  if (!WholeHands(p.amount, hands)) hands = confirmedHands;
  // Never closes more than the back end has confirmed: a fill of 5 with 3 hands shown in the row
  // prefills 3. An amount that does not read uses the confirmed hands.
  m.ticket.normal.amount.Text = std::to_string(std::min(hands, confirmedHands));
  m.ticket.normal.price.Text = p.price;
  TextColor colour = sell ? TextColor::Green : TextColor::Red;
  for (const TicketField& f : kNormalTicketFields) m.ticket[f].Color = colour;
  m.ticket.normal.price.TextSelected = true;
  m.FocusIfEnabled(ticket::Price);
}

void RegisterReturnsApplyAnswers(AnswerReception& reception, AnswerContext& context, ReturnsApply& apply,
                                 MainTimer* timer) {
  // The handler holds references to `context` and `apply` and the bare timer pointer, so all of
  // them must live as long as the handler can be called.
  reception.SetHandler(AnswerFamily::AccountQuery, [&context, &apply, timer](TFunctionNumber fn) {
    const SessionModel& m = context.model;
    const bool orders = fn == 5301 && !AnswerFailed(context.op);
    bool ticket = orders && m.RequestPage == TradeView::Tickets && m.RequestSubPage == TradeView::NormalTicket;
    // Flags, rows and sequence number are taken out before HandleAccountAnswer runs, so the steps
    // after it work on the answer as it arrived, whatever the handling changes in the context. An
    // unreadable sequence number becomes -1.
    StringList rows = orders ? AnswerRows(context.op.AnswerBody) : StringList{};
    int sequence =
        plat::FloatToIntegerClamped<int>(TextToFloat(HeaderField(context.op.AnswerHeader, hdr::SequenceNo, 4), -1));
    HandleAccountAnswer(context, fn);
    if (ticket) apply.OrderListAnswered(rows);
    if (orders) apply.OrdersListed(rows);
    // The timer is told of a failed 5301 answer too, unlike the two steps above, so a replace job
    // is not left waiting for it.
    if (timer && fn == 5301) timer->ReplaceQueryAnswered(sequence);
  });
}

}  // namespace deltrex
