/*
 * Passes rows of the funds, order and holdings answers to the account handlers and checks the
 * model's labels, tables and totals, together with the requests that go out in reply. Row builders
 * fill fields by number, so a test names just the values it is about. The active page and the
 * visible sheets decide what an answer changes, so each test sets them before it feeds a row.
 * Model and sent requests last through a whole test, and later checks count on what earlier
 * answers left.
 */
#include "onlinetrade/protocol/tests/answers_fixture.h"

namespace deltrex {
namespace {

using testing::G;

// Field numbers start at 0 and must stay below count, since the index is not checked. Fields not
// named are empty but keep their bar, so the later ones do not shift.
std::string Fields(std::initializer_list<std::pair<int, std::string>> set, int count) {
  std::vector<std::string> f(count);
  for (const auto& [n, v] : set) f[n] = v;
  std::string row;
  for (const std::string& x : f) row += x + '|';
  return row + "\r\n";
}

// A 5300 row with current equity, margin, withdrawable funds and the exchange risk.
std::string FundsRow(std::string equity, std::string margin, std::string drawable = "5000", std::string risk = "") {
  // Fields 5 and 6 hold the two holding profits, 7 and 8 the two closing profits. The totals come
  // from these pairs.
  return Fields({{0, "1000"}, {1, equity}, {2, "800"}, {3, drawable}, {4, margin}, {5, "-10"}, {6, "-12"},
                 {7, "30"}, {8, "31"}, {12, risk}},
                14);
}

class AccountAnswers : public testing::AnswersTest {};

// The ratio is margin over equity: 900 / 1000 gives 90.00% and red, 899.9 gives 89.99% and stays
// blue. The exchange risk turns red at 100. Zero equity gives 0.00% in black for both, whatever
// risk was sent, and equity that is no number leaves the exchange label unwritten.
TEST_F(AccountAnswers, FundsRatiosAndColours) {
  struct Case {
    const char *equity, *margin, *risk;
    const char *ratio, *exch;
    TextColor ratioColor, exchColor;
  } cases[] = {
      {"0", "100", "120", "0.00%", "0.00%", TextColor::Black, TextColor::Black},
      {"1000", "900", "99.99", "90.00%", "99.99%", TextColor::Red, TextColor::Blue},
      {"1000", "899.9", "100", "89.99%", "100.00%", TextColor::Blue, TextColor::Red},
      {"1000", "100", "", "10.00%", "0.00%", TextColor::Blue, TextColor::Blue},
      {"x", "100", "", "0.00%", "", TextColor::Black, TextColor::Black},
  };
  model.ActivePage = TradeView::FundsAndHoldings;
  model.bank.query.holdingsSplit.Visible = true;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.equity) + "/" + k.margin);
    // Both labels are emptied before each answer. Otherwise the last case, which expects an empty
    // exchange label, would find the text of the case before.
    model.bank.funds.riskRatio = {};
    model.bank.funds.exchangeRisk = {};
    Answer(5300, FundsRow(k.equity, k.margin, "5000", k.risk));
    EXPECT_EQ(model.bank.funds.riskRatio.Text, k.ratio);
    EXPECT_EQ(model.bank.funds.exchangeRisk.Text, k.exch);
    EXPECT_EQ(model.bank.funds.riskRatio.Color, k.ratioColor);
    EXPECT_EQ(model.bank.funds.exchangeRisk.Color, k.exchColor);
  }
  EXPECT_EQ(model.bank.funds.holdingProfit.Text, "-10.00/-12.00");
  EXPECT_EQ(model.bank.funds.holdingProfit.Color, TextColor::Green);
  EXPECT_EQ(model.bank.funds.closingProfit.Color, TextColor::Red);
  // -10 + 30 = 20 and -12 + 31 = 19. A loss is green and a gain red.
  EXPECT_EQ(model.bank.funds.totalProfit.Text, "20.00/19.00");
  EXPECT_EQ(model.bank.query.funds.Rows.size(), 4u);
  // With the holdings sheet visible no further query follows. The next test hides it and gets one.
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AccountAnswers, FundsOutsideTheHoldingsPageOnlyShowTheWithdrawable) {
  model.ActivePage = TradeView::Tickets;
  // The guarantee fund is taken off the withdrawable sum: 5000 - 6000 is below zero and shows as
  // 0, while 5000 - 1000 shows as 4,000.00.
  model.GuaranteeFund = 6000;
  Answer(5300, FundsRow("1000", "900", "5000"));
  EXPECT_EQ(model.bank.funds.drawable.Text, "0");
  // Away from the holdings page the ratio label is left untouched.
  EXPECT_TRUE(model.bank.funds.riskRatio.Text.empty());
  model.GuaranteeFund = 1000;
  Answer(5300, FundsRow("1000", "900", "5000"));
  EXPECT_EQ(model.bank.funds.drawable.Text, "4,000.00");

  // On the holdings page with the holdings sheet hidden the holdings follow.
  model.ActivePage = TradeView::FundsAndHoldings;
  model.bank.query.holdingsSplit.Visible = false;
  model.agentOrderPageVisible = false;
  model.CombinedHoldingsOption = true;
  Answer(5300, FundsRow("1000", "900"));
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], (std::pair<int, std::string>{5303, "0||10001|123456||||||1|10001|123456||1|"}));
  // An agent asks for the client chosen on the holdings page, with that client's password.
  model.agentOrderPageVisible = true;
  model.bank.query.holdingClient.Items = {"10002 B"};
  model.bank.query.holdingClient.ItemIndex = 0;
  model.AgentClients = {"10001|A|123456|", "10002|B|222222|"};
  op.ServerVersion = "2006";
  op.ReadyToSend = true;
  Answer(5300, FundsRow("1000", "900"));
  ASSERT_EQ(Sent().size(), 2u);
  // The logged-in client stays in front and the chosen one comes behind. For version "2006" the
  // request ends without the last field, although the combined option is still on.
  EXPECT_EQ(Sent()[1].second, "0||10001|123456||||||1|10002|222222||");
}

