// The order work against captured packages: order requests, the one-key close, cancels and
// locks, parked orders and their cycle, closable and affordable volumes, self-trades, warnings,
// the lookups of the windows and the actions on a list's rows.
#include <gtest/gtest.h>

#include <set>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/share/global.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord {
namespace {

// The tests fill the trade tables by hand, call TOrderWork and read what it tried to send.
// CaptureHost turns each package into a Sent, keyed by field number, and records questions,
// notices and popups instead of showing them. The fixture joins the receive path, its tables, the
// host and the order work, and puts the global configuration back afterwards. The last test goes
// the other way: a position push enters a whole data module and must come out in the position
// totals.
struct Sent {
  std::uint16_t protocol = 0;
  std::map<int, std::string> text;   // every field as UTF-8 text
  std::map<int, double> number;      // every field as a number
  bool Has(int fid) const { return text.count(fid) > 0; }
};

// Gives the order work its answers from plain fields: answer for questions, quickPrice for the
// price of a close, quotes for the market. Tests set these before the call and read the recorded
// lists after it.
struct CaptureHost : corvord::testing::QuietOrderWorkHost {
  std::vector<Sent> sent;
  std::vector<std::string> asked, informed, popups, returned, holdLog;
  bool answer = true;
  double quickPrice = 0;
  std::map<std::string, RecSingleQuote> quotes;
  std::int32_t cancels = 0, largeCancels = 0;
  bool SendTrade(const TISO8583Package& pkg) override {
    Sent s;
    s.protocol = pkg.protocol;
    // The package belongs to the caller, so its fields are copied out here. Both readings are kept
    // because a test may compare a field as text or as a number.
    for (int fid = 0; fid < TISO8583Package::kMaxFid; ++fid)
      if (pkg.HasField(fid)) {
        s.text[fid] = pkg.FStr(fid);
        s.number[fid] = pkg.FFloat(fid);
      }
    sent.push_back(std::move(s));
    return true;
  }
  std::uint32_t LinkID() override { return 0x1A2B; }
  bool AskOk(const std::string& text) override {
    asked.push_back(text);
    return answer;
  }
  void Inform(const std::string& text) override { informed.push_back(text); }
  void ShowSkinMessage(const std::string& title, const std::string&) override { popups.push_back(title); }
  void AddReturnMsg(const std::string& text) override { returned.push_back(text); }
  double QuickPrice(std::string_view, char, int, int) override { return quickPrice; }
  RecSingleQuote* SingleQuote(std::string_view code) override {
    auto it = quotes.find(std::string(code));
    // A code without an entry gives null, which is how a test says that there is no quote.
    return it == quotes.end() ? nullptr : &it->second;
  }
  // Hands out pointers to the two counters, so a count raised by the order work shows directly in
  // cancels.
  CancelCounts CancelCountsOf(const TOrderRec&) override { return {&cancels, &largeCancels}; }
  std::string LogFolder() override { return logs.path(); }
  plat::testing::TempDir logs;
  void LogHold(const std::string& line) override { holdLog.push_back(line); }
};

// Sends the receive path's question to the same counters, so both sides count on one pair of
// numbers.
struct CountingServices : corvord::testing::QuietReceiveServices {
  CaptureHost* host = nullptr;
  CancelCounts CancelCountsOf(const TOrderRec& o) override { return host->CancelCountsOf(o); }
};

class OrderWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests change the configuration freely; the copy is put back in TearDown so that no setting
    // leaks into the next test.
    saved_ = Global().Config;
    Global().Trades = {};
    services.host = &host;
    path.SetServices(&services);
    // Several rules depend on the user type: under '8' a forced close can't be cancelled and
    // warnings pop up, and tests switch to '2' for the other side.
    path.Session().UserType = '8';
    path.Session().QueryAccount = "80001";
  }
  void TearDown() override {
    // The order work goes first, while the globals still hold the values the test gave them.
    work.reset();
    Global().Config = saved_;
    Global().Trades = {};
    Global().Settings.ListMaxCount = 5000;
  }
  TTradeTables& T() { return path.Tables(); }

  TOrderRec& AddOrder(const std::string& key, const std::string& status, char direct = '1', char offset = '1',
                      double price = 100, int vol = 1, std::string contract = "cu2606") {
    TOrderRec o;
    o.Key = key;
    o.OrderNO = key;
    o.UserNO = "80001";
    o.Trade = '3';
    o.Commodity = contract;
    o.CType = '1';
    o.Direct = direct;
    o.Offset = offset;
    o.Hedge = '1';
    o.Price = price;
    o.Vol = vol;
    o.OrderStatus = status;
    o.CmbType = 99;
    TOrderRec* stored = T().Orders.Store(key, o);
    // Storing alone isn't enough: the self-match search looks at working orders, and this call
    // enters the order there if its status qualifies.
    path.UpdateWorkingOrders(*stored);
    // The stored record is returned, not the local copy, so a test that sets OrderType or CPrice
    // through the reference changes what the order work sees.
    return *stored;
  }
  // Stores the contract under its code and its commodity under the goods letters. The two must
  // agree, as "cu2606" with "cu", for unit and tick to be found from the contract code.
  void AddContract(const std::string& code, char exchange, const std::string& goods, int unit, double tick) {
    TCommodity c;
    c.Key = c.Commodity = code;
    c.Trade = exchange;
    c.CType = '1';
    T().Contracts.Store(code, c);
    TGoodsInfor g;
    g.Key = g.Goods = goods;
    g.Trade = exchange;
    g.Unit = unit;
    g.FuturesTick = tick;
    g.PriceFormat = TReceivePath::PriceFormatOfTick(tick);
    T().Commodities.Store(goods, g);
  }
  // A position of account 80001 on exchange '3': today's when opened on the trading day.
  static TOrderRec Position(const std::string& key, const std::string& contract, char direct, int vol, double price,
                            bool today) {
    TOrderRec p;
    p.Key = key;
    p.UserNO = "80001";
    p.Trade = '3';
    p.Commodity = contract;
    p.CType = '1';
    p.Direct = direct;
    p.CVol = vol;
    p.CPrice = price;
    p.CTime = "2026-12-18";
    // The two kinds of lot differ only here: HoldDate equals the day in CTime for today's lots and
    // is one day earlier for older ones.
    p.HoldDate = today ? "2026-12-18" : "2026-12-17";
    return p;
  }
  void AddPosition(const std::string& key, char direct, int vol, double price, bool today) {
    TOrderRec p = Position(key, "cu2606", direct, vol, price, today);
    // Old volume and price of zero make the whole position count as new. Only the totals are fed;
    // the position itself isn't stored in the position table.
    work->UpdatePositionTotals(p, 0, 0);
  }
  // A list grid's cells as the windows hand them: the order number, then an empty second leg.
  struct KeyRows : GridCells {
    std::vector<std::string> keys;
    int RowCount() const override { return static_cast<int>(keys.size()); }
    const std::string& Cell(int row, int column) const override {
      // Cell returns a reference, so the empty answer for a missing row or another column must
      // outlive the call.
      static const std::string none;
      return row >= 0 && row < RowCount() && column == 0 ? keys[row] : none;
    }
  };
  static std::shared_ptr<const GridCells> Grid(std::vector<std::string> keys) {
    auto rows = std::make_shared<KeyRows>();
    rows->keys = std::move(keys);
    return rows;
  }

  EngineWindows windows;
  TStreamNo streams;
  TReceivePath path{windows, streams};
  CaptureHost host;
  CountingServices services;
  // Built from path and host, so it must stay declared after them. The initialiser runs before
  // SetUp connects the services.
  std::unique_ptr<TOrderWork> work = std::make_unique<TOrderWork>(path, host);

 private:
  TConfig saved_;
};

