// The ticket's order list: query and paging bodies, cancels, the re-pricing dialog and the replace
// queue worked by the main timer under a fake clock; and pushed returns applied to the list and
// the closing ticket.
#include "onlinetrade/entrust/order_list.h"

#include "onlinetrade/entrust/returns_apply.h"
#include "onlinetrade/entrust/tests/back_end_fixture.h"

namespace deltrex {
namespace {

using testing::G;
// One second on the host's clock, which counts in days.
constexpr double kSecond = 1.0 / 86400;

struct ListHost : OrderListHost {
  bool ContractSteps(std::string_view code, double& minOpen, double& step) override {
    // Steps are known for cu2701 alone, the contract that the rows below carry.
    if (code != "cu2701") return false;
    minOpen = 1, step = 10;
    return true;
  }
  bool ShowModiPrice(ModiPriceDialog& d) override {
    // The amount is noted before the callback runs, so shown holds what the dialog was opened
    // with, whatever the test changes afterwards.
    shown.push_back(d.Amount);
    if (onShow) onShow(d);
    return ok;
  }
  std::vector<std::string> shown;
  std::function<void(ModiPriceDialog&)> onShow;
  // Setting this to false plays a dialog that the user dismisses.
  bool ok = true;
};

class OrderListTest : public testing::WithOrderList<testing::TicketTest, ListHost> {
 protected:
  OrderListTest() {
    // Later checks use positions in these lists, which differ from the leading codes: selling is
    // index 1, and closing today's position, code 4, is index 2.
    model.ticket.normal.side.Items = {G("1 买入"), G("2 卖出")};
    model.ticket.normal.openClose.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")};
  }
  // A row as the order answer lists it (GBK).
  static std::string Row(std::string_view no, std::string_view statusUtf8, int amount, int filled,
                         std::string_view client = "10001", std::string_view kindUtf8 = "基本订单") {
    // Hands ordered and filled are fields 6 and 7, the client is field 11. Field 13 is "0000" plus
    // the order number, as "00005" for order 5, and is what paging sends. The += is needed because
    // a std::string and a string_view cannot be joined with + in the usual standards.
    return FieldsRow({no, G(statusUtf8), "cu2701", G("买入"), G("开仓"), "72,000", std::to_string(amount),
                      std::to_string(filled), "1", "3", "A001", client, G("价格超限"), std::string("0000") += no,
                      "", "", G(kindUtf8)});
  }
  // A 5301 answer row: order number, status code and text, ordered and filled hands.
  static std::string AnswerRow(std::string_view no, std::string_view code, std::string_view statusUtf8, int amount,
                               int filled, std::string_view side = "1", std::string_view openClose = "1") {
    // Fields that are not set stay empty but still count, since the reader goes by position: hands
    // ordered and filled are 8 and 10, the status code and its text 13 and 14. Note that
    // open/close, field 5, comes before side, field 6, the reverse of the parameter order.
    std::vector<std::string> f(28);
    f[1] = no, f[2] = "3", f[3] = "A001", f[4] = "cu2701", f[5] = openClose, f[6] = side, f[7] = "72000";
    f[8] = std::to_string(amount), f[10] = std::to_string(filled), f[13] = code, f[14] = G(statusUtf8);
    f[16] = "10001", f[20] = "1", f[23] = "0000" + std::string(no), f[27] = "0";
    std::string r;
    for (const std::string& x : f) r += x + '|';
    // Each row ends with a line break, so several can be joined into one answer.
    return r + "\r\n";
  }
  SessionModel::List& Entrusts() { return model.ticket.orders.rows; }
  // Function numbers in the order sent, for tests that care about the sequence and not the bodies.
  std::vector<int> Functions() const {
    std::vector<int> out;
    for (const auto& [fn, body] : Sent()) out.push_back(fn);
    return out;
  }
  // Each step moves the clock by 0.2 s, so 35 ticks make 7 s. ReadyToSend is raised again after
  // every tick, so that a request sent in one does not hold back the next without a back end to
  // answer.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      host.now += 0.2 * kSecond;
      timer.Tick();
      op.ReadyToSend = true;
    }
  }

};