// A 5301 row of the order query page.
std::string OrderRow(std::string no, std::string oc, std::string source, std::string filled, std::string value,
                     std::string mult, std::string status = "6") {
  // Field 10 is the filled amount, 18 the traded value and 19 the multiplier. The amount in field
  // 8 is fixed at 5, which makes the totals easy to follow.
  return Fields({{0, "20261218"}, {1, no}, {2, "3"}, {4, "cu2701"}, {5, oc}, {6, "1"}, {7, "72000"}, {8, "5"},
                 {9, "093000"}, {10, filled}, {13, status}, {14, G("已成")}, {18, value}, {19, mult}, {20, "1"},
                 {21, source}, {23, "pos" + no}},
                28);
}

TEST_F(AccountAnswers, OrderQueryRowsShowTheirOwnCodes) {
  Pages(TradeView::OrderQuery, TradeView::None);
  Answer(5301, OrderRow("1", "4", "8", "3", "12345", "10") + OrderRow("2", "9", "1", "0", "0", "10") +
                   OrderRow("3", "1", "0", "2", "100", "x"));
  const auto& rows = model.bank.query.orders.Rows;
  ASSERT_EQ(rows.size(), 3u);
  struct Case {
    int row;
    // The average is value / (filled * multiplier): 12345 / (3 * 10) = 411.50. Nothing filled
    // gives 0.00 instead of a division by zero, and a multiplier that is no number counts as 1, so
    // 100 / 2 = 50.00. An unknown open-close code is shown as it came, an unknown source gets a
    // text of its own.
    const char *oc, *average, *source;
  } cases[] = {{0, " 平今仓", "411.50", "未知委托"}, {1, "9", "0.00", "代理委托单"}, {2, "开仓", "50.00", "普通单"}};
  for (const Case& k : cases) {
    EXPECT_EQ(GetField(rows[k.row], 5), G(k.oc)) << k.row;
    EXPECT_EQ(GetField(rows[k.row], 9), k.average) << k.row;
    EXPECT_EQ(GetField(rows[k.row], 19), G(k.source)) << k.row;
  }
  EXPECT_EQ(GetField(rows[0], 18), G("投机"));
  // Three rows of 5 lots make 15, and 3 + 0 + 2 filled make 5. The position is that of the last
  // row, from where a further page can go on.
  EXPECT_EQ(model.QueryEntrustAmountTotal, 15);
  EXPECT_EQ(model.QueryEntrustFilledTotal, 5);
  EXPECT_EQ(model.EntrustPosition, "pos3");
  EXPECT_TRUE(host.Called("queryListClick"));
  // The exchange clocks are asked for while unknown.
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].first, 5506);

  // A further page appends and scrolls to the end.
  model.bank.query.orders.Tag = 1;
  state.ExchangeTimeOffsets[0] = 5;
  Answer(5301, OrderRow("4", "1", "0", "0", "0", "1"));
  EXPECT_EQ(model.bank.query.orders.Rows.size(), 4u);
  EXPECT_TRUE(model.bank.query.orders.ScrolledToEnd);
  EXPECT_EQ(model.QueryEntrustAmountTotal, 20);
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(AccountAnswers, OrderAnswerWithoutPageUpdatesReplaceJobsOnly) {
  state.ExchangeTimeOffsets = {1, 1, 1, 1};
  // Field 3 is the order number, 8 the amount left and 10 the status. The answer is for order 7,
  // so the row of order 8 must keep its status 0.
  state.PendingList = {"1|a|b|7|c|d|e|f|5|g|0|", "1|a|b|8|c|d|e|f|5|g|0|"};
  struct Case {
    const char *version, *status, *left;
  } cases[] = {{"2006", "5", "3"}, {"2006", "3", "5"}, {"2005", "3", "3"}};
  for (const Case& k : cases) {
    op.ServerVersion = k.version;
    // The answer changes fields 8 and 10 of this row, so each case needs a fresh one.
    state.PendingList[0] = "1|a|b|7|c|d|e|f|5|g|0|";
    Pages(TradeView::None, TradeView::None, TradeView::None, TradeView::None);
    Answer(5301, OrderRow("7", "1", "0", "2", "0", "1", k.status));
    EXPECT_EQ(GetField(state.PendingList[0], 10), k.status);
    EXPECT_EQ(GetField(state.PendingList[0], 8), k.left) << k.version << k.status;
    EXPECT_EQ(GetField(state.PendingList[1], 10), "0");
  }
  // No page shows orders, so neither table gets a row. The pending list was updated all the same.
  EXPECT_TRUE(model.bank.query.orders.Rows.empty());
  EXPECT_TRUE(model.ticket.orders.rows.Rows.empty());
}

