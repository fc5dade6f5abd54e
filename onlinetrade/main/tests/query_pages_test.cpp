// The query pages: request bodies, further pages, history checks, the throttle on a fake clock,
// footers, cancelling from the list and the re-query timer, over the answers' own reception;
// then one round against the simulated back end.
#include "onlinetrade/main/query_pages.h"

#include <cmath>
#include <cstdio>

#include "onlinetrade/protocol/tests/answers_fixture.h"
#include "onlinetrade/protocol/tests/sim_serving.h"
#include "platform/vkeys.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace deltrex {
namespace {

using testing::G;

// Each test drives a QueryPages object, then compares the body it sent or feeds an answer back
// through Reply and looks at the model. The session takes one request at a time, so a test that
// leaves a request unanswered cannot expect the next one to go out.
class QueryPagesTest : public testing::AnswersTest {
 protected:
  QueryPagesTest() {
    // Kind 1 is the one the delete key test needs for a cancel; with kind 3 the same key does
    // nothing.
    op.PasswordKind = 1;
    // This version stands for the older back end, which gets the merged holdings flag and pages no
    // holdings. Tests that need the other behaviour set "2006" themselves.
    op.ServerVersion = "20050101";
    state.ExchangeTimeOffsets = {1, 1, 1, 1};
    // With the split hidden, a funds answer on the funds page is followed by a holdings query; the
    // chaining test turns it on to stop that.
    model.bank.query.holdingsSplit.Visible = false;
  }
  // Body of the last request, and how many went out.
  std::string Last() const { return link.sent.empty() ? std::string() : Sent().back().second; }
  // Returns 0 when nothing has been sent, so a check on a function number fails plainly instead of
  // reading an empty list.
  int LastFn() const { return link.sent.empty() ? 0 : Sent().back().first; }
  // The answer to the request just sent (so that the session takes the next one).
  void Reply(int fn, std::string body) { Answer(fn, body); }
  // Only "c2" moves the choice; any other argument leaves index 0, all clients. The fill page gets
  // a copy of the order page's choice, while the holdings page's client box has to be set by the
  // test itself.
  void Agent(std::string chosen) {
    model.agentOrderPageVisible = true;
    model.AgentClients = {"c1|A|p1|", "c2|B|p2|"};
    model.bank.query.orderClient = {{G("全部"), "c1 A", "c2 B"}, 0};
    if (chosen == "c2") model.bank.query.orderClient.ItemIndex = 2;
    model.bank.query.fillClient = model.bank.query.orderClient;
  }
  // An order answer row (fields 0-27) with the fields given.
  static std::string OrderRow(std::string date, std::string no, std::string filled, std::string source,
                              std::string position) {
    // Fields not set below stay empty but still get their separator, so the field positions hold.
    // These are positions in the answer: the list row built from it is laid out differently, with
    // the status in field 14 here and in field 10 there.
    std::vector<std::string> f(28);
    f[0] = date;
    f[1] = no;
    f[4] = "ag2606";
    f[5] = "1";
    f[6] = "1";
    f[7] = "5000";
    f[8] = "3";
    f[10] = filled;
    f[14] = G("已报");
    f[18] = "150000";
    f[19] = "10";
    f[20] = "1";
    f[21] = source;
    // The position is what the next page is asked from, so it is given apart from the order
    // number: "00000007" against "7".
    f[23] = position;
    std::string row;
    for (const std::string& x : f) row += x + '|';
    return row + "\r\n";
  }

