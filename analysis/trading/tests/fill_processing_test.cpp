/*
 * Runs fills through ProcessFill against in-memory position and trade tables and checks the
 * positions, their stop items, the saved stop files and the calls made to the host. An opening
 * fill creates or averages a position and may attach an item built from Consign.ini ticks or from
 * the order's own values. A closing fill shrinks or removes the position and trims its items to
 * match. Settings have to be written before LoadContracts, and contracts loaded before positions
 * are added, since both lookups go through the contract table. The last test checks the
 * first-in-first-out average by itself.
 */
#include "analysis/trading/fill_processing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/trading/stop_store.h"
#include "analysis/trading/tests/helpers/engines_fixture.h"
#include "analysis/trading/trade_library.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// Counts the notifications ProcessFill sends, so a test can tell a single changed row from a full
// rebuild of the position list. The library is held by reference and must outlive the host.
class FakeFillHost : public FillHost {
 public:
  explicit FakeFillHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  int StopExpiredDefault() const override { return validity; }
  void PositionRowChanged(int index) override { changedRows.push_back(index); }
  void PositionsRebuilt() override { ++rebuilds; }
  void StopItemsChanged(const InvestorPosition_Lite&) override { ++dialogRefreshes; }
  void CloseStopDialog() override { ++dialogCloses; }
  void LogStopSettings() override { ++settingsLogged; }

  // Handed out as the default validity of automatic items: 0 gives an item without expiry, 1 gives
  // it a dated one.
  int validity = 0;
  std::vector<int> changedRows;
  int rebuilds = 0;
  int dialogRefreshes = 0;
  int dialogCloses = 0;
  int settingsLogged = 0;
  TradeLibrary& library;
};

// Builds a fill with hedge flag '1'. Direction '0' buys and '1' sells; offset '0' opens, '1'
// closes and '3' closes today's lots. The order number matters only where scriptorder.ini has an
// entry for it.
Trade_Lite Fill(const char* code, char direction, char offset, int volume, double price, const char* orderNo = "") {
  Trade_Lite t{};
  std::strncpy(t.ContractCode, code, 7);
  t.Direction = direction;
  t.OffsetFlag = offset;
  t.HedgeFlag = '1';
  std::strncpy(t.OrderNo, orderNo, sizeof t.OrderNo - 1);
  t.TradePrice = price;
  t.TradeVolume = volume;
  return t;
}

class FillProcessingTest : public testing::EnginesFixture {
 protected:
  void TearDown() override {
    // Positions hold plain pointers to their stop stores, and two records may share one, so the
    // stores are released through the table before the base fixture is torn down.
    FreeStopStores(tables.positions);
    EnginesFixture::TearDown();
  }
  std::string Consign() const { return account + "Consign.ini"; }

  // Puts a position straight into the table, without a fill. The returned reference points into
  // the array's storage and holds only as long as the records stay in place. DateKind is 0 for an
  // undivided record, 1 for the earlier part and 2 for today's part.
  InvestorPosition_Lite& AddPosition(const char* code, char direction, std::uint8_t dateKind, int volume,
                                     double price) {
    InvestorPosition_Lite p{};
    std::strncpy(p.ContractCode, code, 7);
    p.PosiDirection = direction;
    p.HedgeFlag = '1';
    p.DateKind = dateKind;
    p.Volume = volume;
    p.OpenAvgPrice = p.PositionAvgPrice = p.OpenAvgPrice2 = p.PositionAvgPrice2 = price;
    p.stock = Stock(code);
    p.stops = nullptr;
    const int i = tables.positions.Add(p);
    return tables.positions.GetData()[i];
  }
  void Process(const Trade_Lite& fill) {
    // The fill joins the trade list before it is processed, so a pass over today's trades sees it
    // as well.
    tables.trades.Add(fill);
    ProcessFill(tables, account, fill, host);
  }
  const StopItem* Items(const InvestorPosition_Lite& p) const {
    // A position without items may have no store at all, which gives null here; tests check
    // CountStopItems before they index the result.
    return p.stops ? p.stops->items.GetData() : nullptr;
  }

