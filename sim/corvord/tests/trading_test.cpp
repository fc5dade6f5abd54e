// The trade link's work: the post-login query chain, orders through their
// states with fill, position and funds pushes, cancels, parked orders,
// password change, settlement and bank transfers; and the quote link.
#include "fixture.h"

namespace corvord_test {
namespace {

using sim::ToGbk;

Package Order(uint16_t protocol, char direct, char offset, double price, int vol, const char* code = "cu2701") {
  Package o = Request(2, protocol, kPersonal);
  o.Text(8, kPersonal).Char(10, '3').Text(18, code).Char(28, offset).Char(29, direct).Char(27, '1').Char(81, '1');
  o.Float(30, price).Char(36, '3').Int(37, vol).Int(24, protocol == 0x2002 ? 1 : 0).Int(19, 99).Char(21, '1');
  o.Text(46, "00000001").Text(61, "127.0.0.1 001122334455");
  return o;
}

std::string Status(const std::optional<Package>& p) { return p ? p->Str(40) : "none"; }

TEST_F(BackEnd, TheInitialisationChainGetsEveryReply) {
  server_->AddMessage({1, '1', "公告", "欢迎", "", ""});
  server_->AddMessage({2, '4', "私信", "您好", kPersonal, ""});
  auto c = LoggedIn();
  struct Step {
    uint16_t group, protocol;
    size_t count;  // packages of the reply; 1 with Chain '2' for an empty one
    char last_chain;
  } steps[] = {
      {3, 0x0017, 0, '0'},  // statement, in pieces
      {1, 0x0004, 1, '0'},  // customer
      {3, 0x0004, 10, '0'}, // commodities
      {3, 0x0005, 20, '0'}, // contracts
      {3, 0x0008, 4, '0'},  // combinations
      {1, 0x0029, 20, '0'}, // contract parameters
      {2, 0x0011, 1, '2'},  // orders: none yet
      {2, 0x0020, 1, '2'},  // fills
      {2, 0x0025, 1, '2'},  // closes
      {2, 0x0023, 1, '2'},  // positions
      {2, 0x0024, 1, '2'},  // combination positions
      {1, 0x0021, 1, '0'},  // funds
      {3, 0x0001, 5, '0'},  // exchange states
      {3, 0x0015, 1, '0'},  // bulletins
      {3, 0x0016, 1, '0'},  // private messages
      {3, 0x0030, 20, '0'}, // point values
  };
  for (const auto& s : steps) {
    Package q = Request(s.group, s.protocol, kPersonal);
    q.Text(8, kPersonal).Int(6, 0).Text(10, "*").Text(14, "*").Text(20, "*").Text(22, "*").Int(33, 0);
    q.Text(81, "2026-12-15").Char(80, '1');
    c->Send(q);
    const uint32_t reply = (uint32_t(s.group) << 16) | uint32_t(0x1000 | s.protocol);
    auto r = c->Reply(reply);
    ASSERT_FALSE(r.empty()) << std::hex << reply;
    if (s.count) {
      EXPECT_EQ(r.size(), s.count) << std::hex << reply;
    }
    EXPECT_EQ(r.back().Chr(4), s.last_chain) << std::hex << reply;
    for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_EQ(r[i].Chr(4), '1') << std::hex << reply;
    for (const auto& p : r) EXPECT_EQ(p.Num(2, 99), 0) << std::hex << reply;
  }
}

TEST_F(BackEnd, ExchangeStatesMessagesAndOpeningPositions) {
  auto c = LoggedIn();
  server_->SetExchangeState('3', '5');
  auto state = c->Expect(0x39001);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->Chr(10), '3');
  EXPECT_EQ(state->Chr(13), '5');
  Package q = Request(3, 0x0001, kPersonal);
  q.Text(10, "*");
  c->Send(q);
  EXPECT_EQ(c->Reply(0x31001)[2].Chr(13), '5');

  server_->PublishMessage({7, '4', "私信", "请注意风险", kPersonal, "2026-12-16 09:00:00"});
  auto pushed = c->Expect(0x39016);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->Str(33), "7");
  EXPECT_EQ(pushed->Str(36), "2026-12-16 09:00:00");
  Package m = Request(3, 0x0016, kPersonal);
  m.Int(33, 0).Text(8, kPersonal);
  c->Send(m);
  EXPECT_EQ(c->Reply(0x31016).back().Str(36), "2026-12-16 09:00:00");  // the message's key stays

