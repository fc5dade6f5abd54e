/*
 * Checks how the agent answers keep the client, group and member tables, the order list, the
 * ticket and the order details. The first suite feeds hand-written rows, and the second asks a
 * simulated back end, so the field order is also checked against rows the tests did not write. A
 * fake of the agent pages counts calls and keeps what it is given. Order matters: the agent info
 * fills the client table that later answers look up, and the result of an agent order is shown
 * only when the next order list arrives.
 */
#include "onlinetrade/protocol/answers_agent.h"

#include <filesystem>
#include <utility>

#include "onlinetrade/protocol/stored_text.h"
#include "platform/files.h"
#include "onlinetrade/protocol/tests/answers_system_fixture.h"

namespace deltrex {
namespace {

using testing::G;
using testing::U;

// Stands in for the window side. Counters show which follow-up actions a handler asked for, and
// the lists keep the fields in the order they were passed.
struct FakeAgentPages : AgentPages {
  // A fixed day, because the order log's path is made from it and a test opens that file by name.
  int Today() override { return 20261218; }
  void ShowGroupMembers() override { ++groupRedraws; }
  void QueryAgentOrders() override { ++orderQueries; }
  void CheckAgentOrderPrice() override { ++priceChecks; }
  void AgentOrderPriceChanged() override { ++priceChanges; }
  void QueryBatchEntrust() override { ++batchQueries; }
  void MarkFieldChanged(const ControlState& c) override { changed.emplace_back(c); }
  void Focus(const ControlState& c) override { focused.emplace_back(c); }
  // Hands the text out once and leaves an empty one behind, so a second call gets nothing.
  std::string TakeBankResultText() override { return std::exchange(bankText, {}); }
  // The result says whether a window took the rows. When it is false the rows are not kept here
  // and the handler has to leave them for the timer.
  bool AddToOpenEntrustDetail(const StringList& rows, bool) override {
    if (detailOpen) detailRows = rows;
    return detailOpen;
  }
  int groupRedraws = 0, orderQueries = 0, priceChecks = 0, priceChanges = 0, batchQueries = 0;
  std::vector<ModelField> changed, focused;
  std::string bankText;
  bool detailOpen = false;
  StringList detailRows;
};

class AgentAnswersTest : public testing::FamilyAnswersTest {
 protected:
  AgentAnswersTest() {
    op.ClientName = G("王代理");
    answers.Register(reception);
  }
  // The first field gives the kind of row: 1 the info number, 2 a client, 3 a group, 4 a member.
  // One password ends in a blank to check trimming, and the last member names a client who is not
  // in the list.
  std::string InfoBody() {
    return G("1|7|代理信息|\r\n") + "2||10001|" + G("王代理") + "|" + ScrambleStoredText("123456", 123456) + "|\r\n" +
           "2||10002|" + G("李四") + "|" + ScrambleStoredText("222222 ", 234567) + "|\r\n" + "3||1|" + G("一组") +
           "|1|\r\n" + "3||2|" + G("二组") + "|2|\r\n" + "4||1|10002|2|1|\r\n" + "4||1|99999|1|2|\r\n";
  }
  FakeAgentPages pages;
  // Must stay below the pages it is built on.
  AgentAnswers answers{Context(), pages};
};

TEST_F(AgentAnswersTest, AgentInfoRebuildsTablesOnceAndShowsThePageByTheClientKind) {
  for (const char* kind : {"0", "1"}) {
    op.ClientKindText = kind;
    // The same info comes twice. Tables that were added to instead of rebuilt would double, and
    // the size checks below would fail.
    for (int repeat = 0; repeat < 2; ++repeat) Answer(5420, InfoBody());
    EXPECT_EQ(model.agentOrderPageVisible, std::string(kind) == "1") << kind;
  }
  EXPECT_EQ(op.AgentInfoNo, 7);
  // The logged-in client is first and only once; the other's password is unscrambled and trimmed.
  ASSERT_EQ(model.AgentClients.size(), 2u);
  EXPECT_EQ(model.AgentClients[0], "10001|" + G("王代理") + "|123456|");
  EXPECT_EQ(model.AgentClients[1], "10002|" + G("李四") + "|222222|");
  EXPECT_EQ(model.agentClientRows.size(), 2u);
  EXPECT_EQ(model.orderClientIds.Items.size(), 2u);
  EXPECT_EQ(model.bank.query.holdingClientSplit.Items, model.orderClientIds.Items);
  EXPECT_EQ(model.groupIds.Items, (StringList{"1 " + G("一组"), "2 " + G("二组")}));
  // The group's last field chooses the text: 2 means ordering by total amount.
  EXPECT_EQ(model.groupRows.Lines[1], "2|" + G("二组") + "|" + G("按总数下单") + "|2|");
  // A member row of a client the agent may not trade for is left out.
  EXPECT_EQ(model.GroupMembers, (StringList{"1|10002|2|"}));
  EXPECT_EQ(model.bank.query.orderClient.Items[0], G("10001 王代理"));   // "2006": no "全部"
  EXPECT_GT(pages.groupRedraws, 0);

  op.ServerVersion = "2005";
  Answer(5420, InfoBody());
  Answer(5420, InfoBody());
  // Version "2005" puts an entry for all clients in front and selects it. After two answers it is
  // still there just once.
  EXPECT_EQ(model.bank.query.fillClient.Items, (StringList{G("全部"), G("10001 王代理"), G("10002 李四")}));
  EXPECT_EQ(model.bank.query.orderClient.ItemIndex, 0);
}

TEST_F(AgentAnswersTest, GroupAndMemberAnswersKeepTheTables) {
  Answer(5420, InfoBody());
  // Group 3 goes through its whole life here: added by 5421, given a member by 5423, renamed by
  // 5432, and removed by 5422 further down.
  Answer(5421, "0|3|" + G("三组") + "|1|\r\n");
  EXPECT_EQ(model.AgentGroups.back(), "3|" + G("三组") + "|1|");
  Answer(5423, "0|3|10002|4|\r\n");
  Answer(5432, "0|3|" + G("新三组") + "|2|\r\n");
  EXPECT_EQ(model.groupRows.Lines.back(), "3|" + G("新三组") + "|" + G("按总数下单") + "|2|");
  // A member of group 10002 (the number of the answer's client) is not touched by 5424.
  model.GroupMembers.push_back("10002|10001|9|");
  Answer(5424, "0|3|10002|5|\r\n");
  EXPECT_EQ(model.GroupMembers, (StringList{"1|10002|2|", "3|10002|5|", "10002|10001|9|"}));
  // While this flag is set, 5424 just clears it. The value 8 is not written and the member keeps
  // 5.
  model.MemberOrderSaving = true;
  Answer(5424, "0|3|10002|8|\r\n");
  EXPECT_FALSE(model.MemberOrderSaving);
  EXPECT_EQ(model.GroupMembers[1], "3|10002|5|");
  Answer(5425, "0|1|10002|\r\n");
  // Removing group 3 takes its member row with it. The row that has 10002 in the group's place
  // stays, so rows are matched by group and not by client here.
  Answer(5422, "0|3|\r\n");
  EXPECT_TRUE(model.GroupMembers.size() == 1 && model.GroupMembers[0] == "10002|10001|9|");
  EXPECT_EQ(model.groupIds.Items, (StringList{"1 " + G("一组"), "2 " + G("二组")}));
  // A failed answer changes no table.
  Answer(5421, "0|4|x|1|\r\n", true, "代理小组已存在");
  EXPECT_EQ(model.AgentGroups.size(), 2u);
}

TEST_F(AgentAnswersTest, OrderListStatusesAndFilters) {
  // The status comes from the amounts: 4 filled and 6 cancelled of 10 is partly filled, 3
  // cancelled with 7 still open is partly cancelled. The cancelled filter hides an order only when
  // something was cancelled and nothing is open, so 4 + 6 = 10 is hidden and 0 + 3 is not. Empty
  // amounts give an empty status and pass both filters.
  struct Case {
    const char *amount, *filled, *cancelled, *status;
    bool hiddenByWithdrawn, hiddenByFilled;
  } cases[] = {
      {"10", "4", "6", "部成", true, false}, {"10", "10", "0", "已成", false, true}, {"10", "0", "10", "已撤", true, false},
      {"10", "0", "3", "部撤", false, false}, {"10", "0", "0", "未报", false, false}, {"10", "", "", "", false, false},
  };
  for (const Case& c : cases) {
    std::string row = std::string("88|x|1|10002|cu2701|2|1|72140.129|") + c.amount + "|1|1|" + c.filled + "|" +
                      c.cancelled + "|a|b|pos9|\r\n";
    for (int filter = 0; filter < 3; ++filter) {
      model.agent.orders.hideCancelled.Checked = filter == 1;
      model.agent.orders.hideFilled.Checked = filter == 2;
      Answer(5428, row);
      bool hidden = (filter == 1 && c.hiddenByWithdrawn) || (filter == 2 && c.hiddenByFilled);
      // Each answer replaces the list, so a hidden order leaves it empty.
      ASSERT_EQ(model.agentOrderRows.Lines.size(), hidden ? 0u : 1u) << c.status << filter;
      if (hidden) continue;
      const std::string& line = model.agentOrderRows.Lines[0];
      EXPECT_EQ(U(GetField(line, 13)), c.status);
      // The price is cut after two decimals, not rounded: 72140.129 gives 72140.12.
      EXPECT_EQ(GetField(line, 7), "72140.12");
      EXPECT_EQ(U(GetField(line, 5)), "买入");
      EXPECT_EQ(U(GetField(line, 6)), "  平仓");
      EXPECT_EQ(U(GetField(line, 3)), "按基数下单");
    }
  }
  EXPECT_EQ(model.AgentEntrustPosition, "pos9");
}

TEST_F(AgentAnswersTest, AgentOrderResetsTheTicketShowsItsResultWithTheListAndLogs) {
  const std::string dir = ::testing::TempDir() + "/agent_order";
  // Lines of an earlier run would spoil the count at the end, so the folder is made anew, with the
  // client's log folder in it.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/10001/Log");
  timer.ProgramDir = dir;
  // A locked ticket keeps price and amount after an order, an unlocked one is emptied. Both runs
  // ask for the order list and put the focus back on the client field.
  for (bool locked : {false, true}) {
    model.agent.ticket.lock.Checked = locked;
    model.agent.ticket.price.Text = "72140";
    model.agent.ticket.amount.Text = "3";
    Answer(5426, "501|\r\n");
    EXPECT_EQ(model.agent.ticket.price.Text.empty(), !locked);
    EXPECT_EQ(model.agent.ticket.amount.Text.empty(), !locked);
  }
  EXPECT_EQ(pages.orderQueries, 2);
  EXPECT_EQ(pages.priceChecks, 2);
  EXPECT_EQ(pages.focused, (std::vector<ModelField>{model.agent.ticket.client, model.agent.ticket.client}));
  // The order's result was held back until this list came. Shown earlier, it would be replaced by
  // the list's own status text.
  Answer(5428, "501||1|10002|cu2701|1|1|100|2|1|1|0|0|||p|\r\n");
  EXPECT_EQ(model.statusHint.Text, "委托发送成功！");
  EXPECT_EQ(model.statusHint.Color, TextColor::Green);
  // A failed order asks for no new list, so the count stays at 2, but it is logged like the two
  // good ones.
  Answer(5426, "", true, "资金不足");
  EXPECT_EQ(pages.orderQueries, 2);
  // Three log lines, the failed order's too.
  auto log = plat::ReadFileBytes(OrderLogPath(dir, 10001, 20261218));
  ASSERT_TRUE(log);
  EXPECT_EQ(std::count(log->begin(), log->end(), '\n'), 3);
}

TEST_F(AgentAnswersTest, CancellationTextsByTicket) {
  // The same answer number serves two tickets. The page the request came from decides whether the
  // first field is called a group order number or a batch number, and whether the batch list is
  // asked for again.
  model.RequestSubPage = TradeView::AgentTicket;
  Answer(5427, "501|2|\r\n");
  EXPECT_EQ(model.statusHint.Text, "代理委托撤单发送成功，组合流水号：501，撤单笔数：2");
  model.RequestSubPage = TradeView::BatchOrders;
  Answer(5427, "77|5|\r\n");
  EXPECT_EQ(model.statusHint.Text, "批量委托撤单发送成功，批号：77，撤单笔数：5");
  EXPECT_EQ(pages.batchQueries, 1);
  EXPECT_EQ(pages.priceChecks, 2);
}

TEST_F(AgentAnswersTest, LargestAmountsAndTheirFailure) {
  Answer(5429, "0|10001|" + G("王代理") + "|3|\r\n0|10002|" + G("李四") + "|5|\r\n");
  EXPECT_EQ(model.GroupMaxAmounts, (StringList{"10001|" + G("王代理") + "|3|", "10002|" + G("李四") + "|5|"}));
  // 3 + 5 = 8, the sum over the group's clients. The leading field of each answer row is dropped
  // in the table.
  EXPECT_EQ(model.agent.ticket.maxHands.Text, "8");
  EXPECT_TRUE(model.maxAmountDetailVisible);
  Answer(5429, "", true, "代理小组不存在");
  // On failure the handler reports a changed price instead, and the amounts of the last good
  // answer stay.
  EXPECT_EQ(pages.priceChanges, 1);
  EXPECT_EQ(model.GroupMaxAmounts.size(), 2u);
}

TEST_F(AgentAnswersTest, DetailShowsCancelledBeforeFilledAndWaitsForTheTimerWhenClosed) {
  // Here the cancelled amount 3 comes before the filled amount 7, the reverse of the order list's
  // rows, where filled comes first. Swapping them would still give plausible numbers, so both are
  // checked below.
  const std::string row = "501|9001|10002|cu2701|1|2|72140|10|1||2|3|7|20261218|093000|cu2701|\r\n";
  model.ActivePage = TradeView::OrderQuery;
  Answer(5430, row);
  // On the order query page the details are not left for the timer. On the ticket page they are,
  // and the flag tells it to show them.
  EXPECT_FALSE(timer.ShowEntrustDetailFlag);
  model.ActivePage = TradeView::Tickets;
  model.ActiveEntrustPage = TradeView::StopOrders;
  Answer(5430, row);
  ASSERT_EQ(timer.EntrustDetailRows.size(), 1u);
  const std::string& d = timer.EntrustDetailRows[0];
  EXPECT_EQ(GetField(d, 0), "10002");
  EXPECT_EQ(GetField(d, 1), "9001");
  EXPECT_EQ(U(GetField(d, 3)), " 卖出");
  EXPECT_EQ(GetField(d, 5), "72140.00");
  EXPECT_EQ(GetField(d, 7), "3");   // cancelled
  EXPECT_EQ(GetField(d, 8), "7");   // filled
  EXPECT_EQ(GetField(d, 12), "2");  // stop page
  EXPECT_TRUE(timer.ShowEntrustDetailFlag);
  // Lowered by hand, so that a flag raised by the next answer would be noticed.
  timer.ShowEntrustDetailFlag = false;
  pages.detailOpen = true;
  Answer(5430, row);
  EXPECT_FALSE(timer.ShowEntrustDetailFlag);
  ASSERT_EQ(pages.detailRows.size(), 1u);
  // Rows handed to an open window start with the kind of order, while those kept for the timer
  // start with the client.
  EXPECT_EQ(pages.detailRows[0].rfind(G("普通委托|"), 0), 0u);
}

}  // namespace
}  // namespace deltrex

