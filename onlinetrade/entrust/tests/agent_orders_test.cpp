/*
 * Covers agent orders from the split of a group amount to the ticket, the order list and the
 * password check of the clients. The first tests call plain functions with tables of cases; the
 * AgentTicketTest cases set ticket controls, call a handler and read back requests, boxes, log
 * lines and the model. Several of them pin one rule from different sides: client passwords travel
 * in the request bodies, while log and display show masks or leave them out.
 */
#include "onlinetrade/entrust/tests/agent_fixture.h"
#include "onlinetrade/protocol/answers_agent.h"

namespace deltrex::testing {
namespace {

// Mode 1 multiplies each number by the amount: 3 hands with 2 and 5 give 6 and 15. Mode 2 divides
// the amount in proportion to the numbers.
TEST(AgentGroupSplit, SharesByMode) {
  struct Case {
    std::vector<long long> numbers;
    const char* mode;
    long long amount;
    std::vector<long long> shares;
  };
  // With 13 hands over 1, 2 and 3 the first two shares are cut down to 2 and 4, and the last
  // member takes the remaining 7, so the sum stays 13. Numbers that are all 0 offer no proportion,
  // and the whole amount falls to the last member.
  for (const Case& c : {Case{{1, 2, 3}, "2", 12, {2, 4, 6}}, Case{{1, 2, 3}, "2", 13, {2, 4, 7}},
                        Case{{2, 5}, "1", 3, {6, 15}}, Case{{0, 0}, "2", 5, {0, 5}}, Case{{}, "2", 5, {}}})
    EXPECT_EQ(SplitGroupAmount(c.numbers, c.mode, c.amount), c.shares) << c.mode << ' ' << c.amount;
}

// The unit counts for a group only: 5 with unit "3" passes for a single client. For a group an
// empty unit skips the test, while "0" is refused because nothing can be a multiple of it.
TEST(AgentAmountCheck, WholeHandsAndTheGroupUnit) {
  struct Case {
    const char* amount;
    bool group;
    const char* unit;
    const char* complaint;
  };
  for (const Case& c : {Case{"12", true, "6", ""}, Case{"13", true, "6", "委托手数必须是[6]的倍数！"},
                        Case{"-1", false, "", "委托手数必须大于0！"}, Case{"abc", false, "", "委托手数必须大于0！"},
                        Case{"1.5", false, "", "委托手数必须大于0！"}, Case{"0", false, "", "委托手数必须大于0！"},
                        Case{"", false, "", ""}, Case{"5", true, "0", "委托手数输入非法！"}, Case{"5", true, "", ""},
                        Case{"5", false, "3", ""}}) {
    std::string amount = c.amount;
    EXPECT_EQ(AgentAmountComplaint(amount, c.group, c.unit), c.complaint) << c.amount << ' ' << c.unit;
    // An empty amount is no complaint; the check writes "1" into the caller's text, which is why a
    // variable is passed.
    if (std::string(c.amount).empty()) {
      EXPECT_EQ(amount, "1");
    }
  }
}

// The mask replaces what stands between "=" and the next comma or bar. It has eight stars for
// "pw2" and "123456" alike, so it does not give away the length.
TEST(AgentOrderBodies, FifteenFieldsAndMaskedPasswords) {
  TROperator op;
  op.ClientNo = 10001;
  op.TradePassword = "123456";
  op.AgentInfoNo = 7;
  AgentOrderFields f;
  f.Group = "1", f.Code = "cu2701", f.OpenClose = "1", f.Side = "2", f.Price = "71000", f.Amount = "3", f.Mode = "1";
  f.Passwords = "20002=pw2,20003=pw3,";
  EXPECT_EQ(AgentOrderBody(op, f), "0||10001|123456|7|1|0|cu2701|1|2|71000|3|1|1|20002=pw2,20003=pw3,|\r\n");
  EXPECT_EQ(OrderDetailBody(op, "20261218", "55", "1"), "0||10001|123456|20261218|55|1|");
  EXPECT_EQ(MaskClientPasswords("ok|20002=pw2,20003=pw3,|10001=123456|"),
            "ok|20002=********,20003=********,|10001=********|");
}

class AgentTicketTest : public AgentTest {
 protected:
  AgentTicketTest() {
    Pages(TradeView::Tickets, TradeView::AgentTicket);
    model.agent.page.Visible = true;
  }
  // Sets the ticket to address a group instead of one client; index 0 is group 1, the only one
  // UsualAgent loads.
  void GroupTicket(std::string mode, std::string first, std::string second) {
    UsualAgent(mode, first, second);
    model.agent.ticket.accountKind.Text = G("小组编码");
    model.groupIds.ItemIndex = 0;
    model.agent.ticket.code.Text = "cu2701";
  }
  // A row of the agent order list: amount, filled and cancelled hands, batch number.
  static std::string ListRow(int amount, int filled, int cancelled, std::string batch) {
    // Counted from one, amount, filled and cancelled hands are fields nine to eleven and the batch
    // number is field thirteen; the letters are fillers.
    return "1|1|20002|x|cu2701|b|o|71000|" + std::to_string(amount) + '|' + std::to_string(filled) + '|' +
           std::to_string(cancelled) + "|h|" + batch + "|s|";
  }
};

// The second load replaces the first and gives the mode 2 group the numbers 1, 2 and 3. Their sum
// 6 becomes the unit, so 13 hands are refused.
TEST_F(AgentTicketTest, GroupCheckSetsTheUnitAndTheAmountCheckUsesIt) {
  GroupTicket("2", "1", "5");
  LoadAgent({{"20002", "李四", "pw2"}, {"20003", "王五", "pw3"}, {"20004", "赵六", "pw4"}}, {{"1", "一组", "2"}},
            {{"1", "20002", "1"}, {"1", "20003", "2"}, {"1", "20004", "3"}});
  bool ok = true;
  agent.CheckAgentGroup(ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(model.agent.ticket.unit.Text, "6");
  EXPECT_EQ(model.agent.ticket.group.Tag, 2);
  model.agent.ticket.amount.Text = "13";
  agent.CheckAgentAmount(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(host.boxes.back(), "委托手数必须是[6]的倍数！");
  EXPECT_EQ(host.sounds.back(), 6);

  // There is no group 9, so the check refuses the typed id.
  model.agent.ticket.group.Text = "9";
  ok = true;
  agent.CheckAgentGroup(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(host.boxes.back(), "分组编码输入非法！");
}

// A buy takes the upper limit and a sell the lower one. The text is compared, not its value: "0.0"
// stays as typed.
TEST_F(AgentTicketTest, ZeroPriceTakesTheLimitOnlyForExactlyZero) {
  const bool zeroToLimit = true;
  // The ticket keeps a pointer to the setting, so the variable has to outlive the calls below.
  agent.ZeroPriceToLimit = &zeroToLimit;
  model.agent.ticket.zeroPriceToLimit.Visible = true;
  model.agent.ticket.upLimit.Text = "75000";
  model.agent.ticket.downLimit.Text = "65000";
  struct Case {
    int side;
    const char* price;
    const char* after;
  };
  for (const Case& c : {Case{0, "0", "75000"}, Case{1, "0", "65000"}, Case{0, "0.0", "0.0"}}) {
    model.agent.ticket.side.ItemIndex = c.side;
    model.agent.ticket.price.Text = c.price;
    bool ok = true;
    agent.CheckAgentOrderPrice(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(model.agent.ticket.price.Text, c.after) << c.price;
  }
  // The limits still hold for a typed price: 80000 is above 75000.
  model.agent.ticket.price.Text = "80000";
  bool ok = true;
  agent.CheckAgentOrderPrice(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(host.boxes.back(), "委托价高于涨停价:75000");
}

// In mode 1 the body carries the base of 3 hands undivided, together with the mode and each
// member's password. The log line lists the same clients without passwords.
TEST_F(AgentTicketTest, GroupOrderCarriesEveryMembersPasswordAndLogsNone) {
  GroupTicket("1", "2", "5");
  model.agent.ticket.price.Text = "71000";
  model.agent.ticket.amount.Text = "3";
  agent.BtnCombineEntrustClick();
  EXPECT_EQ(LastBody(5426), "0||10001|123456|7|1|0|cu2701|1|1|71000|3|1|1|20002=pw2,20003=pw3,|\r\n");
  ASSERT_EQ(LogLines().size(), 1u);
  // Compared from the client number onward, because the start of the line is not under test.
  EXPECT_EQ(LogLines()[0].substr(LogLines()[0].find("|10001|")), "|10001|" + G("代理委托") + '|' + G("组合编码:") + "7|" + G("组号：") + "1|cu2701|" +
                                          G("开仓") + '|' + G("买入") + '|' + G("投机") + "|71000|3|" + G("基数") + '|' +
                                          G("代理的客户:") + "20002,20003,|");
  EXPECT_TRUE(model.agent.ticket.price.Text.empty());

  // The answer's log line masks every password the back end echoes, the login client's too.
  Answer(5426, "12|20002=pw2,10001=123456,|\r\n");
  ASSERT_EQ(LogLines().size(), 2u);
  EXPECT_EQ(LogLines()[1].find("pw2"), std::string::npos);
  EXPECT_EQ(LogLines()[1].find("123456"), std::string::npos);
  EXPECT_NE(LogLines()[1].find("20002=********,10001=********"), std::string::npos);
  // The answer to the order also leads to a new query of the agent order list.
  EXPECT_EQ(LastBody(5428), "0||10001|123456|7|20261218|20261218|99999999|2||");
}

// With the connection down the order does not go out, so nothing may claim in the log that it did.
// The hint turns red and the button is enabled again for another try.
TEST_F(AgentTicketTest, RefusedOrderLeavesNoLogLine) {
  UsualAgent();
  model.orderClientIds.ItemIndex = 0;
  model.agent.ticket.code.Text = "cu2701";
  model.agent.ticket.price.Text = "71000";
  model.agent.ticket.amount.Text = "2";
  link.connected = false;
  agent.BtnCombineEntrustClick();
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);
  EXPECT_TRUE(model.agent.ticket.send.Enabled);
}

// KeepLastOrder stops the ticket from emptying itself on sending, so whatever is empty afterwards
// was emptied by the answer. The lock spares price and hands, but not the limits.
TEST_F(AgentTicketTest, TheOrderAnswersPriceCheckSeesTheTicketAsTheAnswerLeftIt) {
  agent.KeepLastOrder = true;   // the ticket itself keeps price and hands
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    UsualAgent();
    model.orderClientIds.ItemIndex = 0;
    model.agent.ticket.lock.Checked = locked;
    model.agent.ticket.code.Text = "cu2701";
    model.agent.ticket.price.Text = "71000";
    model.agent.ticket.amount.Text = "2";
    model.agent.ticket.upLimit.Text = "75000";
    model.agent.ticket.downLimit.Text = "65000";
    agent.BtnCombineEntrustClick();
    ASSERT_EQ(model.agent.ticket.price.Text, "71000");
    // Cleared so that the count below sees only requests the answer caused.
    link.sent.clear();
    Answer(5426, "12|\r\n");
    EXPECT_EQ(model.agent.ticket.price.Text.empty(), !locked);
    EXPECT_EQ(model.agent.ticket.amount.Text.empty(), !locked);
    EXPECT_TRUE(model.agent.ticket.upLimit.Text.empty());
    // Emptied first, then checked: the check asks about the price the ticket now shows.
    ASSERT_EQ(Count(5201), 1);
    EXPECT_EQ(GetField(LastBody(5201), 8), locked ? "71000" : "");
  }
}

// The second key is another one than the first, which shows that both paging directions share one
// time limit.
TEST_F(AgentTicketTest, PagingTwiceWithinASecondIsRefused) {
  model.agentOrderRows.Lines = {ListRow(5, 0, 0, "40")};
  model.AgentEntrustPosition = "00000040";
  agent.dxTreeListCombineEntrustKeyDown(AgentTicket::Key::Down, true, {0});
  EXPECT_EQ(LastBody(5428), "0||10001|123456|7|20261218|20261218|00000040|2|");
  EXPECT_EQ(model.agentOrderRows.Tag, 10);
  // Time is counted in days, so this moves the clock on by half a second.
  host.now += 0.5 / 86400;
  agent.dxTreeListCombineEntrustKeyDown(AgentTicket::Key::PageDown, true, {0});
  EXPECT_EQ(Count(5428), 1);
  EXPECT_EQ(host.boxes.back(), "你查询的频率太快了，请减慢按键速度！");
}

// Batch 41 is filled in full and 43 cancelled in full, so each gets its own refusal. Batch 42,
// with 1 of 5 filled, and 44 are still open and are cancelled.
TEST_F(AgentTicketTest, CancelSendsOnlyForOpenOrders) {
  UsualAgent();
  model.agentOrderRows.Lines = {ListRow(5, 5, 0, "41"), ListRow(5, 1, 0, "42"), ListRow(5, 0, 5, "43"),
                                          ListRow(1, 0, 0, "44")};
  host.answer = kAnswerYes;
  agent.dxTreeListCombineEntrustKeyDown(AgentTicket::Key::Delete, false, {0, 1, 2, 3});
  std::vector<std::string> batches;
  for (const auto& [fn, body] : Sent())
    if (fn == 5427) batches.push_back(GetField(body, 4));
  EXPECT_EQ(batches, (std::vector<std::string>{"42", "44"}));
  EXPECT_EQ(LastBody(5427), "0||10001|123456|44|1|");
  // One question covers the whole selection, and the refusals follow it.
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"真的要撤消所选的代理委托单吗？", "您选的一笔委托状态为[已成]时不可撤单！",
                                                  "您选的一笔委托状态为[已撤]时不可撤单！"}));
  // The list is queried once after all cancels, not once per cancel, while each cancel sent has
  // its own log line.
  EXPECT_EQ(Count(5428), 1);
  EXPECT_EQ(LogLines().size(), 2u);

  // With the fund password the key does nothing.
  link.sent.clear();
  op.PasswordKind = 3;
  agent.dxTreeListCombineEntrustKeyDown(AgentTicket::Key::Delete, false, {1});
  EXPECT_TRUE(link.sent.empty());
}

// The position is counted from zero: the password follows the client number after two empty
// fields.
TEST_F(AgentTicketTest, ClientCheckPutsThePasswordInFieldFiveAndNeverShowsIt) {
  UsualAgent();
  EXPECT_EQ(model.agent.clientCheck.client.Items.size(), 2u);
  EXPECT_FALSE(model.agent.orders.panel.Visible);
  agent.TicketPageShown();
  EXPECT_EQ(model.ChangedMarks.back(),
            (std::pair<TradeForm, ModelField>{TradeView::AgentTicket, model.agent.ticket.client}));
  EXPECT_EQ(LastBody(5100), "0||20002|||pw2|6.1.3.0042|1|2|7|");
  // The check starts on the first visit only.
  agent.TicketPageShown();
  EXPECT_EQ(Count(5100), 1);
  // The display has as many stars as the three letters of "pw2"; with the field empty it falls
  // back to a fixed eight.
  EXPECT_EQ(agent.CheckPasswordDisplay(), "***");
  model.agent.clientCheck.password.Text.clear();
  EXPECT_EQ(agent.CheckPasswordDisplay(), "********");

  // Skipping both clients ends the check and drops them from the agent's lists.
  agent.btnCombineClientCheckSkipClick();
  agent.btnCombineClientCheckSkipClick();
  EXPECT_FALSE(model.agent.clientCheck.panel.Visible);
  EXPECT_TRUE(model.agent.orders.panel.Visible);
  EXPECT_TRUE(model.agent.settings.page.Visible);
  // The one client left is the agent itself, which the loader keeps in the list and the check does
  // not ask for.
  EXPECT_EQ(model.AgentClients.size(), 1u);
  EXPECT_TRUE(model.GroupMembers.empty());
}

}  // namespace
}  // namespace deltrex::testing