// ---- order requests

TEST(OrderKinds, CharactersAndKindsGiveTheirRequests) {
  struct Case {
    char c;
    int type;
    std::uint16_t protocol;
  } cases[] = {{'1', 0, 0x2001}, {'2', 1, 0x2002},   {'3', 3, 0x2003},   {'7', 3, 0x2003},  {'4', 7, 0x2004},
               {'5', 101, 0x2005}, {'6', 102, 0x2006}, {'8', 2, 0x2004}, {'9', 250, 0x2004}, {'B', 252, 0x2004},
               {'Z', -1, 0},       {'\0', -1, 0}};
  for (const auto& c : cases) {
    // Starts from a value no row expects, so an unknown character must be seen to write 0 and not
    // just leave the variable alone.
    std::uint16_t protocol = 0xFFFF;
    EXPECT_EQ(TOrderWork::OrderTypeToProtocol(c.c, protocol), c.type) << c.c;
    EXPECT_EQ(protocol, c.protocol) << c.c;
  }
  EXPECT_EQ(TOrderWork::OrderKindToProtocol(253), 0x2004);
  EXPECT_EQ(TOrderWork::OrderKindToProtocol(5), 0);
  EXPECT_EQ(TOrderWork::ParkedOrderProtocol(106), 0x2008);
  EXPECT_EQ(TOrderWork::ParkedOrderProtocol(2), 0);   // a swap has no parked request
}