  // Members are initialised in the order they are declared, so the clock already reads 100 when
  // the pages are built. The lambda reads it at each call, which lets a test pass time by adding
  // to it.
  double clock = 100;
  QueryPages pages{ctx, [this] { return clock; }};
};

// Hiding cancelled orders takes the 4 out of the filter, hiding filled ones takes out both 3 and
// C, and with both boxes the three letters go. The other letters keep their order.
TEST(QueryStatusFilter, FollowsTheHideBoxes) {
  struct Case {
    bool hideCancelled, hideFilled;
    const char* filter;
  };
  for (const Case& c : {Case{false, false, "1234567ABCEF"}, Case{true, false, "123567ABCEF"},
                        Case{false, true, "124567ABEF"}, Case{true, true, "12567ABEF"}})
    EXPECT_EQ(OrderStatusFilter(c.hideCancelled, c.hideFilled), c.filter);
}

// The colour depends on the column as well as the text: -5.00 is green in a profit column but has
// no colour in holdings field 6. Leading blanks and thousands separators must not matter, and zero
// counts as a gain. In the funds pairs the number before the slash decides, so "2,000.00/-5.00" is
// red.
TEST(QueryCellColors, BySideOpenCloseProfitAndRatio) {
  struct Case {
    QueryList list;
    int field;
    const char* value;   // UTF-8
    CellColor color;
  };
  for (const Case& c : {Case{&QueryPagesModel::orders, 4, "买入", CellColor::Green},
                        Case{&QueryPagesModel::fills, 5, " 卖出", CellColor::Blue},
                        Case{&QueryPagesModel::orders, 5, " 平今仓", CellColor::Navy},
                        Case{&QueryPagesModel::orders, 5, "开仓", CellColor::Olive},
                        Case{&QueryPagesModel::orders, 10, "已报", CellColor::None},
                        Case{&QueryPagesModel::holdings, 9, "-1,200.00", CellColor::Green},
                        Case{&QueryPagesModel::holdings, 8, "1,200.00", CellColor::Red},
                        Case{&QueryPagesModel::holdings, 11, "0", CellColor::Red},
                        Case{&QueryPagesModel::holdings, 6, "-5.00", CellColor::None},
                        Case{&QueryPagesModel::combinedHoldings, 7, "-0.01", CellColor::Green},
                        Case{&QueryPagesModel::funds, 1, "89.99%", CellColor::Blue},
                        Case{&QueryPagesModel::funds, 1, "100.01%", CellColor::Red},
                        Case{&QueryPagesModel::funds, 1, "1,000.00", CellColor::Maroon},
                        Case{&QueryPagesModel::funds, 3, "-2,000.00/5.00", CellColor::Green},
                        Case{&QueryPagesModel::funds, 5, "2,000.00/-5.00", CellColor::Red},
                        Case{&QueryPagesModel::funds, 3, "800.00", CellColor::Black}})
    EXPECT_EQ(QueryCellColor(c.list, c.field, G(c.value)), c.color) << c.field << ' ' << c.value;
}

// The checks stop at the first complaint: the second case breaks two rules and reports only the
// start date. Thirty days are still allowed, so 2 November to 2 December passes and 1 November, 31
// days, does not. The order page's text for this ends in an exclamation mark and the other page's
// does not, so the two strings must stay different.
TEST(QueryHistoryRange, ComplaintsComeInOrder) {
  struct Case {
    int start, end;
    bool orderPage;
    const char* text;
  };
  for (const Case& c : {Case{20261219, 20261218, true, "历史查询起始日期不能大于当前日期！"},
                        Case{20261219, 20261201, true, "历史查询起始日期不能大于当前日期！"},
                        Case{20261210, 20261209, true, "历史查询结束日期不能小于起始日期！"},
                        Case{20261101, 20261202, true, "查询时间不能超过30天！"},
                        Case{20261101, 20261202, false, "查询时间不能超过30天"},
                        Case{20261102, 20261202, true, ""}, Case{20261218, 20261218, true, ""}}) {
    EXPECT_EQ(HistoryRangeError(c.start, c.end, 20261218, c.orderPage), c.text) << c.start << ' ' << c.end;
  }
  // Dates are plain yyyymmdd numbers, so a day cannot be subtracted directly: 20260301 - 1 would
  // give 20260300.
  EXPECT_EQ(ShiftDays(20260301, -1), 20260228);
  EXPECT_EQ(ShiftDays(20270101, -1), 20261231);
}

TEST_F(QueryPagesTest, OwnSessionBodies) {
  pages.State().EntrustCode = "AG26";
  ASSERT_TRUE(pages.QueryEntrust());
  EXPECT_EQ(LastFn(), 5301);
  // The code typed as "AG26" goes out in lower case. Both dates are today, and 99999999 as the
  // start position asks for the first page.
  EXPECT_EQ(Last(), "0||10001|123456|ag26|20261218|20261218|99999999|2|1234567ABCEF||10001|123456|");
  Reply(5301, "");

  pages.State().BusinHistory = true;
  pages.State().BusinStart = 20261201;
  pages.State().BusinEnd = 20261210;
  // The mode travels as a number in field 10: ByPrice is the 2 between the client and its
  // password. History mode puts the chosen dates in fields 5 and 6.
  pages.State().Mode = FillMode::ByPrice;
  ASSERT_TRUE(pages.QueryBusin());
  EXPECT_EQ(Last(), "0||10001|123456||20261201|20261210|99999999|2|10001|2|123456|");
  Reply(5302, "");

  ASSERT_TRUE(pages.QueryFund());
  EXPECT_EQ(Last(), "0||10001|123456|10001|123456|");
  Reply(5300, "");   // not on the funds page: no holdings follow

  // Merged holdings are asked only of an older back end.
  model.CombinedHoldingsOption = true;
  ASSERT_TRUE(pages.QueryHold());
  // The field before the flag is the holdings position, empty on a first page. It has to be there
  // even when empty, so that the 1 for merged holdings lands in field 13.
  EXPECT_EQ(Last(), "0||10001|123456||||||1|10001|123456||1|");
  Reply(5303, "");
  op.ServerVersion = "2006";
  ASSERT_TRUE(pages.QueryHold());
  EXPECT_EQ(Last(), "0||10001|123456||||||1|10001|123456|");
  Reply(5303, "");

  pages.State().QueryMode = "1";
  ASSERT_TRUE(pages.QueryCurrent());
  // The chosen mode is the last field; the 0 in field 6 is the start position, which paging
  // replaces.
  EXPECT_EQ(Last(), "0||10001|123456|20261218|20261218|0|1||1|");
}

TEST_F(QueryPagesTest, AgentSessionAllClientsCarryNoPassword) {
  Agent("全部");
  ASSERT_TRUE(pages.QueryEntrust());
  // For all clients the list is a 0 followed by each client number. The body then ends, with no
  // password field, since no single password would fit.
  EXPECT_EQ(Last(), "0||10001|123456||20261218|20261218|99999999|2|1234567ABCEF||0,c1,c2|");
  Reply(5301, "");
  ASSERT_TRUE(pages.QueryBusin());
  EXPECT_EQ(Last(), "0||10001|123456||20261218|20261218|99999999|2|0,c1,c2|0|");
  Reply(5302, "");
  ASSERT_TRUE(pages.QueryCurrent());
  EXPECT_EQ(Last(), "0||10001|123456|20261218|20261218|0|1|0,c1,c2|");
  Reply(5304, "");

  Agent("c2");
  ASSERT_TRUE(pages.QueryEntrust());
  // With one client picked, its password p2 is looked up in AgentClients by the number before the
  // blank in the box's text.
  EXPECT_EQ(Last(), "0||10001|123456||20261218|20261218|99999999|2|1234567ABCEF||c2|p2|");
  Reply(5301, "");
  model.bank.query.holdingClient = {{"c1 A", "c9 X"}, 1};
  ASSERT_TRUE(pages.QueryFund());
  EXPECT_EQ(Last(), "0||10001|123456|c9||");   // a client not in the list goes without password
}

TEST_F(QueryPagesTest, NextPageOfOrdersAppendsOnceAndKeepsTheFirstPagesFilter) {
  pages.HideBoxClick(true, false);
  // Clicking a hide box sends the query at once, so the new filter can be read from the last
  // request.
  EXPECT_EQ(GetField(Last(), 9), "123567ABCEF");
  Reply(5301, OrderRow("20261218", "7", "0", "0", "00000007") + OrderRow("20261218", "5", "3", "9", "00000005"));
  SessionModel::List& list = model.bank.query.orders;
  ASSERT_EQ(list.Rows.size(), 2u);
  // Both rows carry the same price and amounts and differ in what was filled. Nothing filled shows
  // 0.00; with 3 filled the column shows 5000.00, which agrees with 150000 / (3 * 10).
  EXPECT_EQ(GetField(list.Rows[0], 9), "0.00");
  EXPECT_EQ(GetField(list.Rows[1], 9), "5000.00");
  EXPECT_EQ(GetField(list.Rows[1], 19), G("未知委托"));

  // Paging starts only from the last row, here index 1 of two.
  list.Selected = 1;
  std::size_t before = link.sent.size();
  clock += 5;
  EXPECT_TRUE(pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DOWN));
  EXPECT_FALSE(pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DOWN));   // Tag 10 now
  // The clock moves on before this key as well, so the refusal comes from the unanswered page and
  // not from the throttle. No box is shown for it either.
  clock += 5;
  EXPECT_FALSE(pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_NEXT));
  EXPECT_EQ(link.sent.size(), before + 1);
  EXPECT_EQ(list.Tag, 10);
  // The next page is asked from the position of the last row, not from its order number.
  EXPECT_EQ(GetField(Last(), 7), "00000005");
  EXPECT_EQ(GetField(Last(), 9), "123567ABCEF");   // one query keeps one filter: no rows change between pages
  EXPECT_TRUE(host.boxes.empty());

  Reply(5301, OrderRow("20261218", "3", "1", "1", "00000003"));
  // The answer puts Tag back to 0; without that no further page could be asked for.
  EXPECT_EQ(list.Tag, 0);
  EXPECT_EQ(list.Rows.size(), 3u);
  EXPECT_EQ(pages.OrderFooter(0), G("累计[3]"));
  // Sums run over the rows of both pages: amounts 3 + 3 + 3 = 9 here, and filled lots 0 + 3 + 1 =
  // 4 in the next column.
  EXPECT_EQ(pages.OrderFooter(7), "9");
  EXPECT_EQ(pages.OrderFooter(8), "4");
  pages.State().ShowTotal = false;
  EXPECT_EQ(pages.OrderFooter(0), "");

  // Not on the last row: nothing.
  list.Selected = 0;
  // Time is moved on so that only the selected row can be the reason for the refusal.
  clock += 5;
  EXPECT_FALSE(pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DOWN));
}

