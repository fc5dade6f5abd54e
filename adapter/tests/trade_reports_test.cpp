// The text reports the host shows from files: forms chosen by the number of answer fields, the
// risk rate, the trade lines' columns and the statement's line ends.
#include "adapter/trade_reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/text.h"
#include "platform/testing/test_support.h"

namespace kobaltrader {
namespace {

// Reports come back in GBK, while the literals expected here are UTF-8, so texts are converted
// before comparing. Sizes and offsets taken after this call count UTF-8 bytes, not report columns.
std::string Utf8(const std::string& gbk) { return plat::GbkToUtf8(gbk); }

// Counting starts after the "A|||Y|" head. The bar that closes the last field adds no further one,
// so "1|2|3|" and "1|2|3" both give 3, and an empty tail gives 0.
TEST(TradeReports, DataFieldsCountTheTailWithoutItsBar) {
  EXPECT_EQ(DataFieldCount("A|||Y|"), 0);
  EXPECT_EQ(DataFieldCount("A|||Y|1|2|3|"), 3);
  EXPECT_EQ(DataFieldCount("A|||Y|1|2|3"), 3);
  // A GBK pair whose trail byte is '|' ends no field.
  EXPECT_EQ(DataFieldCount(std::string("A|||Y|\x81|x|")), 1);
}

// The rate is d5 over d1 while the answer carries none of its own: 250 / 1000 gives 25.00%, in the
// nine-field and the twelve-field form alike. With fourteen fields, d13 (7.5) and d14 (8) are
// printed instead of that quotient.
TEST(TradeReports, TodayFundsFormsAndRiskRate) {
  struct Case {
    const char* line;
    bool longForm;
    const char* risk;  // the last line of the report
  } cases[] = {
      // Nine fields: the short form; d1 = 0 gives 100%.
      {"A|||Y|0|0|0|0|500|0|1|2|3|", false, " 风险率:             100.00%"},
      {"A|||Y|1000|0|0|0|250|0|1|2|3|", false, " 风险率:              25.00%"},
      {"A|||Y|1000|0|0|0|250|0|1|2|3|4|5|6|", true, " 风险率:              25.00%"},
      {"A|||Y|1000|0|0|0|250|0|1|2|3|4|5|6|7.5|8|", true, " 风险率:               7.50%        交易所风险率:         8.00%"},
  };
  for (const Case& c : cases) {
    const std::string text = Utf8(TodayFundsText(c.line));
    SCOPED_TRACE(c.line);
    // Neither label contains the other, so the two checks together prove that exactly one form was
    // written.
    EXPECT_EQ(text.find(" 持仓盯市盈亏:") != std::string::npos, c.longForm);
    EXPECT_EQ(text.find(" 持仓盈亏:") != std::string::npos, !c.longForm);
    ASSERT_GE(text.size(), std::strlen(c.risk));
    // The report has no line end after its last line, so what follows the final "\r\n" is that
    // whole line.
    EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), c.risk);
  }
  EXPECT_TRUE(Utf8(TodayFundsText("A|||Y|1|2|3|4|5|6|7|8|9|"))
                  .starts_with("\r\n 当前权益:              1.00        期初权益:              2.00\r\n"));
}

// Both forms close with d10 and d11. A ten-field answer has no d11, and its withdrawals print as
// 0.00.
TEST(TradeReports, DayFundsFormFollowsTheFieldCountAndEndsWithDepositsAndWithdrawals) {
  struct Case {
    const char* line;
    bool longForm;
    const char* last;
  } cases[] = {
      // The short form ends with its withdrawals (d11): it is not the long form.
      {"A|||Y|1|2|3|4|5|6|7|8|9|10|11|", false, " 入金:                 10.00          出金:               11.00"},
      {"A|||Y|1|2|3|4|5|6|7|8|9|10|", false, " 入金:                 10.00          出金:                0.00"},
      {"A|||Y|1|2|3|4|5|6|7|8|9|10|11|12|13|14|", true, " 入金:                 10.00          出金:               11.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = Utf8(DayFundsText(c.line));
    EXPECT_EQ(text.find(" 持仓盯市盈亏:") != std::string::npos, c.longForm);
    EXPECT_EQ(text.find(" 持仓盈亏:") != std::string::npos, !c.longForm);
    EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), c.last);
  }
  EXPECT_NE(Utf8(DayFundsText("A|||Y|1|2|3|4|5|6|7|8|9|10|11|12|13|14|")).find(" 质押金额:             14.00"),
            std::string::npos);
}

// Offset 0 opens a position, so its d9 of 9.5 is replaced by 14 spaces, the width the closing
// trade's -9.50 is padded to; the d10 column therefore stays aligned.
TEST(TradeReports, TradeLinesLeaveTheProfitOfAnOpeningBlank) {
  EXPECT_EQ(TradeReportHeader().size(), 95u);
  EXPECT_EQ(Utf8(TradeReportLine("P|||Y|20261217|93005|cu2601|0|0|0|75000|2|9.5|3|")),
            " 20261217  09:30:05  cu2601  买    开      投     75000.00     2  " + std::string(14, ' ') + "     3.00\r\n");
  EXPECT_EQ(Utf8(TradeReportLine("A|||Y|20261217|140000|cu2601|1|1|1|75100|2|-9.5|3|")),
            " 20261217  14:00:00  cu2601    卖    平      保   75100.00     2         -9.50       3.00\r\n");
  // An empty contract field (d3) yields no line at all.
  EXPECT_EQ(TradeReportLine("A|||Y|20261217|140000||1|1|1|75100|2|-9.5|3|"), "");
}

// A money line needs its date: with d1 empty the result is an empty string. The last field of
// either line is appended without padding.
TEST(TradeReports, FlowAndTransferLines) {
  EXPECT_EQ(Utf8(MoneyReportLine("A|||Y|20261217|12|in|100.00|x|")), " 20261217 |     12 |       in |       100.00 | x\r\n");
  EXPECT_EQ(MoneyReportLine("A|||Y||12|in|100.00|x|"), "");
  EXPECT_EQ(Utf8(TransferReportLine("A|||Y|93005|7|bank|in|12.5|RMB|ok|n|")),
            " 09:30:05 |      7 |                   bank |           in |        12.50 |    RMB |   ok | n\r\n");
}

// Spaces around the text are kept, and "\r\n" is added only where the text does not already end
// with it.
TEST(TradeReports, StatementLinesGetOneLineEnd) {
  EXPECT_EQ(SettlementText("P|||Y|  a line  |"), "  a line  \r\n");
  EXPECT_EQ(SettlementText("A|||Y|done\r\n|"), "done\r\n");
}

// The third argument selects appending: "one" plus "two" makes 6 bytes, and a later write with
// false truncates the file to 1. Only the owner may read or write it, and a missing folder makes
// the call return false.
TEST(TradeReports, ReportFilesAreTheUsersOwn) {
  plat::testing::TempDir dir;
  const std::string path = dir / "r.txt";
  ASSERT_TRUE(WriteReportFile(path, "one", false));
  ASSERT_TRUE(WriteReportFile(path, "two", true));
  EXPECT_EQ(std::filesystem::file_size(path), 6u);
  const auto perms = std::filesystem::status(path).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(WriteReportFile(path, "x", false));
  EXPECT_EQ(std::filesystem::file_size(path), 1u);
  EXPECT_FALSE(WriteReportFile(dir / "missing/r.txt", "x", false));
}

}  // namespace
}  // namespace kobaltrader
