// Requests that are not orders: an arbitrage request pairs two legs' lots into a combination
// position that a two-leg close takes back; a hedge request turns speculative lots into hedged
// ones; an exercise request waits at the exchange and can be cancelled. Also the accounts' own
// margin ratios and the point values.
#include "fixture.h"

namespace corvord_test {
namespace {

constexpr int kWait = 10000;

sim::corvord::Position Held(const char* code, char direct, int vol, double price, char exchange = '1') {
  sim::corvord::Position p;
  p.account = kPersonal;
  p.exchange = exchange;
  p.commodity = code;
  p.direct = direct;
  p.vol = vol;
  p.avg_price = price;
  return p;
}

Package Ask(uint16_t protocol, int type, char direct, int vol, const char* code, const char* code2 = "") {
  Package o = Request(2, protocol, kPersonal);
  o.Text(8, kPersonal).Char(10, '1').Text(18, code).Char(27, '1').Char(28, '\0').Char(29, direct).Char(81, '1');
  if (*code2) o.Text(20, code2);
  o.Char(36, '3').Int(37, vol).Int(24, type).Int(19, *code2 ? 1 : 99).Char(21, '1');
  return o;
}

class Requests : public BackEnd {
 protected:
  sim::corvord::ServerOptions Options() override {
    sim::corvord::ServerOptions o = BackEnd::Options();
    sim::corvord::Contract call;
    call.exchange = '1';
    call.code = "SR701C5400";
    call.name = "白糖701购5400";
    call.goods = "SR";
    call.goods_name = "白糖";
    call.month = "701";
    call.base = 120;
    call.ctype = '2';
    call.underlying = "SR701";
    call.option_kind = 'C';
    call.strike = 5400;
    o.extra_contracts.push_back(call);
    return o;
  }
  void SetUp() override {
    BackEnd::SetUp();
    server_->WithDesk([](sim::corvord::Desk& d) {
      d.AddPosition(Held("SR701", '3', 3, 5400));
      d.AddPosition(Held("SR703", '1', 3, 5450));
      d.AddPosition(Held("SR701C5400", '1', 2, 120));
      d.FindAccount(kPersonal)->margin_rates["SR"] = 0.2;
    });
  }
  std::vector<Package> Query(uint16_t group, uint16_t protocol, const char* account = kPersonal) {
    Package q = Request(group, protocol, kPersonal);
    q.Text(8, account).Text(10, "*").Text(41, "*").Text(42, "*");
    c->Send(q);
    return c->Reply((uint32_t(group) << 16) | uint32_t(0x1000 | protocol), kWait);
  }
  double Margin() {
    auto f = Query(1, 0x0021);
    return f.empty() ? -1 : f.back().Dbl(76);
  }
  std::unique_ptr<TlsClient> c;
};

TEST_F(Requests, ArbitrageRequestPairsTheLegsAndATwoLegCloseTakesThemBack) {
  c = LoggedIn();
  const double unpaired = Margin();
  EXPECT_EQ(Query(2, 0x0024).back().Chr(4), '2');   // no pairs yet
  c->Send(Ask(0x2005, 101, '1', 2, "SR701", "SR703"));
  auto reply = c->Expect(0x23005, kWait);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Num(2, 99), 0);
  EXPECT_EQ(reply->Str(40), "1");
  EXPECT_EQ(c->Expect(0x29005, kWait)->Str(40), "2");   // queued at the exchange
  // Queued lots count against the next request.
  c->Send(Ask(0x2005, 101, '1', 2, "SR701", "SR703"));
  EXPECT_EQ(c->Expect(0x23005, kWait)->Num(2), 65);

  server_->StepFeed();
  auto done = c->Expect(0x29005, kWait);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Str(40), "3");
  EXPECT_EQ(done->Num(48), 2);
  for (int leg = 0; leg < 2; ++leg) EXPECT_EQ(c->Expect(0x29024, kWait)->Num(48), 2);   // the pair is pushed
  auto pairs = Query(2, 0x0024);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].Str(18), "SR701");
  EXPECT_EQ(pairs[0].Chr(29), '3');
  EXPECT_EQ(pairs[1].Str(18), "SR703");
  EXPECT_EQ(pairs[1].Chr(29), '1');
  for (const auto& p : pairs) {
    EXPECT_EQ(p.Num(48), 2);
    EXPECT_EQ(p.Num(19), 1);
    EXPECT_EQ(p.Str(84), pairs[0].Str(84));
    EXPECT_FALSE(p.Str(84).empty());
  }
  // One lot of each leg stays single; the pair holds the dearer leg's margin only.
  for (const auto& p : Query(2, 0x0023)) {
    if (p.Str(18) == "SR701" || p.Str(18) == "SR703") {
      EXPECT_EQ(p.Num(48), 1) << p.Str(18);
    }
  }
  EXPECT_LT(Margin(), unpaired - 1000);

  // A two-leg buy closes the short leg 1 and the long leg 2: the paired lots first.
  Package close = Request(2, 0x2004, kPersonal);
  close.Text(8, kPersonal).Char(10, '1').Text(18, "SR701").Text(20, "SR703").Char(27, '1').Char(28, '3');
  close.Char(29, '1').Char(81, '1').Float(30, 1000).Char(36, '3').Int(37, 3).Int(24, 7).Int(19, 1).Char(21, '1');
  c->Send(close);
  EXPECT_EQ(c->Expect(0x23004, kWait)->Num(2, 99), 0);
  auto gone = c->Expect(0x29024, kWait);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->Num(48), 0);
  EXPECT_EQ(Query(2, 0x0024).back().Chr(4), '2');
  for (const auto& p : Query(2, 0x0023)) EXPECT_TRUE(p.Str(18) != "SR701" && p.Str(18) != "SR703") << p.Str(18);
}

