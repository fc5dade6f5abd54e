/*
 * Drives the information server over a real connection and checks its answers at the byte level.
 * SetUp fills the model, starts the server and logs in; each test then sends request bodies built
 * with Body through Ask and compares the returned frames with the data Script put in. Most answers
 * repeat the start of the request before the data, so offsets are written as echo length plus
 * position in the record. Where a request finds nothing, code 2 comes back in place of the
 * request's own code. Requests that make the server close the link have to come last in a test.
 */
#include "sim/info_answers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/gbk.h"
#include "sim/quote_server.h"
#include "sim/tests/fixtures.h"
#include "sim/tests/raw_client.h"

namespace {

using sim::Bytes;
using sim::GetF32;
using sim::GetU16;
using sim::GetU32;
using simtest::RawClient;

uint32_t T(int y, int mo, int d, int h = 0, int mi = 0) { return sim::PackTime({y, mo, d, h, mi, 0}); }

// A request body: bytes given as (offset, value) pieces into a zeroed body.
struct Body {
  explicit Body(size_t n) : b(n, 0) {}
  Body& U8(size_t at, uint8_t v) {
    b[at] = v;
    return *this;
  }
  Body& U16(size_t at, uint16_t v) {
    // Copied bytewise because fields may start at odd offsets, as the instrument index at 1 does
    // in the list requests.
    std::memcpy(&b[at], &v, 2);
    return *this;
  }
  Body& U32(size_t at, uint32_t v) {
    std::memcpy(&b[at], &v, 4);
    return *this;
  }
  Body& Text(size_t at, const std::string& s) {
    // Copies no terminator; the zeroed body already pads the rest of the field.
    std::memcpy(&b[at], s.data(), s.size());
    return *this;
  }
  Bytes b;
};

// The data bytes of an answer: each part's payload after `skip` bytes.
Bytes Data(const std::vector<simtest::Frame>& frames, size_t skip) {
  Bytes out;
  // A payload no longer than skip adds nothing, which also keeps the start iterator within the
  // payload.
  for (const auto& f : frames)
    if (f.payload.size() > skip) out.insert(out.end(), f.payload.begin() + std::ptrdiff_t(skip), f.payload.end());
  return out;
}

class InfoAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    opt_.info.codecs = {sim::Codec::Plain};
    server_ = std::make_unique<sim::QuoteServer>(opt_);
    // Twelve futures alternate between two groups, so the six odd ones form group 1, which the
    // ranking test counts on.
    simtest::BuildSmallModel(server_->Model(), 12);
    Script();
    ASSERT_TRUE(server_->Start());
    ASSERT_TRUE(c_.Connect(server_->Info().Port()));
    // The login body has the user name at 0 and the password at 16, matching the account
    // BuildSmallModel adds.
    Bytes login(64, 0);
    std::memcpy(login.data(), "demo", 4);
    std::memcpy(login.data() + 16, "secret1", 7);
    login[60] = 2;
    ASSERT_TRUE(c_.SendFrame(3, login));
    // The login answer must be read off first, or the first Ask would take it for its own.
    ASSERT_TRUE(c_.ReadFrameWithCode(3));
  }

  std::vector<simtest::Frame> Ask(uint8_t code, const Body& body) {
    EXPECT_TRUE(c_.SendFrame(code, body.b));
    return c_.ReadAnswer();
  }
  void SetMaxPayload(size_t n) {
    // Starts from the current options so that only the payload limit changes, and the plain codec
    // set in SetUp stays.
    auto o = server_->Info().Options();
    o.max_payload = n;
    server_->Info().SetOptions(o);
  }

  // cu0001 (market 0, index 1, group 1) carries every kind of data.
  void Script() {
    server_->Model().Write([](sim::ModelData& d) {
      sim::Instrument& ins = d.markets[0].instruments[1];
      ins.minute_header = {10, 20, 68000, 5000};
      // Prices rise by one per record here and in the ticks below, so a price in an answer tells
      // which record it came from.
      for (uint32_t j = 0; j < 5; ++j)
        ins.minutes.push_back({68000 + j, float(j * 10), 5000, 0, 68000, 68000 + j, 68000});
      for (uint32_t j = 0; j < 10; ++j)
        ins.ticks.push_back({T(2012, 3, 5, 9, j), 68000 + j, float(j), 5000, uint8_t(j % 3)});
      // 1-minute bars of two days: 10:11-10:15 and 10:30-10:36 of 5 March (across
      // the morning break), 09:00-09:10 of 6 March.
      auto& m1 = ins.bars[1];
      // The values after the time are close, open, high, low, volume and open interest. Only close
      // and high grow with k, so a merged bar shows which sources it used.
      for (int k = 0; k < 4; ++k) m1.push_back({T(2012, 3, 5, 10, 12 + k), 100u + k, 100, 110u + k, 90, 1, 7, 0});
      for (int k = 0; k < 6; ++k) m1.push_back({T(2012, 3, 5, 10, 31 + k), 150u + k, 150, 160, 140, 1, 7, 0});
      for (int k = 0; k < 10; ++k) m1.push_back({T(2012, 3, 6, 9, 1 + k), 200u + k, 200, 210, 190u - k, 2, 8, 0});
      // Day bars: 1 to 14 March 2012 (weekends too: the answer does not care).
      for (int day = 1; day <= 14; ++day)
        ins.bars[8].push_back({T(2012, 3, day), uint32_t(1000 + day), 1000, 1100, 900, 10, float(day), 0});
      // The group's day and night sessions are not counted here; 226 is the 225 minutes of the
      // three day sessions plus one.
      ins.trend_days[T(2012, 3, 2)] = std::vector<sim::TrendPoint>(226, {68000, 1, 5000});
      ins.static_data = sim::StaticData{1, 68100, 67000, 69000, 69500, 66500, 4321.5f};
      ins.ext_quote = sim::ExtQuoteData{{{0, 1234}, {1, 2}}, {{0, 77}}};
      ins.weights = {{T(2011, 6, 1), 10000, 0, 0, 50, 0, 12345, 6789},
                     {T(2012, 1, 9), 0, 3000, 850, 0, 0, 13000, 7000}};
      ins.f10[1] = {{"公司概况", "gsgk", "概况正文", 20120301}, {"财务数据", "cwsj", "财务正文ABC", 20120302}};
      // The gaps between the ids and the mixed categories let the list requests tell a range limit
      // from a category filter.
      d.news = {{3, 1, {2012, 3, 5, 9, 30, 0}, "第三条", "正文三"},
                {5, 2, {2012, 3, 5, 9, 31, 0}, "第五条", std::string(300, 'x')},
                {8, 1, {2012, 3, 5, 9, 32, 0}, "第八条", ""}};
      d.notes = {{0, 1, 0, 7, 9, 0x12345, "笔记一", "key001", "笔记正文"},
                 {2, 0, 1, 0, 0, 0, "笔记二", "key002", "二"}};
      d.system_message = std::string(500, 's');
      d.instant_number = 42;
      d.instant_message = "即时消息";
      // Instruments 1 and 2 have static data and the others none, which the list request in the
      // static data test relies on.
      d.markets[0].instruments[2].static_data = sim::StaticData{0, 1, 2, 3, 4, 5, 6};
    });
  }

  sim::QuoteServerOptions opt_;
  std::unique_ptr<sim::QuoteServer> server_;
  RawClient c_;
};

