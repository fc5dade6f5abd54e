// The quote containers: quote packages written into the records, the values derived from them,
// the subscriptions sent on the quote link, and a run against the simulated quote link.
#include "orderclient/engine/quotes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/engine/tests/quote_fakes.h"
#include "orderclient/engine/tests/sim_quote_link.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using testing::CmbPackage;
using testing::RecordingLink;
using testing::SinglePackage;

// Target of the quote callback. It counts the calls but keeps the prices of the latest one alone;
// the -1 start values tell "not called yet" from a real price of 0.
struct Recorded {
  int calls = 0;
  double lastBefore = -1;
  double lastAfter = -1;
  // Static, so that its address fits a plain function pointer; the Recorded to write to comes back
  // through the data pointer given to SetQuoteCallback.
  static void Proc(void* data, RecSingleQuote& rec, const RecSingleQuote& before) {
    auto* r = static_cast<Recorded*>(data);
    ++r->calls;
    r->lastBefore = before.LastPrice;
    r->lastAfter = rec.LastPrice;
  }
};

TEST(QuoteContainers, UnknownContractIsCreatedAndFilledButStarCreatesNothing) {
  TQuoteModule quotes;
  Recorded seen;
  quotes.SetQuoteCallback(&Recorded::Proc, &seen);
  auto p = SinglePackage('3', "cu2606");
  p->PutField(21, "铜2606");
  p->PutField(22, "2");
  // The open price is needed: with FID 61 at 0 the last price would stay 0, as the first row of
  // the table in the next test shows.
  p->PutField(61, 76000.0);
  p->PutField(44, 76120.0);
  p->PutField(58, 76000.0);
  quotes.DispatchQuotePackage(*p);
  RecSingleQuote* r = quotes.FindSingleQuote('3', "cu2606");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Trade, '3');
  EXPECT_EQ(r->CName, "铜2606");
  EXPECT_EQ(r->CType, '1');   // an update makes it '1' whatever it was created with
  EXPECT_DOUBLE_EQ(r->LastPrice, 76120);
  // FID 44 less FID 58: 76120 - 76000 = 120. FID 61 is 76000 as well here;
  // AbsentFieldsStayAndChangesNeedBothSides gives the two different values and so shows which one
  // counts.
  EXPECT_DOUBLE_EQ(r->PriceChange, 120);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_DOUBLE_EQ(seen.lastBefore, 0);

  // A code of "*" must neither file a record nor reach the callback, so both counts stay where the
  // cu2606 package left them.
  quotes.DispatchQuotePackage(*SinglePackage('3', "*"));
  EXPECT_EQ(quotes.GetQuoteContainer('3')->SingleCount(), 1);
  EXPECT_EQ(seen.calls, 1);
}

TEST(QuoteContainers, UpdatesDeriveTheirValuesFromTheRecordBefore) {
  struct Case {
    const char* what;
    double open;
    double last;
    int lotBefore, lotAfter;
    int fid52;   // -1: absent
    double wantLast;
    int wantLastLot;
  };
  // The 7 in wantLastLot is FID 52 of the first package, still standing. A rise in volume replaces
  // it when the earlier volume is above 0: 100 to 130 gives 30. From 0 to 130 the difference would
  // pass the whole volume off as one trade, so the lot is left alone.
  const Case cases[] = {
      {"no open price keeps the last price 0", 0, 3500, 0, 0, -1, 0, 7},
      {"an open price lets the last price in", 3490, 3500, 0, 0, -1, 3500, 7},
      {"volume 100 then 130 gives 30", 3490, 3500, 100, 130, -1, 3500, 30},
      {"volume 0 then 130 leaves it", 3490, 3500, 0, 130, -1, 3500, 7},
      {"a falling volume leaves it", 3490, 3500, 130, 100, -1, 3500, 7},
      {"FID 52 wins over the rise", 3490, 3500, 100, 130, 4, 3500, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh module for each case, so that the volume and lot of the previous case cannot act as
    // the earlier values.
    TQuoteModule quotes;
    auto first = SinglePackage('1', "SR701");
    first->PutField(51, c.lotBefore);
    first->PutField(52, 7);
    quotes.DispatchQuotePackage(*first);
    auto next = SinglePackage('1', "SR701", 0x9011);
    next->PutField(61, c.open);
    next->PutField(44, c.last);
    next->PutField(51, c.lotAfter);
    // With -1 the field is left out altogether, so the lot has to come from the two volumes.
    if (c.fid52 >= 0) next->PutField(52, c.fid52);
    quotes.DispatchQuotePackage(*next);
    const RecSingleQuote* r = quotes.FindSingleQuote('1', "SR701");
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->LastPrice, c.wantLast);
    EXPECT_EQ(r->LastTradeLot, c.wantLastLot);
  }
}

