/*
 * Checks the functions that turn order, fill and position records into list cells, and those that
 * bring stored records up to date from pushes, reports and single answers. Orders and fills are
 * tested on plain records. Positions need contracts for the volume multiple and the exchange's
 * closing rule, so their fixture first fills a library with three of them. Most tests run a table
 * of cases, each naming the input and the figures expected from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/tests/position_fixture.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Builds a sell order that closes CF1601, with the hedge flag shown as 投机. The record starts
// zeroed, so copying at most size - 1 characters always leaves the number terminated, and the
// fields not set here read as empty or 0.
CZentrikOrderField Order(const char* no, char status, int total, int traded, char priceType = '2', double price = 3000) {
  CZentrikOrderField o{};
  std::strncpy(o.OrderNo, no, sizeof o.OrderNo - 1);
  std::strcpy(o.ContractCode, "CF1601");
  o.Direction = '1';
  o.OffsetFlag = '1';
  o.HedgeFlag = '1';
  o.OrderStatus = status;
  o.SubmitStatus = '3';
  o.VolumeTotal = total;
  o.VolumeTraded = traded;
  o.PriceType = priceType;
  o.LimitPrice = price;
  return o;
}

// The time text also serves as the fill number, so fills with different times have different
// numbers.
Trade_Lite Fill(const char* time, const char* orderNo, char direction, char offset, double price, int volume,
                const char* code = "CF1601") {
  Trade_Lite t{};
  std::strcpy(t.ContractCode, code);
  std::strcpy(t.TradeTime, time);
  std::strcpy(t.OrderNo, orderNo);
  std::strcpy(t.TradeNo, time);
  t.Direction = direction;
  t.OffsetFlag = offset;
  t.HedgeFlag = '1';
  t.TradePrice = price;
  t.TradeVolume = volume;
  return t;
}


// ---- Orders and their pushes

TEST(TradeOrderRows, CellsShowPriceKindsPendingOrdersAndTheFilter) {
  struct Case {
    char priceType, status;
    const char* price;
    const char* number;
  };
  // The price type decides whether a word or the limit price with two decimals is shown: all four
  // orders carry 3000, but types '1' and '3' hide it. Status 'p' puts "-" in place of the order
  // number.
  const Case cases[] = {{'1', '3', "市价", "7"}, {'3', '3', "最优价", "7"}, {'2', '3', "3000.00", "7"},
                        {'2', 'p', "3000.00", "-"}};
  for (const Case& c : cases) {
    const std::vector<std::string> cells = OrderCells(Order("7", c.status, 5, 0, c.priceType));
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[4], c.price) << c.priceType;
    EXPECT_EQ(cells[10], c.number) << c.status;
    EXPECT_EQ(cells[2], "卖出");
    EXPECT_EQ(cells[3], "平仓");
    EXPECT_EQ(cells[9], "投机");
  }
  EArray<CZentrikOrderField> orders;
  for (const CZentrikOrderField& o : {Order("1", '0', 5, 5), Order("2", '5', 5, 0), Order("3", 'p', 1, 0),
                                      Order("4", '3', 2, 0)})
    orders.Add(o);
  // Joins the one-digit keys, so a single string shows both which rows are there and their order.
  auto keys = [](const std::vector<TradeListRow>& rows) {
    std::string k;
    for (const TradeListRow& r : rows) k += r.key;
    return k;
  };
  EXPECT_EQ(keys(BuildOrderRows(orders, false)), "4321");   // newest first
  EXPECT_EQ(keys(BuildOrderRows(orders, true)), "43");      // all traded and cancelled left out
}

TEST(TradeOrderPushes, MergeKeepsWhatTheNewerRecordLeavesOut) {
  CZentrikOrderField stored = Order("9", '3', 5, 0, '2', 3001);
  std::strcpy(stored.StatusText, "old");
  std::strcpy(stored.InsertTime, "09:01:02");
  std::strcpy(stored.reserved3 + 9, "F77");
  // This push leaves status text, insert time and the text at reserved3 + 9 empty and has price 0.
  // The merge must take such fields as not given and keep the stored ones, while status and traded
  // volume move on.
  CZentrikOrderField newer = Order("9", '1', 5, 2, '2', 0);   // no price in this push
  newer.VolumeLeft = 3;
  MergeOrder(stored, newer);
  EXPECT_EQ(stored.LimitPrice, 3001);
  EXPECT_EQ(stored.VolumeTraded, 2);
  EXPECT_EQ(stored.OrderStatus, '1');
  EXPECT_STREQ(stored.StatusText, "old");
  EXPECT_STREQ(stored.InsertTime, "09:01:02");
  EXPECT_STREQ(stored.reserved3 + 9, "F77");
  // The push said 3 left, but the merge does not carry VolumeLeft into the stored order.
  EXPECT_EQ(stored.VolumeLeft, 0);
  // With price type '1' a price of 0 is a real value, so here it does replace 3001.
  MergeOrder(stored, Order("9", '1', 5, 2, '1', 0));   // an any-price order has price 0
  EXPECT_EQ(stored.PriceType, '1');
  EXPECT_EQ(stored.LimitPrice, 0);
}

TEST(TradeOrderPushes, OlderStatesNeverOverwriteTheStoredOrder) {
  struct Case {
    char pushStatus;
    int pushTraded;
    char storedStatus;
    int storedTraded;
    bool older;
  };
  // A smaller traded volume marks a push as older, as with 1 against 3. At equal volumes the
  // status decides: queueing '3' cannot follow cancelled '5', but '5' can follow partly traded
  // '1'. An identical state is not older, so a repeated push is let through.
  const Case cases[] = {{'1', 1, '1', 3, true},  {'3', 0, '0', 5, true}, {'3', 0, '5', 0, true},
                        {'1', 3, '1', 3, false}, {'0', 5, '1', 3, false}, {'5', 3, '1', 3, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsOlderPush(Order("1", c.pushStatus, 5, c.pushTraded), Order("1", c.storedStatus, 5, c.storedTraded)),
              c.older)
        << c.pushStatus << c.pushTraded << " over " << c.storedStatus << c.storedTraded;
}

TEST(TradeOrderPushes, FillReportsAdvanceTheStoredOrderByWhatIsLeft) {
  struct Case {
    const char* what;
    int storedTraded, reportTraded, reportLeft, expected;
  };
  // The new traded volume is the stored total less what the report has left, here 5 - 2 = 3.
  // Adding the report's own volume would give 1 in the second case, where fills were missed. In
  // the third case 3 is below the stored 4, so 4 stays.
  const Case cases[] = {
      {"follows the stored state", 1, 2, 2, 3},
      {"fills were missed", 0, 1, 2, 3},
      {"the report is older", 4, 2, 2, 4},
  };
  for (const Case& c : cases) {
    EArray<CZentrikOrderField> orders;
    orders.Add(Order("12", '1', 5, c.storedTraded));
    // A fill report carries the volume of this one fill in VolumeTraded and has no total, hence
    // the 0.
    CZentrikOrderField report = Order("12", '1', 0, c.reportTraded);
    report.VolumeLeft = c.reportLeft;
    std::strcpy(report.InsertTime, "10:11:12");
    std::strcpy(report.reserved3 + 9, "T500");
    // The fill must be taken before the report is applied, because applying it overwrites
    // VolumeTraded with the sum for the whole order. In the first case the fill is 2 and the
    // report then says 3.
    const CZentrikTradeField fill = FillOfReport(report);
    EXPECT_STREQ(fill.TradeNo, "T500") << c.what;
    EXPECT_STREQ(fill.TradeTime, "10:11:12") << c.what;
    EXPECT_EQ(fill.TradeVolume, c.reportTraded) << c.what;
    ApplyFillReport(orders, report);
    EXPECT_EQ(orders.GetAt(0).VolumeTraded, c.expected) << c.what;
    // The report now stands for the whole order.
    EXPECT_EQ(report.VolumeTotal, 5) << c.what;
    EXPECT_EQ(report.VolumeTraded, c.expected) << c.what;
  }
  // A report of an unknown order stays as it came.
  EArray<CZentrikOrderField> none;
  CZentrikOrderField report = Order("13", '0', 0, 2);
  ApplyFillReport(none, report);
  EXPECT_EQ(report.VolumeTotal, 0);
  EXPECT_EQ(report.VolumeTraded, 2);
}

// ---- Fills

TEST(TradeFillRows, SummariesAddUpInNumbers) {
  EArray<Trade_Lite> trades;
  trades.Add(Fill("09:00:01", "7", '0', '0', 3000, 2));
  trades.Add(Fill("09:00:05", "7", '0', '0', 3003, 1));
  trades.Add(Fill("09:00:09", "8", '1', '1', 3010, 1));
  // Order 7 has 2 at 3000 and 1 at 3003, so its average is 9003 / 3 = 3001.00. It comes at index 1
  // because the newest order stands first, and it shows the time of its latest fill.
  const std::vector<TradeListRow> byOrder = BuildTradeRows(trades, TradeListMode::ByOrder);
  ASSERT_EQ(byOrder.size(), 2u);
  EXPECT_EQ(byOrder[1].cells[0], "09:00:05");
  EXPECT_EQ(byOrder[1].cells[4], "3001.00");
  EXPECT_EQ(byOrder[1].cells[5], "3");
  EXPECT_EQ(BuildTradeRows(trades, TradeListMode::Detail).size(), 3u);
  // A buy-open and a sell-close of one contract stay apart.
  std::vector<TradeListRow> byContract = BuildTradeRows(trades, TradeListMode::ByContract);
  ASSERT_EQ(byContract.size(), 2u);
  // Merges into the existing buy row, which keeps its place: (2 * 3000 + 3003 + 3005) / 4 =
  // 3002.00.
  AddTradeRow(byContract, Fill("09:01:00", "9", '0', '0', 3005, 1), TradeListMode::ByContract);
  ASSERT_EQ(byContract.size(), 2u);
  EXPECT_EQ(byContract[1].cells[5], "4");
  EXPECT_EQ(byContract[1].cells[4], "3002.00");
  EXPECT_EQ(byContract[1].cells[7], "7");   // the first order merged in

  // Re-reading the rounded price text would give 3000.00 here.
  std::vector<TradeListRow> rows;
  AddTradeRow(rows, Fill("09:00:01", "7", '0', '0', 3000.0049, 1), TradeListMode::ByOrder);
  // The exact average is 3000.0054, shown as 3000.01. Starting from the shown 3000.00 it would be
  // 3000.00295, so a row has to keep its unrounded sums between calls.
  AddTradeRow(rows, Fill("09:00:02", "7", '0', '0', 3000.0059, 1), TradeListMode::ByOrder);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells[4], "3000.01");
}

// ---- Positions with the tradable contracts: CF1601 on an exchange with close-today orders,
// TA1601 on one without, SR1601 with a volume multiple of 0.
class TradePositionTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    tradeLibrary.Clear();
    // Set after Clear and before contracts are added. Only SHFE answers 1, so of the three
    // contracts CF1601 alone has close-today orders.
    tradeLibrary.Table().ProcessCloseToday = [](const char* exchange) { return int(std::strcmp(exchange, "SHFE") == 0); };
    account = tmp.path() + "acct/";
    ASSERT_TRUE(plat::MakeDirs(account));
    struct {
      const char* code;
      const char* exchange;
      int multiple;
    } contracts[] = {{"CF1601", "SHFE", 10}, {"TA1601", "CZCE", 10}, {"SR1601", "CZCE", 0}};
    for (const auto& c : contracts) {
      CZentrikContractField f{};
      std::strcpy(f.ContractCode, c.code);
      std::strcpy(f.ExchangeCode, c.exchange);
      f.VolumeMultiple = c.multiple;
      f.PriceTick = 1;
      f.Valid = 1;
      tradeLibrary.Contracts().AddContract(account, f);
    }
    // An empty text means the list was finished without an error. The tests look contracts up by
    // code, so nothing below would hold without it.
    ASSERT_EQ(tradeLibrary.Contracts().FinishList(account), "");
  }
  // The library was built with the settings and markets of the fixture's context, so it is emptied
  // before the base class tears down.
  void TearDown() override {
    tradeLibrary.Contracts().Release();
    tradeLibrary.Clear();
    DataRootFixture::TearDown();
  }
  // Reports 2 lots opened today at 3010 for whatever position is asked about.
  static TodayOpenFn TwoToday() {
    return [](const InvestorPosition_Lite&, bool) { return TodayOpen{2, 3010.0}; };
  }
  // Initialised while the fixture is constructed, so Context() is used before SetUp runs.
  TradeLibrary tradeLibrary{Context().Settings(), Context().Markets()};  // the library the lists value positions with
  std::string account;
};

TEST_F(TradePositionTest, TodaysPartIsSplitOnlyWhereTheExchangeClosesToday) {
  // The 5 lots at 3004 cost 15020. Today's 2 at 3010 take 6020 of that, which leaves 9000 for
  // yesterday's 3 lots, or 3000 each.
  const auto split = PositionRecords(Markets(), Answer("CF1601", '2', 5, 2, 3004.0), tradeLibrary.FindContract("CF1601"), true, TwoToday());
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].DateKind, 1);
  EXPECT_EQ(split[0].Volume, 3);
  EXPECT_DOUBLE_EQ(split[0].OpenAvgPrice, 3000.0);
  EXPECT_EQ(split[1].DateKind, 2);
  EXPECT_EQ(split[1].Volume, 2);
  EXPECT_DOUBLE_EQ(split[1].OpenAvgPrice, 3010.0);
  EXPECT_EQ(PositionCells(split[0], {})[2], "昨仓");
  EXPECT_EQ(PositionCells(split[1], {})[2], "今仓");

  const auto whole = PositionRecords(Markets(), Answer("TA1601", '2', 5, 2, 3004.0), tradeLibrary.FindContract("TA1601"), false, TwoToday());
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].DateKind, 0);
  EXPECT_EQ(whole[0].Volume, 5);
  EXPECT_DOUBLE_EQ(whole[0].OpenAvgPrice, 3004.0);
  // The unsplit record keeps the overall average of 3004 and holds the average without today's
  // lots, 3000, in the second field.
  EXPECT_DOUBLE_EQ(whole[0].OpenAvgPrice2, 3000.0);
  EXPECT_EQ(PositionCells(whole[0], {})[2], "-");
}

TEST_F(TradePositionTest, AveragesByPriceModeAndContract) {
  struct Case {
    const char* what;
    CZentrikPositionField answer;
    double open, position;
  };
  // The fourth argument tells how the amounts are to be read. With 1 they are money: 60000 / (2
  // lots * 10) = 3000. With 2 the open price is given, and the position average is the last price
  // less the profit per unit for a long, 3020 - 200 / 20 = 3010, or plus it for a short, 3030.
  // Where the multiple is unknown or 0, a figure that would need dividing by it is 0.
  const Case cases[] = {
      {"money totals", Answer("TA1601", '2', 2, 1, 60000, 60200), 3000, 3010},
      {"money totals, not tradable", Answer("XX1", '2', 2, 1, 60000, 60200), 0, 0},
      {"money totals, multiple 0", Answer("SR1601", '2', 2, 1, 60000, 60200), 0, 0},
      {"price and money, long", Answer("TA1601", '2', 2, 2, 3000, 200, 3020), 3000, 3010},
      {"price and money, short", Answer("TA1601", '3', 2, 2, 3000, 200, 3020), 3000, 3030},
      {"price and money, not tradable", Answer("XX1", '3', 2, 2, 3000, 200, 3020), 3000, 0},
  };
  for (const Case& c : cases) {
    const std::string code(c.answer.ContractCode);
    const auto records = PositionRecords(Markets(), c.answer, tradeLibrary.FindContract(code), false, {});
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(records[0].OpenAvgPrice, c.open) << c.what;
    EXPECT_DOUBLE_EQ(records[0].PositionAvgPrice, c.position) << c.what;
  }
  // An answer with volume 0 gives no record at all, so a closed position leaves no row.
  EXPECT_TRUE(PositionRecords(Markets(), Answer("TA1601", '2', 0, 2, 3000), tradeLibrary.FindContract("TA1601"), false, {}).empty());
}

TEST_F(TradePositionTest, CellsLeaveOutWhatThereIsNoFigureFor) {
  InvestorPosition_Lite p = Position("TA1601", '3', 0, 2);
  p.OpenAvgPrice = 3000;
  p.PositionAvgPrice = 3005;
  p.FrozenVolume = 1;
  const CContractInfo* ta = tradeLibrary.FindContract("TA1601");
  struct Case {
    const char* what;
    PositionPricing pricing;
    const char* open;
    const char* average;
    const char* floating;
    const char* held;
  };
  // For a short of 2 lots with multiple 10 the floating profit is (3000 - 2990) * 20 = 200 and the
  // one on the position average (3005 - 2990) * 20 = 300. The previous close counts only when the
  // live price is 0; with 2980 the first case would show 400. Without either price the profits
  // stay blank rather than showing a false figure. A last member of 2 blanks the position average
  // and the profit based on it.
  const Case cases[] = {
      {"live quote", {ta, 2990, 2980, 0}, "3000.00", "3005.00", "200.00", "300.00"},
      {"previous close only", {ta, 0, 2990, 0}, "3000.00", "3005.00", "200.00", "300.00"},
      {"no quote yet", {ta, 0, 0, 0}, "3000.00", "3005.00", "", ""},
      {"the shipped library", {ta, 2990, 2980, 2}, "3000.00", "", "200.00", ""},
      {"not tradable", {nullptr, 2990, 2980, 0}, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> cells = PositionCells(p, c.pricing);
    // Side, volume and frozen volume need neither a contract nor a price, so they are the same in
    // all cases.
    EXPECT_EQ(cells[1], "卖") << c.what;
    EXPECT_EQ(cells[3], "2") << c.what;
    EXPECT_EQ(cells[4], "1") << c.what;
    EXPECT_EQ(cells[5], c.open) << c.what;
    EXPECT_EQ(cells[6], c.average) << c.what;
    EXPECT_EQ(cells[7], c.floating) << c.what;
    EXPECT_EQ(cells[8], c.held) << c.what;
  }
}

TEST_F(TradePositionTest, WorkingClosingOrdersFreezeTheSideAndDateTheyClose) {
  EArray<InvestorPosition_Lite> positions;
  positions.Add(Position("CF1601", '2', 1, 3));   // yesterday's long, exchange with close-today
  positions.Add(Position("CF1601", '2', 2, 2));   // today's long
  positions.Add(Position("TA1601", '2', 0, 5));   // exchange without close-today
  positions.Add(Position("TA1601", '3', 0, 4));
  EArray<CZentrikOrderField> orders;
  auto order = [](const char* code, char direction, char offset, char status, int total, int traded) {
    CZentrikOrderField o = Order("1", status, total, traded);
    std::strcpy(o.ContractCode, code);
    o.Direction = direction;
    o.OffsetFlag = offset;
    return o;
  };
  orders.Add(order("CF1601", '1', '3', '3', 2, 0));   // close today: today's part
  orders.Add(order("CF1601", '1', '1', '1', 3, 1));   // close: yesterday's part, 2 left
  orders.Add(order("TA1601", '1', '3', '3', 1, 0));   // close today without it: the whole position
  orders.Add(order("TA1601", '1', '1', '2', 4, 1));   // partly traded, no longer queueing
  orders.Add(order("TA1601", '0', '0', '3', 4, 0));   // opens: freezes nothing
  orders.Add(order("ta1601", '0', '4', '3', 3, 0));   // close yesterday by a buy: the short
  RecalcFrozenVolumes(tradeLibrary, positions, orders);
  // What is frozen is the total less the traded part of each queueing order: 3 - 1 = 2 for
  // yesterday's long. The order with status '2' has 3 left but adds nothing, and "ta1601" finds
  // its position despite the case.
  const int expected[] = {2, 2, 1, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(positions.GetAt(i).FrozenVolume, expected[i]) << i;

  // One changed order recomputes only the side it closes.
  positions.GetData()[0].FrozenVolume = positions.GetData()[3].FrozenVolume = 99;
  // Order 1 sells CF1601, so both date parts of that long are recomputed and returned. The 99 at
  // index 0 is replaced by 2, while the 99 planted on the TA1601 short shows that other sides are
  // left alone.
  const std::vector<int> touched = UpdateFrozenForOrder(tradeLibrary, positions, orders, orders.GetAt(1));
  EXPECT_EQ(touched, (std::vector<int>{0, 1}));
  EXPECT_EQ(positions.GetAt(0).FrozenVolume, 2);
  EXPECT_EQ(positions.GetAt(1).FrozenVolume, 2);
  EXPECT_EQ(positions.GetAt(3).FrozenVolume, 99);
  EXPECT_TRUE(UpdateFrozenForOrder(tradeLibrary, positions, orders, orders.GetAt(4)).empty());
}

TEST_F(TradePositionTest, SingleAnswersRefreshOnlyASideThatAddsUp) {
  EArray<InvestorPosition_Lite> positions;
  positions.Add(Position("TA1601", '2', 0, 5));
  positions.GetData()[0].RefreshWanted = 1;
  const CContractInfo* ta = tradeLibrary.FindContract("TA1601");
  // The answer speaks of 6 lots while 5 are held, so it is refused and the wish for a refresh
  // stays set for a later answer.
  EXPECT_TRUE(ApplySinglePosition(positions, Answer("TA1601", '2', 6, 2, 3002), ta).empty());
  EXPECT_EQ(positions.GetAt(0).RefreshWanted, 1);
  // Now the volumes agree, and the code matches regardless of case. The new average is taken over
  // and the refresh mark cleared.
  EXPECT_EQ(ApplySinglePosition(positions, Answer("ta1601", '2', 5, 2, 3002), ta), std::vector<int>{0});
  EXPECT_EQ(positions.GetAt(0).RefreshWanted, 0);
  EXPECT_DOUBLE_EQ(positions.GetAt(0).OpenAvgPrice, 3002);
}

TEST_F(TradePositionTest, CloseTodayFillsBecomeClosesWhereTheExchangeHasNone) {
  struct Case {
    const char* code;
    char offset, stored;
  };
  // Close today, '3', turns into a plain close, '1', only for a known contract whose exchange has
  // no such order; for the unknown XX1 it stays. Offsets '2' and '4' become '1' even on SHFE, and
  // an open is untouched.
  const Case cases[] = {{"CF1601", '3', '3'}, {"TA1601", '3', '1'}, {"XX1", '3', '3'},
                        {"CF1601", '2', '1'}, {"CF1601", '4', '1'}, {"CF1601", '0', '0'}};
  for (const Case& c : cases) {
    Trade_Lite t = Fill("09:00:00", "1", '0', c.offset, 3000, 1, c.code);
    NormaliseOffset(tradeLibrary, t);
    EXPECT_EQ(t.OffsetFlag, c.stored) << c.code << c.offset;
  }
}

// ---- Funds and refusals

TEST(TradeFundTexts, FundsJoinTheVolumePartAndRefusalsGetTheirHelp) {
  std::string label = "可开: 12";
  label = FundsLabelText(label, 5230.5);
  EXPECT_EQ(label, "可开: 12  资金: 5230.50");
  // A second call replaces the funds part instead of adding another, so the label can be fed its
  // own text on each update.
  EXPECT_EQ(FundsLabelText(label, 100), "可开: 12  资金: 100.00");
  EXPECT_EQ(FundsLabelText("", 5230.5), "资金: 5230.50");
  EXPECT_EQ(FundsLabelText("资金: 1.00", 2), "资金: 2.00");

  // The text is cut where "Server message:" begins, so the user sees just the reason.
  EXPECT_EQ(OrderRefusalText("价格超出涨跌停板Server message: -77"), "价格超出涨跌停板");
  const std::string help = OrderRefusalText("超过可平仓数量");
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // original refusal comes first and the help follows it.
  EXPECT_EQ(help.rfind("超过可平仓数量\r\n\r\n\r\n解决方法：", 0), 0u);
  EXPECT_NE(help.find("“平今”"), std::string::npos);
  EXPECT_EQ(OrderRefusalText("资金不足"), "资金不足");
}

}  // namespace
}  // namespace zenterm