TEST_F(OrderWorkTest, StampedOrdersCountAndConditionalOrdersCarryTheirTrigger) {
  TOrderRec o = AddOrder("1", "6");
  // Stamping twice overwrites the tag but counts both times: the order ends with serial 2 and user
  // "grp".
  work->StampNewOrder("0", o);
  work->StampNewOrder("grp", o);
  EXPECT_EQ(work->OrderCounter(), 2u);
  EXPECT_EQ(GetTagSerial(o), 2);
  EXPECT_EQ(GetTagUser(o), "grp");
  SetClientTag2(o, "memo");
  o.TriggerMode = '1';
  o.TriggerCondition = '2';
  o.TriggerPrice = 99.5;
  // The record carries its trigger in both rounds, but fields 31 to 33 go out only with commit
  // mode '4'. With '1' the same order is sent without them.
  for (char commit : {'4', '1'}) {
    o.CommitMode = commit;
    host.sent.clear();
    ASSERT_TRUE(work->SendOrderRecord(o, 0x2002));   // a market order
    const Sent& s = host.sent.at(0);
    EXPECT_EQ(s.protocol, 0x2002);
    EXPECT_EQ(s.Has(31) && s.Has(32) && s.Has(33), commit == '4') << commit;
    if (commit == '4') EXPECT_DOUBLE_EQ(s.number.at(33), 99.5);
    EXPECT_EQ(s.text.at(8), "80001");
    EXPECT_EQ(s.text.at(57), "memo");
    EXPECT_EQ(s.text.at(46), GetClientTag(o));
  }
}

TEST_F(OrderWorkTest, OneKeyCloseSellsTodaysLotsOnly) {
  AddContract("cu2606", '3', "cu", 5, 10);
  // Five bought lots, three of them today's. The close must be one sell with the close-today
  // offset for 3 lots, leaving the 2 older ones alone.
  AddPosition("p1", '1', 3, 70000, true);
  AddPosition("p2", '1', 2, 69000, false);
  host.quickPrice = 70010;
  work->CloseAllPositions(3, 1);
  ASSERT_EQ(host.sent.size(), 1u);
  const Sent& s = host.sent[0];
  EXPECT_EQ(s.protocol, 0x2001);
  EXPECT_EQ(s.text.at(29), "3");
  EXPECT_EQ(s.text.at(28), "2");
  EXPECT_EQ(s.text.at(27), "1");
  EXPECT_EQ(s.number.at(37), 3);
  EXPECT_EQ(s.number.at(19), 99);
  // The tag names the action that made the order, so the text is searched for and not compared
  // whole, as the tag holds more than that.
  EXPECT_NE(s.text.at(61).find("~一键清仓"), std::string::npos);
  // No price: at market.
  host.sent.clear();
  // With no price to be had the close still goes out, as a market request 0x2002 instead of the
  // limit request 0x2001.
  host.quickPrice = 0;
  work->CloseAllPositions(3, 1);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].protocol, 0x2002);
}

// ---- cancels and locks

TEST_F(OrderWorkTest, LockedOrderSurvivesEveryCancelPath) {
  // Without the question, an empty host.sent can only be due to the lock and not to a refused
  // confirmation.
  Global().Config.ConfirmCancel = false;
  AddOrder("1", "2");
  // The grid, the focused row and the selected rows; the second argument of the calls below is the
  // column that holds the order number.
  GridRows rows{Grid({"1"}), 0, {0}};
  work->LockSelectedOrders(rows, 0);
  ASSERT_EQ(T().Orders.Get("1")->Locked, 1);
  EXPECT_FALSE(work->CancelAllOrders('\0'));                       // cancel-all
  work->CancelSelectedOrders(rows, 0, nullptr, false, '-', true);   // the hot key
  work->CancelOrderWithConfirm(T().Orders.Get("1"), false);          // a double click
  EXPECT_TRUE(host.sent.empty());
  work->UnlockSelectedOrders(rows, 0);
  // The same cancel-all now succeeds, which shows that the lock alone held the order back. Field
  // 87 carries the order number.
  EXPECT_TRUE(work->CancelAllOrders('\0'));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].protocol, 0x2010);
  EXPECT_EQ(host.sent[0].text.at(87), "1");
}

TEST_F(OrderWorkTest, CancelsAskFirstAndRefuseWhatTheStatusForbids) {
  Global().Config.ConfirmCancel = true;
  TOrderRec& queued = AddOrder("1", "2");
  // A "no" stops both the single cancel and cancel-all, after one question each and with nothing
  // sent.
  host.answer = false;
  EXPECT_FALSE(work->CancelOrderWithConfirm(&queued, true));
  work->CancelAllWithConfirm('\0');
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ(host.asked, (std::vector<std::string>{"您确定要取消这些订单吗？", "您确定要取消这些订单吗？"}));
  host.answer = true;
  EXPECT_TRUE(work->CancelOrderWithConfirm(&queued, true));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].protocol, 0x2010);

  host.sent.clear();
  // Status "6" is a parked order. The plain cancel refuses it, while the confirming call picks the
  // parked request 0x2029 instead of 0x2010.
  TOrderRec& parked = AddOrder("2", "6");
  EXPECT_FALSE(work->CancelOrder(&parked));
  EXPECT_TRUE(work->CancelOrderWithConfirm(&parked, false));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].protocol, 0x2029);
  // A forced close is not the own-account user's to cancel.
  TOrderRec& forced = AddOrder("3", "2");
  // This CPrice value marks the order as a forced close. User type '8' is refused, and the same
  // order can be cancelled once the type is '2'.
  forced.CPrice = 90001;
  EXPECT_FALSE(work->CancelOrder(&forced));
  path.Session().UserType = '2';
  EXPECT_TRUE(work->CancelOrder(&forced));
}