TEST_F(InfoAnswersTest, UnknownInstrumentsAreCode2AndMalformedRequestsClose) {
  auto f = Ask(12, Body(22).U8(0, 8).U8(1, 0).Text(2, "zz9999"));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].header.code, 2);
  EXPECT_EQ(f[0].payload[2], 0) << "level 0: the client shows nothing";
  // One byte short of the 22 this request has, and enough to lose the link.
  ASSERT_TRUE(c_.SendFrame(12, Bytes(21, 0)));
  EXPECT_TRUE(c_.WaitClosed());
}

TEST_F(InfoAnswersTest, UnknownRequestCodesClose) {
  ASSERT_TRUE(c_.SendFrame(99, Bytes(4, 0)));
  EXPECT_TRUE(c_.WaitClosed());
}

TEST_F(InfoAnswersTest, MinutesStartAtTheLastRecordHeld) {
  auto f = Ask(10, Body(14).U8(0, 1).U8(1, 0).Text(2, "cu0001"));
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(f[0].payload.size(), 14 + 16 + 5 * 28u);
  EXPECT_EQ(sim::GetField(f[0].payload, 2, 8), "cu0001") << "the echo";
  EXPECT_EQ(GetF32(f[0].payload, 14 + 4), 20.0f) << "header: sell volume";
  EXPECT_EQ(GetU32(f[0].payload, 14 + 8), 68000u);
  EXPECT_EQ(GetU32(f[0].payload, 30 + 4 * 28), 68004u);
  // The word at 10 is the number of records held: with 3 held the answer begins at index 2, whose
  // price is 68002.
  f = Ask(10, Body(14).U8(0, 1).U8(1, 0).Text(2, "cu0001").U32(10, 3));
  ASSERT_EQ(f[0].payload.size(), 14 + 16 + 3 * 28u) << "records 2, 3, 4: the held record 2 is rewritten";
  EXPECT_EQ(GetU32(f[0].payload, 30), 68002u);
}