TEST_F(QueryPagesTest, QuickKeysHitTheThrottle) {
  ASSERT_TRUE(pages.QueryBusin());
  Reply(5302, "");
  SessionModel::List& fills = model.bank.query.fills;
  // This key passes at the same clock reading as the QueryBusin call above, so a query made
  // directly does not count against the keys.
  EXPECT_TRUE(pages.ListKeyDown(&QueryPagesModel::fills, plat::VK_DOWN));   // empty list: from the start
  // The list stays disabled until its answer arrives.
  EXPECT_FALSE(fills.Enabled);
  EXPECT_EQ(GetField(Last(), 7), "99999999");
  Reply(5302, "");
  EXPECT_TRUE(fills.Enabled);
  clock += 0.5;
  EXPECT_FALSE(pages.ListKeyDown(&QueryPagesModel::fills, plat::VK_DOWN));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "你查询的频率太快了，请减慢按键速度！");
  // The refresh command waits a quarter second only.
  model.ActivePage = TradeView::FillQuery;
  // Now 0.8 seconds after the key that was sent and 0.3 after the refused one: enough for the
  // refresh command whichever of them is counted. The 0.1 seconds further down is not.
  clock += 0.3;
  EXPECT_TRUE(pages.mnuFlashClick());
  EXPECT_EQ(LastFn(), 5302);
  Reply(5302, "");
  clock += 0.1;
  EXPECT_FALSE(pages.mnuFlashClick());
}

