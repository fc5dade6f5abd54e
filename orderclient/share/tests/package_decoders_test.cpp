/*
 * Feeds hand-built packages to the record decoders and checks the fields and the Key that come
 * out. Package gives a package its group and protocol, a test puts in values by field number, and
 * a decoder copies them into a record and joins some of them into its Key. For orders the recipe
 * of that key depends on the protocol, so BuildOrderKey is also run directly on records filled by
 * hand. The last test starts from records and checks the columns of their log lines by offset.
 */
#include "orderclient/share/package_decoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "orderclient/share/aes_string.h"
#include "orderclient/share/byte_scrambler.h"

namespace corvord {
namespace {

// The protocol matters as much as the fields: order, rent and deposit rent decoding all choose by
// it. Both numbers are narrowed to the 16 bits the package holds.
PackagePtr Package(int group, int protocol) {
  PackagePtr p = AllocatePackageHeld();
  p->group = static_cast<std::uint16_t>(group);
  p->protocol = static_cast<std::uint16_t>(protocol);
  return p;
}

// An order reply of group 2 with every field the record takes.
PackagePtr OrderPackage(int protocol) {
  // A test may put a field again to vary the order. The later value wins, which KeyByProtocol
  // relies on for fields 10 and 61.
  PackagePtr p = Package(2, protocol);
  p->PutField(8, "8001");
  p->PutField(17, "L17");
  p->PutField(87, "O87");
  p->PutField(16, "S16");
  p->PutChar(10, '1');
  p->PutField(11, "T11");
  p->PutField(18, "IF1001");
  p->PutChar(81, 'F');
  p->PutChar(27, '1');
  p->PutChar(28, '2');
  p->PutChar(29, '3');
  p->PutFloat(30, 3500.2);
  p->PutField(40, "12");
  p->PutChar(36, 'M');
  p->PutField(37, 5);
  p->PutField(24, 4);
  p->PutField(22, "A22");
  p->PutField(19, 99);
  p->PutField(20, "IF1002");
  // The four date-times differ from one another, so a check on the record shows which field a
  // member was taken from.
  p->PutField(23, "2010-05-06 09:29:59");
  p->PutField(39, "2010-05-07 15:00:00");
  p->PutField(38, "2010-05-06 09:30:00");
  p->PutField(61, "");
  p->PutField(14, "操作员");
  p->PutField(9, 6);
  p->PutFloat(47, 3500.4);
  p->PutField(48, 2);
  p->PutField(45, "2010-05-06 09:30:01");
  p->PutField(85, "9");
  p->PutField(84, "3");
  p->PutFloat(53, -12.5);
  p->PutField(6, "77");
  return p;
}

TEST(DecodeOrderRec, FieldsDatesAndLocalState) {
  PackagePtr p = OrderPackage(0x9001);
  TOrderRec r;
  // Non-zero values from before the decoding. The first four must be reset by it, while NewFillVol
  // must survive, so a record can be decoded again without losing that count.
  r.Locked = 1;
  r.AutoCancelled = 1;
  r.Modifying = 1;
  r.Leg1AvgPrice = 2;
  r.NewFillVol = 4;
  DecodeOrderRec(*p, r);
  EXPECT_EQ(r.UserNO, "8001");
  EXPECT_EQ(r.LocalNO, "L17");
  EXPECT_EQ(r.SysNO, "S16");
  EXPECT_EQ(r.Trade, '1');
  EXPECT_EQ(r.Direct, '3');
  EXPECT_EQ(r.Price, 3500.2);
  EXPECT_EQ(r.OrderStatus, "12");
  EXPECT_EQ(r.Vol, 5);
  EXPECT_EQ(r.OrderType, 4);
  EXPECT_EQ(r.CmbType, 99);
  // Field 23 is kept whole, field 39 gives its date alone, field 38 is split into OrderDate and
  // OrderTime, and field 45 gives its time alone.
  EXPECT_EQ(r.CommitTime, "2010-05-06 09:29:59");
  EXPECT_EQ(r.ValidTime, "2010-05-07");
  EXPECT_EQ(r.OrderDate, "2010-05-06");
  EXPECT_EQ(r.OrderTime, "09:30:00");
  EXPECT_EQ(r.CTime, "09:30:01");
  EXPECT_EQ(r.OrderOperator.Utf8(), "操作员");
  EXPECT_EQ(r.UserIndex, 6);
  EXPECT_EQ(r.CVol, 2);
  // Short numbers are filled with zeros on the left to eight characters, so "9" becomes
  // "00000009". The keys of 0x1024 and 0x1025 contain this padded form.
  EXPECT_EQ(r.LiquidateNO, "00000009");
  EXPECT_EQ(r.CmbMatchNO, "00000003");
  EXPECT_EQ(r.Profit, -12.5);
  EXPECT_EQ(r.StreamNO, "77");
  EXPECT_EQ(r.MatchWay, '\0');
  EXPECT_EQ(r.Fee, 0);
  EXPECT_EQ(r.Locked, 0);
  EXPECT_EQ(r.AutoCancelled, 0);
  EXPECT_EQ(r.Modifying, 0);
  EXPECT_EQ(r.Leg1AvgPrice, 0);
  EXPECT_EQ(r.NewFillVol, 4);   // the handler's own
  EXPECT_EQ(r.Key, "O87");
}

TEST(DecodeOrderRec, LongTextsAreCutToTheirWidth) {
  PackagePtr p = Package(2, 0x3001);
  p->PutField(87, "ORDER-NUMBER-TOO-LONG");
  p->PutField(40, "1234");
  TOrderRec r;
  DecodeOrderRec(*p, r);
  EXPECT_EQ(r.OrderNO, "ORDER-NUMB");
  EXPECT_EQ(r.OrderStatus, "123");
  // The key is built from the record after the cut, so it holds the ten characters of OrderNO and
  // not the 21 that were put in the package.
  EXPECT_EQ(r.Key, "ORDER-NUMB");
}

// A short tag is padded with zeros on the left to eight characters, a longer one stays as it is up
// to 30, and an absent or empty field gives an empty tag without zeros.
TEST(DecodeOrderRec, ClientTagFromFid46) {
  struct Case {
    const char* fid46;   // nullptr: absent
    std::string tag1;
  };
  const Case cases[] = {
      {"12", "00000012"},
      {nullptr, ""},
      {"", ""},
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"123456789012345678901234567890XYZ", "123456789012345678901234567890"},
  };
  for (const Case& c : cases) {
    PackagePtr p = Package(2, 0x9001);
    if (c.fid46) p->PutField(46, c.fid46);
    TOrderRec r;
    // Filling both tags with junk first proves that the decoder clears the bytes behind a short
    // tag, and the whole second tag when field 57 is absent.
    std::memset(r.Tags.data(), 'j', r.Tags.size());
    DecodeOrderRec(*p, r);
    // The explicit length keeps the zero bytes in the comparison; a plain C string would stop at
    // the first one and hide leftovers.
    std::string raw(r.Tags.data(), kTagSize);
    EXPECT_EQ(raw, c.tag1 + std::string(kTagSize - c.tag1.size(), '\0')) << (c.fid46 ? c.fid46 : "absent");
    EXPECT_EQ(std::string(r.Tags.data() + kTagSize, kTagSize), std::string(kTagSize, '\0'));
  }
  PackagePtr p = Package(2, 0x9001);
  p->PutField(46, "12");
  p->PutField(57, "tag2");
  TOrderRec r;
  DecodeOrderRec(*p, r);
  // Read back, the first tag has its unused bytes as spaces, 8 + 22 = 30 characters, whereas the
  // second comes back at its own length.
  EXPECT_EQ(GetClientTag(r), "00000012" + std::string(22, ' '));
  EXPECT_EQ(GetClientTag2(r), "tag2");
}

// The low digits of the protocol choose the recipe. 0x1020 joins CTime, Trade, the tag and Direct;
// 0x1023 is a position key, with CTime added for trades '3' and '4'; 0x1024 adds CmbMatchNO
// instead; 0x1025 joins OrderTime, UserNO and LiquidateNO. In the position cases with an echo, the
// echo replaces the whole key.
TEST(DecodeOrderRec, KeyByProtocol) {
  struct Case {
    int protocol;
    char trade;
    const char* echo;
    std::string key;
  };
  // Traced from OrderPackage: "8001" + "IF1001" + '3' from field 29 + '1' from field 27.
  const std::string position = "8001IF100131";   // UserNO, Commodity, Direct, Hedge
  const Case cases[] = {
      {0x1011, '1', "", "O87"},
      {0x3029, '1', "", "O87"},
      {0x9011, '1', "", "O87"},
      {0x1020, '1', "", "09:30:011" "00000012" "3"},
      {0x9020, '4', "", "09:30:014" "00000012" "3"},
      {0x1023, '1', "", position},
      {0x9023, '2', "", position},
      {0x1023, '3', "", position + "09:30:01"},
      {0x9023, '4', "", position + "09:30:01"},
      {0x1023, '3', "ECHO", "ECHO"},
      {0x1024, '3', "", position + "00000003"},
      {0x9024, '1', "E2", "E2"},
      {0x1025, '1', "", "09:30:00" "8001" "00000009"},
      {0x1234, '1', "", "old"},
      {0x9021, '1', "", "old"},
  };
  for (const Case& c : cases) {
    PackagePtr p = OrderPackage(c.protocol);
    p->PutChar(10, c.trade);
    p->PutField(61, c.echo);
    p->PutField(46, "12");
    TOrderRec r;
    // A protocol without a recipe, such as 0x1234 or 0x9021, must leave this earlier key in place.
    r.Key = "old";
    DecodeOrderRec(*p, r);
    EXPECT_EQ(r.Key.str(), c.key) << std::hex << c.protocol << " " << c.trade;
  }
}

// Two options of one series held by an account of 16 characters stay two positions.
TEST(DecodeOrderRec, PositionKeysKeepAccountAndContractWhole) {
  TOrderRec a, b;
  // The two records share everything but the contract, and the contracts differ just in their
  // eighth character, so a key that cut the contract short could merge the two positions.
  for (TOrderRec* r : {&a, &b}) {
    r->UserNO = std::string(16, 'u');
    r->Direct = '1';
    r->Hedge = '1';
    r->Trade = '1';
  }
  a.Commodity = "SR701C5400";
  b.Commodity = "SR701C5500";
  for (std::uint16_t protocol : {0x1023, 0x1024}) {
    ASSERT_TRUE(BuildOrderKey(protocol, a));
    ASSERT_TRUE(BuildOrderKey(protocol, b));
    EXPECT_NE(a.Key, b.Key) << std::hex << protocol;
    // 16 characters of account, 10 of contract, then Direct and Hedge make 28. What follows
    // depends on the protocol and is left out of the comparison.
    EXPECT_EQ(a.Key.str().substr(0, 28), std::string(16, 'u') + "SR701C5400" + "11");
  }
}

TEST(DecodeOrderRec, KeyPartsAreCut) {
  TOrderRec r;
  r.UserNO = std::string(16, 'u');
  r.Commodity = "IF1001";
  r.Direct = '1';
  r.Hedge = '2';
  r.Trade = '3';
  r.CTime = std::string(19, 't');
  ASSERT_TRUE(BuildOrderKey(0x1023, r));
  // UserNO + Commodity cut at 24, + Direct, + Hedge, + CTime cut at 45.
  EXPECT_EQ(r.Key.str(), std::string(16, 'u') + "IF1001" + "12" + std::string(19, 't'));
  r.CTime = std::string(19, 'c');
  r.Trade = '1';
  ASSERT_TRUE(BuildOrderKey(0x1020, r));
  // An empty tag adds nothing, not even padding, so Trade and Direct stand side by side.
  EXPECT_EQ(r.Key.str(), std::string(19, 'c') + "1" + "1");   // CTime + Trade, no tag, Direct
  r.OrderTime = std::string(19, 'o');
  r.LiquidateNO = std::string(18, 'l');
  ASSERT_TRUE(BuildOrderKey(0x1025, r));
  // The parts add up to 19 + 16 + 18 = 53 characters. The key stops at 50, which costs LiquidateNO
  // its last three.
  EXPECT_EQ(r.Key.size(), 50);
  EXPECT_EQ(r.Key.str(), std::string(19, 'o') + std::string(16, 'u') + std::string(15, 'l'));
  // False tells the caller that the protocol has no key recipe.
  EXPECT_FALSE(BuildOrderKey(0x2001, r));
}

TEST(DecodeGroup1, MoneyCustomerAndSeatFunds) {
  PackagePtr p = Package(1, 0x1021);
  p->PutField(8, "8001");
  p->PutField(10, 3);
  p->PutFloat(71, 100.5);
  p->PutFloat(84, 2000.25);
  p->PutFloat(96, 7.5);
  TMoney m;
  DecodeMoney(*p, m);
  EXPECT_EQ(m.Key, "8001");
  EXPECT_EQ(m.UserIndex, 3);
  EXPECT_EQ(m.Tin, 100.5);
  EXPECT_EQ(m.TBalance, 2000.25);
  EXPECT_EQ(m.Premium, 7.5);
  EXPECT_EQ(m.Tout, 0);

  std::string secret = "s3cret";
  // The password travels scrambled and then written as hex. The test does both steps in that
  // order, scrambling in place, and the decoder has to undo them to give "s3cret" again.
  ScrambleBytes(ScrambleKeyText(), reinterpret_cast<std::uint8_t*>(secret.data()), static_cast<int>(secret.size()));
  PackagePtr c = Package(1, 0x1003);
  c->PutField(8, "8001");
  // The value is 2^32 + 5. UserIndex takes its low 32 bits, hence the 5 expected below.
  c->PutField(10, std::int64_t{0x100000005});
  c->PutField(16, "张三");
  c->PutChar(11, '8');
  c->PutField(14, StrToHex(secret));
  TCustomer cu;
  DecodeCustomer(*c, cu);
  EXPECT_EQ(cu.Key, "8001");
  EXPECT_EQ(cu.UserIndex, 5);
  EXPECT_EQ(cu.UserName, "张三");
  EXPECT_EQ(cu.UserType, '8');
  EXPECT_EQ(cu.Password2, "s3cret");
  // No field was put for Spare, yet it is the digit '0' and not a zero byte.
  EXPECT_EQ(cu.Spare, '0');

  PackagePtr s = Package(1, 0x1022);
  s->PutChar(41, '2');
  s->PutFloat(94, 3.25);
  TMemberMoney mm;
  DecodeMemberMoney(*s, mm);
  // The key is the single character of field 41 turned into text.
  EXPECT_EQ(mm.Key, "2");
  EXPECT_EQ(mm.MReturn, 3.25);
}

// 0x1029 and 0x3028 give user "0" whatever field 8 says; 0x1028 keeps the user of the package. The
// key follows the user that was stored, so the same contract yields "0IF1001F" or "8001IF1001F".
TEST(DecodeGroup1, RentAndDepositRentKeys) {
  struct Case {
    int protocol;
    std::string user;
  };
  for (const Case& c : {Case{0x1029, "0"}, Case{0x3028, "0"}, Case{0x1028, "8001"}}) {
    PackagePtr p = Package(1, c.protocol);
    p->PutField(8, "8001");
    p->PutField(42, "IF1001");
    p->PutChar(43, 'F');
    p->PutFloat(61, 0.12);
    TRent r;
    DecodeRent(*p, r);
    EXPECT_EQ(r.UserNO, c.user) << std::hex << c.protocol;
    EXPECT_EQ(r.Key, c.user + "IF1001F");
    EXPECT_EQ(r.SeatMarginParam, 0.12);
  }
  struct Kind {
    int protocol;
    char kind;
  };
  // The kind is not a field of the package but follows from the protocol. It ends the key, so both
  // kinds can exist for one user and contract.
  for (Kind k : {Kind{0x1068, '1'}, Kind{0x9068, '1'}, Kind{0x1069, '2'}}) {
    PackagePtr p = Package(1, k.protocol);
    p->PutField(8, "8001");
    p->PutField(42, "IF1001");
    TDepositRent d;
    DecodeDepositRent(*p, d);
    EXPECT_EQ(d.Kind, k.kind);
    EXPECT_EQ(d.Key, std::string("8001IF1001") + k.kind);
  }
}

TEST(DecodeGroup3, ContractsExchangesMessagesAndLevels) {
  PackagePtr p = Package(3, 0x1005);
  p->PutChar(10, '1');
  p->PutField(20, "IF1001");
  p->PutField(21, "沪深1001");
  p->PutField(17, 300);
  p->PutFloat(28, 0.2);
  p->PutChar(46, '1');
  TCommodity co;
  DecodeCommodity(*p, co);
  EXPECT_EQ(co.Key, "IF1001");
  EXPECT_EQ(co.CName, "沪深1001");
  EXPECT_EQ(co.Unit, 300);
  EXPECT_EQ(co.Tick, 0.2);
  EXPECT_EQ(co.FeeMode, '1');

  PackagePtr cm = Package(3, 0x1008);
  cm->PutField(20, "IF1001");
  cm->PutField(31, "IF1002");
  cm->PutField(32, 2);
  TCmbCommodity cc;
  DecodeCmbCommodity(*cm, cc);
  EXPECT_EQ(cc.Key, "IF1001IF1002");
  EXPECT_EQ(cc.CmbType, 2);

  // One package serves two decoders: DecodeGoodsInfor keys on field 14 alone, DecodeDot joins it
  // with field 15 after dropping the spaces around it, "IF" + "1001".
  PackagePtr g = Package(3, 0x1004);
  g->PutField(14, "IF");
  g->PutField(15, " 1001 ");
  TGoodsInfor gi;
  DecodeGoodsInfor(*g, gi);
  EXPECT_EQ(gi.Key, "IF");
  TDot dot;
  DecodeDot(*g, dot);
  EXPECT_EQ(dot.Commodity, "IF1001");

  PackagePtr t = Package(3, 0x1001);
  t->PutChar(10, '3');
  t->PutField(11, "大商所");
  t->PutField(12, "2010-05-06 09:30:00");
  TTrade tr;
  // These two members are not the decoder's to write, so values set earlier must outlive a fresh
  // package for the same market.
  tr.StateText = "kept";
  tr.SelfTradeCount = 9;
  DecodeTrade(*t, tr);
  EXPECT_EQ(tr.Key, "3");
  EXPECT_EQ(tr.MarketName, "大商所");
  EXPECT_EQ(tr.Date, "2010-05-06");
  EXPECT_EQ(tr.Time, "09:30:00");
  EXPECT_EQ(tr.StateText, "kept");
  EXPECT_EQ(tr.SelfTradeCount, 9);

  PackagePtr m = Package(3, 0x1012);
  m->PutField(33, "M1");
  m->PutChar(34, '2');
  m->PutField(36, "2010-05-06 09:00:00");
  TMyMsg msg;
  DecodeMyMsg(*m, msg);
  // The full date-time, then the character of field 34, then the text of field 33.
  EXPECT_EQ(msg.Key, "2010-05-06 09:00:002M1");

  PackagePtr d = Package(3, 0x1020);
  d->PutField(20, "IF1001");
  d->PutChar(13, '1');
  // The numbers of a price level arrive as text. One that can't be read, like the "x" in field 31,
  // counts as 0 and doesn't stop the fields after it.
  d->PutField(21, "3500.5");
  d->PutField(31, "x");
  d->PutField(33, "4");
  d->PutField(16, "17");
  TCommodityPrice lv;
  DecodeCommodityPrice(*d, lv);
  EXPECT_EQ(lv.Price, 3500.5);
  EXPECT_EQ(lv.Values[0], 0);
  EXPECT_EQ(lv.Values[1], 4);
  EXPECT_EQ(lv.Values[3], 17);
  EXPECT_EQ(lv.Volume, 17);
  // Contract, the character of field 13, then the price with exactly four decimals, so equal
  // prices give equal keys.
  EXPECT_EQ(DepthPriceKey(lv), "IF10011" "3500.5000");
}

// Text of the column that starts at a character of a line.
std::string Column(const std::string& line, std::size_t from, std::size_t width) { return line.substr(from, width); }

// Every line opens with a 13-character time stamp, in which 42 milliseconds are written as "042".
// The later offsets add up from there: OrderNO takes 13 to 21, StreamNO starts at 22.
TEST(LogLines, FixedColumns) {
  const plat::DateTime now{2010, 5, 6, 9, 5, 7, 42, 4};
  TOrderRec r;
  r.OrderNO = "O87";
  r.StreamNO = "77";
  r.Commodity = "IF1001";
  r.Direct = '1';
  r.Price = 3500.2;
  r.Vol = 5;
  r.CmbType = 99;
  // The record holds this text in GBK while the log line is UTF-8, so formatting has to convert
  // it.
  r.OrderEcho = plat::Utf8ToGbk("回显");
  r.Key = "K1";
  SetClientTag(r, "00000012");

  std::string order = FormatOrderLogLine(r, now);
  EXPECT_EQ(Column(order, 0, 13), "09:05:07:042 ");
  EXPECT_EQ(Column(order, 13, 9), "O87      ");
  EXPECT_EQ(Column(order, 22, 11), "77         ");
  EXPECT_EQ(Column(order, 90, 10), "IF1001    ");
  EXPECT_EQ(Column(order, 100, 5), "     ");   // status
  EXPECT_EQ(Column(order, 105, 5), "1    ");
  EXPECT_EQ(Column(order, 125, 10), "3500.20   ");
  EXPECT_EQ(Column(order, 135, 6), "5     ");
  EXPECT_EQ(Column(order, 210, 9), "99       ");
  // The echo comes last and is not padded, so the rest of the line from 302 is the echo itself.
  EXPECT_EQ(order.substr(302), "回显");

  std::string match = FormatMatchLogLine(r, now);
  EXPECT_EQ(Column(match, 13, 11), "77         ");
  // The tag reads back as 30 characters with its spaces, but the column is 18 wide, so it must be
  // cut here to keep the following columns in place.
  EXPECT_EQ(Column(match, 24, 18), "00000012          ");
  EXPECT_EQ(Column(match, 186, 10), "99        ");
  EXPECT_EQ(match.substr(196), "K1");

  std::string hold = FormatHoldLogLine(r, now);
  EXPECT_EQ(Column(hold, 22, 18), "00000012          ");
  EXPECT_EQ(Column(hold, 58, 10), "IF1001    ");
  EXPECT_EQ(hold.substr(188), "K1");

  TMoney m;
  m.UserNO = "8001";
  // The nearest double to 1.005 lies slightly below it, so two decimals give "1.00" and not
  // "1.01".
  m.Tin = 1.005;
  m.TBalance = -2.5;
  std::string money = FormatMoneyLogLine(m, now);
  // Stamp, UserNO and thirteen amounts of 13 characters: 191 in all. The last amount therefore
  // starts at 13 + 9 + 12 * 13 = 178. Asserted first, since the offsets below mean nothing in a
  // line of another length.
  ASSERT_EQ(money.size(), 13u + 9 + 13 * 13);
  EXPECT_EQ(Column(money, 13, 9), "8001     ");
  EXPECT_EQ(Column(money, 22, 13).substr(0, 4), "1.00");
  EXPECT_EQ(Column(money, 178, 13), "-2.50        ");
}

}  // namespace
}  // namespace corvord