  server_->WithDesk([](sim::corvord::Desk& d) {
    sim::corvord::Position p;
    p.account = kPersonal;
    p.exchange = '3';
    p.commodity = "cu2701";
    p.vol = 2;
    p.avg_price = 76400;
    d.AddPosition(p);
  });
  Package pos = Request(2, 0x0023, kPersonal);
  pos.Text(8, kPersonal).Int(6, 0);
  c->Send(pos);
  auto held = c->Reply(0x21023);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].Num(48), 2);
  EXPECT_EQ(held[0].Str(58), "2026-12-16");  // held today
  EXPECT_EQ(held[0].Str(45), "2026-12-15");  // opened before: not today's lots

  // Closing today's lots ('2') on this exchange finds none; older lots close with '3'.
  c->Send(Order(0x2001, '3', '2', 76490, 1));
  EXPECT_EQ(c->Expect(0x23001)->Num(2), 16);
  c->Send(Order(0x2001, '3', '3', 76490, 1));
  EXPECT_EQ(Status(c->Expect(0x23001)), "1");
  auto older = c->Expect(0x29023);
  ASSERT_TRUE(older);
  EXPECT_EQ(older->Num(48), 1);
  EXPECT_EQ(older->Str(45), "2026-12-15");
}

TEST_F(BackEnd, SettlementStatementThenConfirmation) {
  auto c = LoggedIn();
  Package q = Request(3, 0x0017, kPersonal);
  q.Text(8, kPersonal).Text(81, "2026-12-15").Char(80, '1');
  c->Send(q);
  auto parts = c->Reply(0x31017);
  ASSERT_GE(parts.size(), 2u);  // a statement in pieces: '1' ... '0'
  std::string text;
  for (const auto& p : parts) {
    text += p.Str(37);
    EXPECT_EQ(p.Chr(82), 'N');
    EXPECT_LE(p.Str(37).size(), 120u);
  }
  EXPECT_NE(sim::FromGbk(text).find("客户号：80001"), std::string::npos);

  Package yes = Request(3, 0x2018, kPersonal);
  yes.Text(8, kPersonal).Char(80, '1').Char(82, 'Y');
  c->Send(yes);
  auto r = c->Expect(0x33018);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Chr(82), 'Y');
  c->Send(q);
  EXPECT_EQ(c->Reply(0x31017).back().Chr(82), 'Y');
}