TEST_F(QueryPagesTest, HoldingsAndJournalPaging) {
  model.ActivePage = TradeView::FundsAndHoldings;
  SessionModel::List& hold = model.bank.query.holdings;
  hold.Rows = {"a|"};
  hold.Selected = 0;
  model.HoldPosition = "H9";
  EXPECT_FALSE(pages.ListKeyDown(&QueryPagesModel::holdings, plat::VK_DOWN));   // older back end: one page
  op.ServerVersion = "2006";
  EXPECT_TRUE(pages.ListKeyDown(&QueryPagesModel::holdings, plat::VK_DOWN));
  EXPECT_EQ(Last(), "0||10001|123456||||||1|10001|123456|H9|");
  Reply(5303, "");

  SessionModel::List& journal = model.bank.query.journal;
  journal.Rows = {"10001|20261215|77|a|b|1|2|3|x|P77|"};
  journal.Selected = 0;
  journal.Tag = 10;   // the journal does not wait for its Tag
  model.CurrentPosition = "P77";
  clock += 2;
  EXPECT_TRUE(pages.ListKeyDown(&QueryPagesModel::journal, plat::VK_NEXT));
  // Journal paging moves the start date to the last row's, 20261215, and leaves the end at today.
  // Order paging does the reverse and moves the end date.
  EXPECT_EQ(Last(), "0||10001|123456|20261215|20261218|P77|1||0|");
}

