// The ticket's field rules: keys, hints, the price taken from a quote, the volumes text, the
// steps of the number fields, the field order file and the idle minutes.
#include "orderclient/windows/ticket_fields.h"

#include <gtest/gtest.h>

#include "orderclient/windows/field_order.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord::ticket_test {
namespace {

// Setting a key of one's own for buying adds to the built-in one: with BuyKey "q" both 'b' and 'Q'
// give direction '1'.
TEST(TicketFields, KeysSetCodesIgnoringCase) {
  TicketOptions o;
  o.BuyKey = "q";
  struct Case {
    char key;
    char direct, offset, condition, mode;
  };
  // The same digit means something else in each field: '3' is a direction, an offset and a trigger
  // mode, but no condition, while '1' and '2' are no direction. A key without meaning gives '\0'.
  const Case cases[] = {{'b', '1', 0, 0, 0}, {'Q', '1', 0, 0, 0}, {'s', '3', 0, 0, 0}, {'3', '3', '3', 0, '3'},
                        {'1', 0, '1', '1', '1'}, {'2', 0, '2', '2', '2'}, {'x', 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(DirectFromKey(c.key, o), c.direct);
    EXPECT_EQ(OffsetFromKey(c.key, o), c.offset);
    EXPECT_EQ(ConditionFromKey(c.key, o), c.condition);
    EXPECT_EQ(TriggerModeFromKey(c.key, o), c.mode);
  }
}

// Everything up to and including the mark ‖ is the customer part; it stays and the new hint
// follows after one space. Without the mark the whole old text is replaced.
TEST(TicketFields, HintKeepsTheCustomerPart) {
  EXPECT_EQ(ComposeHint("", "abc"), "abc");
  EXPECT_EQ(ComposeHint("old text", "abc"), "abc");
  EXPECT_EQ(ComposeHint("张三|甲‖ old", "abc"), "张三|甲‖ abc");
  EXPECT_EQ(ComposeHint("张三|甲‖", "abc"), "张三|甲‖ abc");
  TicketOptions o;
  EXPECT_EQ(DirectHint(o), "买进:1 卖出:3");
  EXPECT_EQ(OffsetHint(o), "开仓:1 平今:2 平仓:3");
  EXPECT_EQ(ConditionHint(o), "触发方式>=触发价格:1 触发方式<=触发价格:2");
  EXPECT_EQ(TriggerModeHint(o), "最新价:1 买价:2 卖价:3");
  EXPECT_EQ(LimitPriceHint("90", "110"), "跌停价:90 涨停价:110 市价:0");
}

TEST(TicketFields, PriceToFillByKind) {
  RecSingleQuote q;
  q.LastPrice = 100;
  q.Levels[0].AskPrice = 101;
  q.Levels[0].BidPrice = 99;
  struct Case {
    int kind;
    char direct;
    std::optional<double> want;
  };
  // Kind 2 takes the other side of the book, ask 101 for a buy and bid 99 for a sell or when no
  // direction is chosen yet; kind 4 takes the own side. Kind 3 gives no value at all, which
  // differs from the 0 of kind 7.
  const Case cases[] = {{1, '1', 100}, {2, '1', 101}, {2, '3', 99}, {2, '\0', 99},
                        {3, '1', std::nullopt}, {4, '1', 99}, {4, '3', 101}, {7, '1', 0}};
  for (const Case& c : cases) EXPECT_EQ(PriceToFill(c.kind, q, c.direct), c.want) << c.kind << c.direct;
}

TEST(TicketFields, AvailableVolumeText) {
  EXPECT_EQ(AvailableVolumeText(4, true, 2, 5), "可开:4  可平今:2  可平昨:3");
  EXPECT_EQ(AvailableVolumeText(-3, true, 4, 2), "可开:找不到资金  可平今:4  可平昨:0");
  // Without the split into today and yesterday one closable figure is shown. A negative openable
  // volume is a code, and its reason takes the place of the number.
  EXPECT_EQ(AvailableVolumeText(-1, false, 5, 5), "可开:找不到行情  可平:5");
  EXPECT_EQ(OpenableText(-4), "最新价错误");
  EXPECT_EQ(OpenableText(-2), "找不到参数");
}

TEST(TicketFields, NumberFieldSteps) {
  struct Case {
    std::string text;
    bool up;
    std::string want;
  };
  // Text that is no number counts as 1, so "x" steps to 2 or 0. Results below zero become 0, and
  // stepping up from the largest 32-bit value gives 0 too instead of wrapping round to a negative
  // volume.
  const Case volumes[] = {{"1", false, "0"}, {"0", false, "0"}, {"5", true, "6"}, {"-3", true, "0"},
                          {"2147483647", true, "0"}, {"x", true, "2"}, {"x", false, "0"}};
  for (const Case& c : volumes) EXPECT_EQ(StepVolume(c.text, c.up), c.want) << c.text;
  EXPECT_EQ(StepSignedVolume("0", false), "-1");
  EXPECT_EQ(StepSignedVolume("x", true), "2");

  std::string m = "1";
  std::vector<std::string> ups;
  // Each result is fed back in, as repeated clicks on the field would do.
  for (int i = 0; i < 3; ++i) ups.push_back(m = StepMultiple(m, true, 0.5));
  EXPECT_EQ(ups, (std::vector<std::string>{"1.5", "2", "2.5"}));
  EXPECT_EQ(StepMultiple("0.5", false, 0.5), "0.5");
  // 19.8 + 0.5 = 20.3 is held at 20, and stepping down stops at 0.5. An empty field starts at 0.5
  // in both directions.
  EXPECT_EQ(StepMultiple("19.8", true, 0.5), "20");
  EXPECT_EQ(StepMultiple("", true, 0.5), "0.5");
  EXPECT_EQ(StepMultiple("", false, 0.5), "0.5");

  // The pair is start and length: the last 2 of 6 characters start at 4. A tail longer than the
  // text selects all of it.
  EXPECT_EQ(PriceTailSelection(6, 2), (std::pair<int, int>{4, 2}));
  EXPECT_EQ(PriceTailSelection(6, 20), (std::pair<int, int>{0, 6}));
  EXPECT_TRUE(UpDownEventIsUp(0x8000, "1.5"));
  EXPECT_FALSE(UpDownEventIsUp(32766, "1"));
  EXPECT_FALSE(UpDownEventIsUp(5, "1.5"));
}

TEST(TicketFieldOrder, FileOrderWithTheOtherFieldsAppended) {
  plat::testing::TempDir dir;
  // The file repeats one name and holds one that the ticket does not know. Both are dropped, and
  // the eight fields it leaves out follow in the ticket's own order, so no field becomes
  // unreachable.
  dir.Write("DownOrderList.dat", plat::Utf8ToGbk("合约代码\r\n买/卖\r\n委托数量\r\n无此项\r\n委托价格\r\n开/平\r\n买/卖\r\n"));
  const auto loaded = LoadFieldOrder(dir / "DownOrderList.dat");
  ASSERT_TRUE(loaded);
  const auto names = BindFieldNames(*loaded, TicketFormFieldNames());
  EXPECT_EQ(names, (std::vector<std::string>{"合约代码", "买/卖", "委托数量", "委托价格", "开/平", "条件", "触发方式",
                                             "触发价格", "客户帐号", "数量倍率", "数量增量", "价格增量", "下单次数"}));
  ASSERT_TRUE(SaveFieldOrder(names, dir / "out.dat"));
  const auto bytes = plat::ReadFileBytes(dir / "out.dat");
  ASSERT_TRUE(bytes);
  // Four characters of two GBK bytes each and the line end make the 10 bytes.
  EXPECT_EQ(bytes->substr(0, 10), plat::Utf8ToGbk("合约代码\r\n"));
  EXPECT_EQ(LoadFieldOrder(dir / "out.dat"), names);
  EXPECT_FALSE(LoadFieldOrder(dir / "none.dat"));

  std::vector<std::string> list = {"a", "b", "c"};
  // Moving the first name up or the last one down is refused and leaves the list as it was.
  EXPECT_FALSE(MoveFieldName(list, 0, true));
  EXPECT_FALSE(MoveFieldName(list, 2, false));
  EXPECT_TRUE(MoveFieldName(list, 2, true));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "c", "b"}));
}

// Input while the timer runs stops it and sets the minutes to zero; the next message of either
// sort starts it again. The lock comes when the count reaches the limit passed to OnMinute.
TEST(TicketIdleLock, LocksAfterTheMinutesAndInputStartsAgain) {
  std::vector<bool> timer;
  int locks = 0;
  IdleLock idle([&](bool on) { timer.push_back(on); }, [&] { ++locks; });
  auto minute = [&] {
    idle.OnMinute(3);
    idle.OnMessage(false);   // the next message starts the timer again
  };
  idle.OnMessage(false);
  EXPECT_TRUE(idle.Running());
  minute();
  minute();
  idle.OnMessage(true);   // a key in the third minute
  EXPECT_FALSE(idle.Running());
  EXPECT_EQ(idle.Minutes(), 0);
  idle.OnMessage(true);   // input with the timer stopped starts it
  EXPECT_TRUE(idle.Running());
  // Counting began again at zero, so these two minutes stay below the limit of 3 although four
  // have passed in all; the next one locks and resets the count.
  minute();
  minute();
  EXPECT_EQ(locks, 0);
  minute();
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(idle.Minutes(), 0);
}

}  // namespace
}  // namespace corvord::ticket_test