TEST_F(BackEnd, AnOrderIsPlacedFilledAndPushedWithItsConsequences) {
  auto c = LoggedIn();
  // Copper's exchange keeps today's lots apart: the position comes as older and today's records.
  auto todays = [&] {
    auto p = c->Expect(0x29023);
    while (p && p->Str(45) != "2026-12-16") p = c->Expect(0x29023, 500);
    return p;
  };
  // At the ask (76510): fills at once.
  c->Send(Order(0x2001, '1', '1', 76510, 2));
  auto accepted = c->Expect(0x23001);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->Str(40), "1");
  const std::string order_no = accepted->Str(87);
  EXPECT_FALSE(order_no.empty());
  EXPECT_EQ(accepted->Str(46), "00000001");  // the client's tag comes back
  EXPECT_EQ(Status(c->Expect(0x29001)), "2");
  auto filled = c->Expect(0x29001);
  EXPECT_EQ(Status(filled), "3");
  EXPECT_EQ(filled->Num(48), 2);
  EXPECT_DOUBLE_EQ(filled->Dbl(47), 76510);
  EXPECT_GT(filled->Num(6), accepted->Num(6));  // every change moves the order stream

  auto fill = c->Expect(0x29020);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->Str(87), order_no);
  EXPECT_EQ(fill->Num(48), 2);
  EXPECT_DOUBLE_EQ(fill->Dbl(47), 76510);
  EXPECT_FALSE(fill->Str(46).empty());  // the fill number
  auto position = todays();
  ASSERT_TRUE(position);
  EXPECT_EQ(position->Num(48), 2);
  EXPECT_EQ(position->Str(58), "2026-12-16");
  EXPECT_EQ(position->Chr(29), '1');
  auto funds = c->Expect(0x19021);
  ASSERT_TRUE(funds);
  EXPECT_NEAR(funds->Dbl(76), 2 * 76510 * 5 * 0.1, 0.01);  // margin of 2 lots

  // Below the market: queued until the market comes down to it.
  c->Send(Order(0x2001, '1', '1', 76400, 1));
  EXPECT_EQ(Status(c->Expect(0x23001)), "1");
  EXPECT_EQ(Status(c->Expect(0x29001)), "2");
  EXPECT_FALSE(c->Expect(0x29020, 200));
  server_->MoveMarket("cu2701", 76300);
  auto late = c->Expect(0x29001);
  EXPECT_EQ(Status(late), "3");
  EXPECT_DOUBLE_EQ(late->Dbl(47), 76310);  // at the ask then
  EXPECT_EQ(todays()->Num(48), 3);

  // Closing all three today's lots at the market makes a close record and empties the position.
  c->Send(Order(0x2002, '3', '3', 0, 3));
  EXPECT_EQ(c->Expect(0x23002)->Num(2), 16);  // '3' closes older lots here: there are none
  c->Send(Order(0x2002, '3', '2', 0, 3));
  EXPECT_EQ(Status(c->Expect(0x23002)), "1");
  auto closed = c->Expect(0x29025);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->Num(48), 3);
  auto after = todays();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Num(48), 0);

  // The fills query gives the day's three fills from stream 0.
  Package q = Request(2, 0x0020, kPersonal);
  q.Text(8, kPersonal).Int(6, 0);
  c->Send(q);
  EXPECT_EQ(c->Reply(0x21020).size(), 3u);
}

TEST_F(BackEnd, CancelAWorkingOrder) {
  auto c = LoggedIn();
  c->Send(Order(0x2001, '3', '1', 80000, 1));  // a sell far above the market
  auto accepted = c->Expect(0x23001);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(Status(c->Expect(0x29001)), "2");
  Package cancel = Request(2, 0x2010, kPersonal);
  cancel.Text(8, kPersonal).Char(10, '3').Text(87, accepted->Str(87)).Text(16, accepted->Str(16));
  cancel.Text(18, "cu2701");
  c->Send(cancel);
  EXPECT_EQ(Status(c->Expect(0x23010)), "4");
  EXPECT_EQ(Status(c->Expect(0x29010)), "5");
  // A second cancel is refused.
  c->Send(cancel);
  auto again = c->Expect(0x23010);
  ASSERT_TRUE(again);
  EXPECT_GT(again->Num(2), 0);
}

TEST_F(BackEnd, ParkedOrdersWaitForTheirSubmit) {
  auto c = LoggedIn();
  Package parked = Order(0x2001, '1', '1', 76510, 1);
  parked.Char(21, '5');
  c->Send(parked);
  auto r = c->Expect(0x23001);
  EXPECT_EQ(Status(r), "6");
  EXPECT_FALSE(c->Expect(0x29020, 200));
  Package submit = Request(2, 0x2019, kPersonal);
  submit.Text(8, kPersonal).Text(87, r->Str(87)).Text(17, r->Str(17));
  c->Send(submit);
  EXPECT_EQ(Status(c->Expect(0x23019)), "8");
  EXPECT_EQ(Status(c->Expect(0x29019)), "2");
  EXPECT_EQ(Status(c->Expect(0x29001)), "3");

  c->Send(parked);
  auto second = c->Expect(0x23001);
  Package drop = Request(2, 0x2029, kPersonal);
  drop.Text(8, kPersonal).Text(87, second->Str(87));
  c->Send(drop);
  EXPECT_EQ(Status(c->Expect(0x23029)), "7");
}

