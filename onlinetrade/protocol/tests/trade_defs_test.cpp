/*
 * Pins the lookup tables and the text, number and date helpers of trade_defs with fixed inputs.
 * The cases share no state, so they can run in any order. Many sit on an edge: a code past the end
 * of a table, text that is no number, tied values. Most table texts come back in GBK and are
 * compared through G, while function names and socket error texts are compared as written here.
 */
#include "onlinetrade/protocol/trade_defs.h"

#include <gtest/gtest.h>

#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(const char* utf8) { return plat::Utf8ToGbk(utf8); }

TEST(FunctionName, NamedAndUnknownNumbers) {
  EXPECT_EQ(FunctionName(5100), "客户校验");
  EXPECT_EQ(FunctionName(5302), "查成交");
  EXPECT_EQ(FunctionName(9003), "下载文件");
  EXPECT_EQ(FunctionName(5999), "未定义[5999]");
  EXPECT_EQ(FunctionName(9004), "未定义[9004]");
  int named = 0;
  // IsKnownFunction adds 1 for each number with a table entry, so a new or lost entry changes this
  // total and the 76 has to follow.
  for (int n = 0; n < 10000; ++n) named += IsKnownFunction(n);
  EXPECT_EQ(named, 76);
}

TEST(OrderStatusText, DependsOnTheBackEndVersion) {
  struct Case {
    char c;
    const char* version;
    const char* want;
  } cases[] = {
      {'A', "2006", ""}, {'A', "2005", "已报"}, {'A', "", "已报"}, {'0', "", ""}, {'0', "2006", "未报"},
      {'C', "2006", "正报"}, {'7', "1.0", "正报"}, {'W', "2006", "待确认"}, {'W', "", ""}, {'Z', "2006", ""},
  };
  // Version "2006" picks the newer column; "", "1.0" and "2005" read the older one. 'Z' has no row
  // and gives an empty text.
  for (const Case& c : cases) EXPECT_EQ(OrderStatusText(c.c, c.version), G(c.want)) << c.c << c.version;
}

TEST(CodeTables, TextsAndCodes) {
  EXPECT_EQ(QuoteExchangeName("F3"), G("上海"));
  EXPECT_EQ(QuoteExchangeName("9"), "9");
  EXPECT_EQ(ExchangeName("9"), G("未知"));
  EXPECT_EQ(ExchangeName("4"), G("中金"));
  EXPECT_EQ(OpenCloseCode(G("平今")), "4");
  EXPECT_EQ(OpenCloseCode(G("平仓")), "2");
  EXPECT_EQ(BuySellCode(G(" 买入 ")), "1");
  EXPECT_EQ(BuySellCode(G("卖出")), "2");
  EXPECT_EQ(OrderKindText("A"), G("期权垂直卖权套利"));
  EXPECT_EQ(OrderKindText("x"), G("基本订单"));
  EXPECT_EQ(OrderKindText("9"), G("期权垂直买权套利"));
  EXPECT_EQ(PriceTypeText("7"), G("组合定单"));
  EXPECT_EQ(PriceTypeText("E"), G("期权权力放弃"));
  // The letters run from A to E, so F falls back to the default text.
  EXPECT_EQ(PriceTypeText("F"), G("限价单"));
  EXPECT_EQ(TimeConditionText('7'), G("本节有效"));
  EXPECT_EQ(TimeConditionText('8'), "");
  EXPECT_EQ(VolumeConditionText('4'), G("最小数量"));
  // Digits are dropped before the legs are compared: a0605 and a0609 both leave a.
  EXPECT_EQ(CombinationTypeText("0", "a0605", "a0609"), G("跨期"));
  EXPECT_EQ(CombinationTypeText("0", "a0605", "m0605"), G("跨品种"));
  EXPECT_EQ(CombinationTypeText(G("跨品种"), "a", "a"), G("跨品种"));
  EXPECT_EQ(CombinationTypeText("SPD", "a", "m"), G("跨期"));
}

TEST(Helpers, NumbersAndTexts) {
  EXPECT_EQ(VersionToNumber("6.1.3.0042"), 30042);
  EXPECT_EQ(VersionToNumber(""), 0);
  EXPECT_EQ(VersionToNumber("6.1.x.0042"), 0);
  EXPECT_EQ(TrimDecimalZeros("12.500"), "12.5");
  EXPECT_EQ(TrimDecimalZeros("3.00"), "3");
  EXPECT_EQ(TrimDecimalZeros("120"), "120");
  EXPECT_EQ(CheckYearMonth(200603), "20063");
  EXPECT_THROW(CheckYearMonth(20063), EConvertError);
  EXPECT_EQ(CheckedIntToDate(20240229), std::chrono::year_month_day(std::chrono::year(2024), std::chrono::February,
                                                                    std::chrono::day(29)));
  // In turn: not a leap year, a one-digit day, month 13, and too few digits for a month.
  for (int bad : {20230229, 2024011, 20241301, 0}) EXPECT_THROW(CheckedIntToDate(bad), EConvertError) << bad;
  std::int64_t v[] = {5, 9, 9};
  EXPECT_EQ(IndexOfMaxValue(v), 1);
  EXPECT_EQ(IndexOfMinValue(v), 0);
  // Replaced text is not searched again: the first two letters become one a, the third is copied.
  EXPECT_EQ(ReplaceAllText("aaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAllText("x-y-z", "-", "--"), "x--y--z");
  EXPECT_EQ(WinsockErrorText(10061), "连接请求被拒绝，错误号:10061");
  EXPECT_EQ(WinsockErrorText(1), "连接发生错误，错误号:1");
}

TEST(SpreadHelpers, BestPriceAndItsVolume) {
  // a - b = 5.
  EXPECT_EQ(MaxSpreadPrice("10", "5", "4"), "5");
  EXPECT_EQ(MinSpreadPrice("10", "5", "4"), "4");
  EXPECT_EQ(MaxSpreadPrice("bad", "5", "-9"), "-5");
  EXPECT_EQ(VolumeAtMaxSpread("10", "5", "5", "7", "3", "4"), "10");   // equal: old + smaller leg
  EXPECT_EQ(VolumeAtMaxSpread("10", "5", "6", "7", "3", "4"), "7");    // c above: kept
  EXPECT_EQ(VolumeAtMaxSpread("10", "5", "4", "7", "3", "4"), "3");    // c below: replaced
  EXPECT_EQ(VolumeAtMinSpread("10", "5", "4", "7", "3", "4"), "7");
  EXPECT_EQ(VolumeAtMinSpread("10", "5", "6", "7", "3", "4"), "3");
  // Both sides round to 50500 ten-thousandths and count as equal, so the volume is 1 + 2.
  EXPECT_EQ(VolumeAtMinSpread("10.1", "5.05", "5.05", "1", "2", "2"), "3");
}

}  // namespace
}  // namespace deltrex
