/*
 * Turns an order, cancellation or batch answer into one line of the order log and the model
 * changes that follow from it. An OrderAnswers object lives for a single answer: Handle starts the
 * line with the time and the last status text, and the method for the function number carries out
 * the changes and, for orders and batches, appends the outcome. An order answer goes on to the
 * page that asked for it, the normal ticket or the pre-entered list. Follow-up list queries go out
 * through the host.
 */
#include "onlinetrade/protocol/answers_order.h"

#include <cmath>
#include <cstdio>

#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/text.h"

namespace deltrex {

// Rounding can reach a full day: 0.999999 is 86399.9 seconds and rounds to 86400, which would
// print as 24:00:00. The upper limit makes it 23:59:59, and a negative time becomes 00:00:00. A
// plain case is 0.75, 64800 seconds, printed as 18:00:00.
std::string OrderLogTime(int yyyymmdd, double timeOfDay) {
  long long secs = std::llround(timeOfDay * 86400);
  if (secs < 0) secs = 0;
  if (secs > 86399) secs = 86399;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", yyyymmdd / 10000, yyyymmdd / 100 % 100,
                yyyymmdd % 100, secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

namespace {

class OrderAnswers {
 public:
  explicit OrderAnswers(AnswerContext& c) : c_(c), m_(c.model) {}

  void Handle(TFunctionNumber fn) {
    // The last status text is taken before a handler shows a new one.
    line_ = OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()) + '|' + G(m_.LastStatusText);
    if (fn == 5203) {
      // The cancellation's line is written before anything else can fail.
      WriteLine();
      if (AnswerOk(c_.op)) Cancelled();
      return;
    }
    line_ += '|';
    // If a handler throws, the line still goes out with whatever was appended so far, and the
    // exception travels on to the caller.
    try {
      if (fn == 5202) OrderConfirmed();
      else if (fn == 5457) BatchOrderConfirmed();
    } catch (...) {
      WriteLine();
      throw;
    }
    WriteLine();
  }

 private:
  static std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
  // The order's outcome: the queries it causes leave it readable for a while.
  void Status(char kind, const std::string& text) {
    ShowStatusText(m_, kind, text);
    m_.OrderOutcomeAt = c_.host.TimeOfDay();
  }
  // Tells which page is shown now. The page that sent the order is a separate matter, kept in
  // RequestPage and RequestSubPage.
  bool NormalActive() const { return m_.ActivePage == TradeView::Tickets && m_.ActiveEntrustPage == TradeView::NormalTicket; }

  void WriteLine() {
    if (written_) return;
    written_ = true;
    WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()), line_,
                  [this](const std::string& why) { c_.host.Log(why); });
  }

  void OrderConfirmed() {
    c_.state.CanPlaceNormalOrder = true;
    if (!m_.KeepLastOrderData && !m_.DefaultSideOption) m_.ticket.normal.side.ItemIndex = -1;
    bool ok = AnswerOk(c_.op);
    std::string orderNo = GetField(FirstAnswerRow(c_.op.AnswerBody), 0);
    if (AskedFrom(m_, TradeView::Tickets, TradeView::NormalTicket)) return NormalTicket(ok, orderNo);
    if (m_.RequestPage == TradeView::PreEntered && m_.RequestSubPage == TradeView::None) PreEntered(ok, orderNo);
  }