TEST_F(AccountAnswers, TicketHoldingsGiveTheClosableMaximum) {
  // A sell holding of the ticket's contract: closable 7 lots, 2 of them opened today.
  std::string sellHolding = Fields({{0, "3"}, {1, "A3"}, {2, "cu2701"}, {3, "2"}, {5, "9"}, {7, "7"}, {10, "2"}}, 14);
  struct Case {
    const char *bs, *hd;
    bool shown;
  } cases[] = {{"1 买入", "5 平仓", true}, {"1 买入", "6 平今", true}, {"2 卖出", "5 平仓", false}, {"1 买入", "1 开仓", false}};
  model.ActivePage = TradeView::Tickets;
  model.ticket.normal.code.Text = "cu2701";
  for (const Case& k : cases) {
    model.ticket.normal.side.Text = G(k.bs);
    model.ticket.normal.openClose.Text = G(k.hd);
    model.ticket.normal.maxAmount.Text.clear();
    Answer(5303, sellHolding);
    EXPECT_EQ(model.ticket.normal.maxAmount.Text, k.shown ? "7" : "") << k.bs << k.hd;
  }
  // One row after four answers: each answer replaces the table.
  ASSERT_EQ(model.ticket.orders.holdings.Rows.size(), 1u);
  // 7 + 5 + 9 = 21 bytes, since G gives two bytes for each Chinese character. The 5 is the
  // closable 7 less the 2 opened today.
  EXPECT_EQ(model.ticket.orders.holdings.Rows[0].substr(0, 21), "cu2701|" + G(" 卖出") + "|2|5|7|9|");
  EXPECT_EQ(model.CopyDataReply.Kind, 102);
  EXPECT_EQ(model.CopyDataReply.Text, "cu2701|" + G(" 卖出") + "|1|7|9|2|\r\n");
  // A failed answer resets the reply kind, so the holdings sent before cannot pass for its result.
  Answer(5303, "", '1', "x");
  EXPECT_EQ(model.CopyDataReply.Kind, 0);
}

}  // namespace
}  // namespace deltrex
