/*
 * Drives the agent order detail window through its button and key handlers and checks what leaves
 * it: request bodies on the fake link, message boxes, log lines and jobs in state.PendingList. The
 * rows handed to the window are '|'-separated strings, from which it works out each order's status
 * and open hands. A re-pricing sends the cancels at once and leaves the new orders as queued jobs;
 * the last test passes such a job to the main timer, which has to query the old order first. The
 * clock is host.now, moved by hand, so rate limits and timer steps are exact.
 */
#include "onlinetrade/entrust/tests/agent_fixture.h"
#include "onlinetrade/entrust/tests/back_end_fixture.h"

namespace deltrex::testing {
namespace {

// A row of the detail window: client, order number, status, ordered, cancelled, filled hands.
std::string DetailRow(std::string client, std::string no, std::string status, int amount, int cancelled, int filled) {
  // The order number stands twice, as field 2 and as the last field, 16. Hands are fields 7 to 9
  // and the status is field 10. The 55 and 1 in fields 12 and 13 match the end of the 5430 bodies
  // expected below.
  return G("普通委托") + '|' + client + '|' + no + "|cu2701|" + G("买入") + '|' + G("开仓") + "|71000.00|" +
         std::to_string(amount) + '|' + std::to_string(cancelled) + '|' + std::to_string(filled) + '|' + status + '|' +
         G("投机") + "|55|1|3|00120001|" + no + '|';
}

class OrderDetailTest : public AgentTest {
 protected:
  OrderDetailTest() {
    Pages(TradeView::Tickets, TradeView::AgentTicket);
    model.agent.page.Visible = true;
    UsualAgent();
    // Drops whatever the set-up sent, so that the counts and the empty checks in the tests see the
    // window's own requests alone.
    link.sent.clear();
  }
  OrderDetailWindow Window(const StringList& rows) { return OrderDetailWindow(ctx, dialogs, rows, true); }
};

TEST(DetailStatus, CodesReadInTheBackEndsAlphabet) {
  EXPECT_EQ(DetailStatusText("8", true), G("已成"));
  // The flag selects the alphabet: the same "8" is decoded with true and handed back unchanged
  // with false, where "B" is a known code instead. Text that is already a status passes through,
  // as the next check but one shows.
  EXPECT_EQ(DetailStatusText("8", false), "8");
  EXPECT_EQ(DetailStatusText("B", false), G("部成"));
  EXPECT_EQ(DetailStatusText(G("已报"), true), G("已报"));
  // Open hands are ordered less cancelled less filled: 10-0-3 = 7 for the first row, nothing for
  // the filled second, 6-1-2 = 3 for the third, so 10 in all. Coded and plain-text statuses may be
  // mixed in one list.
  EXPECT_EQ(OpenDetailHands({DetailRow("20002", "1", "2", 10, 0, 3), DetailRow("20003", "2", "8", 4, 0, 4),
                             DetailRow("20003", "3", G("部成"), 6, 1, 2)},
                            true),
            10);
}

TEST_F(OrderDetailTest, RepriceOverFinishedRowsAndRefreshWithoutSelectionSendNothing) {
  OrderDetailWindow w = Window({DetailRow("20002", "1", G("已成"), 5, 0, 5), DetailRow("20003", "2", G("已撤"), 5, 5, 0)});
  w.btnModiPriceClick();
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"没有可撤单委托！"}));
  w.btnRefreshClick();
  EXPECT_TRUE(link.sent.empty());
  // Selected holds row indexes, not order numbers, so this picks the second row.
  w.Selected = {1};
  w.btnRefreshClick();
  EXPECT_EQ(LastBody(5430), "0||10001|123456|20261218|55|1|");
}