TEST_F(OrderListTest, QueryAndPagingBodiesFollowTheFilterAndTheLastRow) {
  struct Case {
    bool cancellable, paging;
    std::vector<std::string> rows;
    std::string body;
    // Cases that name no version run as the older back end.
    const char* version = "20050101";
  };
  const std::string head = "0||10001|123456||20261218|20261218|";
  // A "2006" back end gets the same filters, in the same letters.
  for (const Case& k : {Case{true, false, {}, head + "99999999|2|12567ABE|0.00|10001|123456|", "2006"},
                        Case{false, false, {}, head + "99999999|2|1234567ABCEF|0.00|10001|123456|", "2006"},
                        Case{true, false, {}, head + "99999999|2|12567ABE|0.00|10001|123456|"},
                        Case{false, false, {}, head + "99999999|2|1234567ABCEF|0.00|10001|123456|"},
                        Case{true, true, {Row("7", "已报", 1, 0), Row("5", "已成", 1, 1)},
                             head + "00005|2|12567ABE||10001|123456|"},
                        Case{false, true, {}, head + "99999999|2|1234567ABCEF||10001|123456|"}}) {
    op.ServerVersion = k.version;
    link.sent.clear();
    model.ticket.orders.cancellableOnly.Checked = k.cancellable;
    Entrusts().Rows = k.rows;
    // Two seconds between cases keep the paging limit from refusing the later ones.
    host.now += 2 * kSecond;
    if (k.paging) list.dxTreeListEntrustKeyDown(OrderList::Key::PageDown, true, {});
    else list.CheckBoxEntrustEnterClick();
    ASSERT_EQ(Sent().size(), 1u);
    // A page starts from field 13 of the last row, so rows 7 and 5 give 00005; with no rows it
    // falls back to the 99999999 of a fresh query. A page also leaves empty the field where a
    // fresh query has 0.00.
    EXPECT_EQ(Sent()[0], std::make_pair(5301, k.body));
    // Tag tells the two kinds of query apart: 10 after a page request, 0 after a fresh one.
    EXPECT_EQ(Entrusts().Tag, k.paging ? 10 : 0);
  }
  // A second page within the second is refused; Down elsewhere than on the last row pages nothing.
  link.sent.clear();
  // The last case above was a page request and the clock has not moved since, so this one comes
  // too soon.
  list.dxTreeListEntrustKeyDown(OrderList::Key::Down, true, {});
  list.dxTreeListEntrustKeyDown(OrderList::Key::Down, false, {});
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(host.boxes.back(), "你查询的频率太快了，请减慢按键速度！");
}