TEST_F(OrderWorkTest, HotKeysCancelOnlyTheirOffsets) {
  Global().Config.ConfirmCancel = false;
  // K takes opening orders and P closing ones. Order 1 opens and stays, order 2 closes and goes,
  // and order 3 also closes but is spared for its status "24".
  Global().Config.CancelOpenKey = "K";
  Global().Config.CancelCloseKey = "P";
  AddOrder("1", "2", '1', '1');
  AddOrder("2", "2", '3', '3');
  AddOrder("3", "24", '3', '2');   // a stop order stays
  EXPECT_TRUE(work->CancelAllOrders('P'));
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].text.at(87), "2");
  // A null key means no restriction, so even an offset that K refuses matches it.
  EXPECT_TRUE(work->CancelKeyMatches('\0', '9'));
  EXPECT_FALSE(work->CancelKeyMatches('K', '9'));
}

TEST_F(OrderWorkTest, GroupCancelTakesTheOrdersOfOneTicketAction) {
  Global().Config.ConfirmCancel = false;
  // Two stamps stand for two ticket actions. Orders 1 and 3 share the tags of the first, and order
  // 2 has those of the second.
  TOrderRec stamp;
  work->StampNewOrder("0", stamp);
  TOrderRec other;
  work->StampNewOrder("0", other);
  for (const char* k : {"1", "2", "3"}) AddOrder(k, "2");
  T().Orders.Get("1")->Tags = stamp.Tags;
  T().Orders.Get("3")->Tags = stamp.Tags;
  T().Orders.Get("2")->Tags = other.Tags;
  std::vector<TOrderRec*> collected;
  // Only row 0 is selected, but the group flag widens the cancel to order 3, which has the same
  // stamp. Order 2 lies between them and must be left alone.
  TOrderRec* first = work->CancelSelectedOrders(GridRows{Grid({"1", "2", "3"}), 0, {0}}, 0, &collected, true, '\0', true);
  ASSERT_EQ(collected.size(), 2u);
  EXPECT_EQ(first, T().Orders.Get("3"));   // the rows go from the last to the first
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_EQ(host.sent[0].text.at(87), "3");
  EXPECT_EQ(host.sent[1].text.at(87), "1");
}

// ---- parked orders

TEST_F(OrderWorkTest, ParkedCycleNeedsParkedOrdersAndRunsOnce) {
  // With nothing parked the start is refused with a notice, and no cycle is left running.
  EXPECT_FALSE(work->ToggleParkCycleSend(true, 0));
  EXPECT_EQ(host.informed, (std::vector<std::string>{"没有发现可用的埋单信息！"}));
  EXPECT_FALSE(work->ParkCycleRunning());

  AddOrder("1", "6");
  // Of the four orders just 1 and 4 can be sent: order 2 is parked but of a kind without a parked
  // request, and order 3 isn't parked.
  AddOrder("2", "6").OrderType = 2;   // a swap has no parked request
  AddOrder("3", "2");
  AddOrder("4", "6").OrderType = 1;
  Global().Trades[1].MarketStatusId = '2';   // auction: no cycle
  EXPECT_FALSE(work->ToggleParkCycleSend(true, 3600000));
  Global().Trades[1].MarketStatusId = '3';
  // The long interval leaves only the first round within the test, so exactly two sends are
  // expected.
  ASSERT_TRUE(work->ToggleParkCycleSend(true, 3600000));
  EXPECT_FALSE(work->ToggleParkCycleSend(true, 3600000));   // a second cycle is refused
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return host.sent.size() >= 2; }));
  // Pumps a little longer so that a surplus send would show up before the count is checked.
  plat::testing::PumpFor(100);
  ASSERT_EQ(host.sent.size(), 2u);
  // Compared as a multiset because the order in which the parked orders go out isn't part of the
  // rule.
  std::multiset<std::uint16_t> protocols{host.sent[0].protocol, host.sent[1].protocol};
  EXPECT_EQ(protocols, (std::multiset<std::uint16_t>{0x2001, 0x2002}));
  EXPECT_EQ(host.sent[0].text.at(21), "1");
  EXPECT_FALSE(work->ToggleParkCycleSend(false, 0));
  EXPECT_FALSE(work->ParkCycleRunning());
  // A fast cycle stops while its rounds wait for the main thread.
  ASSERT_TRUE(work->ToggleParkCycleSend(true, 1));
  // The two sends of the first cycle are still in the list, so six means at least two full rounds
  // of the fast one before it is stopped.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return host.sent.size() >= 6; }));
  EXPECT_FALSE(work->ToggleParkCycleSend(false, 0));
}

