// The reply handlers and the tables they keep: order states and their sounds, fills with their
// sums and their orders' averages, positions, exchange states, messages, statements, price
// formats and the emptying of a full refresh.
#include "orderclient/engine/tests/receive_fixture.h"

namespace corvord {
namespace {

using testing::FillPkg;
using testing::OrderPkg;
using testing::Pkg;
using testing::Posted;

// Single replies and pushes are dispatched, and the tests read back the records, sounds, window
// refreshes and posted messages they cause. Orders and fills meet through the system number in
// field 16, and every fill also feeds the sums by side and by price. Query replies use protocols
// from 0x1001 and pushes from 0x9001, and the two differ in what they set off. Whether the session
// is initialised changes several results, so tests set that flag at a chosen point. The second
// half of the code covers the cancel counters and their warning limits.
class Replies : public testing::ReceiveTest {
 protected:
  // Returns a reference for use inside expectations. A missing order is reported as a failure and
  // replaced by a shared empty record, so the test goes on instead of reading through null.
  TOrderRec& Order(const std::string& no) {
    TOrderRec* o = T().Orders.Get(no);
    EXPECT_NE(o, nullptr) << no;
    static TOrderRec none;
    return o ? *o : none;
  }
};

TEST_F(Replies, CancelledOrderWithFillsBecomesCancelledRemainder) {
  // Status "5" with 3 lots filled is stored as "255", while the sound is that of a plain cancel.
  Dispatch(OrderPkg(0x9005, "11", "5", 3, 3000));
  EXPECT_EQ(Order("11").OrderStatus, "255");
  EXPECT_EQ(services.sounds, (std::vector<int>{kSoundCancelled}));
}

TEST_F(Replies, StatusSoundsFollowTheStatusAndTheOneBefore) {
  // The status before matters: "2" after "1" means accepted, after "9" a failed cancel and after
  // "25" a triggered stop. Pairs without a meaning give no sound.
  struct Case {
    const char* status;
    const char* old;
    int sound;
  } cases[] = {{"1", "", kSoundOrderFailed},     {"2", "9", kSoundCancelFailed}, {"2", "25", kSoundStopTriggered},
               {"2", "1", kSoundOrderAccepted}, {"3", "2", kSoundFilled},       {"8", "6", kSoundParkTriggered},
               {"8", "17", kSoundCondTriggered}, {"8", "22", kSoundAutoTriggered}, {"8", "1", kSoundNone},
               {"10", "2", kSoundPartFilled},  {"12", "", kSoundNoFunds},      {"4", "2", kSoundNone},
               {"x", "", kSoundNone}};
  for (const auto& c : cases)
    EXPECT_EQ(TReceivePath::OrderStatusSound(c.status, c.old), c.sound) << c.status << " after " << c.old;
}

TEST_F(Replies, QueryRepliesAreSilentAndPushesCount) {
  Dispatch(OrderPkg(0x1011, "1", "2"));
  EXPECT_TRUE(services.sounds.empty());
  EXPECT_EQ(services.Count("engines"), 0);
  // During the initialisation the statistics count query replies too; afterwards only live ones.
  EXPECT_EQ(services.Count("count"), 1);
  rx->Session().Initialised = true;
  Dispatch(OrderPkg(0x1011, "2", "2"));
  EXPECT_EQ(services.Count("count"), 1);
  // A push still counts after the initialisation and also reaches the engines and the sound, which
  // the query reply before it did not.
  Dispatch(OrderPkg(0x9003, "2", "3", 1, 3000));
  EXPECT_EQ(services.Count("count"), 2);
  EXPECT_EQ(services.Count("engines"), 1);
  EXPECT_EQ(services.sounds, (std::vector<int>{kSoundFilled}));
}

TEST_F(Replies, LateOrOlderRecordsLeaveTheOrderAsItIsButWindowsRefresh) {
  struct Case {
    const char* status;
    const char* stream;
    const char* nextStatus;
    const char* nextStream;
    // Whether the second record replaces the first. The window is refreshed in both cases.
    bool applied;
  } cases[] = {
      {"5", "7", "2", "6", false},   // a stale push after the cancel
      {"5", "7", "2", "9", false},   // a final status never goes back
      {"3", "7", "2", "9", false},
      {"10", "7", "2", "7", false},  // the same record cannot go back in rank
      {"2", "7", "10", "6", false},  // older, even though higher in rank
      {"9", "7", "2", "8", true},    // a refused cancel: queued again
      {"15", "7", "10", "8", true},
      {"2", "7", "3", "8", true},
      {"3", "", "2", "", false},     // without stream numbers the ranks decide
      {"2", "", "3", "", true},
  };
  // The demo setting must make no difference to these rules.
  for (bool demo : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.status) + "@" + c.stream + " -> " + c.nextStatus + "@" + c.nextStream);
      // Starts each case from fresh tables; otherwise order 5 of the previous case would decide
      // the outcome.
      SetUp();
      Global().Settings.IsDemo = demo;
      Dispatch(OrderPkg(0x9003, "5", c.status).S(6, c.stream));
      // Drops the refresh caused by the first push, so the count below belongs to the second
      // alone.
      views.calls.clear();
      Dispatch(OrderPkg(0x9003, "5", c.nextStatus).S(6, c.nextStream));
      EXPECT_EQ(Order("5").OrderStatus, c.applied ? c.nextStatus : c.status);
      EXPECT_EQ(views.Count("order 5"), 1);
    }
  }
}