TEST_F(OrderListTest, CancelsSendOnlyForCancellableRowsAndOnlyWithTheTradingPassword) {
  Entrusts().Rows = {Row("11", "已成", 2, 2), Row("12", "部成", 5, 2), Row("13", "已撤", 1, 0)};
  host.answer = kAnswerYes;
  op.PasswordKind = 3;   // fund password: Delete does nothing at all
  list.dxTreeListEntrustKeyDown(OrderList::Key::Delete, false, {0, 1});
  EXPECT_TRUE(link.sent.empty());
  EXPECT_TRUE(host.boxes.empty());

  op.PasswordKind = 1;
  // The same keys and rows as before, now with the trading password: order 11 is filled and
  // refused, order 12 is partly filled and can still be cancelled.
  list.dxTreeListEntrustKeyDown(OrderList::Key::Delete, false, {0, 1});
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], std::make_pair(5203, std::string("0||10001|123456|12|")));
  // The question comes once, before the rows are worked through; the refusal of a single row
  // follows it.
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"真的要撤消所选的委托单吗？", "您选的一笔委托状态为[已成]时不可撤单！"}));
  ASSERT_EQ(LogLines().size(), 1u);
  // The log line keeps the price as the list shows it, thousands comma included, and the 5 hands
  // ordered, not the 3 still open.
  EXPECT_NE(LogLines()[0].find(G("|10001|A001|") + QuoteExchangeName("3") + G("|cu2701|撤单(开仓)|买入|投机|72,000|5|")),
            std::string::npos);

  // Cancel all with nothing cancellable says so and sends nothing.
  link.sent.clear();
  host.boxes.clear();
  Entrusts().Rows = {Row("11", "已成", 2, 2), Row("13", "已撤", 1, 0)};
  list.mnuEntrustDelAllClick();
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(host.boxes.back(), "当前无委托单可撤！");

  // The order query page's button: every cancellable row, only with the trading password.
  auto queryRow = [](std::string_view no, std::string_view statusUtf8) {
    // The query page has its own layout: the order number is field 2 and the status field 10, not
    // 0 and 1 as in the ticket's list.
    return FieldsRow({"1", "", no, "cu2701", "", "", "", "", "", "", G(statusUtf8)});
  };
  model.bank.query.orders.Rows = {queryRow("81", "已报"), queryRow("82", "已成"), queryRow("83", "撤废")};
  op.PasswordKind = 3;
  list.btnWidthdrwAllClick();
  EXPECT_TRUE(link.sent.empty());
  op.PasswordKind = 1;
  list.btnWidthdrwAllClick();
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(GetField(Sent()[0].second, 4), "81");
  // Order 83, whose cancel was rejected, counts as cancellable again, while the filled 82 is
  // skipped.
  EXPECT_EQ(GetField(Sent()[1].second, 4), "83");
}

TEST_F(OrderListTest, DoubleClickCancelsOwnOrdersOrAnAgentsWithTheClientsPassword) {
  host.answer = kAnswerYes;
  model.AgentClients = {"10002|" + G("张三") + "|pw2|"};
  Entrusts().Rows = {Row("21", "已报", 3, 0, "10002")};
  Entrusts().Selected = 0;
  list.dxTreeListEntrustDblClick();   // another client's order without the agent page
  EXPECT_TRUE(link.sent.empty());
  // With the agent page visible the same double click goes through, and the client's number and
  // password from AgentClients are added to the body.
  model.agent.page.Visible = true;
  list.FillTicketAfterCancel = true;
  list.dxTreeListEntrustDblClick();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], std::make_pair(5203, std::string("0||10001|123456|21|10002|pw2|")));
  // With FillTicketAfterCancel set, the cancelled order is copied into the ticket so that it can
  // be entered again: contract, side, open/close and its 3 hands.
  EXPECT_EQ(model.ticket.normal.code.Text, "cu2701");
  EXPECT_EQ(model.ticket.normal.side.ItemIndex, 0);
  EXPECT_EQ(model.ticket.normal.openClose.ItemIndex, 0);
  EXPECT_EQ(model.ticket.normal.amount.Text, "3");
  // The client's password goes out in the request, but must appear neither in the host's log nor
  // in the log lines.
  for (const std::string& l : host.logs) EXPECT_EQ(l.find("pw2"), std::string::npos);
  for (const std::string& l : LogLines()) EXPECT_EQ(l.find("pw2"), std::string::npos);
}

TEST_F(OrderListTest, RepricingOffersTheOpenHandsAndRefusesCombinations) {
  Entrusts().Rows = {Row("31", "部成", 10, 3), Row("32", "已报", 1, 0, "10001", "套利定单")};
  Entrusts().Selected = 0;
  listHost.ok = false;
  list.mnuEntrustModiPriceClick();
  // 10 ordered less 3 filled: the dialog offers the 7 hands still open.
  EXPECT_EQ(listHost.shown, std::vector<std::string>{"7"});
  EXPECT_EQ(Functions(), std::vector<int>{5200});   // the dialog's limits; a dismissed dialog cancels nothing
  EXPECT_TRUE(state.PendingList.empty());
  // The dialog must also be marked closed after a dismissal, not just after a confirmation.
  EXPECT_FALSE(model.IsDialogOpen(TradeDialog::ModifyPrice));

  Entrusts().Selected = 1;
  list.mnuEntrustModiPriceClick();
  EXPECT_EQ(host.boxes.back(), "不支持对套利组合合约的撤单改价!");
  Entrusts().Selected = -1;
  list.mnuEntrustModiPriceClick();
  EXPECT_EQ(host.boxes.back(), "没有选择委托纪录");
}

