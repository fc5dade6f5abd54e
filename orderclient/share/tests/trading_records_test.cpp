/*
 * Checks the order record that is stored as a fixed block of bytes, together with the small texts,
 * tags and keys built around it. WriteOrderRec turns a record into its image and ReadOrderRec
 * turns it back; the image is compared byte by byte with one built here without the writer. The
 * tag area at the end of the record is a row of characters that several setters share, each with
 * its own positions. Texts are kept in GBK with a length byte in front and are cut to the width of
 * their field.
 */
#include "orderclient/share/trading_records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

namespace corvord {
namespace {

using Image = std::uint8_t[kOrderRecSize];

// The record's file layout, field by field, as the .db files hold it.
TEST(OrderRecLayout, EveryFieldAtItsOffset) {
  // Name, offset and width. The width of a text includes its length byte, so 51 means 50
  // characters. Numbers start at multiples of their size, which leaves gaps such as 147 to 151 in
  // front of Price.
  const OrderRecField expected[] = {
      {"Key", 0, 51},           {"UserIndex", 52, 4},        {"UserNO", 56, 17},          {"OrderNO", 73, 11},
      {"LocalNO", 84, 19},      {"SysNO", 103, 19},          {"Trade", 122, 1},           {"TradeNO", 123, 11},
      {"Commodity", 134, 9},    {"CType", 143, 1},           {"Hedge", 144, 1},           {"Offset", 145, 1},
      {"Direct", 146, 1},       {"Price", 152, 8},           {"OrderStatus", 160, 4},     {"MatchCondition", 164, 1},
      {"Vol", 168, 4},          {"OrderType", 172, 1},       {"AssociationID", 173, 19},  {"CommitMode", 192, 1},
      {"TriggerMode", 193, 1},  {"TriggerCondition", 194, 1}, {"TriggerPrice", 200, 8},   {"CmbType", 208, 1},
      {"Commodity2", 209, 9},   {"StopLosePrice", 224, 8},   {"StopProfitPrice", 232, 8}, {"Member", 240, 9},
      {"POS", 249, 9},          {"CommitTime", 258, 20},     {"ValidTime", 278, 20},      {"OrderDate", 298, 20},
      {"OrderTime", 318, 20},   {"WDTime", 338, 20},         {"OrderEcho", 358, 51},      {"OrderOperator", 409, 17},
      {"OrderCanceler", 426, 17}, {"CPrice", 448, 8},        {"CVol", 456, 4},            {"CTime", 460, 20},
      {"MatchWay", 480, 1},     {"ManualFlag", 481, 1},      {"Fee", 488, 8},             {"Premium", 496, 8},
      {"LiquidateNO", 504, 19}, {"LiquidateDate", 523, 20},  {"OpenPrice", 544, 8},       {"Profit", 552, 8},
      {"Dayprofit", 560, 8},    {"HoldDate", 568, 20},       {"Margin", 592, 8},          {"CmbMatchNO", 608, 19},
      {"StreamNO", 627, 11},    {"AutoCancelled", 638, 1},   {"Locked", 640, 4},          {"NewFillVol", 648, 4},
      {"Leg1FillVol", 652, 4},  {"Leg2FillVol", 656, 4},     {"Leg1AvgPrice", 664, 8},    {"Leg2AvgPrice", 672, 8},
      {"Modifying", 680, 1},    {"Tags", 684, 60},
  };
  auto layout = OrderRecLayout();
  // The sizes are compared first, because the loop below uses one index for both lists.
  ASSERT_EQ(layout.size(), std::size(expected));
  for (std::size_t i = 0; i < layout.size(); ++i) {
    EXPECT_STREQ(layout[i].name, expected[i].name);
    EXPECT_EQ(layout[i].offset, expected[i].offset) << expected[i].name;
    EXPECT_EQ(layout[i].width, expected[i].width) << expected[i].name;
  }
}

// Builds the expected image independently of the writer.
class Golden {
 public:
  // Starts with zeros, so a gap in which the writer leaves anything else shows up as a difference.
  Golden() { std::memset(bytes, 0, sizeof bytes); }
  // Length byte first, then the characters without a closing NUL. Nothing is cut here, so the text
  // given must fit its field.
  void Text(int off, std::string_view s) {
    bytes[off] = static_cast<std::uint8_t>(s.size());
    std::memcpy(bytes + off + 1, s.data(), s.size());
  }
  // Lowest byte first, whatever the byte order of the machine.
  void I32(int off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void F64(int off, double v) {
    // Takes the bits of the double unchanged, so even a value like 3500.2 that has no exact binary
    // form must match to the last bit.
    auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes[off + i] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  void B(int off, char c) { bytes[off] = static_cast<std::uint8_t>(c); }
  Image bytes;
};

TEST(OrderRecImage, GoldenRecordAndBack) {
  // On each line the left half fills the record and the right half puts the same value at its
  // offset in the expected image.
  TOrderRec r;
  Golden g;
  r.Key = "KEY-1";                 g.Text(0, "KEY-1");
  // A negative number is stored as its two's complement: -2 is 0xFFFFFFFE.
  r.UserIndex = -2;                g.I32(52, 0xFFFFFFFE);
  r.UserNO = "8001";               g.Text(56, "8001");
  r.OrderNO = "O1";                g.Text(73, "O1");
  r.LocalNO = "L1";                g.Text(84, "L1");
  r.SysNO = "S1";                  g.Text(103, "S1");
  r.Trade = '3';                   g.B(122, '3');
  r.TradeNO = "T1";                g.Text(123, "T1");
  r.Commodity = "IF1001";          g.Text(134, "IF1001");
  r.CType = 'F';                   g.B(143, 'F');
  r.Hedge = '1';                   g.B(144, '1');
  r.Offset = '2';                  g.B(145, '2');
  r.Direct = '3';                  g.B(146, '3');
  r.Price = 3500.2;                g.F64(152, 3500.2);
  // A text of up to three characters with its length byte, though it takes four bytes like a
  // number.
  r.OrderStatus = "12";            g.Text(160, "12");
  r.MatchCondition = 'M';          g.B(164, 'M');
  r.Vol = 7;                       g.I32(168, 7);
  r.OrderType = 4;                 g.B(172, 4);
  r.AssociationID = "A1";          g.Text(173, "A1");
  r.CommitMode = 'c';              g.B(192, 'c');
  r.TriggerMode = 't';             g.B(193, 't');
  r.TriggerCondition = 'u';        g.B(194, 'u');
  r.TriggerPrice = 1.5;            g.F64(200, 1.5);
  r.CmbType = 99;                  g.B(208, 99);
  r.Commodity2 = "IF1002";         g.Text(209, "IF1002");
  r.StopLosePrice = 2.5;           g.F64(224, 2.5);
  r.StopProfitPrice = 3.5;         g.F64(232, 3.5);
  r.Member = "M1";                 g.Text(240, "M1");
  r.POS = "P1";                    g.Text(249, "P1");
  r.CommitTime = "ct";             g.Text(258, "ct");
  r.ValidTime = "vt";              g.Text(278, "vt");
  r.OrderDate = "2010-05-06";      g.Text(298, "2010-05-06");
  r.OrderTime = "09:30:00";        g.Text(318, "09:30:00");
  r.WDTime = "wd";                 g.Text(338, "wd");
  r.OrderEcho = "echo";            g.Text(358, "echo");
  r.OrderOperator = "op";          g.Text(409, "op");
  r.OrderCanceler = "cn";          g.Text(426, "cn");
  r.CPrice = 4.5;                  g.F64(448, 4.5);
  r.CVol = 8;                      g.I32(456, 8);
  r.CTime = "10:00:00";            g.Text(460, "10:00:00");
  r.MatchWay = 'w';                g.B(480, 'w');
  r.ManualFlag = 'm';              g.B(481, 'm');
  r.Fee = 5.5;                     g.F64(488, 5.5);
  r.Premium = 6.5;                 g.F64(496, 6.5);
  r.LiquidateNO = "00000009";      g.Text(504, "00000009");
  r.LiquidateDate = "ld";          g.Text(523, "ld");
  r.OpenPrice = 7.5;               g.F64(544, 7.5);
  r.Profit = -8.5;                 g.F64(552, -8.5);
  r.Dayprofit = 9.5;               g.F64(560, 9.5);
  r.HoldDate = "hd";               g.Text(568, "hd");
  r.Margin = 10.5;                 g.F64(592, 10.5);
  r.CmbMatchNO = "00000003";       g.Text(608, "00000003");
  r.StreamNO = "77";               g.Text(627, "77");
  r.AutoCancelled = 1;             g.B(638, 1);
  r.Locked = 1;                    g.I32(640, 1);
  r.NewFillVol = 11;               g.I32(648, 11);
  r.Leg1FillVol = 12;              g.I32(652, 12);
  r.Leg2FillVol = 13;              g.I32(656, 13);
  r.Leg1AvgPrice = 11.5;           g.F64(664, 11.5);
  r.Leg2AvgPrice = 12.5;           g.F64(672, 12.5);
  r.Modifying = 1;                 g.B(680, 1);
  r.Tags[0] = 'a';                 g.B(684, 'a');
  // The last of the 60 tag characters, at 684 + 59 = 743.
  r.Tags[59] = 'z';                g.B(743, 'z');

  Image out;
  // Filled with a value that is not zero, so a byte the writer does not set, in a gap too, is
  // found by the loop below.
  std::memset(out, 0xCC, sizeof out);
  WriteOrderRec(r, out);
  for (int i = 0; i < kOrderRecSize; ++i) ASSERT_EQ(out[i], g.bytes[i]) << "byte " << i;

  TOrderRec back = ReadOrderRec(out);
  Image again;
  WriteOrderRec(back, again);
  // Writing what was read must give the same image, which covers the fields that are not compared
  // by name.
  EXPECT_EQ(0, std::memcmp(again, out, sizeof out));
  EXPECT_EQ(back.Commodity, "IF1001");
  EXPECT_EQ(back.Profit, -8.5);
}

// The length byte comes from a file and may hold anything up to 255. It is held to the width of
// the field, so a text does not run into its neighbours: 255 gives 50 for Key and 3 for
// OrderStatus, 17 gives 16 for UserNO, while 2 is within its field and stays.
TEST(OrderRecImage, LengthBytesFromAFileAreHeldToTheirWidth) {
  Image in;
  std::memset(in, 'x', sizeof in);
  in[0] = 255;     // Key, width 50
  in[160] = 255;   // OrderStatus, width 3
  in[56] = 17;     // UserNO, width 16
  in[73] = 2;      // OrderNO
  TOrderRec r = ReadOrderRec(in);
  EXPECT_EQ(r.Key.size(), 50);
  EXPECT_EQ(r.OrderStatus.view(), "xxx");
  EXPECT_EQ(r.UserNO.size(), 16);
  EXPECT_EQ(r.OrderNO.view(), "xx");
}

// Option codes longer than the file's 8 characters: the short text keeps the first 8, as every
// reader of the file expects, and the rest rides in bytes no field uses, so the code comes back
// whole; a file of an older version (zeros there) gives its 8 characters.
TEST(OrderRecImage, LongContractCodesComeBackWhole) {
  // The second code needs two places for its rest. "IO2606-C-40001AB" is stored as "IO2606-C" in
  // its field, "-400" at 644 and "01AB" at 660; the first code has its whole rest of up to 8
  // characters at 600.
  struct Case {
    std::string code, code2;
    std::string rest, rest2a, rest2b;   // bytes 600-607, 644-647, 660-663 up to their first NUL
  } cases[] = {
      {"SR701C5400", "", "00", "", ""},
      {"IO2606-C-4000", "m2609-C-3000", "-4000", "3000", ""},
      {"cu2606C7000012AB", "IO2606-C-40001AB", "000012AB", "-400", "01AB"},
      {"IF2606", "IF2609", "", "", ""},
  };
  for (const Case& c : cases) {
    TOrderRec r;
    r.Commodity = c.code;
    r.Commodity2 = c.code2;
    ASSERT_EQ(r.Commodity.str(), c.code);
    Image out;
    WriteOrderRec(r, out);
    const std::string head = c.code.substr(0, 8);
    EXPECT_EQ(out[134], head.size()) << c.code;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 135), out[134]), head);
    auto text = [&](int at, std::size_t width) {
      const char* p = reinterpret_cast<const char*>(out + at);
      // A rest that fills its place has no closing NUL, so the search for one stops at the width.
      return std::string(p, strnlen(p, width));
    };
    EXPECT_EQ(text(600, 8), c.rest) << c.code;
    EXPECT_EQ(text(644, 4), c.rest2a) << c.code2;
    EXPECT_EQ(text(660, 4), c.rest2b) << c.code2;
    const TOrderRec back = ReadOrderRec(out);
    EXPECT_EQ(back.Commodity.str(), c.code);
    EXPECT_EQ(back.Commodity2.str(), c.code2);
    std::memset(out + 600, 0, 8);
    // The bytes at 660 are left as they are. In the third case they still hold "01AB", which must
    // not be joined to the first 8 characters when the piece before it is missing.
    std::memset(out + 644, 0, 4);
    EXPECT_EQ(ReadOrderRec(out).Commodity.str(), head) << "an older file";
    EXPECT_EQ(ReadOrderRec(out).Commodity2.str(), c.code2.substr(0, 8));
  }
  // A code longer than the record keeps is cut to its 16 characters.
  TOrderRec r;
  r.Commodity = "SR701C5400-ABCDEFGH";
  EXPECT_EQ(r.Commodity.str(), "SR701C5400-ABCDE");
  // 17 characters are one too many; the check tells this beforehand, while an assignment cuts
  // silently.
  EXPECT_FALSE(ContractCodeFits("SR701C5400-ABCDEF"));
  EXPECT_TRUE(ContractCodeFits("SR701C5400-ABCDE"));
}

// The width counts bytes, not characters.
TEST(ShortText, CutToWidthWithoutSplittingACharacter) {
  ShortText<8> t("IF1001-TOO-LONG");
  EXPECT_EQ(t.view(), "IF1001-T");
  // Seven ASCII bytes and a two-byte character do not fit in 8: the character goes whole.
  t = std::string("ABCDEFG\xB9\xFA");
  // The first half of the character would still fit as the eighth byte, but half a character is
  // unreadable, so the text ends at 7.
  EXPECT_EQ(t.view(), "ABCDEFG");
  t = std::string("ABCDEF\xB9\xFA");
  // Six letters and two bytes fill the 8 exactly, so the character stays and is converted from
  // GBK.
  EXPECT_EQ(t.Utf8(), "ABCDEF国");
  t = "";
  EXPECT_TRUE(t.empty());
}

// Only the length decides, the separators are not looked at. With more than 10 characters the date
// is the first 10 and the time the last 8, so "20100506 093000" gives "20100506 0" and "6 093000".
// A text of 8 is a time without a date, and texts of 9 or 10 come back whole from both.
TEST(DateTimeParts, ByLength) {
  struct Case {
    const char* text;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {"2010-05-06 09:30:00", "2010-05-06", "09:30:00"},
      {"09:30:00", "", "09:30:00"},
      {"2010-05-06", "2010-05-06", "2010-05-06"},
      {"2010-5-06", "2010-5-06", "2010-5-06"},
      {"20100506 093000", "20100506 0", "6 093000"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DatePart(c.text), c.date) << c.text;
    EXPECT_EQ(TimePart(c.text), c.time) << c.text;
  }
  EXPECT_EQ(PadZero8("12"), "00000012");
  // Empty stays empty, so a missing number does not become a number of zeros, and a text longer
  // than 8 is not cut.
  EXPECT_EQ(PadZero8(""), "");
  EXPECT_EQ(PadZero8("123456789"), "123456789");
}

// The first tag has characters 0 to 29 and the second starts at 30. Setting the second fills the
// NULs in front of it with blanks, so "AB" then reads back with 28 blanks after it.
TEST(ClientTags, NormalisingFillsGapsBeforePrintableText) {
  TOrderRec r;
  SetClientTag(r, "AB");
  EXPECT_EQ(GetClientTag(r), "AB");
  SetClientTag2(r, "X");
  EXPECT_EQ(GetClientTag(r), "AB" + std::string(28, ' '));
  EXPECT_EQ(GetClientTag2(r), "X");
  EXPECT_EQ(r.Tags[31], '\0');   // NULs after the last printable character stay
  // 40 characters are cut to 30 and do not run into the second tag.
  SetClientTag(r, std::string(40, 'q'));
  EXPECT_EQ(GetClientTag(r), std::string(30, 'q'));
}

// The places are 0 to 7 for the link ID in hex, 8 to 15 left empty here, 16 to 23 serial, 24 to 31
// user, 32 to 39 auto number, 40 to 43 hit count, 44 to 45 style, then two flags. Numbers are set
// to the right of their place with blanks in front.
TEST(ClientTags, NumbersAndTextsAtTheirCharacters) {
  TOrderRec r;
  SetTagLinkID(r, 0x1a2b);
  SetTagSerial(r, 42);
  // Cut to its 8 characters, since the auto number begins right behind.
  SetTagUser(r, "USER0001xyz");
  SetTagAutoNo(r, 1234567);
  SetTagHitCount(r, 3);
  SetTagStyle(r, -1);
  SetTagFlag1(r, 1);
  SetTagFlag2(r, 130);
  std::string area(r.Tags.data(), 48);
  EXPECT_EQ(area, "    1a2b" + std::string(8, '\0') + "      42USER0001 1234567   3-1" + "12");
  EXPECT_EQ(GetTagLinkIDText(r), "    1a2b");
  EXPECT_EQ(GetTagSerial(r), 42);
  EXPECT_EQ(GetTagUser(r), "USER0001");
  EXPECT_EQ(GetTagAutoNo(r), 1234567);
  EXPECT_EQ(GetTagHitCount(r), 3);
  EXPECT_EQ(GetTagStyle(r), -1);
  EXPECT_TRUE(GetTagFlag1(r));
  // The flag is one character and counts as set when it is '1', so a '2' reads as false.
  EXPECT_FALSE(GetTagFlag2(r));   // '0' + (130 & 127) is '2'

  SetTagAutoNoText(r, "        ");
  EXPECT_EQ(GetTagAutoNo(r), 0);
  // A text that is not a number as a whole gives 0, not the 12 it begins with.
  SetTagAutoNoText(r, "  12x   ");
  EXPECT_EQ(GetTagAutoNo(r), 0);
  SetTagSerialText(r, "      77");
  EXPECT_EQ(GetTagSerialText(r), "      77");
  // The serial is padded with zeros to 8, and the link ID loses its leading blanks.
  EXPECT_EQ(GetTagSerialID(r), "00000077.1a2b.USER0001");
  // Written directly into characters 8 to 15, the place that the order ID is made from.
  std::memcpy(r.Tags.data() + 8, "       5", 8);
  EXPECT_EQ(GetTagPart2(r), "       5");
  EXPECT_EQ(GetTagOrderID(r), "00000005.1a2b");
}

// The pair area has its serial at 8 to 15, right behind the link ID, and not at 16 as in an
// order's tags.
TEST(ClientTags, PairRecordArea) {
  std::array<char, kTagAreaSize> area{};
  SetPairTagLinkID(area, 0xff);
  SetPairTagSerial(area, 9);
  SetPairTagFlag(area, 1);
  EXPECT_EQ(GetPairTagSerial(area), 9);
  EXPECT_EQ(GetPairTagLinkIDText(area), "      ff");
  EXPECT_EQ(GetPairTagSerialText(area), "       9");
  EXPECT_EQ(area[46], '1');
  SetPairTagSerialText(area, "00000012");
  // Unlike an order's ID, this one keeps the blanks in front of the link ID.
  EXPECT_EQ(GetPairOrderID(area), "00000012.      ff");
  // Setting a leg's tag replaces its whole part: the flag at 46 lies inside the second leg's part
  // and is gone afterwards, otherwise normalising would have filled the gap up to it with blanks.
  SetSpreadLegTag2(area, "leg2");
  NormalizePairTags(area);
  // 8 characters of link ID, 8 of serial and 14 blanks make up the 30 of the first leg.
  EXPECT_EQ(GetSpreadLegTag1(area), "      ff00000012" + std::string(14, ' '));
  EXPECT_EQ(GetSpreadLegTag2(area), "leg2");
  SetSpreadLegTag1(area, "t");
  EXPECT_EQ(GetSpreadLegTag1(area), "t");
}

// The self-match key parts its pieces with ^. The depth key puts code, side and price together
// without a separator, the price with four decimals, so 3500.25 becomes 3500.2500.
TEST(RecordKeys, SelfMatchAndDepthPrice) {
  TSelfMatch m;
  m.UserNO = "8001";
  m.Trade = '1';
  m.Commodity = "IF1001";
  m.BuyTag1 = "00000012";
  EXPECT_EQ(GetSelfMatchKey(m), "8001^1^IF1001^00000012");
  TCommodityPrice p;
  p.Commodity = "IF1001";
  p.Side = '1';
  p.Price = 3500.25;
  EXPECT_EQ(DepthPriceKey(p), "IF10011" "3500.2500");
}

}  // namespace
}  // namespace corvord
