// The conditional lists: page queries, the keys, cancelling, the modify precondition, the
// result text held back until the refreshed list arrives, and the cell colours.
#include "onlinetrade/entrust/conditional_lists.h"

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/entrust/tests/agent_fixture.h"
#include "onlinetrade/entrust/tests/conditional_fixture.h"

namespace deltrex {
namespace {

using testing::G;
// The leading fields shared by the request bodies compared here. They are fields 0 to 3, so what a
// test appends starts at field 4.
constexpr char kPrefix[] = "0||10001|123456|";

class ConditionalListsTest : public testing::WithConditionalPages<testing::TicketTest> {
 protected:
  // The stop list filled by a first-page answer.
  void Fill(std::initializer_list<std::string> rows) {
    // Querying first puts the list's Tag back to 0, so the answer replaces the rows. Replying
    // while Tag is 10 would append them.
    lists.Query(ConditionalKind::Stop);
    std::string body;
    for (const std::string& r : rows) body += r;
    Reply(body);
  }
  ListRows& Stops() { return model.stopOrderRows; }
};

// A first page asks with the widest date range and the serial 99999999, above any real one here,
// so the newest orders come first. Tag is set to 10 beforehand to prove that the query resets it.
TEST_F(ConditionalListsTest, FirstPagesStartFromTheNewestAndTwoKindsEndWithTheSessionSuffix) {
  const std::string first = std::string(kPrefix) + "19900101|29900101|99999999|2|";
  struct Case {
    ConditionalKind kind;
    int fn;
    std::string body;
  } cases[] = {{ConditionalKind::Stop, 5439, first + "7|"},
               {ConditionalKind::PriceSpring, 5445, first + "7|"},
               {ConditionalKind::BusinSpring, 5449, first},
               {ConditionalKind::Arbitrage, 5453, first}};
  for (const Case& c : cases) {
    lists.Rows(c.kind).Tag = 10;
    lists.Query(c.kind);
    EXPECT_EQ(Sent().back(), std::make_pair(c.fn, c.body));
    EXPECT_EQ(lists.Rows(c.kind).Tag, 0);
  }
}

TEST_F(ConditionalListsTest, DownOnTheLastRowAsksTheNextPageAndTheAnswerAppends) {
  Fill({StopRow("31"), StopRow("30")});
  ASSERT_EQ(Stops().Lines.size(), 2u);
  const std::size_t sent = link.sent.size();

  // The key is not taken while a row is left below the selected one, so no page is requested.
  Stops().ItemIndex = 0;
  EXPECT_FALSE(lists.KeyDown(ConditionalKind::Stop, ConditionalLists::kDown));
  EXPECT_EQ(link.sent.size(), sent);

  Stops().ItemIndex = 1;
  EXPECT_TRUE(lists.KeyDown(ConditionalKind::Stop, ConditionalLists::kPageDown));
  // The next page continues from the last row: its date fills both ends of the range and its
  // serial, 30, replaces 99999999. Unlike the first page, this body has no session suffix.
  EXPECT_EQ(Sent().back(), std::make_pair(5439, std::string(kPrefix) + "20261218|20261218|30|2|"));
  // Tag 10 marks the coming answer as a further page, so row 29 is added below 31 and 30.
  EXPECT_EQ(Stops().Tag, 10);
  Reply(StopRow("29"));
  ASSERT_EQ(Stops().Lines.size(), 3u);
  EXPECT_EQ(GetField(Stops().Lines[2], 1), "29");

  // A refresh on page two empties the list and starts from the newest again.
  Fill({StopRow("32")});
  ASSERT_EQ(Stops().Lines.size(), 1u);
  EXPECT_EQ(GetField(Stops().Lines[0], 1), "32");
  EXPECT_EQ(GetField(Bodies(5439).back(), 6), "99999999");
}

// The keys are silent on an empty list, even Delete, while calling Cancel directly on one shows a
// box.
TEST_F(ConditionalListsTest, AnEmptyListSendsNothingForAnyKey) {
  for (int key : {ConditionalLists::kDown, ConditionalLists::kDelete, ConditionalLists::kSpace})
    EXPECT_FALSE(lists.KeyDown(ConditionalKind::PriceSpring, key));
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ConditionalListsTest, CancelAsksOnlyForARunningOrder) {
  struct Case {
    const char* status;
    const char* box;
    bool sent;
  } cases[] = {{"1", "是否真的要撤消该止损止盈委托？", true},
               {"2", "该状态不允许撤消！", false},
               {"3", "该状态不允许撤消！", false},
               {"4", "该状态不允许撤消！", false},
               {"5", "该状态无须再撤消！", false}};
  host.answer = kAnswerYes;
  for (const Case& c : cases) {
    // Each case reloads the list with a single row in the given state. The answer also leaves that
    // row selected, since Cancel finds it without the test setting ItemIndex.
    Fill({StopRow("31", c.status)});
    host.boxes.clear();
    const std::size_t before = Bodies(5441).size();
    lists.Cancel(ConditionalKind::Stop);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{c.box})) << c.status;
    EXPECT_EQ(Bodies(5441).size(), before + (c.sent ? 1 : 0)) << c.status;
  }
  // The request names the order by date and serial and asks for state 4, the code that the lists
  // show as cancelled.
  EXPECT_EQ(Bodies(5441).back(), std::string(kPrefix) + "20261218|31|4|\r\n");