namespace deltrex {
namespace {

// The agent of the simulated back end: its clients' passwords, a group order split by base
// ratio, the order list and the details read by the back end's own field order.
class SimAgent : public testing::SimAnswersTest {
 protected:
  // The client kind is set before the login. The handler then installed counts the agent answers,
  // so that a request can wait for its own.
  void SetUp() override {
    SimAnswersTest::SetUp();
    op.ClientKindText = "1";
    ASSERT_TRUE(LogIn(20001, "200001"));
    reception.SetHandler(AnswerFamily::Agent, [this](TFunctionNumber fn) {
      answers.Handle(fn);
      ++answered;
    });
  }
  // True means that an answer was handled, not that the request succeeded. The tests therefore
  // also check the tables or the status after each call.
  bool Ask(int fn, const std::string& rest) {
    int before = answered;
    return SimAnswersTest::Ask(fn, rest, [&] { return answered > before; });
  }
  FakeAgentPages pages;
  AgentAnswers answers{Context(), pages};
  int answered = 0;
};

TEST_F(SimAgent, GroupOrderListAndDetailsByTheBackEndsFields) {
  ASSERT_TRUE(Ask(5420, ""));
  // Three clients: the agent itself comes first and the two clients it trades for follow, their
  // passwords already readable.
  ASSERT_EQ(model.AgentClients.size(), 3u);
  EXPECT_EQ(GetField(model.AgentClients[1], 2), "123456");
  EXPECT_EQ(GetField(model.AgentClients[2], 2), "222222");
  EXPECT_EQ(model.GroupMembers.size(), 2u);

  ASSERT_TRUE(Ask(5429, "|1||m2701|1|1|0|1|"));
  ASSERT_EQ(model.GroupMaxAmounts.size(), 2u);
  EXPECT_EQ(GetField(model.GroupMaxAmounts[1], 0), "10002");
  EXPECT_EQ(testing::U(GetField(model.GroupMaxAmounts[1], 1)), "李四");

  // The order names both clients with their passwords, which were read by the 5420 answer's layout
  // above.
  ASSERT_TRUE(Ask(5426, "|1||m2701|1|1|0|1|1|1|10001=123456,10002=222222,|"));
  // The result is held at this point. Its text appears only after the 5428 answer that follows.
  ASSERT_EQ(model.agentOrderStatusHeld, 1) << model.statusHint.Text;
  ASSERT_TRUE(Ask(5428, "|||"));
  EXPECT_EQ(model.statusHint.Text, "委托发送成功！");
  ASSERT_EQ(model.agentOrderRows.Lines.size(), 1u);
  const std::string line = model.agentOrderRows.Lines[0];
  // One lot for 10001 and two for 10002 make 3, the same split that the details show below.
  EXPECT_EQ(GetField(line, 8), "3");
  EXPECT_EQ(testing::U(GetField(line, 13)), "已成");

  model.ActivePage = TradeView::Tickets;
  model.ActiveEntrustPage = TradeView::AgentTicket;
  // Field 0 of the list row is the order's number, so the details are asked for by what the back
  // end itself sent.
  ASSERT_TRUE(Ask(5430, "20261218|" + GetField(line, 0) + "|1|"));
  ASSERT_EQ(timer.EntrustDetailRows.size(), 2u);
  for (const std::string& d : timer.EntrustDetailRows) {
    // With every lot filled, cancelled must be 0. Reading the two amounts in the wrong order would
    // show here.
    EXPECT_EQ(GetField(d, 7), "0") << d;                                         // cancelled
    EXPECT_EQ(GetField(d, 8), GetField(d, 0) == "10001" ? "1" : "2") << d;     // filled
  }
}

}  // namespace
}  // namespace deltrex