TEST(QuoteContainers, AbsentFieldsStayAndChangesNeedBothSides) {
  TQuoteModule quotes;
  auto p = SinglePackage('1', "SR701");
  p->PutField(58, 5400.0);
  p->PutField(60, 1000);
  p->PutField(50, 1200);
  p->PutField(61, 5390.0);
  p->PutField(44, 5410.0);
  p->PutField(62, 5800.0);
  quotes.DispatchQuotePackage(*p);
  auto q = SinglePackage('1', "SR701", 0x9011);
  q->PutField(44, "5420");        // a text converts
  q->PutField(50, 1150.6);        // a float rounds into an int32
  quotes.DispatchQuotePackage(*q);
  const RecSingleQuote* r = quotes.FindSingleQuote('1', "SR701");
  EXPECT_DOUBLE_EQ(r->LimitUp, 5800);
  EXPECT_DOUBLE_EQ(r->LastPrice, 5420);
  // The 5420 of this package less the 5400 that the first one stored from FID 58. Measured against
  // the open price of 5390 it would be 30.
  EXPECT_DOUBLE_EQ(r->PriceChange, 20);
  EXPECT_EQ(r->OpenInterest, 1151);
  // The change is taken after rounding: 1150.6 becomes 1151, and less the 1000 of FID 60 that
  // leaves 151.
  EXPECT_EQ(r->InterestChange, 151);
}

TEST(QuoteContainers, ACellWhereAValueBelongsIsLoggedAndLeavesTheField) {
  testing::DailyLogCapture log;
  TQuoteModule quotes;
  auto p = SinglePackage('1', "SR701");
  p->PutField(61, 5390.0);
  p->PutField(44, 5410.0);
  quotes.DispatchQuotePackage(*p);
  // Declared ahead of q, so it is still alive when q, which was given its address, goes.
  TISO8583Cell cell;
  auto q = SinglePackage('1', "SR701", 0x9011);
  q->PutCell(44, &cell);
  quotes.DispatchQuotePackage(*q);
  // The price of the first package survives: the bad field is skipped, not reset to 0.
  EXPECT_DOUBLE_EQ(quotes.FindSingleQuote('1', "SR701")->LastPrice, 5410);
  EXPECT_TRUE(log.Contains("SetFieldValue 数据包对象中出现了非法数据类型:4协议号:$39011 FID:44")) << log.Text();
}

TEST(QuoteContainers, PackagesOfNoExchangeOrRefusedCreateNothing) {
  testing::DailyLogCapture log;
  TQuoteModule quotes;
  // There is no quote container for '7', so the package gets no further than the exchange lookup,
  // which logs the code.
  quotes.DispatchQuotePackage(*SinglePackage('7', "SR701"));
  EXPECT_TRUE(log.Contains("GetQuoteContainer,使用了非法交易所代码：7"));
  auto refused = SinglePackage('1', "XX999");
  // FIDs 2 and 3 carry the refusal. Without them an unknown code would get a record, as cu2606
  // does in the first test.
  refused->PutField(2, 12);
  refused->PutField(3, "合约不存在");
  quotes.DispatchQuotePackage(*refused);
  EXPECT_EQ(quotes.FindSingleQuote('1', "XX999"), nullptr);
}

TEST(QuoteContainers, CombinationsAreFiledUnderLegOneSlashLegTwo) {
  TQuoteModule quotes;
  auto p = CmbPackage('1', "SR701", "SR705");
  p->PutField(32, 1);
  p->PutField(39, -12.0);
  p->PutField(41, 3);
  p->PutField(85, -11.0);
  quotes.DispatchQuotePackage(*p);
  const RecCmbQuote* r = quotes.FindCmbQuote('1', "SR701", "SR705");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->CmbType, 1);
  EXPECT_DOUBLE_EQ(r->BidPrice, -12);
  EXPECT_EQ(r->BidLot, 3);
  EXPECT_DOUBLE_EQ(r->DeriveBidPrice, -11);   // no engine: the server's derived value stays
  // The order of the legs is part of the key, so the swapped pair is a different combination.
  EXPECT_EQ(quotes.FindCmbQuote('1', "SR705", "SR701"), nullptr);
  quotes.DispatchQuotePackage(*CmbPackage('1', "*", "*"));
  EXPECT_EQ(quotes.GetQuoteContainer('1')->CmbCount(), 1);
}

TEST(QuoteContainers, TheListenerTakesOnlyQuotePackagesOfGroupThree) {
  struct Case {
    std::uint16_t group, protocol;
    bool taken;
  };
  // The last two rows break one condition each: 0x1020 is in group 3 but is no quote protocol, and
  // 0x1011 arrives in group 2.
  const Case cases[] = {{3, 0x1011, true}, {3, 0x9013, true}, {3, 0x1020, false}, {2, 0x1011, false}};
  TQuoteModule quotes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    // A raw package, because a listener that returns true takes it over; an owning pointer here
    // would release it a second time.
    TISO8583Package* p = AllocatePackage();
    p->group = c.group;
    p->protocol = c.protocol;
    p->PutChar(10, '1');
    p->PutField(20, "SR701");
    const bool taken = TQuoteModule::OnRecvQuoteData(&quotes, p, nullptr);
    EXPECT_EQ(taken, c.taken);
    // After a false the package still belongs to the caller and has to go back to the pool here.
    if (!taken) p->Recycle();
  }
}