  FakeFillHost host{tradeLibrary};
};

// --- protective items of opening fills -------------------------------------------------------

TEST_F(FillProcessingTest, ContractTicksGiveTheItemOfANewPosition) {
  // The order is stop, take profit, trailing, in ticks. With tick 1 and a fill at 3500 this gives
  // 3500 - 20 = 3480, 3500 + 40 = 3540 and a trailing distance of 10.
  ASSERT_TRUE(plat::IniWriteString(Consign(), "AutoBuyStop", "CF1601", "20,40,10"));
  LoadContracts();
  Process(Fill("CF1601", '0', '0', 1, 3500));

  ASSERT_EQ(tables.positions.GetCount(), 1);
  const InvestorPosition_Lite& p = tables.positions.GetData()[0];
  EXPECT_EQ(p.PosiDirection, '2');
  EXPECT_EQ(p.DateKind, 0);
  EXPECT_EQ(p.Volume, 1);
  EXPECT_EQ(p.OpenAvgPrice2, 3500);
  EXPECT_EQ(p.stock, Stock("CF1601"));
  ASSERT_EQ(CountStopItems(p), 1);
  const StopItem& item = Items(p)[0];
  EXPECT_EQ(item.volume, 1);
  EXPECT_EQ(item.stopLoss, 3480);
  EXPECT_EQ(item.takeProfit, 3540);
  EXPECT_EQ(item.trailing, 10);
  // A trailing item starts from the fill price as its reference; an item that does not trail keeps
  // 0, as the next test shows.
  EXPECT_EQ(item.reference, 3500);
  EXPECT_EQ(item.expiry, 0);
  EXPECT_TRUE(plat::FileExists(StopStoreFile(account, p)));
  // A new record changes the number of rows, so the host is told to rebuild instead of being given
  // a changed row.
  EXPECT_EQ(host.rebuilds, 1);
  EXPECT_EQ(host.settingsLogged, 1);
  EXPECT_EQ(LogLines('1'),
            std::vector<std::string>{"收到成交回报，自动设置止损止盈。CF1601（买，投）1手，止损: 3480.00、浮动止损: "
                                     "10.00、止盈: 3540.00，永久有效。"});
}

TEST_F(FillProcessingTest, TakeProfitTicksAloneGiveATakeProfitItem) {
  // For a short position the profit lies below the fill: 3500 - 30 = 3470. The trailing 5 has no
  // stop to follow and is dropped.
  ASSERT_TRUE(plat::IniWriteString(Consign(), "AutoSellStop", "CF1601", "0,30,5"));
  LoadContracts();
  host.validity = 1;
  Process(Fill("CF1601", '1', '0', 2, 3500));

  ASSERT_EQ(tables.positions.GetCount(), 1);
  const InvestorPosition_Lite& p = tables.positions.GetData()[0];
  EXPECT_EQ(p.PosiDirection, '3');
  ASSERT_EQ(CountStopItems(p), 1);
  const StopItem& item = Items(p)[0];
  EXPECT_EQ(item.takeProfit, 3470);
  EXPECT_EQ(item.stopLoss, 0);
  EXPECT_EQ(item.trailing, 0);
  EXPECT_EQ(item.reference, 0);
  EXPECT_EQ(item.expiry, 20261218);
}