TEST_F(QueryPagesTest, HistoryModeChecksBeforeSending) {
  pages.chkboxEntrustHisClick(true);
  // Ticking the box only prepares the dates, both set to yesterday; nothing goes out until the
  // query button is pressed.
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(pages.State().EntrustStart, 20261217);
  EXPECT_EQ(pages.State().FilterPanelHeight, 50);
  pages.State().EntrustStart = 20261219;
  pages.btnQueryEntrustClick();
  // From 1 November to the end date of 17 December is 46 days, over the limit of 30.
  pages.State().EntrustStart = 20261101;
  pages.btnQueryEntrustClick();
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"历史查询起始日期不能大于当前日期！", "查询时间不能超过30天！"}));
  pages.State().EntrustStart = 20261210;
  pages.btnQueryEntrustClick();
  EXPECT_EQ(Last(), "0||10001|123456||20261210|20261217|99999999|2|1234567ABCEF||10001|123456|");
  Reply(5301, OrderRow("20261212", "7", "0", "0", "00000007"));
  model.bank.query.orders.Selected = 0;
  clock += 2;
  ASSERT_TRUE(pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DOWN));
  EXPECT_EQ(GetField(Last(), 6), "20261212");   // the end date moves to the last row's
  Reply(5301, "");
  // Unticking asks for today's orders at once.
  pages.chkboxEntrustHisClick(false);
  EXPECT_EQ(GetField(Last(), 5), "20261218");

  // A summary mode of the fill page leaves history and asks once.
  pages.chkboxRealHisClick(true);
  std::size_t before = link.sent.size();
  // This answers the query for today's orders sent by the unticking above; while it is open the
  // session would not take the fill query.
  Reply(5301, "");
  pages.FillModeClick(FillMode::ByCode);
  // Leaving history and changing the mode could each ask for the fills, so the count guards
  // against a double request.
  EXPECT_EQ(link.sent.size(), before + 1);
  EXPECT_FALSE(pages.State().HistoryBoxEnabled);
  EXPECT_EQ(GetField(Last(), 10), "3");
  EXPECT_EQ(GetField(Last(), 5), "20261218");
}

// An answer is placed by the page showing when it arrives, not by the page that asked. Funds
// outside the funds page update just the drawable amount, from field 3, and start no holdings
// query.
TEST_F(QueryPagesTest, AnswersLandByThePageShowing) {
  const std::string funds = "1|2|3|4000|5|6|7|8|9|10|11|12|13|14|\r\n";
  model.ActivePage = TradeView::FillQuery;
  ASSERT_TRUE(pages.QueryFund());
  Reply(5300, funds);
  EXPECT_EQ(model.bank.funds.drawable.Text, "4,000.00");   // the transfer page's amount only
  EXPECT_TRUE(model.bank.funds.equity.Text.empty());
  EXPECT_TRUE(model.bank.query.funds.Rows.empty());
  EXPECT_EQ(LastFn(), 5300);

  const std::string holding = "2|A1|ag2606|1|5000|3|0|3|100|0|1|10|-20|H1|\r\n";
  ASSERT_TRUE(pages.QueryHold());
  Reply(5303, holding);   // on the fill page: dropped
  EXPECT_TRUE(model.bank.query.holdings.Rows.empty());
  EXPECT_TRUE(model.ticket.orders.holdings.Rows.empty());
  model.ActivePage = TradeView::Tickets;
  ASSERT_TRUE(pages.QueryHold());
  Reply(5303, holding);   // on the order page: the ticket's list
  EXPECT_EQ(model.ticket.orders.holdings.Rows.size(), 1u);
  // The ticket's list and the query page's list are separate; an answer fills one of them, not
  // both.
  EXPECT_TRUE(model.bank.query.holdings.Rows.empty());
}