TEST_F(InfoAnswersTest, TicksAfterThoseHeldAndTheMostRecent) {
  // Unlike minutes, ticks already held are not sent again: 7 held of 10 leaves indices 7, 8 and 9.
  auto f = Ask(20, Body(14).U8(1, 0).Text(2, "cu0001").U32(10, 7));
  ASSERT_EQ(f[0].payload.size(), 14 + 3 * 20u);
  EXPECT_EQ(GetU32(f[0].payload, 14 + 4), 68007u);
  EXPECT_EQ(f[0].payload[14 + 16], 7 % 3) << "direction";
  // Here the count asks for the newest ticks, so 4 of 10 start at index 6. The body has one
  // leading byte less, which moves the code to 1 and the count to 9.
  f = Ask(11, Body(13).U8(0, 0).Text(1, "cu0001").U32(9, 4));
  ASSERT_EQ(f[0].header.code, 11);
  ASSERT_EQ(f[0].payload.size(), 13 + 4 * 20u);
  EXPECT_EQ(GetU32(f[0].payload, 13 + 4), 68006u);
}

TEST_F(InfoAnswersTest, BarsOfEveryKindAndRange) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint32_t first, before;
    std::vector<uint32_t> times;
  };
  // A zero in first or before leaves that end open, and before includes the bar stamped with it.
  // Bars within a day carry the end of their period even when it is only partly filled: 10:36
  // alone makes the 10:40 bar, and data up to 09:10 makes the 10:00 hour. Weeks and months carry
  // the last day present, such as 14 March.
  const Case cases[] = {
      {"1-minute from 6 March",
       1,
       T(2012, 3, 6),
       0,
       {T(2012, 3, 6, 9, 1), T(2012, 3, 6, 9, 2), T(2012, 3, 6, 9, 3), T(2012, 3, 6, 9, 4), T(2012, 3, 6, 9, 5),
        T(2012, 3, 6, 9, 6), T(2012, 3, 6, 9, 7), T(2012, 3, 6, 9, 8), T(2012, 3, 6, 9, 9), T(2012, 3, 6, 9, 10)}},
      {"1-minute up to 10:13", 1, 0, T(2012, 3, 5, 10, 13), {T(2012, 3, 5, 10, 12), T(2012, 3, 5, 10, 13)}},
      // 10:11-10:15 ends with its session at 10:15; 10:30 starts the next one.
      {"5-minute",
       4,
       0,
       0,
       {T(2012, 3, 5, 10, 15), T(2012, 3, 5, 10, 35), T(2012, 3, 5, 10, 40), T(2012, 3, 6, 9, 5),
        T(2012, 3, 6, 9, 10)}},
      {"60-minute", 7, 0, 0, {T(2012, 3, 5, 10, 15), T(2012, 3, 5, 11, 30), T(2012, 3, 6, 10, 0)}},
      {"days before 3 March", 8, 0, T(2012, 3, 3), {T(2012, 3, 1), T(2012, 3, 2), T(2012, 3, 3)}},
      {"weeks (Monday to Sunday)", 9, 0, 0, {T(2012, 3, 4), T(2012, 3, 11), T(2012, 3, 14)}},
      {"months", 10, T(2012, 3, 13), 0, {T(2012, 3, 14)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = Ask(12, Body(22).U8(0, c.kind).U8(1, 0).Text(2, "cu0001").U32(14, c.first).U32(18, c.before));
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[0].header.code, 12);
    EXPECT_EQ(f[0].payload[0], c.kind);
    const Bytes bars = Data(f, 14);
    ASSERT_EQ(bars.size(), c.times.size() * 32);
    for (size_t k = 0; k < c.times.size(); ++k) EXPECT_EQ(GetU32(bars, k * 32), c.times[k]) << k;
  }
  // The 5-minute bar ending 10:15 merges the four 1-minute bars before it.
  auto f = Ask(12, Body(22).U8(0, 4).U8(1, 0).Text(2, "cu0001"));
  // The sources are stamped 10:12 to 10:15, with closes 100 to 103, highs 110 to 113 and volume 1
  // each. Open interest is a level and not a flow, so it stays 7 instead of adding up to 28.
  const Bytes five = Data(f, 14);
  EXPECT_EQ(GetU32(five, 8), 100u) << "open of the first source";
  EXPECT_EQ(GetU32(five, 4), 103u) << "close of the last source";
  EXPECT_EQ(GetU32(five, 12), 113u) << "highest high";
  EXPECT_EQ(GetF32(five, 20), 4.0f) << "volumes summed";
  EXPECT_EQ(GetF32(five, 24), 7.0f) << "futures: open interest of the last source";

  auto o = server_->Info().Options();
  // Of the 14 day bars the limit of 3 leaves those of 12, 13 and 14 March, still oldest first.
  o.max_bars = 3;
  server_->Info().SetOptions(o);
  f = Ask(12, Body(22).U8(0, 8).U8(1, 0).Text(2, "cu0001"));
  const Bytes newest = Data(f, 14);
  ASSERT_EQ(newest.size(), 3 * 32u);
  EXPECT_EQ(GetU32(newest, 0), T(2012, 3, 12)) << "the newest bars within the limit";
}

