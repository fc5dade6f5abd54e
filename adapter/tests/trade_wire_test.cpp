/*
 * Checks the trade protocol's wire format piece by piece, from session key and frames through
 * messages and fields to request texts, prices and hex settings. The frame tests build bytes with
 * EncodeFrame or by hand and read them back with TakeFrame under one fixed key, so both directions
 * have to agree. The text tests run the splitting and formatting functions on literals and compare
 * exact results. No state is shared between tests, and none needs a server.
 */
#include "adapter/trade_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace kobaltrader {
namespace {

// The key is fixed so that frames are repeatable: fifteen letters and a NUL, appended separately
// because it is part of the key. EXPECT is used since ASSERT cannot leave a function that returns
// a value.
WireCipher Cipher() {
  WireCipher c;
  EXPECT_TRUE(c.SetSessionKey(std::string("abcdefghijklmno") + '\0'));
  return c;
}

// A view without a copy, so the string must live until the call using it ends; a temporary in the
// same expression does.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(TradeWire, SessionKeyIsFifteenPrintableCharactersAndANul) {
  const std::string a = MakeSessionKey(), b = MakeSessionKey();
  ASSERT_EQ(a.size(), kSessionKeySize);
  EXPECT_EQ(a.back(), '\0');
  // Stops before the last character, which is the NUL checked above.
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    EXPECT_GE(a[i], 32);
    EXPECT_LE(a[i], 126);
  }
  EXPECT_NE(a, b);
}

TEST(TradeWire, FrameSizesAndFlag) {
  const WireCipher c = Cipher();
  // The length field counts the text before padding: "R|||5" gives length 5, but its payload fills
  // a block of 8, so the frame has 3 + 8 = 11 bytes.
  struct Case {
    std::string text;
    std::size_t length, total;
    int flag;
  } cases[] = {
      {"", 0, 3, 0},                              // keep-alive
      {"R|||5", 5, 3 + 8, 0},                     // not shortened by zlib: plain
      {"R|||6012", 8, 3 + 8, 0},                  // a whole block needs no padding
      {std::string(400, 'A'), 0, 0, 1},           // shrinks: compressed
  };
  for (const Case& k : cases) {
    const auto frame = EncodeFrame(c, k.text);
    ASSERT_TRUE(frame);
    // Low byte first. The casts keep a byte from 0x80 up from turning negative where char is
    // signed.
    const std::size_t length = std::uint8_t((*frame)[0]) | (std::uint8_t((*frame)[1]) << 8);
    EXPECT_EQ(int((*frame)[2]), k.flag) << k.text.size();
    if (k.flag == 0) {
      EXPECT_EQ(length, k.length);
      EXPECT_EQ(frame->size(), k.total);
    } else {
      EXPECT_LT(length, k.text.size());
      EXPECT_EQ(frame->size(), 3 + PaddedLength(length));
    }
    std::size_t used = 0;
    std::string text;
    ASSERT_EQ(TakeFrame(c, Bytes(*frame), kInflateLimit, &used, &text), FrameStatus::Complete);
    EXPECT_EQ(used, frame->size());
    EXPECT_EQ(text, k.text);
  }
}

TEST(TradeWire, PayloadIsEncipheredWithAZeroVectorPerFrame) {
  const WireCipher c = Cipher();
  const auto a = EncodeFrame(c, "R|||1"), b = EncodeFrame(c, "R|||1");
  EXPECT_EQ(*a, *b);  // the vector restarts for every frame
  EXPECT_EQ(a->find("R|||1"), std::string::npos);
}

TEST(TradeWire, LengthFieldIsBounded) {
  const WireCipher c = Cipher();
  // Builds a plain frame by hand: 4088 is 0x0FF8, so its header bytes are F8, 0F and flag 0. The
  // filler deciphers to meaningless bytes, which a plain frame accepts as text.
  auto frameOf = [&](std::size_t length) {
    std::string f(3 + PaddedLength(length), 'x');
    f[0] = char(length & 0xFF);
    f[1] = char(length >> 8);
    f[2] = 0;
    return f;
  };
  std::size_t used = 0;
  std::string text;
  EXPECT_EQ(TakeFrame(c, Bytes(frameOf(4088)), kInflateLimit, &used, &text), FrameStatus::Complete);
  EXPECT_EQ(text.size(), 4088u);
  // The two length bytes are enough to refuse 4089; the reader must not wait for a payload first.
  EXPECT_EQ(TakeFrame(c, Bytes(frameOf(4089).substr(0, 2)), kInflateLimit, &used, &text), FrameStatus::BadLength);
  EXPECT_EQ(TakeFrame(c, Bytes(frameOf(100).substr(0, 50)), kInflateLimit, &used, &text), FrameStatus::NeedMore);
  // A text that does not shrink below the server's limit is never sent with a wrapped length.
  std::string noise(5000, '\0');
  std::uint32_t seed = 1;
  // A generator with a fixed seed fills the text with bytes that hardly compress, the same on each
  // run.
  for (char& ch : noise) ch = char((seed = seed * 1103515245 + 12345) >> 16);
  EXPECT_FALSE(EncodeFrame(c, noise).has_value());
}

TEST(TradeWire, CorruptCompressedPayloadIsBadData) {
  const WireCipher c = Cipher();
  auto frame = *EncodeFrame(c, std::string(400, 'A'));
  // Byte 3 is the first of the payload. Length and flag stay intact, so the frame is complete and
  // fails when it is unpacked.
  frame[3] ^= 0x55;
  std::size_t used = 0;
  std::string text;
  EXPECT_EQ(TakeFrame(c, Bytes(frame), kInflateLimit, &used, &text), FrameStatus::BadData);
}