TEST_F(OrderListTest, TheDialogKeepsFixedPointPricesAndChecksInOrder) {
  struct Case {
    const char *amount, *price;
    // Limits are prices times 10000, so 40000000 and 20000000 stand for 4000 and 2000, and 1999
    // falls below the lower one. The tick is the price step times 100: 100 means 1 and 10 means
    // 0.1.
    std::int64_t up, down;
    int tick;
    const char* error;
  };
  for (const Case& k : {Case{"0", "3001", 40000000, 20000000, 100, "手数输入非法！"},
                        Case{"2", "x", 40000000, 20000000, 100, "价格输入非法！"},
                        Case{"2", "3001", -10000, -10000, 100, "价格大于涨停板！"},   // before the limits
                        Case{"2", "1999", 40000000, 20000000, 100, "价格小于跌停板！"},
                        Case{"2", "3001.5", 40000000, 20000000, 100, "该合约的最小价差为：1"},
                        Case{"2", "0.3", 40000000, 1000, 10, ""},   // 0.3 is three ticks of 0.1 exactly
                        Case{"2", "3001", 40000000, 20000000, 100, ""}}) {
    SCOPED_TRACE(k.price);
    ModiPriceDialog d;
    d.Amount = k.amount, d.Price = k.price, d.UpLimited = k.up, d.DownLimited = k.down, d.PriceTickX100 = k.tick;
    // The cases follow the order of the checks: hands, price text, upper limit, lower limit, price
    // step. The first failure is the one reported.
    EXPECT_EQ(d.ConfirmError(), k.error);
  }
  ModiPriceDialog d;
  d.Price = "0.1", d.PriceTickX100 = 10, d.Amount = "0", d.AmountStep = 2;
  // Two steps of 0.1 from 0.1 must read exactly 0.3; adding doubles would give
  // 0.30000000000000004.
  EXPECT_EQ(d.PriceArrow(true), "");
  EXPECT_EQ(d.PriceArrow(true), "");
  EXPECT_EQ(d.Price, "0.3");
  // Stepping down from 0 is refused and leaves the amount alone, so the next step up gives 0 + 2 =
  // 2.
  EXPECT_EQ(d.AmountArrow(false), "委托手数非法！");
  EXPECT_EQ(d.AmountArrow(true), "");
  EXPECT_EQ(d.Amount, "2");
}

TEST_F(OrderListTest, AReplacementWaitsForTheCancelAndLosesTheHandsFilledMeanwhile) {
  Entrusts().Rows = {Row("41", "已报", 10, 0)};
  Entrusts().Selected = 0;
  listHost.onShow = [&](ModiPriceDialog& d) {
    // The contract's answer arrives while the dialog is open, and ReadLimits then takes over its
    // limits and step. With a step of 10, 71995 is refused and 71980 accepted.
    Reply(ContractRow("1000", "10", "1", "72000", "76000", "68000", "3"));
    d.ReadLimits(model);
    d.Price = "71995";
    EXPECT_EQ(d.ConfirmError(), "该合约的最小价差为：10");
    d.Price = "71980";
    EXPECT_EQ(d.ConfirmError(), "");
  };
  list.mnuEntrustModiPriceClick();
  op.ReadyToSend = true;
  // The limits are asked for when the dialog opens, the cancel goes out after it is confirmed, and
  // no new order follows yet.
  EXPECT_EQ(Functions(), (std::vector<int>{5200, 5203}));
  ASSERT_EQ(state.PendingList.size(), 1u);
  EXPECT_EQ(GetField(state.PendingList[0], 8), "10");
  EXPECT_EQ(GetField(state.PendingList[0], 10), "0");

  // Ticks before any status: the job asks for its order and sends no replacement.
  Tick(3);
  std::vector<int> fns = Functions();
  EXPECT_EQ(std::count(fns.begin(), fns.end(), 5202), 0);
  ASSERT_EQ(fns.back(), 5301);
  // The timer's own order query is tied to no page of the window.
  EXPECT_TRUE(model.RequestPage == TradeView::None);
  // The back end: partly cancelled after 4 fills. Seen twice, the fills are taken off once.
  Reply(AnswerRow("41", "5", "部撤", 10, 4));
  Reply(AnswerRow("41", "5", "部撤", 10, 4));
  // 10 less the 4 filled gives 6. Taking the repeated answer off again would leave 2 and lose four
  // hands.
  EXPECT_EQ(GetField(state.PendingList[0], 8), "6");
  // The cancel is now confirmed, so the next tick sends the new order for the 6 hands left and
  // removes the job.
  Tick();
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Orders()[0].second, "6");
  EXPECT_TRUE(state.PendingList.empty());
}