TEST_F(Requests, HedgeRequestMovesSpeculativeLotsToHedged) {
  c = LoggedIn();
  // A sell request works on the long lots, as a sell would close them.
  c->Send(Ask(0x2006, 102, '3', 2, "SR703"));
  EXPECT_EQ(c->Expect(0x23006, kWait)->Str(40), "1");
  EXPECT_EQ(c->Expect(0x29006, kWait)->Str(40), "2");
  server_->StepFeed();
  EXPECT_EQ(c->Expect(0x29006, kWait)->Str(40), "3");
  int speculative = -1, hedged = -1;
  for (const auto& p : Query(2, 0x0023))
    if (p.Str(18) == "SR703") (p.Chr(27) == '3' ? hedged : speculative) = int(p.Num(48));
  EXPECT_EQ(speculative, 1);
  EXPECT_EQ(hedged, 2);
  // Hedged lots close with a hedged close only.
  Package sell = Request(2, 0x2001, kPersonal);
  sell.Text(8, kPersonal).Char(10, '1').Text(18, "SR703").Char(27, '1').Char(28, '3').Char(29, '3').Char(81, '1');
  sell.Float(30, server_->GetMarket().QuoteOf("SR703").last).Char(36, '3').Int(37, 2).Int(24, 0).Int(19, 99);
  c->Send(sell);
  EXPECT_EQ(c->Expect(0x23001, kWait)->Num(2), 16);
}

TEST_F(Requests, ExerciseWaitsAtTheExchangeUntilCancelled) {
  c = LoggedIn();
  c->Send(Ask(0x2008, 104, '1', 2, "SR701C5400"));
  auto reply = c->Expect(0x23008, kWait);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Str(40), "1");
  EXPECT_EQ(reply->Num(24), 104);
  auto accepted = c->Expect(0x29008, kWait);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->Str(40), "21");
  server_->StepFeed();   // exercise is carried out after the close, not on a round
  c->Send(Ask(0x2008, 106, '1', 1, "SR701C5400"));   // the lots are spoken for
  EXPECT_EQ(c->Expect(0x23008, kWait)->Num(2), 65);
  Package cancel = Request(2, 0x2010, kPersonal);
  cancel.Text(8, kPersonal).Text(87, accepted->Str(87));
  c->Send(cancel);
  EXPECT_EQ(c->Expect(0x23010, kWait)->Str(40), "4");
  EXPECT_EQ(c->Expect(0x29010, kWait)->Str(40), "5");
  c->Send(Ask(0x2008, 106, '1', 2, "SR701C5400"));
  EXPECT_EQ(c->Expect(0x23008, kWait)->Num(2, 99), 0);
}

TEST_F(Requests, RequestsTheBooksRefuse) {
  c = LoggedIn();
  const struct {
    Package ask;
    uint32_t reply;
    int code;
  } cases[] = {
      {Ask(0x2005, 0, '1', 1, "SR701", "SR703"), 0x23005, 61},       // not an arbitrage kind
      {Ask(0x2005, 101, '1', 1, "SR701", "XX999"), 0x23005, 12},     // unknown leg
      {Ask(0x2005, 101, '1', 1, "SR701", "CF701"), 0x23005, 62},     // not a listed pair
      {Ask(0x2005, 101, '1', 1, "cu2701", "cu2703"), 0x23005, 63},   // not on this exchange
      {Ask(0x2005, 101, '3', 1, "SR701", "SR703"), 0x23005, 65},     // the other side holds nothing
      {Ask(0x2005, 101, '1', 0, "SR701", "SR703"), 0x23005, 13},
      {Ask(0x2005, 101, '\0', 1, "SR701", "SR703"), 0x23005, 14},
      {Ask(0x2006, 102, '3', 4, "SR703"), 0x23006, 65},              // more than held
      {Ask(0x2008, 104, '1', 1, "SR701"), 0x23008, 64},              // a future
      {Ask(0x2008, 105, '1', 1, "SR701C5400"), 0x23008, 61},
  };
  for (const auto& k : cases) {
    c->Send(k.ask);
    auto r = c->Expect(k.reply, kWait);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Num(2), k.code) << k.ask.protocol << " " << k.ask.Str(18) << " " << k.ask.Str(20);
  }
}

TEST_F(Requests, MarginRatiosOfTheAccountAndPointValues) {
  c = LoggedIn();
  auto own = Query(1, 0x0068);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].protocol, 0x1068);
  EXPECT_EQ(own[0].Str(42), "SR");
  EXPECT_EQ(own[0].Chr(41), '1');
  EXPECT_DOUBLE_EQ(own[0].Dbl(54), 0.2);
  // A parameter group has none of its own.
  Package group = Request(1, 0x0068, kPersonal);
  group.Text(8, "DEFAULT").Text(41, "*").Text(42, "*");
  c->Send(group);
  EXPECT_EQ(c->Reply(0x11071, kWait).back().Chr(4), '2');
  // The account's ratio is the one the books charge: 3 + 3 lots of SR at 10 a lot.
  EXPECT_NEAR(Margin(), (3 * 5400 + 3 * 5450) * 10 * 0.2 + 2 * 120 * 10 * 0.2, 0.01);

  auto dots = Query(3, 0x0030);
  bool seen = false;
  for (const auto& p : dots)
    if (p.Str(14) == "cu" && p.Str(15) == "2701") seen = p.Num(17) == 5;
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace corvord_test