TEST_F(BackEnd, CombinationStopAndConditionalOrders) {
  auto c = LoggedIn();
  // A calendar spread bought at or above the legs' spread (76510 - 77260) fills on both legs.
  Package spread = Order(0x2004, '1', '1', -700, 1);
  spread.Text(20, "cu2703").Int(19, 1).Int(24, 7);
  c->Send(spread);
  EXPECT_EQ(Status(c->Expect(0x23004)), "1");
  EXPECT_EQ(Status(c->Expect(0x29004)), "2");
  auto done = c->Expect(0x29004);
  EXPECT_EQ(Status(done), "3");
  EXPECT_DOUBLE_EQ(done->Dbl(47), -750);
  auto leg1 = c->Expect(0x29020), leg2 = c->Expect(0x29020);
  ASSERT_TRUE(leg1 && leg2);
  EXPECT_EQ(leg1->Str(18) + leg1->Str(29), "cu27011");
  EXPECT_EQ(leg2->Str(18) + leg2->Str(29), "cu27033");  // the second leg the other way

  // A buy stop waits (24) until the last price reaches it, then goes at the market.
  Package stop = Order(0x2003, '1', '1', 0, 1);
  stop.Float(34, 76600);
  c->Send(stop);
  EXPECT_EQ(Status(c->Expect(0x23003)), "24");
  server_->MoveMarket("cu2701", 76590);
  EXPECT_FALSE(c->Expect(0x29003, 200));
  server_->MoveMarket("cu2701", 76600);
  EXPECT_EQ(Status(c->Expect(0x29003)), "8");
  auto stopped = c->Expect(0x29003);
  EXPECT_EQ(Status(stopped), "3");
  EXPECT_DOUBLE_EQ(stopped->Dbl(47), 76610);
  EXPECT_EQ(c->Expect(0x29020)->Str(87), stopped->Str(87));

  // A conditional order is held (17) until its trigger, then works as a limit order.
  Package cond = Order(0x2001, '1', '1', 76400, 1);
  cond.Char(21, '4').Char(31, '1').Char(32, '2').Float(33, 76400);
  c->Send(cond);
  EXPECT_EQ(Status(c->Expect(0x23001)), "17");
  server_->MoveMarket("cu2701", 76400);
  EXPECT_EQ(Status(c->Expect(0x29001)), "8");
  EXPECT_FALSE(c->Expect(0x29020, 200));  // the ask (76410) is still above its price
}

TEST_F(BackEnd, ATradersOrderIsPushedToTheAccountsLinksToo) {
  auto mine = LoggedIn();
  auto trader = LoggedIn(kTrader, kTraderPassword);
  Package customers = Request(1, 0x0004, kTrader);
  customers.Text(8, "*");
  trader->Send(customers);
  auto list = trader->Reply(0x11004);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Str(8), kPersonal);

  Package o = Order(0x2001, '1', '1', 76510, 1);
  o.Text(1, kTrader);
  trader->Send(o);
  EXPECT_EQ(Status(trader->Expect(0x23001)), "1");
  EXPECT_FALSE(mine->Expect(0x23001, 200));  // the reply goes to the asker alone
  EXPECT_EQ(Status(mine->Expect(0x29001)), "2");
  EXPECT_TRUE(mine->Expect(0x29020));
  EXPECT_TRUE(trader->Expect(0x29020));

  // A personal account cannot order for another.
  Package other = Order(0x2001, '1', '1', 76510, 1);
  other.Text(8, "99999");
  mine->Send(other);
  EXPECT_EQ(mine->Expect(0x23001)->Num(2), 11);
}

TEST_F(BackEnd, OrdersTheBooksRefuse) {
  auto c = LoggedIn();
  struct Case {
    const char* what;
    Package order;
    int code;
    const char* text;
  } cases[] = {
      {"unknown contract", Order(0x2001, '1', '1', 100, 1, "xx9999"), 12, "合约不存在"},
      {"no volume", Order(0x2001, '1', '1', 76510, 0), 13, "委托数量错误"},
      {"above the limit", Order(0x2001, '1', '1', 90000, 1), 15, "委托价格超出涨跌停板"},
      {"closing what is not held", Order(0x2001, '3', '3', 76490, 1), 16, "可平仓量不足"},
  };
  for (auto& k : cases) {
    c->Send(k.order);
    auto r = c->Expect(0x23001);
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->Num(2), k.code) << k.what;
    EXPECT_EQ(r->Str(3), ToGbk(k.text)) << k.what;
  }
  // A request for quote is answered without an error.
  Package rfq = Request(2, 0x2007, kPersonal);
  rfq.Text(8, kPersonal).Text(18, "cu2701").Char(10, '3').Char(81, '1').Int(24, 103);
  c->Send(rfq);
  EXPECT_EQ(c->Expect(0x23007)->Num(2, 99), 0);
  // It must name the account it is for: "*" and an empty account are refused.
  for (const char* account : {"*", ""}) {
    Package any = rfq;
    any.Text(8, account);
    c->Send(any);
    EXPECT_EQ(c->Expect(0x23007)->Num(2), 18) << '"' << account << '"';
  }
  // More than the funds allow: the order record says so.
  c->Send(Order(0x2001, '1', '1', 3900, 900, "IF2701"));
  EXPECT_EQ(Status(c->Expect(0x23001)), "12");
}