  host.boxes.clear();
  // A list with rows but no selection and an empty list give different texts, so the selection is
  // dropped before the rows are.
  Stops().ItemIndex = -1;
  lists.Cancel(ConditionalKind::Stop);
  Stops().Lines.clear();
  lists.Cancel(ConditionalKind::Stop);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"没有选择止损止盈委托记录！", "没有止损止盈委托记录！"}));
}

// After another kind of login Delete is still taken, but nothing is asked or sent. The answer is
// No, so the second press stops at the question. Space does not cancel; it hands the list's kind
// to OnOrderDetail.
TEST_F(ConditionalListsTest, DeleteCancelsOnlyAfterATradingPasswordLogin) {
  Fill({StopRow("31")});
  host.answer = kAnswerNo;
  op.PasswordKind = 3;
  EXPECT_TRUE(lists.KeyDown(ConditionalKind::Stop, ConditionalLists::kDelete));
  EXPECT_TRUE(host.boxes.empty());
  op.PasswordKind = 1;
  lists.KeyDown(ConditionalKind::Stop, ConditionalLists::kDelete);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"是否真的要撤消该止损止盈委托？"}));

  std::vector<ConditionalKind> details;
  lists.OnOrderDetail = [&](ConditionalKind k) { details.push_back(k); };
  lists.KeyDown(ConditionalKind::Stop, ConditionalLists::kSpace);
  EXPECT_EQ(details, (std::vector<ConditionalKind>{ConditionalKind::Stop}));
}

TEST_F(ConditionalListsTest, TheResultTextShowsGreenOnceTheRefreshedListArrives) {
  host.answer = kAnswerYes;
  Fill({StopRow("31")});
  lists.Cancel(ConditionalKind::Stop);
  Reply("0||31|\r\n");   // the state change accepted: the list is asked again
  EXPECT_EQ(Sent().back().first, 5439);
  // The refresh writes its own hint, which would overwrite a result shown at once. That is why the
  // result is kept until the list answer comes.
  EXPECT_NE(model.statusHint.Text.find("查询止损止盈委托"), std::string::npos) << model.statusHint.Text;
  Reply(StopRow("31", "4"));
  EXPECT_EQ(model.statusHint.Text, "修改止损止盈委托状态成功，组合流水号：31");
  EXPECT_EQ(model.statusHint.Color, TextColor::Green);
}

// A row can be changed only with status 1 and trigger 1; either one being different is enough to
// refuse. The arbitrage list words its refusals as cancelling instead of modifying.
TEST_F(ConditionalListsTest, OnlyAnUntriggeredRunningOrderMayBeChanged) {
  struct Case {
    ConditionalKind kind;
    const char *status, *trigger, *box;
  } cases[] = {{ConditionalKind::Stop, "1", "2", "该委托已经触发,不能修改！"},
               {ConditionalKind::Stop, "4", "1", "该委托状态已经『已撤』,不能修改！"},
               {ConditionalKind::Arbitrage, "1", "3", "该委托已经触发,不能取消！"},
               {ConditionalKind::Arbitrage, "3", "1", "该委托状态已经『部撤』,不能取消！"},
               {ConditionalKind::Stop, "1", "1", ""}};
  for (const Case& c : cases) {
    ListRows& rows = lists.Rows(c.kind);
    // The rows hold the status and trigger as display texts in fields 2 and 3, not as codes, so
    // the test builds them with the same text functions.
    rows.Lines = {FieldsRow({"20261218", "31", KeptOrderStatusText(c.status), KeptTriggerStatusText(c.trigger)})};
    rows.ItemIndex = 0;
    host.boxes.clear();
    // An empty box text marks the accepted case, where a row must come back. That case stands last
    // so that host.boxes is empty for the two checks after the loop.
    EXPECT_EQ(lists.ModifiableRow(c.kind).has_value(), *c.box == 0) << c.box;
    EXPECT_EQ(host.boxes, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
  }
  ListRows& rows = lists.Rows(ConditionalKind::Stop);
  rows.ItemIndex = -1;
  lists.ModifiableRow(ConditionalKind::Stop);
  rows.Lines.clear();
  lists.ModifiableRow(ConditionalKind::Stop);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"没有选择记录！", "没有记录！"}));
}