TEST_F(OrderWorkTest, CommitParkOrdersSubmitsParkedRows) {
  AddOrder("1", "6");
  AddOrder("2", "2");
  AddOrder("3", "6");
  const std::shared_ptr<const GridCells> grid = Grid({"1", "2", "3"});
  // The focused row is order 2, which isn't parked, so nothing may be sent.
  work->CommitParkOrders(GridRows{grid, 1, {1}}, 0, true);   // one selected: the focused row
  EXPECT_TRUE(host.sent.empty());
  // With two rows selected the focus on order 2 no longer matters. The rows are taken from the
  // last to the first, so order 3 goes out before order 1.
  work->CommitParkOrders(GridRows{grid, 1, {0, 2}}, 0, true);
  ASSERT_EQ(host.sent.size(), 2u);
  EXPECT_EQ(host.sent[0].protocol, 0x2019);
  EXPECT_EQ(host.sent[0].text.at(87), "3");
  EXPECT_EQ(host.sent[1].text.at(87), "1");
}

// ---- closable volumes

TEST_F(OrderWorkTest, ClosableVolumesByOffset) {
  AddContract("cu2606", '3', "cu", 5, 10);
  AddPosition("p1", '1', 3, 70000, true);
  AddPosition("p2", '1', 2, 69000, false);
  // Today's 3 lots have nothing pending and the 2 older ones have 1. So offset '2' gives 3 and '3'
  // gives 2 - 1 = 1. With the adaptive setting, or with offset '1', both pools count together: 5 -
  // 1 = 4.
  AddOrder("s1", "2", '3', '3', 70000, 1);   // pending close of older lots
  struct Case {
    bool adaptive;
    char offset;
    int want;
  } cases[] = {{false, '2', 3}, {false, '3', 1}, {true, '2', 4}, {true, '3', 4}, {false, '1', 4}};
  for (const auto& c : cases) {
    Global().Config.CloseTodayAdaptive = c.adaptive;
    EXPECT_EQ(work->GetCanCloseVolByOffset('1', "80001", "cu2606", false, '3', c.offset), c.want)
        << c.adaptive << c.offset;
  }
  // Today's close counts nothing pending on older lots; a two-leg order counts half its fills.
  EXPECT_EQ(work->GetPendingCloseVol('1', "80001", true, "cu2606"), 0);
  // Four lots with CVol 3 have 3 / 2 = 1 whole lot done, so 3 remain pending. The older order adds
  // its 1, which makes 4.
  TOrderRec& two = AddOrder("s2", "10", '3', '2', 70000, 4);
  two.Commodity2 = "cu2607";
  two.CVol = 3;
  EXPECT_EQ(work->GetPendingCloseVol('1', "80001", false, "cu2606"), 1 + 3);
  // With this setting pending closes no longer reduce the result, so all 3 + 2 = 5 lots are
  // closable.
  Global().Config.CloseCancels = true;
  EXPECT_EQ(work->GetCanCloseVol('1', "80001", "cu2606", false, true, true), 5);
}

TEST_F(OrderWorkTest, NegativeTotalsAreLoggedAndKept) {
  AddContract("cu2606", '3', "cu", 5, 10);
  AddPosition("p1", '3', 2, 100, true);
  TOrderRec p = Position("p1", "cu2606", '3', 0, 0, true);
  // The push claims an old volume of 5 where the total holds only 2, so 2 + 0 - 5 gives -3. The
  // total keeps that value and one line is logged.
  work->UpdatePositionTotals(p, 5, 100);
  // The key joins account, direction and contract: "80001", "3" and "cu2606".
  const TSumHold* t = T().PositionSums.Get("800013cu2606");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->SellVol, -3);
  ASSERT_EQ(host.holdLog.size(), 1u);
  EXPECT_EQ(host.holdLog[0].rfind("Error: 80001 3 cu2606", 0), 0u);
}

// ---- self-trade

TEST_F(OrderWorkTest, SelfMatchFindsCrossingWorkingOrders) {
  Global().Config.AutoMatchCheck = true;
  struct Case {
    // The buy is at 100, so a sell at 100 or below crosses it and one at 100.5 doesn't.
    double sellPrice;
    bool found;
  } cases[] = {{100, true}, {99.5, true}, {100.5, false}};
  for (const auto& c : cases) {
    T().WorkingOrders.Clear();
    T().Orders.Clear();
    Global().Config.IgnoreUncertainty = true;
    TOrderRec& sell = AddOrder("s", "2", '3', '1', c.sellPrice);
    sell.OrderType = 0;
    EXPECT_EQ(work->FindSelfMatchOrder("80001", "cu2606", "", 100, '1', 0) != nullptr, c.found) << c.sellPrice;
  }
  // A market buy: the first working sell unless uncertain matches are ignored.
  EXPECT_EQ(work->FindSelfMatchOrder("80001", "cu2606", "", 0, '1', 1), nullptr);
  Global().Config.IgnoreUncertainty = false;
  EXPECT_EQ(work->FindSelfMatchOrder("80001", "cu2606", "", 0, '1', 1), T().Orders.Get("s"));
  EXPECT_EQ(work->FindSelfMatchOrder("80002", "cu2606", "", 0, '1', 1), nullptr);
  Global().Config.AutoMatchCheck = false;
  EXPECT_EQ(work->FindSelfMatchOrder("80001", "cu2606", "", 0, '1', 1), nullptr);
}

