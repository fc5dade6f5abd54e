/*
 * Checks the lookups that turn dictionary codes into texts, statuses into sets and colours, and
 * row counts into limit decisions. Most cases are tables of inputs with expected results, and a
 * failing row prints its input. Tests that change the global settings use the Settings fixture,
 * which puts the defaults back afterwards; the others leave the settings alone.
 */
#include "orderclient/share/dictionaries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "orderclient/share/global.h"

namespace corvord {
namespace {

class Settings : public ::testing::Test {
 protected:
  // The settings are process-wide, so a demo flag or list limit left behind would reach the tests
  // that run next.
  void TearDown() override { Global().Settings = TSystemSettings{}; }
};

// The fallback depends on the dictionary: an unknown order status returns its code, an unknown
// trigger mode gives 无, and cover type 1 gives an empty text. "OrderStatus" loses its first two
// letters like any other name, matches no dictionary and returns the code.
TEST(GetDictText, NamesCodesAndFallbacks) {
  struct Case {
    const char* dict;
    const char* code;
    const char* text;
  } cases[] = {
      {"dxOrderStatus", "10", "部分成交"},
      {"dxOrderStatus", "99", "99"},
      {"dxOrderStatus", "252", "①已撤单"},
      {"dxORDERSTATUS", "3", "完全成交"},     // names ignore case
      {"dxTrade", "", ""},
      {"dxTrade", "5", "中金所"},
      {"cdSMTrade", "2", "大交所"},
      {"dxNoSuchDict", "7", "7"},
      {"OrderStatus", "10", "10"},           // the first two letters are always a prefix
      {"dxOrderEcho", "21", "已受理"},
      {"dxDirect", "1", "买　"},             // the ideographic space stays after trimming
      {"dxSDirect", "3", "　卖"},
      {"dxOffset", "2", "平今"},
      {"dxOrderType", "106", "期权放弃"},
      {"dxTriggerMode", "9", "无"},
      {"dxTriggerMode", "", "无"},
      {"dxTriggerCondition", "2", "<="},
      {"dxCmbType", "255", "本地套利"},
      {"dxCStatus", "Normal", "正常"},
      {"dxOptions", "P", "卖权"},
      {"dxOptions", "X", "X"},
      {"dxDealStatus", "1", "挂起"},
      {"dxCoverType", "4", "强制平仓"},
      {"dxCoverType", "1", ""},
      {"dxStopStyle", " 3 ", "3"},           // no table: the code text, trimmed
      {"dxHoldStyle", "abc", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDictText(c.dict, c.code), c.text) << c.dict << " " << c.code;
}

// The sets overlap by design: working is exchange plus parked and stop statuses, while cancelable
// leaves out the parked 6, 17 and 22. Codes 0, 8, 11 to 14 and 248 to 254 belong to no set and
// must be false in all six checks.
TEST(StatusSets, MembershipOfEveryStatus) {
  const std::set<int> exchange = {1, 2, 4, 9, 10, 15, 19, 20, 21};
  std::set<int> working = exchange;
  working.insert({6, 17, 22, 24, 25});
  std::set<int> cancelable = exchange;
  cancelable.insert({24, 25});
  const std::set<int> final = {3, 5, 7, 16, 18, 23, 255};
  const std::set<int> parked = {6, 17, 22};
  const std::set<int> parkedOrStop = {6, 17, 22, 24, 25};
  std::set<int> codes;
  for (int i = 0; i <= 25; ++i) codes.insert(i);
  for (int i = 248; i <= 255; ++i) codes.insert(i);
  for (int s : codes) {
    std::string t = std::to_string(s);
    EXPECT_EQ(IsExchangeWorkingStatus(t), exchange.count(s) == 1) << s;
    EXPECT_EQ(IsWorkingStatus(t), working.count(s) == 1) << s;
    EXPECT_EQ(IsCancelableStatus(t), cancelable.count(s) == 1) << s;
    EXPECT_EQ(IsFinalStatus(t), final.count(s) == 1) << s;
    EXPECT_EQ(IsParkedStatus(t), parked.count(s) == 1) << s;
    EXPECT_EQ(IsParkedOrStopStatus(t), parkedOrStop.count(s) == 1) << s;
  }
  EXPECT_FALSE(IsWorkingStatus("x1")) << "not a number counts as 0";
}

// A move to a lower rank is refused, so 2 may become 3 but not the reverse. Statuses 1 and 3 may
// follow each other both ways, and a status may follow itself. Demo mode must change none of this.
TEST_F(Settings, StatusMayFollowChecksRanksInEveryMode) {
  struct Case {
    const char* from;
    const char* to;
    bool may;
  } cases[] = {{"3", "2", false}, {"2", "3", true},  {"10", "21", false}, {"21", "10", true}, {"2", "2", true},
               {"3", "1", true},  {"1", "3", true},  {"6", "8", true},    {"8", "17", false}, {"255", "9", false}};
  for (bool demo : {false, true}) {
    Global().Settings.IsDemo = demo;
    for (const Case& c : cases) EXPECT_EQ(StatusMayFollow(c.from, c.to), c.may) << c.from << "->" << c.to << " demo " << demo;
  }
}

TEST(GetStatusColor, TextsByMeaning) {
  constexpr std::uint32_t kDef = 0x123456;
  struct Case {
    const char* text;
    std::uint32_t colour;
  } cases[] = {
      {"已排队", 0xFF0000},  {"条件挂起", 0xFF0000}, {"完全成交", 0x008000}, {"　卖", 0x008000},
      {"锁仓", 0x008000},    {"部分成交", 0x808000}, {"①已触发", 0x808000}, {"已撤单", 0x008080},
      {"①已撤单", 0x008080}, {"撤单请求", 0x800080}, {"新单", 0x800080},     {"买　", 0x0000FF},
      {"今仓", 0x0000FF},    {"无效单", 0x0000FF},   {"资金不足", 0x000080}, {"昨仓", 0x000080},
      {"42", 0x0000FF},      {"0", kDef},            {"-3", kDef},           {"买", kDef},
      {"", kDef},
  };
  for (const Case& c : cases) EXPECT_EQ(GetStatusColor(c.text, kDef), c.colour) << c.text;
}

TEST_F(Settings, ListLimits) {
  EXPECT_TRUE(WithinMaxRefCount(5000));
  EXPECT_FALSE(WithinMaxRefCount(5001));
  EXPECT_FALSE(ReachedListMaxCount(4999));
  EXPECT_TRUE(ReachedListMaxCount(5000));
  // Limits up to 50 switch the check off, even at 100000 rows; 51 is the smallest limit that takes
  // effect.
  for (int limit : {0, 1, 50}) {
    Global().Settings.ListMaxCount = limit;
    for (int rows : {0, limit, 51, 100000}) EXPECT_FALSE(ReachedListMaxCount(rows)) << limit << " " << rows;
  }
  Global().Settings.ListMaxCount = 51;
  EXPECT_TRUE(ReachedListMaxCount(51));
  // Only numbers above 90000 give the text; 90000 itself does not.
  EXPECT_EQ(ForceCloseText(90001), "强平");
  EXPECT_EQ(ForceCloseText(90000), "");
}

}  // namespace
}  // namespace corvord