TEST(QuoteContainers, SubscriptionsGoOutOnlyOnAConnectedLink) {
  testing::DailyLogCapture log;
  RecordingLink link, other;   // outlive the module, which unhooks from its link when it goes
  TQuoteModule quotes;
  // A null link is refused without counting as an initialization, so the next call can still
  // succeed.
  EXPECT_FALSE(quotes.InitQuoteModule(nullptr));
  ASSERT_TRUE(quotes.InitQuoteModule(&link));
  EXPECT_FALSE(quotes.InitQuoteModule(&link));
  EXPECT_TRUE(log.Contains("行情模块初始化多次！"));

  quotes.SubscribeSingleQuote('1', "SR701", '2');
  quotes.SubscribeSingleQuote('1', "SR701", '9');   // the stored type is sent again
  quotes.SubscribeCmbQuote('1', "SR701", "SR705");
  quotes.UnsubscribeAllSingle('2', '1');
  quotes.UnsubscribeAllCmb('3');
  link.connected = false;
  quotes.SubscribeSingleQuote('1', "SR705", '1');
  // Six calls give five lines, since the last call came with the link down. S subscribes and C
  // cancels, with "*" in place of the codes when a whole exchange is cancelled. The closing
  // character is FID 22, which the combination packages do not carry.
  const std::vector<std::string> want = {"$30011 1 SR701 S 2", "$30011 1 SR701 S 2", "$30013 1 SR701/SR705 S",
                                         "$30011 2 * C 1", "$30013 3 */* C"};
  EXPECT_EQ(link.sent, want);
  EXPECT_NE(quotes.FindSingleQuote('1', "SR705"), nullptr);   // made, though not sent

  // One line on the new link after one subscription: the rebinding itself sends nothing again.
  quotes.RebindQuoteLink(&other);
  quotes.SubscribeSingleQuote('1', "SR705", '1');
  EXPECT_EQ(other.sent.size(), 1u);
}

// The quote link of the simulated back end: the subscription's reply and the pushes that follow
// reach the record through the quote thread.
TEST(QuoteContainers, SimulatedQuoteLinkFillsTheSubscribedQuote) {
  testing::DailyLogCapture log;
  testing::SimQuoteBackEnd sim;
  ASSERT_TRUE(sim.started);
  sim::corvord::CorvordServer& server = sim.server;
  const sim::corvord::Contract& c = server.GetMarket().Contracts().front();

  TQuoteModule quotes;
  // Atomic, because the callback raises it on the quote thread while the test thread polls it.
  std::atomic<int> updates{0};
  struct Count {
    static void Proc(void* data, RecSingleQuote&, const RecSingleQuote&) { ++*static_cast<std::atomic<int>*>(data); }
  };
  quotes.SetQuoteCallback(&Count::Proc, &updates);
  {
    // Lives in an inner block, so the thread is gone before the module and the counter that its
    // work touches.
    TUpdateQuoteThread thread([&](TISO8583Package& p) { quotes.DispatchQuotePackage(p); });
    auto link = CreateDirectLink("127.0.0.1", server.QuotePort());
    link->SetIniFile(sim.CommIni());
    struct Hook {
      static bool Before(void* t, TISO8583Package* p, TCommCorvane* l) {
        return static_cast<TUpdateQuoteThread*>(t)->BeforeReceive(p, l);
      }
    };
    // Set before Open, so that the first packages received already pass through the quote thread.
    link->SetBeforeReceive(&Hook::Before, &thread);
    ASSERT_TRUE(quotes.InitQuoteModule(link.get()));
    ASSERT_TRUE(link->Open()) << log.Text();
    ASSERT_TRUE(sim.LogIn(*link));

    quotes.SubscribeSingleQuote(c.exchange, c.code, '1');
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return updates.load() >= 1; }, 5000)) << log.Text();
    const RecSingleQuote* r = quotes.FindSingleQuote(c.exchange, c.code);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->LimitUp, 0);
    // Five ticks from the previous settlement, rounded to the contract's tick: 5000 with a tick of
    // 1 gives 5005.
    const double moved = server.GetMarket().RoundToTick(c, r->PreSettle + 5 * c.tick);
    server.MoveMarket(c.code, moved);
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return std::fabs(r->LastPrice - moved) < 1e-6; }, 5000))
        << r->LastPrice << " " << moved;
    // The order matters: the hook is cleared while the thread it points to still exists, and the
    // module, which outlives the link, lets go of it before it is closed and destroyed.
    link->SetBeforeReceive(nullptr, nullptr);
    quotes.RebindQuoteLink(nullptr);
    link->Close();
  }
}

}  // namespace
}  // namespace corvord