TEST_F(OrderWorkTest, SelfTradeFillsByExchangeRule) {
  Global().Config.ZSelfMatch = {true, 1};
  Global().Config.DSelfMatch = {true, 5};
  path.Session().Initialised = true;
  // The client tag's number decides whether two opposite fills are a self-trade. On exchange '1'
  // neighbours such as 1234 and 1235 count, but 1236 is too far; on '2' the numbers must be equal.
  struct Case {
    char exchange;
    const char* first;
    const char* second;
    bool self;
  } cases[] = {{'1', "0000001234", "0000001235", true},
               {'1', "0000001234", "0000001236", false},
               {'2', "0000001234", "0000001235", false},
               {'2', "0000001234", "0000001234", true}};
  // Counts on across the cases, so each fill gets a key of its own.
  int n = 0;
  for (const auto& c : cases) {
    T().Fills.Clear();
    T().SelfMatches.Clear();
    // The check remembers fills between calls, so it is reset along with the tables, or a fill of
    // the previous case could take part in a match.
    work->ResetSelfTradeCheck();
    host.popups.clear();
    auto fill = [&](const char* no, char direct) {
      TOrderRec f;
      f.Key = std::to_string(++n);
      f.UserNO = "80001";
      f.Trade = c.exchange;
      f.Commodity = "m2609";
      f.Direct = direct;
      f.CVol = 1;
      SetClientTag(f, no);
      return T().Fills.Store(f.Key.view(), f);
    };
    TOrderRec* a = fill(c.first, '1');
    work->CheckSelfTradeFill(a);
    TOrderRec* b = fill(c.second, '3');
    work->CheckSelfTradeFill(b);
    EXPECT_EQ(T().SelfMatches.Count(), c.self ? 1 : 0) << c.exchange << c.second;
    // The first fill was checked before its partner existed, so the flag on it shows that a match
    // also marks the earlier record.
    EXPECT_EQ(GetTagFlag2(*a), c.self);
    if (c.self && c.exchange == '1') {
      EXPECT_EQ(host.popups, (std::vector<std::string>{"自成交警示"}));
      EXPECT_EQ(host.returned.back().rfind("自成交警示：", 0), 0u);
    }
  }
}

TEST_F(OrderWorkTest, CancelWarningsFollowTheCounts) {
  Global().Config.SDel = {true, 2};
  Global().Config.MaxTradeWaring = 1;
  path.Session().Initialised = true;
  // One below the limit of 2, so the next cancelled order reaches it and raises the warning.
  host.cancels = 1;
  TOrderRec& o = AddOrder("1", "5");
  work->CountOrderStatistics(o);
  EXPECT_EQ(host.cancels, 2);
  EXPECT_EQ(host.popups, (std::vector<std::string>{"撤单警示"}));
  // The same order may be reported again, and a repeat must not raise the count.
  work->CountOrderStatistics(o);   // counted once
  EXPECT_EQ(host.cancels, 2);
  path.Session().UserType = '2';   // traders see no popup
  TOrderRec& o2 = AddOrder("2", "5");
  // Back to one below the limit, so the count is due to reach it again and only the user type can
  // keep the popup away.
  host.cancels = 1;
  work->CountOrderStatistics(o2);
  EXPECT_EQ(host.popups.size(), 1u);
}

TEST_F(OrderWorkTest, CombinationVolumesTakeTheWeakerLeg) {
  AddContract("cu2606", '3', "cu", 5, 10);
  AddPosition("p1", '1', 3, 70000, true);
  TOrderRec p = Position("p2", "cu2607", '3', 2, 0, true);
  TCommodity c;
  c.Trade = '3';
  T().Contracts.Store("cu2607", c);
  work->UpdatePositionTotals(p, 0, 0);
  // Three bought lots against two sold ones of the other leg make two whole pairs.
  EXPECT_EQ(work->GetCmbHoldVol('1', "80001", "cu2606", "cu2607"), 2);
  // One pair is already in a pending close, so 2 - 1 = 1 is left.
  TOrderRec& pending = AddOrder("a1", "2", '3', '2', 10, 1);
  pending.Commodity2 = "cu2607";
  EXPECT_EQ(work->GetCmbCanCloseVol('1', "80001", true, "cu2606", "cu2607"), 1);
  TOrderRec& arb = AddOrder("a2", "24", '3', '1', 10, 4, "SP");
  arb.Trade = '1';
  arb.OrderType = 101;
  arb.Commodity2 = "SQ";
  // The direction asked for is that of the held side, so '1' finds the four lots of a selling
  // order and '3' finds none.
  EXPECT_EQ(work->GetCmbPendingVol('1', "80001", "SP", "SQ"), 4);
  EXPECT_EQ(work->GetCmbPendingVol('3', "80001", "SP", "SQ"), 0);
}

