// The plain rules under the list windows: the row test, the filter text, the query dialog's
// choices, account padding, statistics, the sum footer, hidden rows in double-list mode, the
// double-click decisions and the floating profit of a position.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orderclient/share/dictionaries.h"
#include "orderclient/windows/list_filters.h"
#include "platform/tree_list.h"

namespace corvord {
namespace {

// Checks the rules behind the list windows as plain functions, with no engine, window or event
// loop. Inputs are filters, quotes and small grid models written out by hand, and expected results
// are literal texts and numbers. The tests share no state and can run in any order, but within a
// test a filter or quote is often changed step by step, so later checks rest on earlier
// assignments.
TEST(ListFilter, RowTestByEveryValue) {
  struct Case {
    // Printed when a check fails, since the loop below gives every case the same source line.
    const char* what;
    ListFilter filter;
    const char* account;
    const char* contract;
    const char* direct;
    bool accepted;
  };
  // Account limits compare as text, character by character. 0002 lies past 000199 because its
  // fourth character, 2, is greater than 1, though as a number it would be far below.
  ListFilter range;
  range.StartUserNo = "000100";
  range.EndUserNo = "000199";
  ListFilter sr;
  sr.Commodity = "SR";
  ListFilter sell;
  sell.Direct = "3";
  const Case cases[] = {
      {"inside the range", range, "000150", "SR905", "1", true},
      {"ordinal text order puts 0002 after 000199", range, "0002", "SR905", "1", false},
      {"below the start", range, "000099", "SR905", "1", false},
      {"past the end", range, "001000", "SR905", "1", false},
      {"the ends are inclusive", range, "000199", "SR905", "1", true},
      {"contract substring", sr, "1", "SR905", "1", true},
      {"substring anywhere", sr, "1", "ASR1", "1", true},
      {"case-sensitive", sr, "1", "sr905", "1", false},
      {"other contract", sr, "1", "CF905", "1", false},
      {"direction matches", sell, "1", "SR905", "3", true},
      {"direction differs", sell, "1", "SR905", "1", false},
      {"no filter accepts all", ListFilter{}, "", "", "", true},
  };
  // Exchange, offset and operator stay fixed here, so a case turns only on account, contract or
  // direction.
  for (const Case& c : cases)
    EXPECT_EQ(c.filter.Match(c.account, "1", c.contract, c.direct, "1", "op"), c.accepted) << c.what;

  // Three values are set at once, and each refusal below differs from the accepted row in just one
  // of them: all set values must match together.
  ListFilter rest;
  rest.Trade = "3";
  rest.Offset = "2";
  rest.OrderOperator = "op";
  EXPECT_TRUE(rest.Match("a", "3", "cu", "1", "2", "op"));
  EXPECT_FALSE(rest.Match("a", "1", "cu", "1", "2", "op"));
  EXPECT_FALSE(rest.Match("a", "3", "cu", "1", "3", "op"));
  EXPECT_FALSE(rest.Match("a", "3", "cu", "1", "2", "other"));
}

// The parts come in a fixed order, not the order of assignment: the end account is set first and
// still prints after the start account. The contract is trimmed before it is shown.
TEST(ListFilter, TextStatesEachSetValueWithFullWidthMarks) {
  ListFilter f;
  EXPECT_EQ(FilterText(f), "") << "no filter: the panel stays hidden";
  f.EndUserNo = "000199";
  EXPECT_EQ(FilterText(f), "终止帐号＝000199；");
  f.StartUserNo = "000123";
  f.Direct = "1";
  f.Commodity = " SR ";
  EXPECT_EQ(FilterText(f), "起始帐号＝000123；终止帐号＝000199；合约＝SR；买卖＝" + GetDictText("dxDirect", "1") + "；")
      << "the direction as its dictionary text";
  // Guards the check above, which would also pass if the dictionary merely handed the code back.
  EXPECT_NE(GetDictText("dxDirect", "1"), "1");
}

// The dialog's direction is a position in its list and not a code: 1 stores 1, but 2 stores 3.
// Texts are trimmed on the way in.
TEST(ListFilter, QueryChoicesStoreCodesAndKeepTheAccountRange) {
  ListFilter f;
  f.StartUserNo = "000100";
  f.EndUserNo = "000199";
  ApplyQueryChoice(f, QueryChoice{5, " sr9 ", 2, 3, " op "});
  EXPECT_EQ(f.Trade, "5");
  EXPECT_EQ(f.Commodity, "sr9");
  EXPECT_EQ(f.Direct, "3") << "卖出 stores its code";
  EXPECT_EQ(f.Offset, "3");
  EXPECT_EQ(f.OrderOperator, "op");
  // Applied to the same filter, so a choice replaces the earlier one instead of adding to it.
  ApplyQueryChoice(f, QueryChoice{1, "", 1, 0, ""});
  EXPECT_EQ(f.Trade, "1");
  EXPECT_EQ(f.Direct, "1");
  ApplyQueryChoice(f, QueryChoice{});   // 全部 everywhere
  // The joined text is empty only if all five values are.
  EXPECT_EQ(f.Trade + f.Commodity + f.Direct + f.Offset + f.OrderOperator, "");
  EXPECT_EQ(f.StartUserNo, "000100");
  EXPECT_EQ(f.EndUserNo, "000199");
}

// Short accounts are filled from the left, by default with 0 to six characters. Longer ones are
// never cut, and an empty one stays empty, so a missing limit does not turn into account 000000.
TEST(ListFilter, AccountPadding) {
  ListOptions on;
  on.padAccounts = true;
  EXPECT_EQ(PadAccount("123", on), "000123");
  EXPECT_EQ(PadAccount("1234567", on), "1234567");
  EXPECT_EQ(PadAccount("", on), "");
  // Only the first character of padChar is used: 1 becomes 9991 at length 4.
  on.padChar = "9x";
  on.accountLength = 4;
  EXPECT_EQ(PadAccount("1", on), "9991");
  EXPECT_EQ(PadAccount("123", ListOptions{}), "123") << "off by default";
}

// A model without a widget; each name serves as both column name and caption, and rows are then
// given in the same column order.
std::unique_ptr<plat::TreeListModel> Grid(std::initializer_list<const char*> columns) {
  auto m = std::make_unique<plat::TreeListModel>();
  for (const char* c : columns) m->AddColumn(c, c);
  return m;
}

// Offsets 2 and 3 both count as closing. The two sells give 4 + 5 = 9, which is also the closing
// volume, and with the buy of 3 the total is 12.
TEST(ListStatistics, CountsByDirectionAndOffset) {
  auto grid = Grid({"dxDirect", "dxOffset", "dxVol"});
  plat::TreeListModel& m = *grid;
  m.AddRow({"1", "1", "3"});
  m.AddRow({"3", "2", "4"});
  m.AddRow({"3", "3", "5"});
  auto t = CountGridVolumes(m);
  ASSERT_TRUE(t);
  EXPECT_EQ(StatisticsText(*t),
            "表格行数：3\r\n买入数量：3\r\n卖出数量：9\r\n开仓数量：3\r\n平仓数量：9\r\n合计数量：12");

  // Without an offset column opening and closing stay 0 while the direction sums still work, and
  // the volume comes from dxCVol.
  auto noOffsetGrid = Grid({"dxDirect", "dxCVol"});
  plat::TreeListModel& noOffset = *noOffsetGrid;
  noOffset.AddRow({"1", "2"});
  noOffset.AddRow({"3", "5"});
  t = CountGridVolumes(noOffset);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->open, 0);
  EXPECT_EQ(t->close, 0);
  EXPECT_EQ(t->total, 7);
  EXPECT_EQ(t->sell, 5);