TEST_F(Replies, LockIsKeptWhileQueuedAndLostWhenFilled) {
  struct Case {
    const char* status;
    int locked;
  } cases[] = {{"2", 1}, {"10", 1}, {"3", 0}, {"5", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Dispatch(OrderPkg(0x9003, "8", "2"));
    // The lock is set on the client's record, not by a package, so the handler has to carry it
    // over or clear it by itself.
    Order("8").Locked = 1;
    Dispatch(OrderPkg(0x9003, "8", c.status));
    EXPECT_EQ(Order("8").Locked, c.locked);
    // Renews the tables, so the next status meets a newly stored order.
    SetUp();
  }
}

TEST_F(Replies, ClientFieldsSurviveAnUpdateInPlace) {
  // Field 46 holds the client's tag, which is read back padded to eight digits.
  Dispatch(OrderPkg(0x9001, "9", "1").S(46, "77"));
  TOrderRec* before = T().Orders.Get("9");
  before->AutoCancelled = 1;
  before->Leg1FillVol = 4;
  // Carries a different tag, 99, which must not replace the one stored with the order.
  Dispatch(OrderPkg(0x9003, "9", "2", 2).S(46, "99"));
  // The record is updated where it stands, so pointers to it held elsewhere stay valid.
  EXPECT_EQ(T().Orders.Get("9"), before);
  EXPECT_EQ(before->AutoCancelled, 1);
  EXPECT_EQ(before->Leg1FillVol, 4);
  EXPECT_EQ(GetClientTag(*before), "00000077");
  EXPECT_EQ(before->NewFillVol, 2);
}

TEST_F(Replies, ForcedCloseIsMarkedOnANewOrder) {
  // The order is not held yet and arrives with 99999 as its price, which must leave UserIndex at
  // 4.
  Dispatch(OrderPkg(0x9003, "12", "3", 1, 99999));
  EXPECT_EQ(Order("12").UserIndex, 4);
  EXPECT_EQ(Order("12").NewFillVol, 1);
}

TEST_F(Replies, FillSumsBySideAndByPriceAndARepeatChangesNothing) {
  Dispatch(FillPkg("1", "10:00:01", 2, 3000));
  Dispatch(FillPkg("2", "10:00:02", 3, 3010));
  ASSERT_EQ(T().FillSumsBySide.Count(), 1);
  TOrderRec* side = T().FillSumsBySide.Values()[0];
  EXPECT_EQ(side->CVol, 5);
  // The average is weighted by volume: (2 * 3000 + 3 * 3010) / 5 = 3006.
  EXPECT_DOUBLE_EQ(side->CPrice, 3006);
  ASSERT_EQ(T().FillSumsByPrice.Count(), 2);
  // The key of a sum by price ends with the price in two decimals, so fills at 3000 and 3010 are
  // kept apart.
  EXPECT_EQ(T().FillSumsByPrice.Get("80001^cu2701^1^1^3000.00")->CVol, 2);
  EXPECT_EQ(T().FillSumsByPrice.Get("80001^cu2701^1^1^3010.00")->CVol, 3);
  // The fill number is already in the table; adding it again would raise the sum by side to 7.
  Dispatch(FillPkg("1", "10:00:01", 2, 3000));
  EXPECT_EQ(side->CVol, 5);
  EXPECT_DOUBLE_EQ(side->CPrice, 3006);
  EXPECT_EQ(T().FillSumsByPrice.Get("80001^cu2701^1^1^3000.00")->CVol, 2);
  EXPECT_EQ(T().Fills.Count(), 2);
}

TEST_F(Replies, FillsWindowGetsTheRecordOfItsTab) {
  struct Case {
    TradeViews::FillTab tab;
    // The sum tabs show 2 + 3 = 5, the detail tab shows the second fill itself with 3.
    int vol;   // what the shown record holds after the second fill
    size_t shown;
  } cases[] = {{TradeViews::FillTab::Sum, 5, 2},
               {TradeViews::FillTab::SubSum, 5, 2},
               {TradeViews::FillTab::Detail, 3, 2},
               {TradeViews::FillTab::SelfMatch, 0, 0}};
  for (const auto& c : cases) {
    // Has to come before the tab is chosen, since it rebuilds the fixture for this case.
    SetUp();
    views.tab = c.tab;
    Dispatch(FillPkg("1", "10:00:01", 2, 3000));
    // Both fills share one price, so the sum by price reaches 5 just as the sum by side does.
    Dispatch(FillPkg("2", "10:00:02", 3, 3000));
    ASSERT_EQ(views.fillsShown.size(), c.shown);
    // The self-match tab receives nothing, and back() on an empty vector would be undefined.
    if (c.shown) {
      EXPECT_EQ(views.fillsShown.back().CVol, c.vol);
    }
    views.fillsShown.clear();
  }
}

TEST_F(Replies, SingleContractFillsAverageIntoTheOrderOnce) {
  // The value 99 in field 19 stands for a single contract here, whereas the combination test uses
  // 1. Field 16 holds the number by which the fills find this order.
  Dispatch(OrderPkg(0x9003, "20", "2").S(16, "S20").I(19, 99).D(30, 3000.5));
  Dispatch(FillPkg("1", "10:00:01", 2, 3000, '0', "S20"));
  Dispatch(FillPkg("2", "10:00:02", 2, 3010, '0', "S20"));
  Dispatch(FillPkg("2", "10:00:02", 2, 3010, '0', "S20"));
  EXPECT_EQ(Order("20").Leg1FillVol, 4);
  // (2 * 3000 + 2 * 3010) / 4 = 3005. Counting the repeated fill would give 6 lots and an average
  // near 3006.67.
  EXPECT_DOUBLE_EQ(Order("20").CPrice, 3005);
  // The fills take their order's price, the repeated one too.
  for (TOrderRec* f : T().Fills.Values()) EXPECT_DOUBLE_EQ(f->Price, 3000.5);
  // No order has this system number, so the fill must not be added to another one.
  Dispatch(FillPkg("3", "10:00:03", 1, 3000, '0', "NONE"));
  EXPECT_EQ(Order("20").Leg1FillVol, 4);
}

TEST_F(Replies, CombinationOrderPriceIsTheFilledSpread) {
  Dispatch(OrderPkg(0x9003, "30", "2").S(16, "S30").I(19, 1));
  Dispatch(FillPkg("1", "10:00:01", 1, 3500, '0', "S30"));
  // One leg alone gives no spread, so the price stays 0 and the order's window is not refreshed
  // again.
  EXPECT_DOUBLE_EQ(Order("30").CPrice, 0);
  EXPECT_EQ(views.Count("order 30"), 1);
  Dispatch(FillPkg("2", "10:00:02", 1, 3400, '0', "S30").C(29, '3'));
  // The second leg, marked '3' in field 29, completes the pair: 3500 - 3400 = 100.
  EXPECT_DOUBLE_EQ(Order("30").CPrice, 100);
  EXPECT_EQ(views.Count("order 30"), 2);
}

TEST_F(Replies, PositionsChangeOnlyWithTheirVolume) {
  auto position = [](int vol, double price) {
    Pkg p(2, 0x9023);
    p.S(8, "80001").S(18, "cu2701").C(10, '1').C(29, '1').C(27, '1').I(48, vol).D(47, price);
    return p;
  };
  // A position that is not held yet and has no volume creates no row.
  Dispatch(position(0, 3000));
  EXPECT_EQ(T().Positions.Count(), 0);
  Dispatch(position(2, 3000));
  Dispatch(position(2, 3050));
  // The second package changed the price but not the volume, so it caused no refresh.
  EXPECT_EQ(views.Count("position"), 1);
  Dispatch(position(0, 0));
  // Falling to zero keeps the row, with its volume at 0.
  ASSERT_EQ(T().Positions.Count(), 1);
  EXPECT_EQ(T().Positions.Values()[0]->CVol, 0);
  // The totals get the volume before and after, with the price held before. The last entry shows
  // 3000, so the 3050 sent with an unchanged volume was not taken over.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"totals 80001cu270111 0->2 @0", "totals 80001cu270111 2->0 @3000"}));
}

TEST_F(Replies, CombinationPositionToZeroZeroesItsMatchGroup) {
  auto cmb = [](const std::string& contract, int vol) {
    // Field 84 holds the match number that ties the legs together; the group's key is that number
    // padded to eight digits.
    Pkg p(2, 0x9024);
    p.S(8, "80001").S(18, contract).C(10, '1').C(29, '1').C(27, '1').S(84, "5").I(48, vol).D(47, 100);
    return p;
  };
  Dispatch(cmb("cu2701", 2));
  Dispatch(cmb("cu2702", 2));
  // One leg reaches zero, and the other, still at 2, is zeroed with it because both belong to
  // match number 5.
  Dispatch(cmb("cu2701", 0));
  for (TOrderRec* r : T().CmbPositions.Values()) EXPECT_EQ(r->CVol, 0) << r->Key.str();
  int count = 0;
  EXPECT_EQ(T().CmbMatch.CountOf("00000005", count), nullptr);
  // Back above zero, the position joins its group again.
  Dispatch(cmb("cu2702", 1));
  EXPECT_NE(T().CmbMatch.CountOf("00000005", count), nullptr);
  // Only cu2702 came back, so its partner at zero is not counted.
  EXPECT_EQ(count, 1);
}

TEST_F(Replies, ExchangeStateChangesPlayTheirSoundButTheFirstIsSilent) {
  auto state = [](char s) { return Pkg(3, 0x9001).C(10, '2').C(13, s).S(12, "2026-12-16 10:00:00"); };
  Dispatch(state('4'));
  EXPECT_TRUE(services.sounds.empty());
  // Counted by the client and absent from the state packages, so a later state must leave it
  // alone.
  ExchangeOf('2')->SelfTradeCount = 3;
  Dispatch(state('5'));
  // The same state again gives no second sound, but the windows are still refreshed, which makes
  // three refreshes in all.
  Dispatch(state('5'));
  EXPECT_EQ(services.sounds, (std::vector<int>{kSoundMarketPause}));
  EXPECT_EQ(ExchangeOf('2')->StateText, "系统暂停");
  EXPECT_EQ(ExchangeOf('2')->SelfTradeCount, 3);
  EXPECT_EQ(views.Count("states"), 3);
  // Exchange '6' is not among those kept, so its state does not even refresh the windows.
  Dispatch(Pkg(3, 0x9001).C(10, '6').C(13, '4'));
  EXPECT_EQ(views.Count("states"), 3);
}

TEST_F(Replies, ExchangeStateTexts) {
  EXPECT_EQ(TReceivePath::ExchangeStateText("0", "x"), "正初始化");
  EXPECT_EQ(TReceivePath::ExchangeStateText("9", "x"), "IMP未连");
  // A number without a text of its own falls back to the second argument, while a letter or an
  // empty string gives the unknown-state text.
  EXPECT_EQ(TReceivePath::ExchangeStateText("12", "x"), "x");
  EXPECT_EQ(TReceivePath::ExchangeStateText("a", "x"), "未知状态");
  EXPECT_EQ(TReceivePath::ExchangeStateText("", "x"), "未知状态");
}

TEST_F(Replies, MessagesWithIdZeroAreIgnoredAndARepeatPostsOnce) {
  rx->Session().Initialised = true;
  // User type '8' keeps messages; the switch to '2' further down shows the opposite.
  rx->Session().UserType = '8';
  auto msg = [](const std::string& id) {
    return Pkg(3, 0x9016).S(33, id).C(34, '2').S(36, "2026-12-16 10:00:00").S(37, "交割通知").S(70, "通知");
  };
  Dispatch(msg("0"));
  EXPECT_EQ(T().Messages.Count(), 0);
  Dispatch(msg("8"));
  // The repeat finds its id in the table, so it adds no record and posts no second notice.
  Dispatch(msg("8"));
  EXPECT_EQ(T().Messages.Count(), 1);
  EXPECT_EQ(PostedNow(), (std::vector<Posted>{{WM_REQUESTFAILED, 0x39016, 0, ""}}));
  // A trader keeps no messages.
  rx->Session().UserType = '2';
  Dispatch(msg("9"));
  EXPECT_EQ(T().Messages.Count(), 1);
}

TEST_F(Replies, SettlementInThreePackagesIsOneStatement) {
  const char* parts[] = {"第一段", "第二段", "第三段"};
  // The first two packages carry chain '1' and the last '0'. Field 82 is 'Y' in the first package
  // and 'N' in the others, so the agreement must be taken from the first.
  for (int i = 0; i < 3; ++i)
    Dispatch(Pkg(3, 0x1017, i < 2 ? '1' : '0').S(8, "80001").S(81, "2026-12-15").S(37, parts[i]).C(82, i ? 'N' : 'Y'));
  ASSERT_EQ(T().Settlements.Count(), 1);
  // The key is the account followed directly by the date.
  EXPECT_EQ(T().Settlements.Get("800012026-12-15")->Statement, "第一段第二段第三段");
  EXPECT_EQ(rx->Session().SettlementAgreement, 'Y');
  EXPECT_EQ(rx->Session().FirstSettlementDate, "2026-12-15");
  // The window is told once, with the joined text, and not for the separate parts.
  EXPECT_EQ(views.calls, (std::vector<std::string>{"statement 第一段第二段第三段"}));
}

TEST_F(Replies, PriceFormatOfTheTick) {
  // The format has as many decimals as the tick: 0.05 needs two, while 1 and 10 need none.
  struct Case {
    double tick;
    const char* format;
  } cases[] = {{0.2, "0.0"}, {0.05, "0.00"}, {1, "0"}, {10, "0"}, {0.5, "0.0"}, {0.001, "0.000"}};
  for (const auto& c : cases) EXPECT_EQ(TReceivePath::PriceFormatOfTick(c.tick), c.format) << c.tick;
  Dispatch(Pkg(3, 0x1004).S(14, "cu").D(18, 0.05));
  EXPECT_EQ(T().Commodities.Get("cu")->PriceFormat, "0.00");
}

TEST_F(Replies, CustomerKeepsItsSecondPasswordUntilInitialised) {
  Dispatch(Pkg(1, 0x1004).S(8, "80001").C(18, '0'));
  // Set by the client alone, so the server's record cannot supply it again once it is overwritten.
  T().Customers.Get("80001")->Password2 = "typed";
  rx->Session().LoginAccount = "80001";
  Dispatch(Pkg(1, 0x9003).S(8, "80001").C(18, '1'));
  EXPECT_EQ(T().Customers.Get("80001")->Password2, "typed");
  // The account is the one logged in, so its state is copied into the session as well.
  EXPECT_EQ(rx->Session().AccountState, '1');
  rx->Session().Initialised = true;
  Dispatch(Pkg(1, 0x9003).S(8, "80001").C(18, '1'));
  // The same push after the initialisation replaces the record without keeping the typed password.
  EXPECT_EQ(T().Customers.Get("80001")->Password2, "");
  Dispatch(Pkg(1, 0x9005).S(8, "80001"));
  EXPECT_EQ(T().Customers.Count(), 0);
}

TEST_F(Replies, PasswordChangeOfTheLoginAccountIsAnnounced) {
  rx->Session().Initialised = true;
  rx->Session().LoginAccount = "80001";
  Dispatch(Pkg(1, 0x3002).S(8, "80001").C(18, '0').S(13, "new-pass"));
  // The session must follow the change, or it would go on holding the old password.
  EXPECT_EQ(rx->Session().LoginPassword, "new-pass");
  EXPECT_EQ(PostedNow(), (std::vector<Posted>{{WM_REQUESTFAILED, 0x13002, 0, ""}}));
}

TEST_F(Replies, FundsOfTheQueryAccountRefreshTheBar) {
  rx->Session().QueryAccount = "80001";
  Dispatch(Pkg(1, 0x9021).S(8, "80001").D(87, 1000.5));
  Dispatch(Pkg(1, 0x9021).S(8, "80002"));
  // Both accounts refresh the funds window, but only the query account also refreshes the bar.
  EXPECT_EQ(views.calls, (std::vector<std::string>{"funds 80001", "fundsbar", "funds 80002"}));
  EXPECT_DOUBLE_EQ(T().Funds.Get("80001")->TAvailablefund, 1000.5);
}

TEST_F(Replies, PointValueOnlyForKnownContracts) {
  Dispatch(Pkg(3, 0x1005).S(20, "cu2701"));
  Dispatch(Pkg(3, 0x9031).S(14, "cu").S(15, "2701").I(17, 5));
  // No contract al2701 was received before, so this point value is dropped. Commodity and month
  // together form the contract code that is looked up.
  Dispatch(Pkg(3, 0x9031).S(14, "al").S(15, "2701").I(17, 5));
  ASSERT_EQ(T().PointValues.Count(), 1);
  EXPECT_EQ(T().PointValues.Get("cu2701")->Unit, 5);
  Dispatch(Pkg(3, 0x9032).S(14, "cu").S(15, "2701"));
  EXPECT_EQ(T().PointValues.Count(), 0);
}

TEST_F(Replies, WorkingOrdersFollowTheOrdersAndAFullRefreshLeavesNoStaleRow) {
  Dispatch(OrderPkg(0x9001, "40", "1").S(16, "S40"));
  Dispatch(OrderPkg(0x9001, "41", "2"));
  Dispatch(OrderPkg(0x9003, "41", "3", 1, 3000));
  // Order 41 was working with status "2" and left the table with status "3", while order 40 stays.
  EXPECT_EQ(T().WorkingOrders.Count(), 1);
  EXPECT_NE(T().WorkingOrders.Get("40"), nullptr);
  Dispatch(FillPkg("1", "10:00:01", 1, 3000));
  // The indexes and sums refer to the same records as the order and fill tables, so they have to
  // be emptied together.
  T().ClearTradingData();
  EXPECT_EQ(T().WorkingOrders.Count(), 0);
  EXPECT_EQ(T().OrdersBySysNo.Count(), 0);
  EXPECT_EQ(T().Orders.Count(), 0);
  EXPECT_EQ(T().FillSumsBySide.Count(), 0);
  // The refresh's query replies rebuild the working orders after the initialisation too.
  rx->Session().Initialised = true;
  Dispatch(OrderPkg(0x1011, "40", "1"));
  // The working table must lead to the new record itself, not to one from before the clearing.
  EXPECT_EQ(T().WorkingOrders.Get("40"), T().Orders.Get("40"));
}

}  // namespace
}  // namespace corvord

