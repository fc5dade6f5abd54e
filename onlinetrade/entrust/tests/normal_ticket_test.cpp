// The normal ticket: its checks and bodies, the composite kinds, the order log lines and the
// answers that fill it, over a fake link.
#include "onlinetrade/entrust/tests/ticket_fixture.h"
#include "platform/profile.h"

namespace deltrex {
namespace {

using testing::G;
using testing::TicketTest;

// Sets the contract's exchange as the code answer does and lets the ticket rebuild its lists.
void Exchange(TROperator& op, NormalTicket& t, std::string_view exch) {
  op.CurrentExchType = std::string(exch);
  t.ComboBoxNormalEntrustCodeEnter(ticket::Code);
}

// The tags hold the tick in hundredths, so 0.2 gives 20 and 10 gives 1000, and the hand step as it
// is. The code is sent as typed; its case is put right when the answer arrives, upper case for
// exchanges 1 and 4 and lower case for 2.
TEST_F(TicketTest, LeavingTheCodeChecksItAndTheAnswerFillsTheTicket) {
  struct Case {
    const char *exch, *typed, *shown, *tick;
    int tag;
  };
  for (const Case& k : {Case{"1", "sr701", "SR701", "1", 100}, Case{"2", "M2701", "m2701", "0.2", 20},
                        Case{"3", "cu2701", "cu2701", "10", 1000}, Case{"4", "if2701", "IF2701", "0.2", 20}}) {
    SCOPED_TRACE(k.exch);
    link.sent.clear();
    model.ticket.normal.code.Text = k.typed;
    bool ok = true;
    ticket.ValidateNormalEntrustCode(ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], std::make_pair(5200, "0||10001|123456|" + std::string(k.typed) + "|"));
    op.ReadyToSend = true;
    Reply(ContractRow("1234567.891", k.tick, "2", "3550.0", "3700", "3400", k.exch));
    // Two decimals and thousands separators, so 1234567.891 loses its last digit.
    EXPECT_EQ(model.agent.orderPageAvailable.Text, "1,234,567.89");
    EXPECT_EQ(model.ticket.normal.upLimit.Text, "3700");
    EXPECT_EQ(model.ticket.normal.downLimit.Text, "3400");
    EXPECT_EQ(model.ticket.normal.bar.limits.Text, "3400~3700");
    EXPECT_EQ(model.ticket.normal.priceSpin.Tag, k.tag);
    EXPECT_EQ(model.ticket.normal.amountSpin.Tag, 2);
    EXPECT_EQ(model.ticket.normal.code.Text, k.shown);
    EXPECT_EQ(op.CurrentExchType, k.exch);
  }
  // An empty code is refused without a request.
  link.sent.clear();
  model.ticket.normal.code.Text = "  ";
  bool ok = true;
  ticket.ValidateNormalEntrustCode(ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(host.boxes.back(), "合约代码输入非法不能为空！");
}

// The maximums belong to the contract checked before, so they go when the request is sent and not
// when an answer arrives.
TEST_F(TicketTest, ACodeCheckEmptiesTheMaximumsOfBothTickets) {
  model.agent.ticket.maxHands.Text = "9";
  model.ticket.normal.bar.maxAmount.Text = "9";
  model.ticket.normal.code.Text = "cu2701";
  bool ok = true;
  ticket.ValidateNormalEntrustCode(ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(model.agent.ticket.maxHands.Text.empty());
  EXPECT_TRUE(model.ticket.normal.bar.maxAmount.Text.empty());
}

// The late reply is picked with the 2 at the end, the request before the last. An ignored answer
// does not use up the request: after the switch back to the normal page, an answer to the same
// request fills the ticket.
TEST_F(TicketTest, ACheckAnswerFillsOnlyTheTicketWhoseRequestItAnswers) {
  model.ticket.normal.code.Text = "cu2701";
  bool ok = true;
  ticket.ValidateNormalEntrustCode(ok);
  op.ReadyToSend = true;
  model.ticket.normal.code.Text = "al2701";
  ticket.ValidateNormalEntrustCode(ok);
  ASSERT_EQ(link.sent.size(), 2u);
  // The first request's answer arrives late: it belongs to no ticket any more.
  Reply(ContractRow("100", "5", "1", "3550", "3700", "3400", "3"), '0', {}, 2);
  EXPECT_EQ(model.ticket.normal.upLimit.Text, "");
  // The same answer for the agent page, after a fast page switch, does not fill that page either.
  Pages(TradeView::Tickets, TradeView::AgentTicket);
  Reply(ContractRow("100", "5", "1", "3550", "3700", "3400", "3"));
  EXPECT_EQ(model.agent.ticket.upLimit.Text, "");
  Pages(TradeView::Tickets, TradeView::NormalTicket);
  Reply(ContractRow("100", "5", "1", "16000", "16500", "15500", "3"));
  EXPECT_EQ(model.ticket.normal.upLimit.Text, "16500");
  // A price answer of an older request leaves the maximum alone.
  std::string old = link.sent[0].substr(68, 4);
  testing::AnswersTest::Answer(5201, "9|\r\n");
  ReplyWith(5201, old, "9|\r\n");
  EXPECT_EQ(model.ticket.normal.maxAmount.Text, "");
}

TEST_F(TicketTest, AnOrderSendsFifteenFieldsAndLogsItsRecordBehindTheOwner) {
  Exchange(op, ticket, "3");
  Fill("cu2701", 0, "1", "2", "16010");
  model.agent.orderPageAccount.Text = "A3";
  model.ticket.normal.hedge.Checked = true;
  ticket.BtnNormalEntrustClick();
  ASSERT_EQ(Sent().size(), 1u);
  // The body has no bar at its end, so 14 bars make 15 fields. Side index 0 and open go out as 1
  // and 1, and the price is field 9, counted from 0.
  EXPECT_EQ(Sent()[0], std::make_pair(5202, std::string("0||10001|123456|||cu2701|1|1|16010|2|0|0|2|1")));
  EXPECT_EQ(SplitFields(Sent()[0].second).size(), 15u);
  EXPECT_FALSE(state.CanPlaceNormalOrder);
  EXPECT_TRUE(model.OrderJustSent);
  // A second click while the button is disabled sends nothing.
  op.ReadyToSend = true;
  ticket.BtnNormalEntrustClick();
  EXPECT_EQ(link.sent.size(), 1u);

  std::vector<std::string> shown;
  // Collects the texts as they are shown, so the last one proves that the code check sent after
  // the order did not cover the success message.
  model.OnStatus = [&](const TRDisplay& d) { shown.push_back(d.Text); };
  Reply("12345|\r\n");
  // The success shows, and the ticket's code check that goes out after it leaves it readable.
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown.back(), "委托发送成功,委托号：12345");
  EXPECT_TRUE(host.Called("queryTodayEntrust"));
  EXPECT_TRUE(state.CanPlaceNormalOrder);
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  // The first record of a new file stands behind the owner and the characters #13#10, which are
  // plain text and no line break; LogLines therefore returns both as one line.
  EXPECT_EQ(lines[0], "10001#13#10" "2026-12-18 12:00:00|10001|A3|" + G("上海") + "|cu2701|" + G("开仓") + "|" +
                          G("买入") + "|" + G("套保") + "|16010|2|");
  EXPECT_EQ(lines[1].find("2026-12-18 12:00:00|"), 0u);
  EXPECT_NE(lines[1].find(G("委托发送成功,委托号：12345")), std::string::npos);
  // The ticket asks for its code again and the answer is its own.
  EXPECT_EQ(Sent().back().first, 5200);
  Reply(ContractRow("100", "5", "1", "16000", "16500", "15500", "3"));
  EXPECT_EQ(model.ticket.normal.upLimit.Text, "16500");
}

// A side of -1 means none is chosen, and a null sentPrice means nothing may be sent. The first row
// leaves amount, price and side empty as well and still gets the statement's message, so that
// check comes before theirs. An empty or zero price is a market order: 上海 refuses it, exchange 4
// gets 0, and with ShdlShijiaOn a buy goes out at the upper limit and a sell at the lower one.
TEST_F(TicketTest, TheOrderButtonRefusesInItsOrder) {
  struct Case {
    const char* what;
    const char *bill, *openClose, *amount, *price, *exch;
    int side;
    bool limitOption;
    const char *box, *status, *sentPrice;
  };
  const Case cases[] = {
      {"unconfirmed statement refuses an open first", "1", "1", "", "", "3", -1, false,
       "您的最后一次帐单没有确认，只能平仓，不能开仓！", "", nullptr},
      {"unconfirmed statement lets a close go", "1", "2", "1", "16000", "3", 0, false, "", "", "16000"},
      {"empty amount", "0", "1", " ", "1", "3", 0, false, "", "请输入委托手数！", nullptr},
      {"no side", "0", "1", "1", "1", "3", -1, false, "", "请选择买卖方向！", nullptr},
      {"amount not whole", "0", "1", "1.5", "1", "3", 0, false, "", "委托手数输入非法！", nullptr},
      {"amount zero", "0", "1", "0", "1", "3", 0, false, "", "委托手数不能小于等于零！", nullptr},
      {"price no number", "0", "1", "1", "1x", "3", 0, false, "价格输入非法", "", nullptr},
      {"negative price", "0", "1", "1", "-1", "3", 0, false, "", "委托价格不能小于零！", nullptr},
      {"market price on 上海", "0", "1", "1", "", "3", 0, false, "当前合约不允许市价委托！", "", nullptr},
      {"zero price on 上海", "0", "1", "1", "0", "3", 1, false, "当前合约不允许市价委托！", "", nullptr},
      {"limit option buys at limit-up", "0", "1", "1", "", "3", 0, true, "", "", "16500"},
      {"limit option sells at limit-down", "0", "1", "1", "0", "2", 1, true, "", "", "15500"},
      {"market price elsewhere goes as 0", "0", "1", "1", "", "4", 0, false, "", "", "0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    link.sent.clear();
    host.boxes.clear();
    model.statusHint.Text.clear();
    // A row that sends clears this flag and would block the next one.
    state.CanPlaceNormalOrder = true;
    op.ReadyToSend = true;
    op.BillConfirmFlag = k.bill;
    ticket.Options.ShdlShijiaOn = k.limitOption;
    Exchange(op, ticket, k.exch);
    Fill("cu2701", k.side, k.openClose, k.amount, k.price);
    // The blank at the end must not reach the order, where 16500 is expected.
    model.ticket.normal.upLimit.Text = "16500 ";
    model.ticket.normal.downLimit.Text = "15500";
    ticket.BtnNormalEntrustClick();
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes.back(), std::string(k.box));
    // A sent order leaves the waiting text in the status line; it does not count as a refusal.
    EXPECT_EQ(model.statusHint.Text.find("正在等待") == 0 ? "" : model.statusHint.Text, std::string(k.status));
    if (k.sentPrice) {
      ASSERT_EQ(Sent().size(), 1u);
      EXPECT_EQ(GetField(Sent()[0].second, 9), k.sentPrice);
    } else {
      EXPECT_TRUE(link.sent.empty());
    }
  }
}

// A buy closes the sold position, here 20 hands. Of the 10 hands wanted, those opened today go
// first under code 4 and the rest under 2: 4 of today give 4 and 6, none gives a single order for
// 10, and 12 cover the whole amount. The bought row with its 3 of today is there to be ignored.
TEST_F(TicketTest, CloseAndCloseTodaySplitsByTodaysHands) {
  ticket.Options.ShowDropTodayDrop = true;
  struct Case {
    int today;
    std::vector<std::pair<std::string, std::string>> orders;
  };
  for (const Case& k : {Case{4, {{"4", "4"}, {"2", "6"}}}, Case{0, {{"2", "10"}}}, Case{12, {{"4", "10"}}}}) {
    SCOPED_TRACE(k.today);
    link.sent.clear();
    op.ReadyToSend = true;
    state.CanPlaceNormalOrder = true;
    model.ticket.orders.holdings.Rows = {HoldRow("cu2701", "买", 3, 30, "3"), HoldRow("cu2701", "卖", k.today, 20, "3")};
    Exchange(op, ticket, "3");
    Fill("cu2701", 0, "6", "10", "16000");
    ticket.BtnNormalEntrustClick();
    EXPECT_EQ(Orders(), k.orders);
  }
  std::vector<std::string> lines = LogLines();
  // Two orders from the first case and one from each of the others.
  ASSERT_EQ(lines.size(), 4u);
  // Code "6" records carry the wire code in the open/close field.
  EXPECT_NE(lines[0].find("|cu2701|4|" + G("买入") + "|" + G("投机") + "|16000|4|"), std::string::npos);
  EXPECT_NE(lines[3].find("|cu2701|4|" + G("买入") + "|" + G("投机") + "|16000|10|"), std::string::npos);

  // Too few hands, or no opposite position, sends nothing.
  for (int hands : {21, 31}) {
    link.sent.clear();
    state.CanPlaceNormalOrder = true;
    model.ticket.orders.holdings.Rows = {HoldRow("cu2701", "卖", 0, 20, "3")};
    // 21 hands bought exceed the 20 sold ones; 31 hands sold find no bought position.
    Fill("cu2701", hands == 21 ? 0 : 1, "6", std::to_string(hands), "16000");
    ticket.BtnNormalEntrustClick();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(host.boxes.back(), "可用持仓不足！");
    EXPECT_TRUE(state.CanPlaceNormalOrder);
  }
}

// The close is sent alone while the open waits. A refusal drops the waiting open, so that no new
// position starts while the old one is still there; an acceptance sends it with the same 5 hands.
TEST_F(TicketTest, AReverseOpenSendsItsOpeningOrderOnlyAfterTheCloseWasAccepted) {
  ticket.Options.ShowDropOpen = true;
  for (char answer : {'1', '0'}) {
    SCOPED_TRACE(answer);
    link.sent.clear();
    op.ReadyToSend = true;
    state.CanPlaceNormalOrder = true;
    // The side reads 卖出 here and 卖 in the split test; both count as sold.
    model.ticket.orders.holdings.Rows = {HoldRow("m2701", "卖出", 0, 8, "2")};
    Exchange(op, ticket, "2");
    Fill("m2701", 0, "5", "5", "3100");
    ticket.BtnNormalEntrustClick();
    ASSERT_EQ(Orders(), (std::vector<std::pair<std::string, std::string>>{{"2", "5"}}));
    EXPECT_TRUE(ticket.OpeningOrderWaiting());
    Reply(answer == '0' ? "501|\r\n" : "", answer, "可用持仓不足");
    if (answer == '1') {
      EXPECT_EQ(Orders().size(), 1u);
      EXPECT_FALSE(ticket.OpeningOrderWaiting());
    } else {
      EXPECT_EQ(Orders(), (std::vector<std::pair<std::string, std::string>>{{"2", "5"}, {"1", "5"}}));
    }
  }
  // Records: close, its failure, close, its success, the open; reverse-open records end "||".
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  // Unlike the records of code 6, these name the open and close in words.
  EXPECT_NE(lines[0].find("|m2701|" + G("平仓") + "|" + G("买入") + "|" + G("投机") + "|3100|5||"), std::string::npos);
  EXPECT_NE(lines[4].find("|m2701|" + G("开仓") + "|" + G("买入") + "|" + G("投机") + "|3100|5||"), std::string::npos);
}

// The record depends on a successful send, so a dead link leaves no log file at all, and the
// button stays usable for another try.
TEST_F(TicketTest, ARefusedSendWritesNoLogAndShowsWhy) {
  link.connected = false;
  Exchange(op, ticket, "2");
  Fill("m2701", 0, "1", "1", "3100");
  ticket.BtnNormalEntrustClick();
  EXPECT_EQ(model.statusHint.Text, "服务器忙或者与Internet连接断开！");
  EXPECT_FALSE(plat::FileExists(OrderLogPath(dir.path(), 10001, 20261218)));
  EXPECT_TRUE(state.CanPlaceNormalOrder);
}

TEST_F(TicketTest, TheOpenCloseListFollowsTheExchange) {
  ticket.Options.ShowDropOpen = true;
  ticket.Options.ShowDropTodayDrop = true;
  Exchange(op, ticket, "3");
  SessionModel::Control& hd = model.ticket.normal.openClose;
  EXPECT_EQ(hd.Items, (std::vector<std::string>{G("1 开仓"), G("2 平仓"), G("4 平今仓"), G("5 反向开仓"),
                                                G("6 平仓+平今")}));
  struct Case {
    int before;
    const char* exch;
    std::size_t size;
    int after;
  };
  // Away from 上海 the two close-today entries fall out and three remain. Index 4 no longer exists
  // then and becomes 0; 1, 2 and -1 are kept.
  for (const Case& k : {Case{4, "1", 3, 0}, Case{1, "2", 3, 1}, Case{-1, "4", 3, -1}, Case{2, "9", 3, 2}}) {
    SCOPED_TRACE(k.exch);
    hd.ItemIndex = k.before;
    Exchange(op, ticket, k.exch);
    EXPECT_EQ(hd.Items.size(), k.size);
    EXPECT_EQ(hd.ItemIndex, k.after);
  }
  ticket.Options.ShowDropOpen = false;
  Exchange(op, ticket, "1");
  // ShowDropTodayDrop is still on but adds nothing for exchange 1.
  EXPECT_EQ(hd.Items.size(), 2u);
}

// A limit of empty text, 0 or 0.0001 counts as not set, so 99999 passes. Real limits are
// inclusive: 3400 passes and 3399 does not. An accepted price goes on as a 5201 request; a refused
// one sends nothing and clears ok.
TEST_F(TicketTest, ThePriceCheckKeepsToTheLimits) {
  struct Case {
    const char *down, *up, *price;
    const char* box;   // empty: accepted and 5201 sent
  };
  const Case cases[] = {
      {"", "", "99999", ""},
      {"0", "0", "99999", ""},
      {"0.0001", "0.0001", "5", ""},
      {"3400", "3700", "3400", ""},
      {"3400", "3700", "3399", "委托价小于跌停价:3400"},
      {"3400", "3700", "3701", "委托价高于涨停价:3700"},
      {"3400", "3700", "abc", "委托价输入非法！"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.price);
    link.sent.clear();
    host.boxes.clear();
    op.ReadyToSend = true;
    Exchange(op, ticket, "2");
    Fill("m2701", 1, "2", "3", k.price);
    model.ticket.normal.downLimit.Text = k.down;
    model.ticket.normal.upLimit.Text = k.up;
    bool ok = true;
    ticket.CheckNormalEntrustPrice(NormalTicket::PriceSender::OtherField, ok);
    EXPECT_EQ(ok, *k.box == 0);
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes.back(), std::string(k.box));
    if (*k.box == 0) {
      ASSERT_EQ(Sent().size(), 1u);
      EXPECT_EQ(Sent()[0], std::make_pair(5201, "0||10001|123456|2|m2701|2|2|" + std::string(k.price) + "|1|"));
    } else {
      EXPECT_TRUE(link.sent.empty());
    }
  }
  // The composite kinds have no price check of the back end.
  link.sent.clear();
  ticket.Options.ShowDropOpen = true;
  Exchange(op, ticket, "2");
  Fill("m2701", 1, "5", "3", "3500");
  bool ok = true;
  ticket.CheckNormalEntrustPrice(NormalTicket::PriceSender::OtherField, ok);
  EXPECT_TRUE(link.sent.empty());
}

// The price tag of 20 is a tick of 0.2. An empty price steps up to 0.4, two ticks, while an empty
// amount steps up to 2, one hand step. Stepping down does not go below 0: 0.1 ends at 0, 0.01 is
// left as it is, and 1 hand less 2 stays 1. The price x and the amount 1.5 are left in the field
// and reported; -3 hands stay without a message.
TEST_F(TicketTest, StepButtonsMoveByTickAndHandStep) {
  model.ticket.normal.priceSpin.Tag = 20;
  model.ticket.normal.amountSpin.Tag = 2;
  struct Case {
    bool price, up;
    const char *before, *after, *box;
  };
  const Case cases[] = {
      {true, true, "", "0.4", ""},          {true, true, "3100", "3100.2", ""},
      {true, false, "3100", "3099.8", ""},  {true, false, "0.01", "0.01", ""},
      {true, false, "0.1", "0", ""},        {true, true, "x", "x", "委托价输入非法！1"},
      {false, true, "", "2", ""},           {false, false, "5", "3", ""},
      {false, false, "1", "1", ""},         {false, false, "3", "1", ""},
      {false, true, "-3", "-3", ""},        {false, true, "1.5", "1.5", "委托价手数非法！"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    host.boxes.clear();
    std::string& field = model.ticket[k.price ? ticket::Price : ticket::Amount].Text;
    field = k.before;
    if (k.price) ticket.UpDownPriceClick(k.up);
    else ticket.UpDownAmountClick(k.up);
    EXPECT_EQ(field, k.after);
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes.back(), std::string(k.box));
  }
}

}  // namespace
}  // namespace deltrex