TEST_F(BackEnd, PasswordChange) {
  auto c = LoggedIn();
  Package change = Request(1, 0x2002, kPersonal);
  change.Char(18, '0').Text(8, kPersonal).Text(13, "wrong1").Text(14, "abc12345");
  c->Send(change);
  auto refused = c->Expect(0x13002);
  ASSERT_TRUE(refused);
  EXPECT_GT(refused->Num(2), 0);
  change.Text(13, kPersonalPassword);
  c->Send(change);
  auto ok = c->Expect(0x13002);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->Num(2, 99), 0);
  EXPECT_EQ(ok->Str(13), "abc12345");
  LoggedIn(kPersonal, "abc12345");
}

TEST_F(BackEnd, StreamQueriesSendOnlyWhatCameAfter) {
  auto c = LoggedIn();
  // Two queued orders; each record carries the stream number of its latest change.
  c->Send(Order(0x2001, '3', '1', 80000, 1));
  auto first = c->Expect(0x29001);
  c->Send(Order(0x2001, '3', '1', 80010, 1));
  auto second = c->Expect(0x29001);
  ASSERT_TRUE(first && second);
  const int64_t first_stream = first->Num(6);
  Package q = Request(2, 0x0011, kPersonal);
  q.Text(8, kPersonal).Int(6, 0);
  c->Send(q);
  EXPECT_EQ(c->Reply(0x21011).size(), 2u);
  q.Int(6, first_stream);
  c->Send(q);
  auto newer = c->Reply(0x21011);
  ASSERT_EQ(newer.size(), 1u);
  EXPECT_EQ(newer[0].Str(87), second->Str(87));
  q.Int(6, second->Num(6));
  c->Send(q);
  EXPECT_EQ(c->Reply(0x21011).back().Chr(4), '2');
}

TEST_F(BackEnd, ANewPasswordIsDemandedBeforeTheFirstLogin) {
  server_->WithDesk([](sim::corvord::Desk& d) { d.FindAccount(kPersonal)->must_change_password = true; });
  TlsClient c;
  ASSERT_TRUE(c.Connect(server_->TradePort(), server_->Fingerprint()));
  Package login = LoginRequest(kPersonal, kPersonalPassword);
  c.Send(login);
  auto refused = c.Expect(0x13001);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Num(2), 1);
  EXPECT_EQ(refused->Num(113), 1);
  login.Int(113, 1).Text(14, "newpass1");
  c.Send(login);
  EXPECT_EQ(c.Expect(0x13001)->Num(2, 99), 0);
  LoggedIn(kPersonal, "newpass1");
}