TEST_F(FillProcessingTest, OrderValuesOverrideTheContractTicks) {
  ASSERT_TRUE(plat::IniWriteString(Consign(), "AutoBuyStop", "CF1601", "20,40,10"));
  LoadContracts();
  struct Case {
    const char* value;
    double stop, trailing, profit;
  };
  // The order's values are prices in the order stop, trailing, take profit, unlike the tick
  // settings, where take profit comes second. An override replaces the contract's ticks as a
  // whole: in the first case the take profit becomes 0, not 3540.
  const Case cases[] = {
      {"3480.00,0.00,0.00", 3480, 0, 0},
      {"0.00,5.00,3550.00", 0, 0, 3550},       // trailing needs a stop
      {"3480.00,5.00", 3480, 10, 3540},        // one comma: the contract's ticks
      {"x,3.00,3600.00", 0, 0, 3600},          // a part that is no number reads 0
      {"0.00,0.00,0.00", 3480, 10, 3540},      // nothing set: the contract's ticks
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The stores go first, because after RemoveAll no record would be left that points to them.
    FreeStopStores(tables.positions);
    tables.positions.RemoveAll();
    const std::string ref = "R" + std::to_string(++n);
    ASSERT_TRUE(plat::IniWriteString(account + "scriptorder.ini", "Order", ref, c.value));
    Process(Fill("CF1601", '0', '0', 1, 3500, ref.c_str()));
    ASSERT_EQ(tables.positions.GetCount(), 1);
    ASSERT_EQ(CountStopItems(tables.positions.GetData()[0]), 1);
    const StopItem& item = Items(tables.positions.GetData()[0])[0];
    EXPECT_EQ(item.stopLoss, c.stop);
    EXPECT_EQ(item.trailing, c.trailing);
    EXPECT_EQ(item.takeProfit, c.profit);
  }
}

TEST_F(FillProcessingTest, OpeningOnAHeldPositionAveragesAndAddsItsItem) {
  ASSERT_TRUE(plat::IniWriteString(Consign(), "AutoBuyStop", "CF1601", "20,0,0"));
  LoadContracts();
  AddPosition("CF1601", '2', 0, 3, 97);
  // The lower-case code still finds the held CF1601 record. The average becomes (3 * 97 + 2 * 100)
  // / 5 = 98.2.
  Process(Fill("cf1601", '0', '0', 2, 100));

  ASSERT_EQ(tables.positions.GetCount(), 1);
  const InvestorPosition_Lite& p = tables.positions.GetData()[0];
  EXPECT_EQ(p.Volume, 5);
  EXPECT_DOUBLE_EQ(p.OpenAvgPrice, 98.2);
  EXPECT_DOUBLE_EQ(p.PositionAvgPrice, 98.2);
  ASSERT_EQ(CountStopItems(p), 1);
  // The item belongs to the fill, not to the whole position: its stop is 100 - 20 = 80, measured
  // from the fill price and not from the average 98.2, and it covers the 2 new lots.
  EXPECT_EQ(Items(p)[0].stopLoss, 80);
  EXPECT_EQ(Items(p)[0].volume, 2);
  EXPECT_EQ(host.changedRows, std::vector<int>{0});
  EXPECT_EQ(host.rebuilds, 0);
}

TEST_F(FillProcessingTest, OpeningWithoutSettingsOnlyLogs) {
  LoadContracts();
  Process(Fill("CF1601", '0', '0', 1, 3500));
  ASSERT_EQ(tables.positions.GetCount(), 1);
  EXPECT_EQ(tables.positions.GetData()[0].stops, nullptr);
  EXPECT_EQ(LogLines('1'), std::vector<std::string>{"收到成交回报，未启用自动止损止盈。CF1601（买，投）1手，成价: 3500.00。"});
}

TEST_F(FillProcessingTest, TodaysPartSharesTheEarlierPartsStore) {
  ASSERT_TRUE(plat::IniWriteString(Consign(), "AutoBuyStop", "CF1601", "20,0,0"));
  LoadContracts({"CF1601"}, "SHFE");   // an exchange that closes today's lots apart
  // On this exchange the new lot does not average into the earlier record but gets a record of its
  // own with DateKind 2.
  InvestorPosition_Lite& earlier = AddPosition("CF1601", '2', 1, 2, 3400);
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, earlier, 2, 3300, 0, 0, 0, 0));
  Process(Fill("CF1601", '0', '0', 1, 3500));

  ASSERT_EQ(tables.positions.GetCount(), 2);
  const InvestorPosition_Lite* today = nullptr;
  const InvestorPosition_Lite* before = nullptr;
  // The two records are told apart by DateKind, so the test does not depend on their order in the
  // table.
  for (int i = 0; i < 2; ++i) {
    const InvestorPosition_Lite& p = tables.positions.GetData()[i];
    (p.DateKind == 2 ? today : before) = &p;
  }
  ASSERT_TRUE(today && before);
  // Both parts point to one store and shareCount says how many records do, so the store may be
  // freed only when the last of them lets go.
  EXPECT_EQ(today->stops, before->stops);
  EXPECT_EQ(today->stops->shareCount, 2);
  EXPECT_EQ(CountStopItems(*today), 2);
  EXPECT_EQ(Items(*today)[0].stopLoss, 3480);   // the nearer stop sorts first
}