namespace deltrex {
namespace {

TEST_F(TicketTest, OptionBoxesWriteTheirKeysAtOnce) {
  const std::string ini = dir.path() + "10001/HalvixNormal.ini";
  struct Case {
    void (NormalTicket::*click)(bool);
    const char* key;
  };
  for (const Case& k : {Case{&NormalTicket::chkShowDefauBuySalClick, "showDefaultBS"},
                        Case{&NormalTicket::chkShdlshijiaClick, "bShdlshijia"},
                        Case{&NormalTicket::chkAutoorderToHoldClick, "bAutoOrderToHold"},
                        Case{&NormalTicket::chkNotClearlastOrderDataClick, "bNotClearLastOrderData"}}) {
    SCOPED_TRACE(k.key);
    for (bool on : {true, false}) {
      (ticket.*k.click)(on);
      // The ? tells a key that was not written from one written as 0.
      EXPECT_EQ(plat::IniGetString(ini, "configs", k.key, "?"), on ? "1" : "0");
    }
  }
  // The order answers read the two that change how the ticket is cleared.
  ticket.chkNotClearlastOrderDataClick(true);
  // The loop left both options off, so the true values below come from these two clicks.
  ticket.chkShowDefauBuySalClick(true);
  EXPECT_TRUE(model.KeepLastOrderData);
  EXPECT_TRUE(model.DefaultSideOption);
}

}  // namespace
}  // namespace deltrex