// A cancelled or finished row colours each unfocused cell, even one like cu2701 that has no colour
// of its own. In a running row the side and the open or close text choose the colour, with leading
// spaces ignored. No value means the cell keeps its normal colour.
TEST(ConditionalCellColor, TheRowStateOverridesTheSideAndTheFocusedCellKeepsItsOwn) {
  struct Case {
    const char *cell, *status;
    bool focused;
    std::optional<unsigned> color;
  } cases[] = {{"买入", "运行中", false, 0x008000u}, {" 卖出", "运行中", false, 0xFF0000u},
               {"开仓", "运行中", false, 0x008080u}, {" 平今仓", "运行中", false, 0x800000u},
               {" 平仓", "运行中", false, 0x800000u}, {"买入", "取消", false, 0x0000FFu},
               {"cu2701", "取消", false, 0x0000FFu}, {"买入", "结束", false, 0x000080u},
               {"买入", "取消", true, std::nullopt},  {"cu2701", "运行中", false, std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(ConditionalCellColor(G(c.cell), G(c.status), c.focused), c.color) << c.cell << " " << c.status;
}

TEST_F(ConditionalListsTest, DetailAsksTheOrderUnderItsDateAndSerialWithTheKindsCode) {
  testing::AgentDialogs dialogs;
  AgentGroups groups(ctx, dialogs);
  AgentTicket ticket(ctx, groups);
  // A lookup the batch page gave the ticket before stays in force for its own page.
  ticket.DetailKeyOf = [](TradeView page, const std::string&, std::string&, std::string& serial) {
    // The serial is written even when the lookup declines the page. The conditional pages below
    // must still send their own serial, so B1 must not reach their requests.
    serial = "B1";
    return page == TradeView::BatchOrders;
  };
  // Connecting comes after DetailKeyOf is set, because it has to keep the lookup already there and
  // add the conditional pages to it.
  ConnectOrderDetail(lists, ticket);
  struct Case {
    ConditionalKind kind;
    std::string code;
  } cases[] = {{ConditionalKind::Stop, "2"},
               {ConditionalKind::PriceSpring, "3"},
               {ConditionalKind::BusinSpring, "4"},
               {ConditionalKind::Arbitrage, "5"}};
  for (const Case& c : cases) {
    Pages(TradeView::Tickets, KindInfo(c.kind).page);
    // The second row is the selected one, and its padded serial must go out as plain 8 with that
    // row's date, not the current day.
    lists.Rows(c.kind).Lines = {"20261101|7|x|y|", "20261102| 8 |x|y|"};
    lists.Rows(c.kind).ItemIndex = 1;
    EXPECT_TRUE(lists.KeyDown(c.kind, ConditionalLists::kSpace));
    EXPECT_EQ(Sent().back(), std::make_pair(5430, std::string(kPrefix) + "20261102|8|" + c.code + "|"));
  }
  Pages(TradeView::Tickets, TradeView::BatchOrders);
  model.batchOrderRows.Lines = {"B1|"};
  model.batchOrderRows.ItemIndex = 0;
  EXPECT_TRUE(ticket.mnuCombineEntrustDetailClick());
  // The batch lookup sets just the serial, so the request keeps the date 20261218, and the code
  // for this page is 6.
  EXPECT_EQ(Sent().back(), std::make_pair(5430, std::string(kPrefix) + "20261218|B1|6|"));
}

}  // namespace
}  // namespace deltrex