// --- closing fills ---------------------------------------------------------------------------

TEST_F(FillProcessingTest, ClosingTheWholePositionRemovesItAndItsItems) {
  LoadContracts();
  InvestorPosition_Lite& p = AddPosition("CF1601", '2', 0, 3, 3500);
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, p, 2, 3400, 0, 0, 0, 0));
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, p, 1, 0, 0, 3600, 0, 0));
  ASSERT_EQ(SaveStopStore(tables.positions, &p, account, nullptr), 0);
  // The path is worked out now, because the record behind p is gone once the fill has closed all 3
  // lots.
  const std::string file = StopStoreFile(account, p);
  ASSERT_GT(*plat::FileSizeOf(file), 8u);

  Process(Fill("CF1601", '1', '1', 3, 3550));

  EXPECT_EQ(tables.positions.GetCount(), 0);
  EXPECT_EQ(plat::FileSizeOf(file), 8u);   // the magic alone
  EXPECT_EQ(host.dialogCloses, 1);
  EXPECT_EQ(host.rebuilds, 1);
  EXPECT_EQ(host.settingsLogged, 1);
}

TEST_F(FillProcessingTest, ClosingOneRecordOfASplitPositionLeavesTheOtherItsItems) {
  LoadContracts({"CF1601"}, "SHFE");
  AddPosition("CF1601", '2', 1, 2, 3400);
  AddPosition("CF1601", '2', 2, 1, 3450);
  // Fetched again after the second Add instead of keeping the reference returned by the first.
  InvestorPosition_Lite& earlier = tables.positions.GetData()[0];
  // The item covers 3 lots, the 2 earlier and the 1 of today together, and both records see it
  // through the shared store.
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, earlier, 3, 3300, 0, 0, 0, 0));
  ASSERT_EQ(tables.positions.GetData()[1].stops, earlier.stops);

  // Offset '3' takes the lot from today's record, which disappears. The shared item is cut from 3
  // lots to the 2 that remain.
  Process(Fill("CF1601", '1', '3', 1, 3500));

  ASSERT_EQ(tables.positions.GetCount(), 1);
  const InvestorPosition_Lite& left = tables.positions.GetData()[0];
  EXPECT_EQ(left.DateKind, 1);
  ASSERT_NE(left.stops, nullptr);
  EXPECT_EQ(left.stops->shareCount, 1);
  ASSERT_EQ(CountStopItems(left), 1);
  EXPECT_EQ(Items(left)[0].volume, 2);
  EXPECT_EQ(host.dialogCloses, 1);
  EXPECT_EQ(host.settingsLogged, 1);
}