  auto technicalGrid = Grid({"dxDirect", "dxVol", "dxCVol"});
  plat::TreeListModel& technicalVol = *technicalGrid;
  // The tag of 1000 is what makes the column technical, so its 9 is passed over for the 2 beside
  // it.
  technicalVol.MutableColumn(1).tag = 1000;
  technicalVol.AddRow({"1", "9", "2"});
  EXPECT_EQ(CountGridVolumes(technicalVol)->total, 2) << "a technical dxVol gives way to dxCVol";

  EXPECT_FALSE(CountGridVolumes(*Grid({"dxDirect", "dxOffset"}))) << "no volume column";
  EXPECT_FALSE(CountGridVolumes(*Grid({"dxVol", "dxCommodity"}))) << "neither direction nor offset";
}

// A cell that is no number counts as 0: the total sells are 2 plus x, which gives 2. Total buys
// are 5 + 1 = 6, and today's are 3 + 1 = 4 bought and 1 + 0 = 1 sold.
TEST(ListStatistics, SumFooterAddsTheFourVolumes) {
  auto grid = Grid({"dxSBidVol", "dxSAskVol", "dxSDayBidVol", "dxSDayAskVol"});
  plat::TreeListModel& m = *grid;
  m.AddRow({"5", "2", "3", "1"});
  m.AddRow({"1", "x", "1", "0"});
  EXPECT_EQ(SumFooterText(m), "今买4　今卖1　总买6　总卖2");
}

// A row hides only when the flags read true, false, true and the order is still working; each
// refusal below changes one of these.
TEST(ListRules, HiddenRowsOnlyBesideTheWorkingOrdersInModeZero) {
  EXPECT_TRUE(IsHiddenRow(true, false, true, "2"));
  EXPECT_TRUE(IsHiddenRow(true, false, true, "25"));
  EXPECT_FALSE(IsHiddenRow(true, false, true, "3")) << "a filled order shows";
  EXPECT_FALSE(IsHiddenRow(true, false, true, "5"));
  EXPECT_FALSE(IsHiddenRow(true, false, false, "2")) << "docked in the main window all orders show";
  EXPECT_FALSE(IsHiddenRow(true, true, true, "2")) << "another double-list mode";
  EXPECT_FALSE(IsHiddenRow(false, false, true, "2"));
}

TEST(ListRules, DoubleClickCancelsOnlyWorkingUnlockedOrders) {
  EXPECT_TRUE(DoubleClickCancels("2", true, false));
  EXPECT_TRUE(DoubleClickCancels("6", true, false));
  EXPECT_FALSE(DoubleClickCancels("2", true, true)) << "locked";
  EXPECT_FALSE(DoubleClickCancels("3", true, false)) << "filled";
  EXPECT_FALSE(DoubleClickCancels("2", false, false)) << "option off";
}

// The arguments are the position, the default volume, the mode, Ctrl and RetakeCoveStyle. Mode 0
// takes the smaller of position and default, so a position of 1 with a default of 2 closes 1; mode
// 1 takes the whole position.
TEST(ListRules, CloseVolumeModes) {
  EXPECT_EQ(CloseVolume(5, 2, 0, false, false), 2);
  EXPECT_EQ(CloseVolume(5, 2, 1, false, false), 5);
  EXPECT_EQ(CloseVolume(5, 2, 0, true, true), 5) << "Ctrl inverts with RetakeCoveStyle";
  EXPECT_EQ(CloseVolume(5, 2, 0, true, false), 2);
  EXPECT_EQ(CloseVolume(5, 0, 0, false, false), 0) << "no default volume";
  EXPECT_EQ(CloseVolume(1, 2, 0, false, false), 1);
}

// Kind 2 takes the other side's price, 11 for a buy and 9 for a sell, and kind 4 the own side's.
// Kind 3 gives 0. An unlisted kind or a missing quote returns the price passed in last, here 5.
TEST(ListRules, TicketPriceByKind) {
  RecSingleQuote q;
  q.LastPrice = 10;
  q.Levels[0].BidPrice = 9;
  q.Levels[0].AskPrice = 11;
  EXPECT_EQ(PriceByKind(&q, 1, '1', 5), 10);
  EXPECT_EQ(PriceByKind(&q, 2, '1', 5), 11);
  EXPECT_EQ(PriceByKind(&q, 2, '3', 5), 9);
  EXPECT_EQ(PriceByKind(&q, 3, '1', 5), 0);
  EXPECT_EQ(PriceByKind(&q, 4, '1', 5), 9);
  EXPECT_EQ(PriceByKind(&q, 4, '3', 5), 11);
  EXPECT_EQ(PriceByKind(&q, 7, '1', 5), 5);
  EXPECT_EQ(PriceByKind(nullptr, 1, '1', 5), 5);
}

// Profit is price difference times unit times volume: (3510 - 3500) * 10 * 3 = 300, with the sign
// turned for a short position.
TEST(ListRules, FloatingProfit) {
  RecSingleQuote q;
  q.LastPrice = 3510;
  q.PreSettle = 3505;
  q.SettlePrice = 3520;
  auto p = CalcProfit(&q, true, false, 10, '1', true, 3, 3500);
  ASSERT_TRUE(p);
  EXPECT_EQ(Fixed2(p->priceDiff), "10.00");
  EXPECT_EQ(Fixed2(p->byTrade), "300.00");
  EXPECT_EQ(Fixed2(p->markToMarket), "300.00");
  // Only the mark-to-market figure changes its base: (3510 - 3505) * 10 * 3 = 150.
  p = CalcProfit(&q, true, false, 10, '1', false, 3, 3500);
  EXPECT_EQ(Fixed2(p->markToMarket), "150.00") << "yesterday's position marks from the previous settlement";
  p = CalcProfit(&q, true, false, 10, '3', true, 3, 3500);
  EXPECT_EQ(Fixed2(p->byTrade), "-300.00") << "short";
  p = CalcProfit(&q, true, true, 10, '1', true, 3, 3500);
  EXPECT_EQ(Fixed2(p->priceDiff), "20.00") << "the settlement price after the close";
  // With no last price the previous settlement steps in: 3505 - 3500 = 5.
  q.LastPrice = 0;
  EXPECT_EQ(Fixed2(CalcProfit(&q, true, false, 10, '1', true, 3, 3500)->priceDiff), "5.00") << "previous settlement";
  // Now both are 0 and there is no result, although the quote still holds a settlement price:
  // before the close that one is not used.
  q.PreSettle = 0;
  EXPECT_FALSE(CalcProfit(&q, true, false, 10, '1', true, 3, 3500));
  EXPECT_FALSE(CalcProfit(nullptr, true, false, 10, '1', true, 3, 3500));
  EXPECT_FALSE(CalcProfit(&q, false, false, 10, '1', true, 3, 3500));
}

}  // namespace
}  // namespace corvord