TEST_F(QueryPagesTest, FundsAnswerChainsHoldingsOutsideSplitMode) {
  model.ActivePage = TradeView::FundsAndHoldings;
  ASSERT_TRUE(pages.QueryFund());
  Reply(5300, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|\r\n");
  EXPECT_EQ(LastFn(), 5303);
  Reply(5303, "");
  model.bank.query.holdingsSplit.Visible = true;
  clock += 2;
  pages.btnRefreshFundHoldClick();
  // Counted after the refresh has gone out, so any increase would be a holdings query started by
  // the funds answer.
  std::size_t before = link.sent.size();
  Reply(5300, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|\r\n");
  EXPECT_EQ(link.sent.size(), before);
  EXPECT_EQ(LastFn(), 5300);
}

TEST_F(QueryPagesTest, DeleteCancelsOnlyForTradingPasswordSessions) {
  ASSERT_TRUE(pages.QueryEntrust());
  Reply(5301, OrderRow("20261218", "7", "0", "0", "00000007"));
  model.bank.query.orders.Selected = 0;
  std::size_t before = link.sent.size();

  op.PasswordKind = 3;
  pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DELETE);
  // No question is asked either: the password kind is tested before the confirmation box.
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(link.sent.size(), before);

  op.PasswordKind = 1;
  host.answer = kAnswerYes;
  pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DELETE);
  EXPECT_EQ(host.boxes, std::vector<std::string>{"真的要撤消所选的委托单吗？"});
  EXPECT_EQ(LastFn(), 5203);
  EXPECT_EQ(Last(), "0||10001|123456|7|");
  ASSERT_EQ(LogLines().size(), 1u);
  // The log holds the words for the row's codes, with the open or close side inside the cancel
  // text.
  EXPECT_NE(LogLines()[0].find(G("|撤单(开仓)|买入|投机|")), std::string::npos) << LogLines()[0];
  Reply(5203, "7|");

  // A filled order is refused by its status and nothing goes out.
  SetFieldInPlace(model.bank.query.orders.Rows[0], G("已成"), 10);
  before = link.sent.size();
  pages.DeleteOnOrderList();
  // The status is tested before anything is sent, and the box names it. The answer is still set to
  // yes here, so it is not a refused question that stops the cancel.
  EXPECT_EQ(host.boxes.back(), "您选的一笔委托状态为[已成]时不可撤单！");
  EXPECT_EQ(link.sent.size(), before);
}

TEST_F(QueryPagesTest, RequeryEveryEightTicks) {
  model.ActivePage = TradeView::Tickets;
  model.ActiveEntrustPage = TradeView::NormalTicket;
  pages.StartRecvTimer();
  for (int tick = 1; tick <= 16; ++tick) {
    pages.TmrRecvMessageTimer();
    EXPECT_TRUE(pages.State().RecvTimerEnabled);
    int queries = 0;
    for (const std::string& c : host.calls) queries += c == "queryTodayEntrust";
    // Whole-number division gives the expected total: 0 up to tick 7, 1 from tick 8 to 15, and 2
    // at tick 16. The calls add up over the whole test, so each pass counts from the start.
    EXPECT_EQ(queries, tick / 8) << tick;
  }
  // An order answer moves the count on to 6: two ticks to the next query.
  model.ticket.orders.returnWait.Tag = 6;
  // From 6 these two ticks reach 8, which makes the third query in all.
  pages.TmrRecvMessageTimer();
  pages.TmrRecvMessageTimer();
  int queries = 0;
  for (const std::string& c : host.calls) queries += c == "queryTodayEntrust";
  EXPECT_EQ(queries, 3);
}

TEST_F(QueryPagesTest, OrderDetailOfTheSelectedRow) {
  ASSERT_TRUE(pages.QueryEntrust());
  std::string row = OrderRow("20261218", "7", "0", "0", "00000007");
  // The fields are changed before the answer is fed in, so the detail is read from what reception
  // kept of the row, not from the test's own string.
  SetFieldInPlace(row, "S1", 15);
  SetFieldInPlace(row, "A1", 3);
  SetFieldInPlace(row, "bad", 22);
  Reply(5301, row);
  model.bank.query.orders.Selected = 0;
  OrderDetail d = pages.SelectedOrderDetail();
  EXPECT_EQ(d.ConfirmSerial, "S1");
  EXPECT_EQ(d.Account, "A1");
  EXPECT_EQ(d.ErrorMessage, "bad");
  EXPECT_EQ(d.Hedge, G("投机"));
}

// One round against the simulated back end of the older layout: orders placed, the hide box
// keeps the filled one out, further pages append, the journal and holdings answer.
class QueryPagesAgainstTheBackEnd : public QueryPagesTest, public testing::SimServing {
 protected:
  // A page size of 2 makes the three orders placed below need a second page. The simulated version
  // matches the fixture's, so both sides use the same layout. The login is for client 20001, so
  // the number and password in op must follow it or the requests would be for another client.
  QueryPagesAgainstTheBackEnd() {
    sim::deltrex::BookSettings s;
    s.server_version = "20050101";
    s.page_size = 2;
    book.Settings() = s;
    sim::deltrex::BuildDemoBook(book, "20261218", 1);
    sim::deltrex::Answer login = Serve(5100, "0||20001|||200001|6.1.3.0042|1|1|0|");
    EXPECT_EQ(login.error, '0') << login.message;
    op.ClientNo = 20001;
    op.TradePassword = "200001";
    plat::MakeDirs(dir.path() + "/20001/Log");
  }
  // Hands the sent requests to the simulated back end and feeds each answer through the same
  // reception as Reply. It must run after each request before the next one is made.
  void Pump() {
    ServeSent(link.sent, [this](int fn, const std::string& body, char error, const std::string& message) {
      Answer(fn, body, error, message);
    });
  }
};