TEST_F(InfoAnswersTest, TrendDaysStaticInfoAndExtQuote) {
  // The days are stored under midnight, so the 13:05 in the request must be ignored for the lookup
  // to succeed.
  auto f = Ask(31, Body(14).U8(0, 1).U8(1, 0).Text(2, "cu0001").U32(10, T(2012, 3, 2, 13, 5)));
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0].header.code, 31);
  EXPECT_EQ(Data(f, 14).size(), 226 * 12u);
  f = Ask(31, Body(14).U8(0, 1).U8(1, 0).Text(2, "cu0001").U32(10, T(2012, 2, 2)));
  EXPECT_EQ(f[0].header.code, 2) << "no trend that day";

  Body list(770);
  // Entries are three bytes, a market and a two-byte index, and the count follows the 256 slots at
  // 768. The indices 1, 3 and 2 are asked for in that order.
  list.U8(0, 0).U16(1, 1).U8(3, 0).U16(4, 3).U8(6, 0).U16(7, 2).U16(768, 3);
  f = Ask(9, list);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].header.code, 9);
  ASSERT_EQ(f[0].payload.size(), 2 * 28u) << "instrument 3 has none";
  const Bytes& r = f[0].payload;
  EXPECT_EQ(GetU16(r, 1), 1);
  EXPECT_EQ(r[3], 1) << "side";
  EXPECT_EQ(GetU32(r, 4), 68100u);
  EXPECT_EQ(GetU32(r, 20), 66500u) << "short cover level";
  EXPECT_EQ(GetF32(r, 24), 4321.5f);
  // One instrument without data is left out of a list, but when none has data the answer as a
  // whole is code 2.
  f = Ask(9, Body(770).U16(1, 5).U16(768, 1));
  EXPECT_EQ(f[0].header.code, 2);

  f = Ask(102, Body(9).U8(0, 0).Text(1, "cu0001"));
  // After the 9-byte echo come two counts of two bytes each and then 40 entries of 3 bytes per
  // side: 4 + 2 * 120 = 244. Unused entries still take their space, so the ask side starts at 133.
  ASSERT_EQ(f[0].payload.size(), 9 + 244u);
  const Bytes& e = f[0].payload;
  EXPECT_EQ(GetU16(e, 9), 2);
  EXPECT_EQ(GetU16(e, 11), 1);
  EXPECT_EQ(e[13], 0);
  EXPECT_EQ(GetU16(e, 14), 1234);
  EXPECT_EQ(e[16], 1);
  EXPECT_EQ(GetU16(e, 13 + 120 + 1), 77) << "the ask side after 40 bid entries";
}