// ---- affordable volume

TEST_F(OrderWorkTest, AffordableLotsAndMissingData) {
  // The data is added one piece at a time, and each step meets the next missing piece. Negative
  // results are reasons, not lot counts, so a caller must test for them first.
  AddContract("cu2606", '3', "cu", 10, 10);
  EXPECT_EQ(work->CalcOrderMargin("80001", "cu2606", 0, 1, ""), -2);   // no margin parameters
  TRent rent;
  // Account "0", the contract and a closing 1 form the general entry, which serves an account that
  // has no rate of its own.
  rent.Key = "0cu26061";
  rent.MarginParam = 0.1;
  T().ContractParams.Store(rent.Key, rent);
  EXPECT_EQ(work->CalcOrderMargin("80001", "cu2606", 0, 1, ""), -3);   // no funds
  TMoney money;
  money.TAvailablefund = 100000;
  T().Funds.Store("80001", money);
  EXPECT_EQ(work->CalcOrderMargin("80001", "cu2606", 0, 1, ""), -1);   // no quote
  // Indexing the map creates the quote, so a quote now exists but its settlement price is zero,
  // which gives a reason of its own.
  host.quotes["cu2606"].PreSettle = 0;
  EXPECT_EQ(work->CalcOrderMargin("80001", "cu2606", 0, 1, ""), -4);
  host.quotes["cu2606"].PreSettle = 3000;
  // One lot needs 3000 * 10 * 0.1 = 3000, and 100000 / 3000 is 33.3, cut down to 33.
  EXPECT_EQ(work->CalcOrderMargin("80001", "cu2606", 0, 1, ""), 33);
  // A group-1 rate with eight decimals counts whole: at 0.1235 the same funds buy 26 lots.
  TDepositRent own;
  own.Key = "80001cu26061";
  own.MarginParam = 0.12345678;
  T().MarginParams.Store(own.Key, own);
  // The account's own rate replaces the general one: a lot needs about 3703.70, and 27 of them
  // just fit into 100000.
  EXPECT_EQ(work->CalcOrderMargin("80001", "cu2606", 0, 1, ""), 27);
}

// ---- lookups

TEST_F(OrderWorkTest, LookupsOfCodesAndFields) {
  AddContract("ta905", '1', "ta", 5, 2);
  EXPECT_EQ(TOrderWork::CommodityCodeOf(" ta905 "), "ta");
  ASSERT_NE(work->GetCommodityOf(" ta905 "), nullptr);
  EXPECT_EQ(work->GetContractUnit("ta905"), 5);
  TDot dot;
  // A point value stored for the contract overrides the commodity's unit of 5, and removing it
  // brings that unit back.
  dot.Unit = 20;
  T().PointValues.Store("ta905", dot);
  EXPECT_EQ(work->GetContractUnit("ta905"), 20);
  T().PointValues.Remove("ta905");
  EXPECT_EQ(work->GetContractUnit("ta905"), 5);
  // Unknown contracts give fixed defaults and no error, so an answer here doesn't prove that the
  // contract exists; ContractExists does that.
  EXPECT_EQ(work->GetExchangeOf("zz999"), '1');
  EXPECT_EQ(work->GetContractType("zz999"), ' ');
  EXPECT_FALSE(work->CommodityHasCloseToday("zz999"));

  // Forward steps go from '3' to '1' to '2', and backward from '2' to '1' to '3'. An empty offset
  // becomes '1' and an unknown one is emptied.
  struct Offset {
    char from;
    bool forward;
    char to;
  } offsets[] = {{'3', true, '1'}, {'2', false, '1'}, {'1', true, '2'}, {'1', false, '3'}, {'\0', false, '1'}, {'x', true, '\0'}};
  for (const auto& c : offsets) EXPECT_EQ(TOrderWork::NextOffset(c.from, c.forward), c.to) << c.from << c.forward;
  EXPECT_EQ(TOrderWork::NextDirect('3'), '1');
  EXPECT_EQ(work->NextTriggerCondition('\0'), '1');
  EXPECT_EQ(TOrderWork::OffsetFromText("平今"), '2');
  EXPECT_EQ(TOrderWork::DirectFromText("卖出"), '3');

  std::string code = " x1 ";
  // Spaces are trimmed from both the typed code and its target. A blank target counts as no
  // translation.
  work->SetShortCodes({{"x1", " ta905 "}, {"x2", "  "}});
  EXPECT_TRUE(work->TranslateShortCode(code));
  EXPECT_EQ(code, "ta905");
  code = "x2";
  EXPECT_FALSE(work->TranslateShortCode(code));
  // Codes registered in lower case are found whatever the case typed, and come back as registered.
  AddContract("cu2701", '3', "cu", 5, 10);
  EXPECT_TRUE(work->ContractExists("CU2701"));
  EXPECT_EQ(work->GetExchangeOf("Cu2701"), '3');
  EXPECT_EQ(work->RegisteredCode("CU2701"), "cu2701");
  EXPECT_EQ(work->RegisteredCode("CU2702"), "");
  code = "CU2701";
  EXPECT_TRUE(work->TranslateShortCode(code));
  EXPECT_EQ(code, "cu2701");
  // The result tells whether the text was changed, not whether the contract exists: it already has
  // its registered form, so this call gives false.
  EXPECT_FALSE(work->TranslateShortCode(code));

  // The pair holds the buy and the sell volume. A contract's own entry goes before that of its
  // goods, so "ta909" falls back to 5, and a code with neither gives 0.
  work->SetDefaultVolumes({{"ta905", {2, 3}}, {"ta", {5, 6}}});
  const std::string version = Global().ProtocolVersion;
  Global().ProtocolVersion = "2.2";
  EXPECT_EQ(work->GetDefaultOrderVol(" ta905 ", '3'), 3);
  EXPECT_EQ(work->GetDefaultOrderVol("ta909", '1'), 5);
  EXPECT_EQ(work->GetDefaultOrderVol("m2609", '1'), 0);
  Global().ProtocolVersion = "2.1";
  // Under "2.1" the sell volume isn't used: a sell gets the first number, 2, where "2.2" gave 3.
  EXPECT_EQ(work->GetDefaultOrderVol("ta905", '3'), 2);
  // The fixture doesn't restore the protocol version, so the test has to.
  Global().ProtocolVersion = version;
}