TEST_F(OrderDetailTest, FundPasswordDisablesTheButtonButTheKeyStillCancels) {
  op.PasswordKind = 3;
  OrderDetailWindow w = Window({DetailRow("20002", "1", G("已报"), 5, 0, 0), DetailRow("20003", "2", G("已成"), 5, 0, 5)});
  EXPECT_FALSE(w.WithdrawEnabled);
  int asked = 0;
  w.AskDetailAgain = [&] { ++asked; };
  host.answer = kAnswerYes;
  // One open and one filled row are selected: the first is cancelled under its own client and that
  // client's password, the second is refused with a box. The refusal must not stop the other
  // cancel.
  w.Selected = {0, 1};
  w.dxTreeListQueryEntrustKeyDown(OrderDetailWindow::Key::Delete, false);
  EXPECT_EQ(Count(5203), 1);
  EXPECT_EQ(LastBody(5203), "0||10001|123456|1|20002|pw2|");
  EXPECT_EQ(host.boxes.back(), "您选的一笔委托状态为[已成]时不可撤单！");
  // Two rows were selected, yet the details are asked for again just once.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(OrderDetailTest, RepriceQueuesOneReplacementPerOpenMemberAndSendsNoneYet) {
  OrderDetailWindow w = Window({DetailRow("20002", "1", G("已报"), 10, 0, 3), DetailRow("20003", "2", G("已成"), 4, 0, 4),
                                DetailRow("20003", "3", G("部成"), 6, 1, 2)});
  dialogs.modi = [](ModiPriceDialog& d) {
    d.Price = "70990";
    return true;
  };
  w.btnModiPriceClick();
  // The dialog opens with the open hands of all rows together, 7 + 0 + 3, while each queued job
  // below keeps its own member's share.
  EXPECT_EQ(dialogs.shownModi.Amount, "10");
  EXPECT_EQ(Count(5200), 1);
  EXPECT_EQ(Count(5203), 2);
  // No new order may go out yet: until the cancels are confirmed, old and new orders could both be
  // filled.
  EXPECT_EQ(Count(5202), 0);
  ASSERT_EQ(state.PendingList.size(), 2u);
  struct Want {
    const char* no;
    const char* left;
    const char* client;
    const char* filled;
  };
  // The filled order 2 gets no job. For the others, left is ordered less cancelled less filled,
  // 10-0-3 = 7 and 6-1-2 = 3, and filled is kept beside it in field 15.
  const Want want[] = {{"1", "7", "20002", "3"}, {"3", "3", "20003", "2"}};
  for (int i = 0; i < 2; ++i) {
    const std::string& job = state.PendingList[i];
    EXPECT_EQ(GetField(job, 0), "1");
    EXPECT_EQ(GetField(job, 3), want[i].no);
    EXPECT_EQ(GetField(job, 7), "70990");
    EXPECT_EQ(GetField(job, 8), want[i].left);
    EXPECT_EQ(GetField(job, 9), "1");
    EXPECT_EQ(GetField(job, 10), "0");
    EXPECT_EQ(GetField(job, 13), want[i].client);
    EXPECT_EQ(GetField(job, 15), want[i].filled);
  }
}

TEST_F(OrderDetailTest, PagingOnlyOnTheNewerBackEndAndAppends) {
  OrderDetailWindow w = Window({DetailRow("20002", "1", G("已报"), 5, 0, 0)});
  EXPECT_EQ(w.Hint, "1");
  w.dxTreeListQueryEntrustKeyDown(OrderDetailWindow::Key::Down, true);
  // A page request is the refresh body with one more field, here 1, the same text as Hint.
  EXPECT_EQ(LastBody(5430), "0||10001|123456|20261218|55|1|1|");
  EXPECT_EQ(w.Tag, 10);
  w.AddRows({DetailRow("20003", "2", G("已报"), 5, 0, 0)});
  EXPECT_EQ(w.Rows.size(), 2u);
  // The clock counts days, so this is 0.2 s after the first page: too soon, and a box appears
  // instead of a request.
  host.now += 0.2 / 86400;
  w.dxTreeListQueryEntrustKeyDown(OrderDetailWindow::Key::PageDown, true);
  EXPECT_EQ(Count(5430), 1);
  EXPECT_EQ(host.boxes.back(), "你查询的频率太快了，请减慢按键速度！");
  op.ServerVersion = "20050101";
  // Two seconds are enough to pass the rate limit, so the missing request below is due to the
  // older server version.
  host.now += 2.0 / 86400;
  w.dxTreeListQueryEntrustKeyDown(OrderDetailWindow::Key::Down, true);
  EXPECT_EQ(Count(5430), 1);
}