TEST_F(InfoAnswersTest, NewsListsAndTexts) {
  // The word at 2 sets the direction: 0 lists ids from the given one upwards, 1 from it downwards.
  // Category 0 takes every category.
  auto f = Ask(15, Body(10).U8(0, 0).U8(1, 0).U32(2, 0).U32(6, 4));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].payload[0], 0);
  const Bytes items(f[0].payload.begin() + 2, f[0].payload.end());
  ASSERT_EQ(items.size(), 2 * 90u) << "ids 5 and 8 from 4 on";
  EXPECT_EQ(items[1], 2);
  EXPECT_EQ(GetU32(items, 2), 5u);
  // The stamp holds the time 09:31 as 931 above bit 20 and the date as yymmdd, 120305, below it.
  EXPECT_EQ(GetU32(items, 6), (931u << 20) | 120305u);
  EXPECT_EQ(sim::FromGbk(sim::GetField(items, 10, 80)), "第五条");
  f = Ask(15, Body(10).U8(0, 0).U8(1, 1).U32(2, 1).U32(6, 7));
  ASSERT_EQ(f[0].payload.size(), 2 + 90u) << "older news of category 1 up to id 7: only 3";
  EXPECT_EQ(GetU32(f[0].payload, 2 + 2), 3u);
  f = Ask(15, Body(10).U8(0, 0).U8(1, 0).U32(2, 0).U32(6, 9));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].header.code, 2) << "nothing newer than the client holds ends its asking";

  // At 120 bytes a part, 300 bytes of text need three parts, and the part without text makes four.
  SetMaxPayload(120);
  f = Ask(15, Body(6).U8(0, 2).U8(1, 2).U32(2, 5));
  ASSERT_EQ(f.size(), 4u) << "an empty first part, then 300 bytes of text";
  EXPECT_EQ(f[0].payload, (Bytes{2, 2}));
  EXPECT_EQ(Data(f, 2), Bytes(300, 'x'));
  f = Ask(15, Body(6).U8(0, 2).U8(1, 1).U32(2, 8));
  EXPECT_EQ(f.size(), 1u) << "an empty text is the first part alone";
  f = Ask(15, Body(6).U8(0, 2).U8(1, 1).U32(2, 9));
  EXPECT_EQ(f[0].header.code, 2);
}

TEST_F(InfoAnswersTest, NotesListsAndTexts) {
  // Only the first of the two scripted notes belongs in this list; a record takes 108 bytes after
  // the two echoed ones.
  auto f = Ask(16, Body(10).U8(0, 0).U8(1, 0));
  ASSERT_EQ(f[0].payload.size(), 2 + 108u);
  const Bytes& n = f[0].payload;
  EXPECT_EQ(n[2], 1) << "flags";
  EXPECT_EQ(GetU16(n, 2 + 2), 7) << "parameter";
  EXPECT_EQ(GetU16(n, 2 + 4), 9);
  EXPECT_EQ(sim::FromGbk(sim::GetField(n, 2 + 6, 80)), "笔记一");
  EXPECT_EQ(GetU32(n, 2 + 86), 0x12345u);
  EXPECT_EQ(sim::GetField(n, 2 + 90, 16), "key001");
  f = Ask(16, Body(20).U8(0, 1).U8(1, 1).U16(2, 0).Text(4, "key002"));
  ASSERT_EQ(f[0].header.code, 16);
  EXPECT_EQ(sim::FromGbk(std::string(f[0].payload.begin() + 2, f[0].payload.end())), "二");
  f = Ask(16, Body(20).U8(0, 1).Text(4, "nokey"));
  EXPECT_EQ(f[0].header.code, 2);
}

TEST_F(InfoAnswersTest, F10IndexAndSections) {
  auto f = Ask(40, Body(14).U8(0, 0).Text(1, "cu0001").U8(9, 1));
  ASSERT_EQ(f[0].header.code, 40);
  const Bytes idx = Data(f, 14);
  ASSERT_EQ(idx.size(), 2 * 256u);
  // Offsets and lengths count GBK bytes, two for each Chinese character, so this is 8 and not the
  // 12 of UTF-8.
  const size_t first_len = sim::ToGbk("概况正文").size();
  EXPECT_EQ(GetU32(idx, 3), 20120301u);
  EXPECT_EQ(sim::FromGbk(sim::GetField(idx, 11, 64)), "公司概况");
  EXPECT_EQ(sim::GetField(idx, 75, 80), "gsgk");
  EXPECT_EQ(GetU32(idx, 155), 0u);
  EXPECT_EQ(GetU32(idx, 159), first_len);
  EXPECT_EQ(GetU32(idx, 256 + 155), first_len) << "the second text follows the first";
  f = Ask(40, Body(14).U8(0, 0).Text(1, "cu0001").U8(9, 1).U32(10, 1));
  EXPECT_EQ(Data(f, 14).size(), 256u) << "the entries after those held";

  // Offset 8 is where the index placed this text. The length asked for, 13, is more than its 11
  // bytes, and the answer stops at the end of the text.
  f = Ask(41, Body(98).U8(0, 0).Text(1, "cu0001").U8(9, 1).Text(10, "cwsj").U32(90, 8).U32(94, 13));
  ASSERT_EQ(f[0].header.code, 41);
  EXPECT_EQ(GetU32(f[0].payload, 90), 8u) << "the echo keeps offset and length";
  EXPECT_EQ(sim::FromGbk(std::string(f[0].payload.begin() + 98, f[0].payload.end())), "财务正文ABC");
  // With no name and an offset of all ones, the texts of the section come back joined in index
  // order.
  f = Ask(41, Body(98).U8(0, 0).Text(1, "cu0001").U8(9, 1).U32(90, 0xFFFFFFFF));
  EXPECT_EQ(sim::FromGbk(std::string(f[0].payload.begin() + 98, f[0].payload.end())), "概况正文财务正文ABC");
}