TEST_F(OrderListTest, TheListRefilledUnderTheOpenDialogStillLogsTheRepricedOrder) {
  Entrusts().Rows = {Row("61", "已报", 10, 0)};
  Entrusts().Selected = 0;
  // The dialog's callback replaces the list, as an answer arriving meanwhile could. Index 0 is now
  // order 62, so the code must work from what it took of the row before the dialog opened.
  listHost.onShow = [&](ModiPriceDialog&) { Entrusts().Rows = {Row("62", "已报", 5, 0), Row("63", "已报", 4, 0)}; };
  list.mnuEntrustModiPriceClick();
  ASSERT_FALSE(LogLines().empty());
  // 10 hands belong to order 61; the row now in its place has 5.
  EXPECT_NE(LogLines().back().find("|72,000|10|"), std::string::npos);
  ASSERT_EQ(state.PendingList.size(), 1u);
  EXPECT_EQ(GetField(state.PendingList[0], 3), "61");
}

TEST_F(OrderListTest, AnUnconfirmedCancelTimesOutWithoutAReplacement) {
  Entrusts().Rows = {Row("51", "部成", 10, 3)};
  Entrusts().Selected = 0;
  list.mnuEntrustModiPriceClick();
  ASSERT_EQ(state.PendingList.size(), 1u);
  EXPECT_EQ(GetField(state.PendingList[0], 8), "7");
  // Still partly filled, never cancelled: after 6 s the job is dropped.
  Tick();
  Reply(AnswerRow("51", "7", "部成", 10, 3));
  // 35 ticks are 7 s, past the 6 s limit. The job must go without a new order, since the old one
  // may still be filled.
  Tick(35);
  EXPECT_TRUE(state.PendingList.empty());
  EXPECT_EQ(host.boxes.back(),
            "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！");
  EXPECT_TRUE(Orders().empty());

  // Re-priced with 3 of 10 filled: 7 queued; one more fill before the cancel takes one off.
  list.mnuEntrustModiPriceClick();
  Tick();
  Reply(AnswerRow("51", "5", "部撤", 10, 4));
  ASSERT_EQ(state.PendingList.size(), 1u);
  // The job already allowed for 3 fills, so only the fourth is taken off: 7 - 1 = 6. Subtracting
  // all 4 would give 3.
  EXPECT_EQ(GetField(state.PendingList[0], 8), "6");
}

// --- Returns -------------------------------------------------------------------------------

// A type '3' record: order number, exchange, fill number, side, open/close, price, hands,
// cancelled hands, status.
std::string Record(std::string_view no, std::string_view exchUtf8, std::string_view fillNo, std::string_view sideUtf8,
                   std::string_view ocUtf8, std::string_view price, std::string_view hands, std::string_view cancelled,
                   std::string_view status) {
  // Positions matter here too: the fill number is field 3, the cancelled hands field 15 and the
  // status field 20, the last. The fields between stay empty.
  std::vector<std::string> f(21);
  f[0] = no, f[1] = "20261218", f[2] = G(exchUtf8), f[3] = fillNo, f[4] = "cu2701", f[5] = G(sideUtf8);
  f[6] = G(ocUtf8), f[7] = price, f[8] = hands, f[9] = "10:01:02", f[10] = "10001", f[11] = "00000077";
  f[15] = cancelled, f[20] = status;
  std::string r;
  // Commas go between the fields, with none at the end, unlike the list rows, which end each field
  // with '|'.
  for (std::size_t i = 0; i < f.size(); ++i) r += (i ? "," : "") + f[i];
  return r;
}