TEST_F(OrderWorkTest, PriceTextsAndSteps) {
  AddContract("m2609", '2', "m", 10, 0.2);
  // A zero price is shown as empty text unless the third argument is filled, and then it gets the
  // tick's decimals.
  EXPECT_EQ(work->FormatPrice("m2609", "", "", 0), "");
  EXPECT_EQ(work->FormatPrice("m2609", "", "UnUses", 0), "0.0");
  EXPECT_EQ(work->FormatPrice("m2609", "00", "", 2.5), "2.50");
  EXPECT_EQ(work->FormatPrice("m2609", "0.000", "", 2.5), "2.500");
  EXPECT_EQ(work->GetTickDecimals("m2609"), 1);
  // Stepping down stops at zero, and text that isn't a number counts as zero, so one step up gives
  // "0.2".
  struct Step {
    const char* from;
    bool up;
    const char* to;
  } steps[] = {{"0.2", false, "0.0"}, {"0.0", false, "0.0"}, {"3000.2", true, "3000.4"}, {"abc", true, "0.2"}};
  for (const auto& s : steps) EXPECT_EQ(work->StepPrice("m2609", s.from, false, s.up), s.to) << s.from;
  // With the third argument set, prices may go below zero, so the stop no longer applies.
  EXPECT_EQ(work->StepPrice("m2609", "0.0", true, false), "-0.2");
  EXPECT_EQ(work->GetPriceEditFormat("m2609").maxLength, 8);   // no quote
  host.quotes["m2609"].Commodity = "m2609";
  // The limit-up price sets the width: 3456.4 has four integer digits, and with the point and one
  // decimal that makes 6.
  host.quotes["m2609"].LimitUp = 3456.4;
  const TOrderWork::PriceEditFormat f = work->GetPriceEditFormat("m2609");
  EXPECT_EQ(f.maxLength, 6);
  EXPECT_EQ(f.intDigits, 4);
}

}  // namespace
}  // namespace corvord

namespace corvord {
namespace {

TEST(DataModuleOrderWork, PositionPushesReachTheTotals) {
  plat::testing::TempDir dir;
  testing::LinkHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, {dir.path(), false, false});
  dm.SetLogin("80001", '8');
  testing::Pkg p(2, 0x9023);
  // Fields 58 and 45 carry the same date, so the three lots must count as today's as well as in
  // the whole buy volume.
  p.S(8, "80001").C(10, '3').S(18, "cu2606").C(29, '1').C(27, '1').I(48, 3).D(47, 70000).S(58, "2026-12-18").S(45, "2026-12-18");
  dm.Receive().DispatchPackage(p);
  const TSumHold* t = dm.Tables().PositionSums.Get("800013cu2606");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->BuyVol, 3);
  EXPECT_EQ(t->TodayBuyVol, 3);
  // The sell side starts at -1, so reading 0 afterwards proves that it was written and not left as
  // it was.
  std::int32_t buy = 0, sell = -1;
  dm.OrderWork().GetBuySellHold(buy, sell, "");
  EXPECT_EQ(buy, 3);
  EXPECT_EQ(sell, 0);
}

}  // namespace
}  // namespace corvord