TEST(TradeWire, MessagesEndAtNulOrAnEmptyMessage) {
  using V = std::vector<std::string_view>;
  // The explicit lengths keep the text after the embedded NUL, where a plain literal would be cut.
  EXPECT_EQ(SplitMessages(std::string("A|1\0P|2", 7)), (V{"A|1", "P|2"}));
  EXPECT_EQ(SplitMessages(std::string("A|1\0\0P|2", 8)), (V{"A|1"}));
  EXPECT_EQ(SplitMessages(""), V{});
}

TEST(TradeWire, FieldsKeepGbkPairsWholeAndAreCutAndTrimmed) {
  const std::string gbkBar = "\x81\x7C";  // a GBK character whose second byte is '|'
  const std::string msg = "A|||Y| code |" + gbkBar + "x|" + "abcdef|12.5|";
  // Fields count from 1, and the size includes a closing NUL: field 7 with size 4 gives "abc".
  // Size 2 leaves one byte for field 6, too little for its two-byte character, so the result is
  // empty.
  struct Case {
    int n;
    std::size_t size;
    bool keepSpaces;
    std::string want;
  } cases[] = {
      {1, 8, false, "A"},     {4, 8, false, "Y"},           {5, 8, false, "code"}, {5, 8, true, " code "},
      {6, 8, false, gbkBar + "x"}, {7, 4, false, "abc"},    {6, 2, false, ""},     // never half a character
      {9, 8, false, ""},      {20, 8, false, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(MessageField(msg, k.n, k.size, k.keepSpaces), k.want) << k.n;
  EXPECT_EQ(FieldDouble(msg, 8), 12.5);
  // Text that is not a number reads as 0.
  EXPECT_EQ(FieldInt(msg, 5), 0);
}

TEST(TradeWire, RequestTexts) {
  EXPECT_EQ(*LoginText("00123", "pw"), "R|||6011|2||00123|pw|");
  EXPECT_EQ(*RequestText(6012, "7", "pw"), "R|||6012|||7|pw|");
  EXPECT_EQ(*RequestText(6053, "7", "pw", {"20261201", "20261217"}), "R|||6053|||7|pw|20261201|20261217|");
  EXPECT_EQ(*PasswordChangeText(6023, "7", "old", "new"), "R|||6023|||7|old|new|");
  EXPECT_EQ(PriceField(3.456), "3.46");
  // A bar or control byte in a host text would move the fields after it.
  for (const char* bad : {"a|b", "a\nb", "\x7f", "x\t"}) {
    EXPECT_FALSE(RequestText(6021, "7", "pw", {"SHFE", bad}).has_value()) << bad;
    EXPECT_FALSE(LoginText(bad, "pw").has_value());
    EXPECT_FALSE(LoginText("7", bad).has_value());
  }
  EXPECT_TRUE(RequestText(6021, "7", "pw", {"\xB1\xB8\xD7\xA2"}).has_value());  // GBK note text
}

TEST(TradeWire, PricesTakeTheDecimalsOfTheirTick) {
  // Two decimals are the least, also for a tick of zero or below; 0.005 needs three.
  struct Case {
    double tick;
    int decimals;
  } cases[] = {{0.005, 3}, {0.5, 2}, {1, 2}, {0.2, 2}, {0.0001, 4}, {0, 2}, {-1, 2}};
  for (const Case& c : cases) EXPECT_EQ(TickDecimals(c.tick), c.decimals) << c.tick;
  EXPECT_EQ(PriceField(108.455, TickDecimals(0.005)), "108.455");
  EXPECT_EQ(PriceField(3500, TickDecimals(1)), "3500.00");
  // An order price carries a third (or fourth) decimal only where it needs one on its tick.
  const struct {
    double price, tick;
    const char* text;
  } orders[] = {{108.455, 0.005, "108.455"}, {108.42, 0.005, "108.42"}, {108.5, 0.005, "108.50"},
                {0, 0.005, "0.00"},          {75000, 10, "75000.00"},    {3.1425, 0.0025, "3.1425"},
                {3.145, 0.0025, "3.145"},    {3.15, 0.0025, "3.15"},     {12.34, 0, "12.34"}};
  for (const auto& o : orders) EXPECT_EQ(OrderPrice(o.price, o.tick), o.text) << o.price << " " << o.tick;
}

TEST(TradeWire, InformationTextJoinsTheFieldsAfterTheKind) {
  EXPECT_EQ(InformationText("I|||notice|"), "notice");
  EXPECT_EQ(InformationText("I|a| b |"), "a b");
  EXPECT_EQ(InformationText("I|"), "");
  const std::string longText = "I|" + std::string(300, 'x') + "|";
  // The 300 characters are cut to 255.
  EXPECT_EQ(InformationText(longText).size(), 255u);
}

TEST(TradeWire, HexSettings) {
  EXPECT_EQ(*ParseHex("00aF10"), (std::vector<std::uint8_t>{0x00, 0xAF, 0x10}));
  // An odd number of digits is refused, as is a character that is no hex digit.
  EXPECT_FALSE(ParseHex("0").has_value());
  EXPECT_FALSE(ParseHex("zz").has_value());
}

}  // namespace
}  // namespace kobaltrader