TEST_F(OrderListTest, ReturnTextsByStatusGroup) {
  struct Case {
    const char* status;
    std::string text;
  };
  for (const Case& k : {
           Case{"2", "委托号：[9] 下单成功：[主场单号：00000077]"},
           Case{"7", "委托号：[9] 回报[ 资金帐号：10001,cu2701,买入,开仓, 成交价格：72140.50, 数量：2, "
                     "主场单号：00000077,10:01:02, 成交编号：F1]"},
           Case{"8", "委托号：[9] 回报[ 资金帐号：10001,cu2701,买入,开仓, 成交价格：72140.50, 数量：2, "
                     "主场单号：00000077,10:01:02, 成交编号：F1]"},
           Case{"3", "委托号：[9] 撤单成功：[撤单数量：3][主场单号:00000077]"},
           Case{"6", "委托号：[9] 撤单成功：[撤单数量：3][主场单号:00000077]"},
           Case{"D", "委托号：[9] 撤单废单：[主场单号：00000077]"},
           Case{"9", "委托号：[9] 下单废单：[主场单号：00000077]"},
           Case{"1", ""},
       }) {
    SCOPED_TRACE(k.status);
    // The inputs also test the formatting: price 72140.5 is shown as 72140.50, and 2.6 cancelled
    // hands as 3.
    std::string r = Record("9", "上海交易所", "F1", "买入", "开仓", "72140.5", "2", "2.6", k.status);
    EXPECT_EQ(plat::GbkToUtf8(ReturnDisplayText(r)), k.text);
  }
  // A blank record gives no text and leaves no status behind.
  EXPECT_EQ(apply.ProcessRealBackRecord("  ", true), "");
  EXPECT_EQ(apply.LastStatus(), '\0');
}

TEST_F(OrderListTest, AFillCountsOnceAndNeverPassesTheOrderedHands) {
  Entrusts().Rows = {Row("61", "部成", 5, 4)};
  std::string r = Record("61", "大连交易所", "F9", "买入", "开仓", "72000", "3", "0", "8");
  apply.ProcessRealBackRecord(r, true);
  // 4 filled plus 3 more would be 7, so the count stops at the 5 hands ordered.
  EXPECT_EQ(GetField(Entrusts().Rows[0], entrust_row::BusinAmount), "5");
  EXPECT_EQ(GetField(Entrusts().Rows[0], entrust_row::Status), OrderStatusText('8', "2006"));
  EXPECT_TRUE(host.Called("queryTodayEntrust"));

  Entrusts().Rows = {Row("62", "部成", 9, 1)};
  std::string once = Record("62", "大连交易所", "F10", "买入", "开仓", "72000", "2", "0", "7");
  apply.ProcessRealBackRecord(once, true);
  apply.ProcessRealBackRecord(once, true);
  // 1 + 2 = 3; counting the repeated fill F10 again would give 5.
  EXPECT_EQ(GetField(Entrusts().Rows[0], entrust_row::BusinAmount), "3");

  // A return ahead of its row: the flag is set, and the saved return applies once the row shows.
  std::string early = Record("63", "大连交易所", "F11", "买入", "开仓", "72000", "2", "0", "7");
  // Order 63 is not listed yet, so the return is saved and PendingRowUpdate tells that a row still
  // has to be updated.
  apply.ProcessRealBackRecord(early, true);
  EXPECT_TRUE(model.PendingRowUpdate);
  Entrusts().Rows.push_back(Row("63", "正报", 4, 0));
  apply.UpdateEntrustRow(ReturnsApply::kNormalPage);
  EXPECT_EQ(GetField(Entrusts().Rows[1], entrust_row::BusinAmount), "2");
  // The saved return is used up by the first call: a second one leaves the count at 2 and does not
  // make it 4.
  apply.UpdateEntrustRow(ReturnsApply::kNormalPage);
  EXPECT_EQ(GetField(Entrusts().Rows[1], entrust_row::BusinAmount), "2");
}