TEST_F(InfoAnswersTest, WeightsAndMessages) {
  auto f = Ask(18, Body(13).U8(0, 0).Text(5, "cu0001"));
  ASSERT_EQ(f[0].header.code, 18);
  const Bytes w = Data(f, 13);
  // Each record has 36 bytes, so the second one's rights price is at 36 + 12.
  ASSERT_EQ(w.size(), 2 * 36u);
  EXPECT_EQ(GetU32(w, 0), T(2011, 6, 1));
  EXPECT_EQ(GetU32(w, 4), 10000u);
  EXPECT_EQ(GetU32(w, 36 + 12), 850u) << "rights price";
  EXPECT_EQ(GetU32(w, 36 + 28), 7000u);

  // With 200 bytes a part, the 500-byte message needs three parts, each led by the four bytes
  // checked below.
  SetMaxPayload(200);
  f = Ask(203, Body(4));
  ASSERT_EQ(f.size(), 3u);
  for (const auto& part : f) EXPECT_EQ(GetU32(part.payload, 0), 0u) << "every part leads with four bytes";
  EXPECT_EQ(Data(f, 4), Bytes(500, 's'));
  f = Ask(204, Body(4).U32(0, 0xFFFFFFFF));
  EXPECT_EQ(GetU32(f[0].payload, 0), 42u);
  EXPECT_EQ(sim::FromGbk(std::string(f[0].payload.begin() + 4, f[0].payload.end())), "即时消息");
}

TEST_F(InfoAnswersTest, RankingRecordsPerColumn) {
  // Whole block N + 1: market 0's group 1 (the odd instruments of 12).
  auto f = Ask(101, Body(775).U8(0, 15).U32(1, 1).U16(5, 2 + 1));
  ASSERT_EQ(f[0].header.code, 101);
  EXPECT_EQ(f[0].payload[0], 15);
  Bytes recs = Data(f, 1);
  // A record is market, two-byte index and two floats, 11 bytes in all; the six are instruments 1,
  // 3, 5, 7, 9 and 11.
  ASSERT_EQ(recs.size(), 6 * 11u);
  EXPECT_EQ(GetU16(recs, 1), 1);
  EXPECT_EQ(GetU16(recs, 11 + 1), 3);
  EXPECT_EQ(GetF32(recs, 3), float(simtest::QuoteOf(1).last));
  EXPECT_EQ(GetF32(recs, 7), float(simtest::QuoteOf(1).prev_close));

  struct Case {
    uint8_t column;
    size_t lead, size;
  };
  // Record size depends on the column, from 8 to 15 bytes, and column 17 also puts 11 bytes ahead
  // of the first record.
  for (const Case& c : {Case{13, 0, 15}, Case{17, 11, 11}, Case{6, 0, 8}, Case{24, 0, 11}, Case{18, 0, 11}}) {
    SCOPED_TRACE(int(c.column));
    Body list(775);
    // The list holds two instruments from different markets, and the records must keep its order.
    // The second one has no scripted quote but still gets a record.
    list.U8(0, c.column).U16(5, 2).U8(7, 0).U16(8, 4).U8(10, 1).U16(11, 0);
    f = Ask(101, list);
    recs = Data(f, 1);
    ASSERT_EQ(recs.size(), c.lead + 2 * c.size);
    EXPECT_EQ(GetU16(recs, c.lead + 1), 4);
    EXPECT_EQ(recs[c.lead + c.size], 1) << "the second listed instrument";
  }
  f = Ask(101, Body(775).U8(0, 18).U16(5, 1).U8(7, 0).U16(8, 2));
  EXPECT_EQ(GetF32(Data(f, 1), 3), 10 + 11 + 12 + 13 + 14.0f) << "bid volumes of five levels";
  f = Ask(101, Body(775).U8(0, 99).U16(5, 0));
  EXPECT_EQ(f[0].header.code, 2);
}

}  // namespace
