/*
 * Feeds answers to orders (5202), cancels (5203) and batch orders (5457) into the reception and
 * checks what the terminal does next. A test sets the pages and ticket fields, passes a packet
 * through Answer, then reads the changed model, the host's recorded calls, the sent packets and
 * the order log. The outcome depends on the page, the server version and the error flag, so these
 * are set before the packet goes in. Model, host calls and log build up within one test, which is
 * why some steps clear or reset them.
 */
#include "onlinetrade/protocol/tests/answers_fixture.h"

namespace deltrex {
namespace {

using testing::G;

class OrderAnswers : public testing::AnswersTest {
 protected:
  OrderAnswers() {
    // The clock is a fraction of a day: 09:30:05 is 34205 seconds, divided by 86400. The log test
    // expects this time in its records.
    host.now = (9 * 3600 + 30 * 60 + 5) / 86400.0;
    // This is the code that the check after a successful order sends again.
    model.ticket.normal.code.Text = "cu2701";
  }
};

// All cases write to the same log, so the record count has to grow by exactly one per answer,
// whether it reports success or failure. The wording at the end depends on function, error and
// page: a successful 5202 names the order number on the ticket page but not on the funds page.
TEST_F(OrderAnswers, EveryAnswerWritesOneLogLine) {
  struct Case {
    int fn;
    char error;
    TradeView page;
    TradeView sub;
    const char* ends;   // the line's end (GBK of this UTF-8)
  } cases[] = {
      {5202, '0', TradeView::Tickets, TradeView::NormalTicket, "|委托发送成功,委托号：77"},
      {5202, '1', TradeView::Tickets, TradeView::NormalTicket, "委托确认失败：资金不足|"},
      {5202, '0', TradeView::FundsAndHoldings, TradeView::None, "『委托确认』返回成功！|"},
      {5203, '0', TradeView::OrderQuery, TradeView::None, "『委托撤单』返回成功！"},
      {5203, '1', TradeView::Tickets, TradeView::NormalTicket, "委托撤单失败：资金不足"},
      {5457, '0', TradeView::Tickets, TradeView::BatchOrders, "|批量委托成功，批号：3，委托号：78"},
      {5457, '1', TradeView::Tickets, TradeView::BatchOrders, "批量委托确认失败：资金不足|"},
  };
  std::size_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.fn) + k.error);
    Pages(k.page, k.sub);
    // In the batch body the second field is the batch number 3 and the third the order number 78;
    // a single order's body starts with its number, 77.
    Answer(k.fn, k.fn == 5457 ? "0|3|78|\r\n" : "77|\r\n", k.error, "资金不足");
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), ++n);
    std::string line = lines.back();
    // The first record of a new log has the client number and the literal characters #13#10 in
    // front of its time. These 11 characters are cut so that all records compare alike.
    if (n == 1) line = line.substr(std::string("10001#13#10").size());
    // Date, space, time and bar make 10 + 1 + 8 + 1 = 20 characters.
    EXPECT_EQ(line.substr(0, 20), "2026-12-18 09:30:05|");
    std::string ends = G(k.ends);
    // The min keeps the start position from wrapping below zero when a record is shorter than the
    // expected ending; the comparison then fails instead of substr throwing.
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), ends.size())), ends);
  }
}

TEST_F(OrderAnswers, ALostLogLineStopsNothing) {
  // This folder is never created, so the log file cannot be opened, while the rest of the answer's
  // work must still happen.
  state.ProgramDir = dir.path() + "/missing";
  Pages(TradeView::Tickets, TradeView::NormalTicket);
  Answer(5202, "77|\r\n");
  EXPECT_TRUE(host.Called("queryTodayEntrust"));
  // The new code check went out and leaves the order's outcome readable.
  EXPECT_EQ(model.statusHint.Text, "委托发送成功,委托号：77");
  ASSERT_EQ(Sent().size(), 1u);
  // The body is made of the operator number, client and password set in the fixture, then the
  // ticket's code.
  EXPECT_EQ(Sent()[0], (std::pair<int, std::string>{5200, "0||10001|123456|cu2701|"}));
  EXPECT_NE(host.logs.back().find("order log not written"), std::string::npos);
  Pages(TradeView::Tickets, TradeView::BatchOrders);
  Answer(5457, "", '1', "x");
  EXPECT_FALSE(model.ticket.batch.timer.Enabled);
  // Captions of controls are held in GBK, while the status hint above is compared as plain UTF-8.
  EXPECT_EQ(model.ticket.batch.send.Text, G("确认"));
}