  void NormalTicket(bool ok, const std::string& orderNo) {
    if (!ok) {
      if (NormalActive()) {
        std::string message = AnswerMessage(c_.op);
        Status('1', FunctionName(5202) + "失败：" + message);
        const ControlState &price = m_.ticket.normal.price, &amount = m_.ticket.normal.amount;
        bool toPrice;
        if (c_.op.ServerVersion == "2006") {
          // In "[251018]..." the ']' is at index 7, so the six characters from index 1 are the
          // code. Only this code leads to the price; any other, or an empty message, leads to the
          // amount.
          std::size_t close = message.find(']');
          std::string code = message.size() > 1 ? message.substr(1, close == std::string::npos ? close : close - 1) : "";
          toPrice = code == "251018";
        } else {
          // Here the field that comes first in tab order gets the focus, and the price wins a tie.
          toPrice = amount.TabOrder <= price.TabOrder;
        }
        if (toPrice) m_.FocusIfEnabled(price);
        else m_.FocusIfEnabled(amount);
      }
    } else {
      c_.host.QueryTodayEntrust();
      m_.ticket.orders.rows.TopRow = 0;
      std::string text = "委托发送成功,委托号：" + plat::GbkToUtf8(orderNo);
      Status('2', text);
      line_ += G(text);
      if (!m_.KeepLastOrderData) {
        m_.ticket.normal.price.Text.clear();
        m_.ticket.normal.amount.Text.clear();
        TicketModel& t = m_.ticket;
        for (ControlState* l : {&m_.agent.orderPageAccount, &m_.agent.orderPageAvailable, &t.normal.downLimit, &t.normal.upLimit,
                                &m_.agent.ticket.maxHands, &t.normal.bar.account, &t.normal.bar.available,
                                &t.normal.bar.lastPrice, &t.normal.bar.limits, &t.normal.bar.maxAmount})
          l->Text.clear();
        for (const TicketField& f : kNormalTicketFields)
          if (m_.ticket[f].TabOrder == 0) {
            m_.FocusIfEnabled(f);
            break;
          }
      } else {
        m_.FocusIfEnabled(m_.ticket.normal.price);
      }
      if (!c_.op.EntryModeFlag) {
        // The contract is checked again at once, because the 5200 answer brings back the funds and
        // limits that may just have been cleared.
        std::string code = m_.ticket.normal.code.Text;
        bool sent = SendNow(c_, 5200, RequestPrefix(c_.op) + code + '|');
        m_.CheckedCode = TrimText(code);
        // --- normal ticket: the check answer is matched by this request's sequence number ---
        if (sent) {
          // Read directly after sending, while RequestHeader still holds this request; a later
          // send, such as the holdings query below, could replace it.
          m_.NormalTicketSequence = HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4);
          m_.NormalCodeCheckSequence = m_.NormalTicketSequence;
          c_.state.NormalCodeCheckSent();
        }
        if (!sent) {
          m_.FocusIfEnabled(m_.ticket.normal.code);
          m_.MarkChanged(TradeView::NormalTicket, m_.ticket.normal.code);
        }
        m_.RequestPage = TradeView::Tickets;
        m_.RequestSubPage = TradeView::NormalTicket;
      }
    }
    if (m_.ActivePage == TradeView::Tickets && m_.ActiveEntrustHoldPage == TradeView::TicketHoldings) c_.host.QueryHold();
  }

  void PreEntered(bool ok, const std::string& orderNo) {
    if (!ok) {
      std::string message = AnswerMessage(c_.op);
      // Only the first row of the message is shown and logged. If the message starts with a line
      // break that row is empty, and the whole message is used.
      std::string first = message.substr(0, message.find("\r\n"));
      std::string text = first.empty() ? message : first;
      Status('1', text);
      line_ += G(text);
      return;
    }
    std::string text = "委托发送成功,委托号：" + plat::GbkToUtf8(orderNo);
    const std::string& body = c_.op.AnswerBody;
    // A body that continues with "012" behind its first line break gives number 12, while "1.5" is
    // refused as not whole. Without a usable number the order still counts as sent; only its
    // stored status is not updated.
    std::size_t crlf = body.find("\r\n");
    double number = 0;
    // The pre-entered order's number: the three characters behind the first row.
    if (crlf != std::string::npos && TryTextToFloat(body.substr(crlf + 2, 3), number) && number == std::trunc(number)) {
      c_.host.SetPreEntrustStatus(static_cast<int>(number), '2');
      c_.host.LoadPreEntrustList();
    } else {
      c_.host.Log("pre-entered order answer without its order number");
    }
    Status('2', text);
    line_ += G(text);
    // Only accepted orders are counted. Counting from zero, one refusal among three leaves the
    // count at 2, short of the total of 3, and the page does not change.
    ++m_.PreEntrustSentCount;
    if (!m_.KeepPreEntrustPage && m_.PreEntrustSentCount == m_.PreEntrustSendTotal) {
      m_.ActivePage = TradeView::Tickets;
      m_.ActiveEntrustPage = TradeView::NormalTicket;
      c_.op.ReadyToSend = true;
      c_.host.QueryTodayEntrust();
    }
  }

  void Cancelled() {
    Status('2', "撤单委托发送成功");
    // Both pages are noted before the host calls, so the code check, the pause and the query all
    // go by the page shown when the answer came.
    bool query = m_.ActivePage == TradeView::OrderQuery;
    bool normal = NormalActive();
    if (normal || query) c_.host.CheckNormalEntrustCode();
    if (query) {
      c_.host.Wait(100);
      c_.host.QueryEntrust();
    } else if (normal) {
      c_.host.Wait(100);
      c_.host.QueryTodayEntrust();
    }
  }

  void BatchOrderConfirmed() {
    std::vector<std::string> rows = AnswerRows(c_.op.AnswerBody);
    if (AnswerOk(c_.op)) {
      if (!rows.empty()) {
        std::string batch = GetField(rows[0], 1), order = GetField(rows[0], 2);
        m_.BatchStatus = {'2', "批量委托成功，批号：" + plat::GbkToUtf8(batch) + "，委托号：" + plat::GbkToUtf8(order)};
        double n = 0;
        // A batch number that does not parse becomes 0, and one too big for an int is limited
        // instead of overflowing.
        m_.BatchNo = TryTextToFloat(TrimText(batch), n) ? ClampToInt(n) : 0;
        m_.ticket.batch.send.Tag = 1;
        c_.host.QueryBatchEntrust();
        m_.ticket.batch.available.Text.clear();
        m_.ticket.batch.maxAmount.Text.clear();
      }
    } else {
      // A refusal ends the batch: its message is emptied, which leaves the last log column empty,
      // the timer stops and the inputs open again.
      m_.BatchStatus.Text.clear();
      m_.ticket.batch.timer.Enabled = false;
      m_.ticket.batch.send.Enabled = true;
      m_.ticket.batch.send.Text = G("确认");
      m_.ticket.batch.stop.Text = G("取消");
      TicketModel& t = m_.ticket;
      for (ControlState* e : {&t.batch.code, &t.batch.side, &t.batch.openClose,
                              &t.batch.amount, &t.batch.price, &t.batch.count,
                              &t.batch.priceStep, &t.batch.interval})
        e->Enabled = true;
    }
    line_ += G(m_.BatchStatus.Text);
  }

  AnswerContext& c_;
  SessionModel& m_;
  std::string line_;
  bool written_ = false;
};

}  // namespace

void HandleOrderAnswer(AnswerContext& c, TFunctionNumber fn) { OrderAnswers(c).Handle(fn); }

// The handler holds c by reference, so the context must outlive the reception's use of it.
void RegisterOrderAnswers(AnswerReception& reception, AnswerContext& c) {
  reception.SetHandler(AnswerFamily::OrderConfirm, [&c](TFunctionNumber fn) { HandleOrderAnswer(c, fn); });
}

}  // namespace deltrex
