// The settings channel's dumps: the options entry, stop items (a shared store once), condition
// orders newest first, pending orders, and what reaches the day's 's' log.
#include "analysis/trading/trade_settings_dumps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/trading/stop_store.h"
#include "analysis/trading/tests/stop_fixture.h"
#include "analysis/trading/trade_panel.h"

namespace zenterm {
namespace {

using Lines = std::vector<std::string>;

class SettingsDumpsTest : public testing::StopFixture {};

TEST_F(SettingsDumpsTest, SharedStoreIsDumpedOnceUnderTheTodayRow) {
  Add(testing::Position("CF1601", '2', 3, 1));   // earlier part first
  Add(testing::Position("CF1601", '2', 2, 2));   // today's part
  Add(testing::Position("SR1601", '3', 1, 0, '3'));
  // After the row come lots, stop, floating stop, profit target, reference price and date. A date
  // of 0 is printed as 永久, while the 20120305 below is printed as 当日.
  ASSERT_TRUE(AddStopItem(Markets(), positions, At(0), 2, 3400, 0, 3600, 0, 0));
  ASSERT_TRUE(AddStopItem(Markets(), positions, At(2), 1, 5200, 0, 0, 0, 20120305));
  // Both long rows of CF1601 point to one store, so a dump that walked the rows without checking
  // for this would print the item twice.
  ASSERT_EQ(At(0).stops, At(1).stops);
  EXPECT_EQ(StopSettingsLines(positions),
            (Lines{"当前止损止盈设置:",
                   "CF1601买投 2手，止损:3400.00、浮动止损:0.00、止盈:3600.00、参考价:0.00，有效期：永久。",
                   "SR1601卖保 1手，止损:5200.00、浮动止损:0.00、止盈:0.00、参考价:0.00，有效期：当日。"}));
}

TEST_F(SettingsDumpsTest, DumpsReachTheSettingsLog) {
  LogIn();
  EArray<CZentrikOrderField> orders{4};
  CZentrikOrderField o{};
  std::strcpy(o.ContractCode, "TA1601");
  o.OrderStatus = 'p';
  o.Direction = '1';
  o.OffsetFlag = '3';
  o.LimitPrice = 5120;
  o.VolumeTotal = 4;
  orders.Add(o);
  o.OrderStatus = 'a';   // a back end's order: counted, not dumped
  orders.Add(o);
  // The return value covers both orders, although only the one with status 'p' gets a line in the
  // log.
  EXPECT_EQ(LogPendingSettings(tradeLibrary, orders), 2);
  EXPECT_EQ(LogLines('s'), (Lines{"当前预埋单设置:", "开盘后, TA1601以价格5120.00卖平今4手。"}));
}

TEST(SettingsDumps, ConditionOrdersNewestFirstWithTheirPriceRule) {
  const MarketRegistry markets;   // no markets loaded: two decimals
  EArray<ConditionOrder> list{4};
  // One record is reused for all three orders, so fields not set again carry over: the 3 ticks,
  // the 5 lots and the trigger of 12000 hold for each of them.
  ConditionOrder c{};
  std::strcpy(c.ContractCode, "CF1601");
  c.stock = STKPTR(255, 255, STKPTR::kNone);   // no instrument: two decimals
  c.Direction = '0';
  c.OffsetFlag = '0';
  c.PriceSource = 2;
  c.TickCount = 3;
  // Compare 0 is printed as >= and 1 as <=.
  c.Compare = 0;
  // Mode 1 names a quote price by the order's side: this buy shows 卖一价 and the sell below shows
  // 买一价. An adjustment of 0 is left out of the text.
  c.PriceMode = 1;
  c.Adjust = 2;
  c.Volume = 5;
  c.TriggerPrice = 12000;
  list.Add(c);
  c.Direction = '1';
  c.OffsetFlag = '1';
  c.PriceSource = 0;
  c.Compare = 1;
  c.Adjust = 0;
  // A date makes the order read 当日有效; the first order keeps the zero from c{} and reads 永久有效.
  c.ValidDate = 20120305;
  list.Add(c);
  c.PriceMode = 2;
  c.OrderPrice = 11990.5;
  c.Adjust = 4;   // a fixed price takes the adjustment as it is
  list.Add(c);
  EXPECT_EQ(ConditionSettingsLines(markets, list),
            (Lines{"当前条件单设置:",
                   "当 CF1601最新价连续3笔<=12000.00 时以 11990.50 调整4价位 卖平仓5手, 当日有效。",
                   "当 CF1601最新价连续3笔<=12000.00 时以 买一价 卖平仓5手, 当日有效。",
                   "当 CF1601卖一价连续3笔>=12000.00 时以 卖一价 调整2价位 买开仓5手, 永久有效。"}));
}

TEST(SettingsDumps, OptionsEntrySaysEachSetting) {
  TradeSessionSettings s;
  const std::string text = TradeSettingsText(s, true);
  // rfind with position 0 can match only at the very start, so this is a prefix check on the
  // untouched default settings.
  EXPECT_EQ(text.rfind("当前参数设置:\r\n        一键下单:是；以止损价止损:否；", 0), 0u);
  EXPECT_NE(text.find("止损触发:最新价；止盈触发:买卖价；预埋单1:提示；预埋单2:自动；"), std::string::npos);
  EXPECT_NE(text.find("超时1:5；超时2:5；止损触发:2笔；\r\n        止盈触发:1笔；重新下单1:是；"), std::string::npos);
  struct Case {
    int pending1;
    const char* text;
  } cases[] = {{0, "预埋单1:提示"}, {1, "预埋单1:自动"}, {2, "预埋单1:禁用"}, {7, "预埋单1:禁用"}};
  // Besides 2, the unlisted value 7 also reads 禁用, so an odd stored number still gives a readable
  // entry.
  for (const Case& c : cases) {
    s.Autopending1 = c.pending1;
    EXPECT_NE(TradeSettingsText(s, false).find(c.text), std::string::npos) << c.pending1;
  }
  // The label 预埋单2 follows the field Autopending3, and 涨跌停价下单2 follows ActionOnLimitS, so the
  // numbers in labels and field names do not match.
  s.Autopending3 = 0;
  s.ActionOnLimitS = 1;
  EXPECT_NE(TradeSettingsText(s, false).find("预埋单2:禁用"), std::string::npos);
  EXPECT_NE(TradeSettingsText(s, false).find("涨跌停价下单2:是。"), std::string::npos);
}

}  // namespace
}  // namespace zenterm