TEST_F(BackEnd, BankTransfers) {
  auto c = LoggedIn();
  auto bank = [&](const char* code, const char* bank_id, const char* account, const char* bank_password,
                  const char* trade_password, const char* amount) {
    Package r = Request(1, 0x2080, kPersonal);
    r.Text(15, "S0").Text(17, "B4").Text(20, bank_id).Text(21, "3").Text(9, account).Text(28, "2");
    r.Text(13, bank_password).Text(8, kPersonal).Text(14, trade_password).Text(37, code).Text(63, amount);
    c->Send(r);
  };
  bank("67", "0", "", "", kPersonalPassword, "0");
  auto accounts = c->Reply(0x13080);
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].Str(37), "67");
  EXPECT_EQ(accounts[0].Str(36), "Y");
  const std::string number = accounts[0].Str(9), bank_id = accounts[0].Str(20);
  bank("66", "0", "", "", kPersonalPassword, "0");
  EXPECT_EQ(c->Reply(0x13080).back().Chr(4), '2');  // no transfers yet

  bank("31", bank_id.c_str(), number.c_str(), "135246", "", "");
  auto balance = c->Expect(0x13080);
  ASSERT_TRUE(balance);
  EXPECT_EQ(balance->Str(63), "500000.00");
  EXPECT_EQ(balance->Str(104), "0000");

  bank("01", bank_id.c_str(), number.c_str(), "135246", "bad", "100.00");
  EXPECT_EQ(c->Expect(0x13080)->Num(2), 44);  // the trading password is checked
  bank("01", bank_id.c_str(), number.c_str(), "135246", kPersonalPassword, "100.00");
  auto done = c->Expect(0x13080);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Str(108), "02");
  EXPECT_EQ(done->Str(37), "01");
  EXPECT_EQ(done->Str(63), "100.00");
  auto funds = c->Expect(0x19021);
  ASSERT_TRUE(funds);
  EXPECT_DOUBLE_EQ(funds->Dbl(71), 100);
  bank("01", bank_id.c_str(), number.c_str(), "999999", kPersonalPassword, "100.00");
  EXPECT_EQ(c->Expect(0x13080)->Str(108), "03");  // the bank refuses its password

  server_->BankStarted(kPersonal, "12", 50);
  auto pushed = c->Expect(0x19080);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->Str(37), "12");
  EXPECT_EQ(pushed->Str(15).substr(0, 1), "B");
}

TEST_F(BackEnd, QuoteSubscriptionsGetPushes) {
  TlsClient c;
  ASSERT_TRUE(c.Connect(server_->QuotePort(), server_->Fingerprint()));
  c.Send(LoginRequest(kPersonal, kPersonalPassword));
  ASSERT_TRUE(c.Expect(0x13001));
  Package sub = Request(3, 0x0011, kPersonal);
  sub.Char(10, '3').Text(20, "cu2701").Char(30, 'S').Char(22, '1');
  c.Send(sub);
  auto first = c.Expect(0x31011);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Str(20), "cu2701");
  EXPECT_DOUBLE_EQ(first->Dbl(44), 76500);
  EXPECT_DOUBLE_EQ(first->Dbl(38), 76510);
  EXPECT_EQ(first->Str(21), ToGbk("铜2701"));

  Package cmb = Request(3, 0x0013, kPersonal);
  cmb.Char(10, '3').Text(20, "cu2701").Text(31, "cu2703").Char(30, 'S');
  c.Send(cmb);
  auto spread = c.Expect(0x31013);
  ASSERT_TRUE(spread);
  EXPECT_EQ(spread->Str(31), "cu2703");

  server_->MoveMarket("cu2701", 76600);
  auto push = c.Expect(0x39011);
  ASSERT_TRUE(push);
  EXPECT_DOUBLE_EQ(push->Dbl(44), 76600);
  EXPECT_TRUE(c.Expect(0x39013));

  sub.Text(20, "*").Char(30, 'C');
  c.Send(sub);
  cmb.Text(20, "*").Char(30, 'C');
  c.Send(cmb);
  c.Drain(100);
  server_->MoveMarket("cu2701", 76700);
  EXPECT_FALSE(c.Expect(0x39011, 300));
}

// --- strict conditional orders ---
TEST_F(BackEnd, AConditionalOrderWithoutItsTriggerIsRefused) {
  auto c = LoggedIn();
  for (uint16_t protocol : {uint16_t(0x2001), uint16_t(0x2002)}) {
    Package bare = Order(protocol, '1', '1', protocol == 0x2002 ? 0 : 76400, 1);
    bare.Char(21, '4');
    c->Send(bare);
    auto r = c->Expect((2u << 16) | (0x1000u | protocol));
    ASSERT_TRUE(r) << std::hex << protocol;
    EXPECT_EQ(r->Num(2), 17);
  }
  // With the trigger a conditional market order is held like a priced one.
  Package market = Order(0x2002, '1', '1', 0, 1);
  market.Char(21, '4').Char(31, '1').Char(32, '2').Float(33, 76400);
  c->Send(market);
  EXPECT_EQ(Status(c->Expect(0x23002)), "17");
}

}  // namespace
}  // namespace corvord_test
