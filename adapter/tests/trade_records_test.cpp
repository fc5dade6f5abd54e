// The posted records built from answer lines and pushes: the letter mappings the host relies on.
#include "adapter/trade_records.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace kobaltrader {
namespace {

std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// "A|||Y|" then the data fields d1.. of one answer line.
std::string Line(std::initializer_list<std::string> data) {
  std::string s = "A|||Y|";
  for (const std::string& d : data) s += d + "|";
  return s;
}

std::string OrderLine(const char* letter, const char* traded, const char* offset = "0", const char* offsetText = "") {
  // d1 exchange, d2 order no, d3 contract, d4 letter, d5 text, d6 direction, d7 offset, d8 offset
  // text, d9 hedge, d10 volume, d11 price, d12 traded, d13, d14 sys no, d15 time
  return Line({"SHFE", "1001", "cu2601", letter, Gbk("已报"), "1", offset, Gbk(offsetText), "0", "5", "75000.00",
               traded, "", "S1001", "93005"});
}

TEST(TradeRecords, OrderStatusFollowsLetterAndFilledVolume) {
  struct Case {
    const char* letter;
    const char* traded;
    char orderStatus, submitStatus;
  } cases[] = {
      {"f", "2", '1', '1'},  // cancel submitted on a partly filled order
      {"f", "0", '3', '1'},
      {"a", "0", '3', '3'},
      {"c", "5", '0', '3'},
      {"p", "2", '1', '3'},
      {"x", "0", 'a', '\0'},
  };
  for (const Case& c : cases) {
    const CZentrikOrderField o = OrderFromAnswer(OrderLine(c.letter, c.traded));
    EXPECT_EQ(o.OrderStatus, c.orderStatus) << c.letter << " " << c.traded;
    EXPECT_EQ(o.SubmitStatus, c.submitStatus) << c.letter << " " << c.traded;
  }
}

TEST(TradeRecords, OrderFieldsFromAnswer) {
  const CZentrikOrderField o = OrderFromAnswer(OrderLine("p", "2"));
  EXPECT_STREQ(o.ExchangeCode, "SHFE");
  EXPECT_STREQ(o.ContractCode, "cu2601");
  EXPECT_STREQ(o.OrderNo, "1001");
  EXPECT_STREQ(o.SysOrderNo, "S1001");
  EXPECT_EQ(plat::GbkToUtf8(o.StatusText), "已报");
  EXPECT_EQ(o.Direction, '1');
  EXPECT_EQ(o.HedgeFlag, '1');
  EXPECT_EQ(o.PriceType, '2');
  EXPECT_DOUBLE_EQ(o.LimitPrice, 75000);
  EXPECT_EQ(o.VolumeTotal, 5);
  EXPECT_EQ(o.VolumeTraded, 2);
  EXPECT_EQ(o.VolumeLeft, 3);
  EXPECT_STREQ(o.InsertTime, "09:30:05");
  EXPECT_EQ(o.reserved1[0], 0);
  EXPECT_EQ(o.reserved3[34], 0);
}

TEST(TradeRecords, OffsetFlagUsesTheTextOnlyForUnknownLetters) {
  struct Case {
    const char* offset;
    const char* text;
    char flag;
  } cases[] = {
      {"0", "平今", '0'}, {"1", "", '1'},     {"2", "", '3'},     {"5", "平今", '3'},
      {"5", "平", '2'},   {"5", "平仓", '1'}, {"5", "开仓", '0'}, {"", "", '2'},
  };
  for (const Case& c : cases) {
    // d1 order no, d2 contract, d3 direction, d4 offset, d5 offset text, d6 hedge, d7 volume,
    // d8 price, d9 trade no, d10 time, d11 sys no
    const std::string line = Line({"1001", "cu2601", "0", c.offset, Gbk(c.text), "1", "3", "75010.00", "T9", "101500", "S1001"});
    const CZentrikTradeField t = TradeFromAnswer(line);
    EXPECT_EQ(t.OffsetFlag, c.flag) << c.offset << " " << c.text;
    EXPECT_EQ(OrderFromAnswer(OrderLine("a", "0", c.offset, c.text)).OffsetFlag, c.flag) << c.offset << " " << c.text;
  }
  const CZentrikTradeField t = TradeFromAnswer(Line({"1001", "cu2601", "0", "0", "", "1", "3", "75010.00", "T9", "101500", "S1"}));
  EXPECT_EQ(t.TradeVolume, 3);
  EXPECT_DOUBLE_EQ(t.TradePrice, 75010);
  EXPECT_STREQ(t.TradeNo, "T9");
  EXPECT_STREQ(t.TradeTime, "10:15:00");
}

TEST(TradeRecords, PositionsPostedOnlyWhenHeld) {
  struct Case {
    const char* direction;
    const char* volume;
    bool held;
    char posi;
  } cases[] = {{"1", "0", false, '3'}, {"0", "3", true, '2'}, {"1", "2", true, '3'}, {"9", "2", false, '1'}};
  for (const Case& c : cases) {
    const CZentrikPositionField p = PositionFromAnswer(Line({"cu2601", c.direction, "0", c.volume, "75000", "", "120.5", "75100"}));
    EXPECT_EQ(PositionIsHeld(p), c.held) << c.direction << c.volume;
    EXPECT_EQ(p.PosiDirection, c.posi);
    EXPECT_EQ(p.PriceMode, 2);
  }
  // No reference price: no profit either.
  EXPECT_EQ(PositionFromAnswer(Line({"cu2601", "0", "0", "1", "75000", "", "120.5", "0"})).PositionProfit, 0);
}

TEST(TradeRecords, PushGivesOrderAndFill) {
  // f1 order no, f2 sys no, f3 contract, f4 direction, f5 offset, f6 hedge, f7 volume, f8 letter,
  // f9 fill price, f10 fill volume, f11 traded, f12 trade no, f13 price
  const std::string push = "N|77|S77|cu2601|0|1|0|4|p|75020|2|2|T77|75030|";
  const CZentrikOrderField o = OrderFromPush(push);
  EXPECT_STREQ(o.OrderNo, "77");
  EXPECT_EQ(o.OrderStatus, '1');
  EXPECT_EQ(plat::GbkToUtf8(o.StatusText), "部成");
  EXPECT_EQ(o.VolumeTotal, 4);
  EXPECT_EQ(o.VolumeTraded, 2);
  EXPECT_EQ(o.VolumeLeft, 0);
  EXPECT_DOUBLE_EQ(o.LimitPrice, 75030);
  const CZentrikTradeField t = TradeFromPush(push, "10:00:00");
  EXPECT_EQ(t.TradeVolume, 2);
  EXPECT_DOUBLE_EQ(t.TradePrice, 75020);
  EXPECT_STREQ(t.TradeNo, "T77");
  EXPECT_STREQ(t.TradeTime, "10:00:00");
}

TEST(TradeRecords, FillsMapHedgeAndOffsetAsTheirOrdersDo) {
  // back end's hedge / offset characters -> the record's, for the order and both fill sources
  struct Case {
    const char* hedge;
    const char* offset;
    char wantHedge, wantOffset;
  } cases[] = {{"0", "0", '1', '0'}, {"1", "1", '3', '1'}, {"1", "2", '3', '3'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hedge) + c.offset);
    const std::string push = std::string("N|9|S9|cu2601|1|") + c.offset + "|" + c.hedge + "|1|c|75000|1|1|T9|75000|";
    const CZentrikOrderField o = OrderFromPush(push);
    const CZentrikTradeField pushed = TradeFromPush(push, "10:00:00");
    // 6013: d1 order, d2 contract, d3 direction, d4 offset, d5 offset text, d6 hedge, ...
    const CZentrikTradeField answered =
        TradeFromAnswer(Line({"9", "cu2601", "1", c.offset, "", c.hedge, "1", "75000", "T9", "100000", "S9"}));
    for (const CZentrikTradeField* t : {&pushed, &answered}) {
      EXPECT_EQ(t->HedgeFlag, o.HedgeFlag);
      EXPECT_EQ(t->HedgeFlag, c.wantHedge);
      EXPECT_EQ(t->OffsetFlag, c.wantOffset);
      EXPECT_EQ(t->Direction, '1');
    }
  }
}

TEST(TradeRecords, LongTextsStayInsideTheirFieldsWithoutSplittingACharacter) {
  const CZentrikContractField c = ContractFromAnswer(Line({"SHFE", "cu2601xyz", "5", "10", Gbk("沪铜沪铜沪铜沪铜沪铜"), "7"}));
  EXPECT_STREQ(c.ContractCode, "cu2601x");
  EXPECT_EQ(plat::GbkToUtf8(c.ContractText), "沪铜沪铜沪铜沪");  // 14 bytes: the 8th character does not fit
  EXPECT_EQ(c.VolumeMultiple, 5);
  EXPECT_EQ(c.Valid, 1);
  const CZentrikLoginField l = LoginFromAnswer(Line({"name", "", "20261217", "20261217", "", "", "", "", "", "0"}), "00123");
  EXPECT_EQ(l.LoginFlag1, '0');
  EXPECT_EQ(l.LoginFlag2, '1');
  EXPECT_STREQ(l.CustomerFile, ".\\00123.txt");
}

}  // namespace
}  // namespace kobaltrader