TEST_F(QueryPagesAgainstTheBackEnd, OrdersFundsHoldingsAndJournal) {
  const sim::deltrex::Contract* dalian = nullptr;
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.exchange == '2' && !dalian) dalian = &c;
  ASSERT_NE(dalian, nullptr);
  // One at the market (fills at once), two at the lower limit (wait).
  char low[32];
  // The limit is rounded up to a whole tick, so the price is both valid and not below the limit.
  // With a limit of 100.3 and a tick of 0.5 it would be 201 * 0.5 = 100.50.
  std::snprintf(low, sizeof low, "%.2f", std::ceil(dalian->LimitDown() / dalian->tick) * dalian->tick);
  for (std::string price : {std::string("0"), std::string(low), std::string(low)}) {
    ASSERT_TRUE(SendNow(ctx, 5202, RequestPrefix(op) + "2||" + dalian->code + "|1|1|" + price + "|1||1|"));
    Pump();
    EXPECT_EQ(LastFn(), 5202);
  }
  // The replace job's status query starts just above its order: that order comes first, not the newest.
  ASSERT_EQ(book.Orders().size(), 3u);
  char above[16];
  // Positions are eight digits with leading zeros, as in the rows. The listing runs downward from
  // the position, so one just above the first order's number leaves out the two placed later.
  std::snprintf(above, sizeof above, "%08d", book.Orders()[0].no + 1);
  sim::deltrex::Answer one = Serve(5301, "0||20001|200001|" + dalian->code + "|20261218|20261218|" + above +
                                             "|2|123456789ABCEF|0.00|20001|200001|");
  ASSERT_EQ(one.error, '0') << one.message;
  EXPECT_EQ(GetField(one.body, 1), std::to_string(book.Orders()[0].no));

  model.ActivePage = TradeView::OrderQuery;
  pages.HideBoxClick(false, true);
  Pump();
  SessionModel::List& list = model.bank.query.orders;
  // The two waiting orders fill a page exactly, so the list cannot tell that it is complete. The
  // key below still sends a query, and the answer without new rows must reset Tag too.
  ASSERT_EQ(list.Rows.size(), 2u) << model.statusHint.Text;
  list.Selected = 1;
  clock += 2;
  ASSERT_TRUE(pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DOWN));
  Pump();
  // The second page holds no further waiting order: the filled one stays hidden.
  for (const std::string& row : list.Rows) EXPECT_NE(TrimText(GetField(row, 10)), G("已成")) << row;
  EXPECT_EQ(list.Tag, 0);

  pages.HideBoxClick(false, false);
  Pump();
  ASSERT_EQ(list.Rows.size(), 2u);
  list.Selected = 1;
  clock += 2;
  ASSERT_TRUE(pages.ListKeyDown(&QueryPagesModel::orders, plat::VK_DOWN));
  Pump();
  // The second page adds the one order left over from the first two.
  EXPECT_EQ(list.Rows.size(), 3u);
  EXPECT_EQ(pages.OrderFooter(0), G("累计[3]"));

  model.ActivePage = TradeView::FundsAndHoldings;
  clock += 2;
  pages.btnRefreshFundHoldClick();
  Pump();
  EXPECT_FALSE(model.bank.query.funds.Rows.empty());
  // Only the funds were asked for; the holdings follow from the funds answer. The one order that
  // filled gives the one row.
  EXPECT_EQ(model.bank.query.holdings.Rows.size(), 1u) << model.statusHint.Text;

  model.ActivePage = TradeView::CashFlow;
  pages.State().CurrentStart = 20261201;
  clock += 2;
  pages.BtnQueryCurrentClick();
  Pump();
  // The message after the check is evaluated only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(host.boxes.empty()) << host.boxes.front();
}

}  // namespace
}  // namespace deltrex