TEST_F(OrderListTest, AgentRowsTakeFilledHandsByStatus) {
  struct Case {
    char status;
    const char* hands;
    bool applied;
    const char* filled;
  };
  // The row starts with 2 of 5 hands filled. Statuses 7 and 8 add the hands, 2+3 = 5 and 2+1 = 3;
  // status 2 puts the count to 0 whatever hands are passed; status 5 ends at 2; status 9 is not
  // applied and leaves the row alone.
  for (const Case& k : {Case{'7', "3", true, "5"}, Case{'8', "1", true, "3"}, Case{'2', "4", true, "0"},
                        Case{'5', "2", true, "2"}, Case{'9', "1", false, "2"}}) {
    SCOPED_TRACE(k.status);
    auto& rows = model.agent.orders.list.Rows;
    rows = {FieldsRow({"B7", G("部成"), "cu2701", G("买入"), G("开仓"), "72000", "5", "2"})};
    EXPECT_EQ(apply.UpdateEntrustRow("B7", k.hands, ReturnsApply::kAgentPage, k.status), k.applied);
    EXPECT_EQ(GetField(rows[0], 7), k.filled);
    if (k.applied) EXPECT_EQ(GetField(rows[0], 1), OrderStatusText(k.status, "2006"));
  }
}

TEST_F(OrderListTest, TheClosingTicketFillsOnlyOnceTheBackEndShowsTheFill) {
  apply.PrefillCloseOption = true;
  // The return alone must not fill the ticket, even though it reports the order as filled; it
  // waits for an order query.
  apply.ProcessRealBackRecord(Record("71", "上海交易所", "F1", "买入", "开仓", "72140.5", "2.00", "0", "8"), false);
  EXPECT_EQ(model.ticket.normal.amount.Text, "");
  // A forged fill: the back end's row of that order shows nothing filled, then another order.
  apply.ProcessRealBackRecord(Record("72", "上海交易所", "F2", "买入", "开仓", "1", "50", "0", "8"), false);
  list.QueryTodayEntrust();
  // Order 71 is missing from this answer and so goes on waiting. Order 72 is listed with nothing
  // filled, and the filled 73 has no return waiting, so neither fills the ticket.
  Reply(AnswerRow("72", "2", "已报", 50, 0) + AnswerRow("73", "8", "已成", 2, 2));
  EXPECT_EQ(model.ticket.normal.amount.Text, "");

  list.QueryTodayEntrust();
  Reply(AnswerRow("71", "8", "已成", 2, 2) + AnswerRow("72", "2", "已报", 50, 0, "2"));
  EXPECT_EQ(model.ticket.normal.code.Text, "cu2701");
  // The buy to open turns into a sell, index 1, that closes today's position, index 2.
  EXPECT_EQ(model.ticket.normal.side.ItemIndex, 1);
  EXPECT_EQ(model.ticket.normal.openClose.ItemIndex, 2);
  EXPECT_EQ(model.ticket.normal.amount.Text, "2");
  // The price is that of the return, 72140.5, not the 72000 in the answer row. The hands, sent as
  // "2.00", are shown as a whole number.
  EXPECT_EQ(model.ticket.normal.price.Text, "72140.5");
  EXPECT_EQ(model.ticket.normal.price.Color, TextColor::Green);
  // Nothing is left waiting: 71 has been used and 72 dropped, so a later query cannot fill the
  // ticket from them.
  EXPECT_EQ(apply.WaitingPrefills(), 0u);
}

}  // namespace
}  // namespace deltrex