TEST_F(FillProcessingTest, ClosingPartOfAPositionTrimsItsItems) {
  LoadContracts();
  // Opened today: 2 at 10 and 3 at 12 before the position query; 1 more lot is held from before.
  tables.trades.Add(Fill("CF1601", '0', '0', 2, 10));
  tables.trades.Add(Fill("CF1601", '0', '0', 3, 12));
  InvestorPosition_Lite& p = AddPosition("CF1601", '2', 0, 6, 0);
  // The prices 9 and 8 have no part in the result: the 4 lots left all count as opened today,
  // giving 46 / 4 = 11.5.
  p.OpenAvgPrice2 = 9;
  p.PositionAvgPrice2 = 8;
  ASSERT_TRUE(AddStopItem(Markets(), tables.positions, p, 6, 5, 0, 0, 0, 0));

  Process(Fill("CF1601", '1', '1', 2, 11));

  ASSERT_EQ(tables.positions.GetCount(), 1);
  const InvestorPosition_Lite& after = tables.positions.GetData()[0];
  EXPECT_EQ(after.Volume, 4);
  // Still open today: 4 lots, the first 1 lot of the 10s closed first, so 1 at 10 and 3 at 12.
  EXPECT_DOUBLE_EQ(after.OpenAvgPrice, (1 * 10 + 3 * 12) / 4.0);
  EXPECT_DOUBLE_EQ(after.PositionAvgPrice, (1 * 10 + 3 * 12) / 4.0);
  EXPECT_EQ(after.RefreshWanted, 0);
  ASSERT_EQ(CountStopItems(after), 1);
  // The item covered all 6 lots and is cut to the 4 still held.
  EXPECT_EQ(Items(after)[0].volume, 4);
  EXPECT_EQ(host.changedRows, std::vector<int>{0});
}

TEST_F(FillProcessingTest, FillsThatMatchNoPositionChangeNothing) {
  LoadContracts();
  AddPosition("CF1601", '2', 0, 3, 3500);
  Process(Fill("CF1601", '0', '1', 1, 3500));   // buy-close: no short position
  Process(Fill("XX9999", '0', '0', 1, 3500));   // not tradable
  Process(Fill("CF1601", '1', '3', 1, 3500));   // close today on an undivided record
  ASSERT_EQ(tables.positions.GetCount(), 1);
  EXPECT_EQ(tables.positions.GetData()[0].Volume, 3);
  EXPECT_EQ(host.rebuilds, 0);
}

// --- today's opening lots --------------------------------------------------------------------

TEST_F(FillProcessingTest, TodayOpenAverageTakesLotsFirstInFirstOut) {
  EArray<Trade_Lite> trades{8};
  trades.Add(Fill("CF1601", '0', '0', 2, 10));
  trades.Add(Fill("CF1601", '1', '0', 4, 50));   // the short side
  trades.Add(Fill("CF1601", '0', '0', 3, 12));
  // Sells 3 of today's long lots: the 2 at 10 go first, then 1 at 12, which leaves 2 at 12 for the
  // first case.
  trades.Add(Fill("CF1601", '1', '3', 3, 13));
  struct Case {
    const char* name;
    char direction;
    // When true, the close-today fills decide which lots are gone. When false, the opened lots
    // beyond recordVolume count as closed, oldest first.
    bool todayPart;
    int recordVolume;
    int lots;
    double average;
  };
  // 5 long lots were opened. An undivided record of 4 drops one lot at 10 and averages 46 / 4 =
  // 11.5; a record of 9 cannot yield more than the 5 opened, 56 / 5 = 11.2; a record of 0 leaves
  // no lots and an average of 0 instead of a division by zero.
  const Case cases[] = {
      {"today's part: the close-today lots went first", '2', true, 0, 2, 12},
      {"undivided: lots beyond the record closed first", '2', false, 4, 4, (1 * 10 + 3 * 12) / 4.0},
      {"undivided record larger than today's opens", '2', false, 9, 5, (2 * 10 + 3 * 12) / 5.0},
      {"everything closed", '2', false, 0, 0, 0},
      {"short side without closes", '3', true, 0, 4, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenPart part = TodayOpenAverage(trades, "cf1601", c.direction, '1', c.todayPart, c.recordVolume);
    EXPECT_EQ(part.volume, c.lots);
    EXPECT_DOUBLE_EQ(part.average, c.average);
  }
  EXPECT_EQ(TodayOpenAverage(trades, "CF1601", '2', '3', true, 0).volume, 0);   // other hedge
}

}  // namespace
}  // namespace zenterm
