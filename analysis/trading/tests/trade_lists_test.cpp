/*
 * Checks the helpers beneath the trading lists: status texts, sort order, the clearing of old
 * logs, the short contract names kept in an ini file, and the growth of the session tables. The
 * comparisons are tested one pair at a time and then through a whole sort. The file tests work in
 * a temporary folder and judge the result by what is left on disk or read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/trading/trade_lists.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

CZentrikOrderField Order(char status, char submit, int traded = 0, const char* no = "") {
  CZentrikOrderField o{};
  o.OrderStatus = status;
  o.SubmitStatus = submit;
  o.VolumeTraded = traded;
  std::strncpy(o.OrderNo, no, sizeof o.OrderNo);
  return o;
}

TEST(OrderStatus, TextAndActivity) {
  struct Case {
    char status, submit;
    int traded;
    const char* text;
    bool active;
  };
  // Text and activity depend on both status and submit status. Submit status '1', a cancel
  // request, makes an order inactive although it may still be queueing, and '4' means a refusal
  // only together with status '4'. A cancelled order is worded by whether anything was traded. An
  // unknown status counts as active.
  const Case cases[] = {
      {'5', '0', 0, "未成交，已撤单", false},   {'5', '0', 3, "部分成交，已撤单", false},
      {'p', '0', 0, "等待申报", true},           {'3', '4', 0, "未成交 (Q)", true},
      {'4', '4', 0, "拒绝申报", false},          {'4', '0', 0, "未成交 (NQ)", true},
      {'1', '1', 2, "部分成交，申请撤单", false}, {'1', '9', 2, "部分成交", true},
      {'3', '1', 0, "未成交，申请撤单", false},   {'3', '3', 0, "已申报，未成交", true},
      {'2', '7', 0, "部分成交 (NQ)", true},      {'0', '0', 5, "已成交", false},
      {'a', '0', 0, "正在申报", true},           {'x', '0', 0, "未知", true},
  };
  for (const Case& c : cases) {
    const CZentrikOrderField o = Order(c.status, c.submit, c.traded);
    // The caller supplies the buffer, which must have room for kOrderStatusTextSize characters.
    char out[kOrderStatusTextSize];
    EXPECT_STREQ(GetOrderStatusText(o, out), c.text) << c.status << c.submit;
    EXPECT_EQ(IsOrderActive(o), c.active) << c.status << c.submit;
  }
}

TEST(TradeSorting, NumbersCompareAsNumbers) {
  EXPECT_LT(CompareOrders(Order('3', '3', 0, "9"), Order('3', '3', 0, "10")), 0);
  EXPECT_LT(CompareOrders(Order('3', '3', 0, "  99"), Order('3', '3', 0, "100")), 0);
  // Thirteen-digit numbers a 32-bit difference would turn around.
  EXPECT_LT(CompareOrders(Order('3', '3', 0, "1000000000000"), Order('3', '3', 0, "9999999999999")), 0);
  EXPECT_GT(CompareOrders(Order('3', '3', 0, "9999999999999"), Order('3', '3', 0, "1000000000000")), 0);
  // Blanks used for padding do not count, so both texts are the same order number.
  EXPECT_EQ(CompareOrders(Order('3', '3', 0, " 12"), Order('3', '3', 0, "12")), 0);

  Trade_Lite a{}, b{};
  std::strcpy(a.TradeTime, "09:30:01");
  std::strcpy(b.TradeTime, "09:30:01");
  std::strcpy(a.TradeNo, "20000000000000000");
  std::strcpy(b.TradeNo, "3");
  EXPECT_GT(CompareTrades(a, b), 0);   // same second: by fill number
  std::strcpy(a.TradeNo, "99999999999999999998");   // twenty digits, beyond 64 bits
  std::strcpy(b.TradeNo, "99999999999999999999");
  EXPECT_LT(CompareTrades(a, b), 0);
  std::strcpy(a.TradeNo, "1234");
  // Leading zeros are ignored as well as the blank, so a longer text is not taken for a larger
  // number.
  std::strcpy(b.TradeNo, " 001234");
  EXPECT_EQ(CompareTrades(a, b), 0);
  std::strcpy(b.TradeTime, "10:00:00");
  // The time is compared before the fill number, which is equal here.
  EXPECT_LT(CompareTrades(a, b), 0);

  EArray<CZentrikOrderField> orders(4);
  for (const char* no : {"10", "9", "1000000000001", "1000000000000"}) orders.Add(Order('3', '3', 0, no));
  SortOrders(orders);
  std::string seen;
  for (int i = 0; i < orders.GetCount(); ++i) seen += std::string(orders.GetData()[i].OrderNo) + " ";
  // Sorted as plain text, 9 would come last, behind the numbers that start with 1.
  EXPECT_EQ(seen, "9 10 1000000000000 1000000000001 ");
}

TEST(TradeSorting, PositionsIgnoreCaseThenDirectionThenDate) {
  InvestorPosition_Lite a{}, b{};
  std::strcpy(a.ContractCode, "cu1601");
  std::strcpy(b.ContractCode, "CU1601");
  a.PosiDirection = '3';
  b.PosiDirection = '2';
  // The codes differ only in case and count as equal, so direction '3' against '2' decides.
  EXPECT_GT(ComparePositions(a, b), 0);
  b.PosiDirection = '3';
  b.DateKind = 2;
  a.DateKind = 1;
  EXPECT_LT(ComparePositions(a, b), 0);
  std::strcpy(b.ContractCode, "cu1602");
  a.DateKind = 9;
  // The contract outranks the date: cu1601 stays ahead of cu1602 although its DateKind is 9
  // against 2.
  EXPECT_LT(ComparePositions(a, b), 0);
}

TEST(StripSpacesTest, DropsBlanks) { EXPECT_STREQ(StripSpaces("  12 34 ").c_str(), "1234"); }

TEST(TradeLogPurge, KeepsThirtyDaysAndUndatedLogs) {
  plat::testing::TempDir tmp;
  const std::string account = tmp.path() + "u/";
  ASSERT_TRUE(plat::MakeDirs(account + "tradelog"));
  // A date counts only as eight digits at the start of the name. The last three names have none
  // there, so they are kept whatever their age.
  const char* files[] = {"20120101trade.txt", "20120102TRADE.dat", "TRADE.txt", "trade20111201.txt",
                         "2012x101trade.txt"};
  for (const char* f : files) ASSERT_TRUE(plat::WriteFileAtomic(account + "tradelog/" + f, "x"));
  ASSERT_TRUE(plat::WriteFileAtomic(account + "tradeodr.txt", "x"));
  // Thirty days before 1 February 2012 is 2 January, the first date that is kept.
  PurgeTradeLogs(account, 20120201);
  // This file lies in the account folder itself and carries no date, yet the purge removes it too.
  EXPECT_FALSE(plat::FileExists(account + "tradeodr.txt"));
  EXPECT_FALSE(plat::FileExists(account + "tradelog/20120101trade.txt"));   // the 31st is before the 1st
  EXPECT_TRUE(plat::FileExists(account + "tradelog/20120102TRADE.dat"));    // the 1st is not
  EXPECT_TRUE(plat::FileExists(account + "tradelog/TRADE.txt"));
  EXPECT_TRUE(plat::FileExists(account + "tradelog/trade20111201.txt"));
  EXPECT_TRUE(plat::FileExists(account + "tradelog/2012x101trade.txt"));
  PurgeTradeLogs(account + "none/", 20990101);   // a missing folder is no error
}

TEST(ShortCuts, LoadSkipsIncompleteValuesAndSaveRewritesTheSection) {
  plat::testing::TempDir tmp;
  const std::string ini = tmp.path() + "Consign.ini";
  ASSERT_TRUE(plat::IniWriteString(ini, "ShortCut", "sc1", "sr,SR1601"));
  ASSERT_TRUE(plat::IniWriteString(ini, "ShortCut", "sc2", "cf,"));
  ASSERT_TRUE(plat::IniWriteString(ini, "ShortCut", "sc3", "nocomma"));
  ASSERT_TRUE(plat::IniWriteString(ini, "ShortCut", "sc4", "longshortcode,TA16011234"));
  // There is no sc5, and reading stops at the first missing key, so this entry is not reached.
  ASSERT_TRUE(plat::IniWriteString(ini, "ShortCut", "sc6", "after,TheGap"));
  EArray<ShortContractName> list(32);
  LoadShortContractNames(list, ini);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.GetData()[0].ShortCode, "sr");
  EXPECT_STREQ(list.GetData()[0].ContractCode, "SR1601");
  // Both parts are cut to seven characters to fit their fields, rather than the entry being
  // dropped.
  EXPECT_STREQ(list.GetData()[1].ShortCode, "longsho");
  EXPECT_STREQ(list.GetData()[1].ContractCode, "TA16011");

  list.RemoveAt(0, 1);
  SaveShortContractNames(list, ini);
  // Loading replaces the list's contents. Had the save left the old keys in place, sc4 would be
  // read again and the count would be 2.
  LoadShortContractNames(list, ini);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_STREQ(list.GetData()[0].ShortCode, "longsho");
  list.RemoveAll();
  SaveShortContractNames(list, ini);   // the last one deleted: nothing comes back
  LoadShortContractNames(list, ini);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(TradingTablesTest, OrdersDoubleTheirRoom) {
  TradingTables t;
  EXPECT_EQ(t.orders.GetCapacity(), 128);
  // The 129th order is the first that does not fit in 128 places.
  for (int i = 0; i < 129; ++i) t.orders.Add(CZentrikOrderField{});
  EXPECT_EQ(t.orders.GetCapacity(), 256);
  t.EmptySessionLists();
  EXPECT_EQ(t.orders.GetCount(), 0);
  // Emptying the lists drops the orders but keeps the room, so the next session need not grow the
  // table again.
  EXPECT_EQ(t.orders.GetCapacity(), 256);
}

}  // namespace
}  // namespace zenterm