TEST_F(OrderAnswers, NormalTicketAfterTheOrder) {
  Pages(TradeView::Tickets, TradeView::NormalTicket);
  // With the holdings list showing below the ticket, the answer also has to refresh it, which the
  // queryHold check at the end of this part confirms.
  model.ActiveEntrustHoldPage = TradeView::TicketHoldings;
  model.ticket.normal.price.Text = "72000";
  model.ticket.normal.amount.Text = "2";
  model.agent.orderPageAccount.Text = "A3";
  model.ticket.normal.side.ItemIndex = 1;
  // The code field gets the lowest TabOrder, so it is the first field and takes the focus once the
  // ticket is cleared.
  model.ticket.normal.code.TabOrder = 0;
  for (ControlState* f : {&model.ticket.normal.side, &model.ticket.normal.openClose,
                          &model.ticket.normal.price, &model.ticket.normal.amount})
    f->TabOrder = 1;
  Answer(5202, "77|\r\n");
  EXPECT_EQ(model.statusHint.Text, "委托发送成功,委托号：77");
  EXPECT_EQ(model.LastStatusText, "委托发送成功,委托号：77");
  EXPECT_EQ(model.CheckedCode, "cu2701") << "the code is checked again";
  EXPECT_TRUE(model.ticket.normal.price.Text.empty() && model.ticket.normal.amount.Text.empty() &&
              model.agent.orderPageAccount.Text.empty());
  EXPECT_EQ(model.ticket.normal.side.ItemIndex, -1);
  EXPECT_EQ(model.Focused, ModelField(model.ticket.normal.code));
  EXPECT_EQ(model.CheckedCode, "cu2701");
  EXPECT_TRUE(host.Called("queryHold"));

  // With this flag set the ticket keeps its entries, and the focus goes to the price although the
  // code still comes first in tab order.
  model.KeepLastOrderData = true;
  model.ticket.normal.price.Text = "72000";
  model.ticket.normal.side.ItemIndex = 1;
  // The first answer already sent a code check, so the flag is set again to give the second answer
  // the same starting state.
  op.ReadyToSend = true;
  Answer(5202, "78|\r\n");
  EXPECT_EQ(model.ticket.normal.price.Text, "72000");
  EXPECT_EQ(model.ticket.normal.side.ItemIndex, 1);
  EXPECT_EQ(model.Focused, ModelField(model.ticket.normal.price));
}

// For "2006" the focus lands on the field with the lower TabOrder, for "2005" on the one with the
// higher. In the first row price has 1 and amount 2, giving price; the third row has the same
// orders and gives amount.
TEST_F(OrderAnswers, RefusedOrderFocus) {
  struct Case {
    const char* version;
    const char* message;
    int amountTab, priceTab;
    // Refers to the control inside the fixture's model, because ModelField has to be given that
    // very object and not a copy.
    const ControlState& focus;
  } cases[] = {
      {"2006", "[251018]委托价格超出涨跌停板", 2, 1, model.ticket.normal.price},
      {"2006", "[251019]资金不足", 1, 2, model.ticket.normal.amount},
      {"2005", "委托价格超出涨跌停板", 2, 1, model.ticket.normal.amount},
      {"2005", "资金不足", 1, 2, model.ticket.normal.price},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    op.ServerVersion = k.version;
    Pages(TradeView::Tickets, TradeView::NormalTicket);
    model.ticket.normal.amount.TabOrder = k.amountTab;
    model.ticket.normal.price.TabOrder = k.priceTab;
    // Cleared for each row, so a focus left by the row before cannot satisfy the check.
    model.Focused = {};
    Answer(5202, "", '1', k.message);
    EXPECT_EQ(model.Focused, ModelField(k.focus));
    EXPECT_EQ(model.statusHint.Color, TextColor::Red);
  }
}

TEST_F(OrderAnswers, LastOfThreePreEnteredOrdersSwitchesToTheTicket) {
  model.PreEntrustSendTotal = 3;
  for (int i = 1; i <= 3; ++i) {
    // Set again on each pass, so a page switch made too early shows up in that pass and does not
    // carry over.
    Pages(TradeView::PreEntered, TradeView::None, TradeView::PreEntered, TradeView::None);
    char body[32];
    // The second row carries the number of the pre-entered order: the first pass sends order 81
    // with "001", which must mark number 1 with status '2'.
    std::snprintf(body, sizeof body, "%d|\r\n%03d\r\n", 80 + i, i);
    Answer(5202, body);
    EXPECT_TRUE(host.Called("preStatus " + std::to_string(i) + "2"));
    EXPECT_EQ(model.ActivePage, i < 3 ? TradeView::PreEntered : TradeView::Tickets) << i;
  }
  EXPECT_EQ(model.ActiveEntrustPage, TradeView::NormalTicket);
  EXPECT_TRUE(host.Called("queryTodayEntrust"));
  EXPECT_EQ(model.statusHint.Text, "委托发送成功,委托号：83");
}

TEST_F(OrderAnswers, CancelRefreshesTheActiveList) {
  Pages(TradeView::OrderQuery, TradeView::None);
  Answer(5203, "");
  // Compares the full list, so order matters: the pause comes before the list is queried. The fake
  // Wait records the call without sleeping.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"checkCode", "wait 100", "queryEntrust"}));
  EXPECT_EQ(model.statusHint.Text, "撤单委托发送成功");
  host.calls.clear();
  Pages(TradeView::Tickets, TradeView::NormalTicket);
  Answer(5203, "");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"checkCode", "wait 100", "queryTodayEntrust"}));
  // Emptied so that the refusal is judged alone; it must cause no host call at all.
  host.calls.clear();
  Answer(5203, "", '1', "x");
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(OrderAnswers, BatchAnswerKeepsItsResultForTheBatchList) {
  Pages(TradeView::Tickets, TradeView::BatchOrders);
  Answer(5457, "0|12|345|\r\n");
  EXPECT_EQ(model.BatchStatus.Text, "批量委托成功，批号：12，委托号：345");
  EXPECT_EQ(model.BatchNo, 12);
  EXPECT_EQ(model.ticket.batch.send.Tag, 1);
  EXPECT_TRUE(host.Called("queryBatch"));
  // An empty success keeps the earlier record, which ends the log line.
  Answer(5457, "");
  // The batch number from the first answer must survive, since the empty body brings none to
  // replace it.
  EXPECT_EQ(model.BatchNo, 12);
  std::string last = LogLines().back();
  EXPECT_EQ(last.substr(last.size() - G("委托号：345").size()), G("委托号：345"));
}

}  // namespace
}  // namespace deltrex