TEST_F(OrderDetailTest, QueryPageRepricingQueuesTheOpenHandsWithoutALogLine) {
  // A query-page row: date, time, number, code, side, open/close, price, amount, filled, average,
  // status, margin, client, price type, arbitrage code, kind, account, position field, hedge,
  // source, exchange, reason, position.
  SessionModel::List& query = model.bank.query.orders;
  // 10 hands ordered and 3 filled leave 7 open, the amount that both the dialog and the queued job
  // must show.
  query.Rows = {"20261218|093001|77|cu2701|" + G("买入") + '|' + G("开仓") + "|71000|10|3|0|" + G("已报") +
                "|0|10001|" + G("限价") + "||" + "|00120001|77|" + G("投机") + "||3||00000077|"};
  query.Selected = 0;
  dialogs.modi = [](ModiPriceDialog& d) {
    d.Price = "70990";
    return true;
  };
  OrderList list(ctx, dialogs);
  list.QueryEntrustModiPriceClick();
  EXPECT_EQ(dialogs.shownModi.Amount, "7");
  // The row belongs to the logged-in client 10001, so no client number and password follow the
  // order number as they do for an agent's member.
  EXPECT_EQ(LastBody(5203), "0||10001|123456|77|");
  ASSERT_EQ(state.PendingList.size(), 1u);
  const std::string& job = state.PendingList[0];
  EXPECT_EQ(GetField(job, 3), "77");
  EXPECT_EQ(GetField(job, 7), "70990");
  EXPECT_EQ(GetField(job, 8), "7");
  EXPECT_EQ(GetField(job, 9), "1");
  EXPECT_EQ(GetField(job, 11), "3");
  EXPECT_EQ(GetField(job, 13), "10001");
  EXPECT_TRUE(LogLines().empty());
  EXPECT_FALSE(host.Called("wait 100"));
}

TEST_F(OrderDetailTest, ReplaceJobAsksForAMemberOrderUnderItsClient) {
  // The loop below allows three ticks at the most, so the start-up requests are marked as done
  // beforehand and leave those ticks to the replace job.
  state.StartupRequestsDone = state.MarginCentreRequested = true;
  state.AgentInfoPending = false;
  state.MarginListTag = 10;
  state.ExchangeTimeOffsets = {1, 0, 0, 0};
  ReplaceTimerHost timerHost{model};
  SilentUdp udp{op};
  ReturnsList returns;
  MainTimer timer{op, model, host, session, link, state, timerHost, udp, returns};
  OrderDetailWindow w = Window({DetailRow("20002", "1", G("已报"), 5, 0, 0)});
  dialogs.modi = [](ModiPriceDialog&) { return true; };
  w.btnModiPriceClick();
  ASSERT_EQ(state.PendingList.size(), 1u);
  // Forget the cancel and the dialog's query, so that the 5301 found below can only come from the
  // timer.
  link.sent.clear();
  for (int i = 0; i < 3 && Count(5301) == 0; ++i) {
    host.now += 0.2 / 86400;
    op.ReadyToSend = true;
    timer.Tick();
  }
  ASSERT_EQ(Count(5301), 1);
  const std::string query = LastBody(5301);
  // "20002|pw2|" is exactly ten characters long, so the last ten characters of the body must be
  // the member's number and password.
  EXPECT_EQ(query.substr(query.size() - 10), "20002|pw2|") << query;
}

}  // namespace
}  // namespace deltrex::testing