namespace corvord {
namespace {

// The limits live in the global configuration, which outlasts a test, so it is saved before each
// test and put back afterwards.
class CancelStatistics : public testing::ReceiveTest {
 protected:
  void SetUp() override {
    testing::ReceiveTest::SetUp();
    saved = Global().Config;
    // The self-trade check answers false before the initialisation has finished.
    rx->Session().Initialised = true;
  }
  void TearDown() override {
    Global().Config = saved;
    testing::ReceiveTest::TearDown();
  }
  TConfig saved;
};

struct CountingServices : testing::FakeServices {
  std::int32_t cancels = 0, large = 0;
  bool known = true;
  // Hands out pointers to the counters, which CountCancel then raises directly. With known
  // switched off both pointers are null, as for a contract without statistics.
  CancelCounts CancelCountsOf(const TOrderRec&) override { return known ? CancelCounts{&cancels, &large} : CancelCounts{}; }
  void CancelCountsChanged(const TOrderRec& o) override { calls.push_back("board " + o.Commodity.str()); }
};

TEST_F(CancelStatistics, LargeCancelsCountFromTheExchangeVolume) {
  CountingServices counting;
  rx->SetServices(&counting);
  TOrderRec o;
  o.Commodity = "SR701";
  o.Trade = '3';
  o.Vol = 300;
  // On exchange '3' these 300 lots count as an ordinary cancel; the same volume on '1' also counts
  // as large.
  EXPECT_TRUE(rx->CountCancel(o));
  o.Trade = '1';
  EXPECT_TRUE(rx->CountCancel(o));
  EXPECT_EQ(counting.cancels, 2);
  EXPECT_EQ(counting.large, 1);
  EXPECT_EQ(counting.calls, (std::vector<std::string>{"board SR701", "board SR701"}));
  counting.known = false;
  // Without counters there is nothing to raise, so the result is false and the board is not told.
  EXPECT_FALSE(rx->CountCancel(o));
  o.Commodity = "";
  counting.known = true;
  // An order without a contract is refused although counters are available, and the total stays at
  // 2.
  EXPECT_FALSE(rx->CountCancel(o));
  EXPECT_EQ(counting.cancels, 2);
}

TEST_F(CancelStatistics, WarningsAreDueOnlyJustPastTheLimit) {
  // The limit of 490 and the width of 2 below it make 490 and 491 due, while 492 is past the
  // window. A count that keeps growing therefore stops warning.
  Global().Config.ZDel = {true, 490};
  Global().Config.MaxTradeWaring = 2;
  Global().Config.SSelfMatch = {true, 5};
  struct Case {
    char exchange;
    int count;
    bool due;
    int limit;
  } cases[] = {{'1', 489, false, 490}, {'1', 490, true, 490}, {'1', 491, true, 490},
               {'1', 492, false, 490}, {'2', 600, false, 490}, {'4', 600, false, -1}};
  for (const auto& c : cases) {
    int limit = 0;
    // The limit is filled in even when no warning is due; -1 says that the exchange has none.
    EXPECT_EQ(rx->CancelLimitReached(c.exchange, c.count, limit), c.due) << c.exchange << " " << c.count;
    EXPECT_EQ(limit, c.limit);
  }
  int limit = 0;
  EXPECT_FALSE(rx->LargeCancelLimitReached('5', 100, limit));
  EXPECT_EQ(limit, -1);
  TTrade sugar;
  sugar.Trade = '3';
  // Equal to the configured limit of 5, which is the first count that is due.
  sugar.SelfTradeCount = 5;
  EXPECT_TRUE(rx->SelfTradeLimitReached(sugar, limit));
  // The same count must not warn while the initial replies are still coming in.
  rx->Session().Initialised = false;
  EXPECT_FALSE(rx->SelfTradeLimitReached(sugar, limit));
  EXPECT_EQ(limit, 5);
}

}  // namespace
}  // namespace corvord
