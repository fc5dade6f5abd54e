#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/info_files.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "platform/files.h"

namespace zenterm {
namespace {

BarRecord Bar(unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0) {
  BarRecord b{};
  b.time = MakePackedTime(2012, month, day, hour, minute);
  b.close = 100;
  return b;
}


class InfoRequestTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    Queue().Reset();
    testing::GrantAllQuoteRights(Context().Account());
    StartWithMarkets();
  }
  void TearDown() override {
    Queue().Reset();
    Context().Account().user = QuoteUserInfo{};
    DataRootFixture::TearDown();
  }
  // A file of the SHFE market last written at a market time (UTC+8) of March 2012.
  void WriteAt(const std::string& relative, const std::string& bytes, unsigned day, unsigned hour, unsigned minute) {
    const std::string path = DataFile("SHFE", relative);
    plat::MakeDirs(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
    plat::SetFileModifiedTime(path, UnixOfPacked(MakePackedTime(2012, 3, day, hour, minute)) - 8 * 3600);
  }
  template <typename T>
  std::string Bytes(const std::vector<T>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
  }
  InfoRequestQueue& Queue() { return Context().InfoRequests(); }
  // The requests the queue holds (nothing is sent: no client is installed).
  std::vector<InfoRequest> Queued() { return Queue().Inspect().entries; }
  TNormalClnt client{Context()};   // not installed: requests stay in the queue
};

TEST_F(InfoRequestTest, DayBarsAreAskedFromTheDayAfterTheLastCompleteBar) {
  // Market clock: Monday 2012-03-05 10:00.
  WriteAt("day/cu0601.day", Bytes(std::vector<BarRecord>{Bar(3, 1), Bar(3, 2)}), 5, 9, 30);
  client.RequestHistory(1, 0, 8, 0, 0, 11);
  EXPECT_TRUE(Queued().empty());   // written today, complete up to the last trading day: nothing to ask

  // Written the Thursday before: its last 5 bars may be incomplete and go; the rest is asked.
  std::vector<BarRecord> bars;
  for (unsigned d = 20; d <= 29; ++d) bars.push_back(Bar(2, d));
  WriteAt("day/cu0601.day", Bytes(bars), 1, 15, 30);
  client.RequestHistory(1, 0, 12, 0, 0, 11);   // any number of days: day bars
  ASSERT_EQ(Queued().size(), 1u);
  const InfoRequest r = Queued()[0];
  EXPECT_EQ(r.Kind, kReqDayBars);
  EXPECT_EQ(r.Param, 8);
  EXPECT_EQ(r.Arg1, MakePackedTime(2012, 2, 27)) << "the Monday after the last Friday kept";
  EXPECT_EQ(r.Arg2, 0u);
  EXPECT_EQ(plat::FileSizeOf(DataFile("SHFE", "day/cu0601.day")).value_or(0), 5u * 32);

  // The same bars asked again, by another view, while the first waits: dropped.
  client.RequestHistory(1, 0, 8, 0, 0, 12);
  EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(InfoRequestTest, MinuteBarsLoseTheirLastDateAndOlderBarsAreAskedBeforeTheFirst) {
  // Written last Friday: the bars of its last date go.
  WriteAt("min1/cu0601.m1", Bytes(std::vector<BarRecord>{Bar(3, 1, 14, 59), Bar(3, 2, 9, 1), Bar(3, 2, 9, 2)}), 2, 15, 0);
  client.RequestHistory(1, 0, 3, 7, 0, 5);   // 7 minutes: one-minute bars
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].Kind, kReqMinuteBars);
  EXPECT_EQ(Queued()[0].Param, 1);
  EXPECT_EQ(Queued()[0].Arg1, MakePackedTime(2012, 3, 2));
  EXPECT_EQ(plat::FileSizeOf(DataFile("SHFE", "min1/cu0601.m1")).value_or(0), 32u);

  // Older bars: everything before the first bar, one minute back (09:00 borrows from the hour).
  Queue().Reset();
  WriteAt("hour/cu0601.hr", Bytes(std::vector<BarRecord>{Bar(3, 2, 10, 0), Bar(3, 5, 10, 0)}), 5, 10, 0);
  client.RequestHistory(1, 0, 7, 60, 1, 5);
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].Param, 7);
  EXPECT_EQ(Queued()[0].Arg1, 0u);
  EXPECT_EQ(Queued()[0].Arg2, MakePackedTime(2012, 3, 2, 9, 59));
}

// A group whose night session runs to 02:30 (March 2012: the 5th and 12th are Mondays).
TEST_F(InfoRequestTest, MinuteBarFilesAreComparedByTradingDay) {
  struct Case {
    const char* name;
    unsigned clockDay, clockHour, clockMinute;   // market time
    unsigned writtenDay, writtenHour, writtenMinute;
    std::vector<BarRecord> bars;
    std::size_t kept;
    std::uint32_t from;   // 0: nothing asked
  };
  const Case cases[] = {
      {"after midnight in the night, written before it: the same trading day", 6, 0, 30, 5, 23, 50,
       {Bar(3, 2, 15, 0), Bar(3, 5, 9, 1), Bar(3, 5, 23, 50)}, 3, 0},
      {"the morning after, written after midnight of the night before", 6, 10, 0, 6, 0, 20,
       {Bar(3, 2, 15, 0), Bar(3, 5, 9, 1), Bar(3, 6, 0, 20)}, 1, MakePackedTime(2012, 3, 5)},
      {"Friday's night after midnight, written before it", 10, 0, 30, 9, 23, 50,
       {Bar(3, 8, 15, 0), Bar(3, 9, 9, 1), Bar(3, 9, 23, 50)}, 3, 0},
      {"Monday, written at the end of Friday's night", 12, 10, 0, 10, 1, 0,
       {Bar(3, 8, 15, 0), Bar(3, 9, 9, 1), Bar(3, 10, 1, 0)}, 1, MakePackedTime(2012, 3, 9)},
      {"Monday, complete to Friday's night", 12, 10, 0, 12, 9, 30,
       {Bar(3, 8, 15, 0), Bar(3, 9, 9, 1), Bar(3, 10, 2, 30)}, 3, 0},
      {"Sunday, written on Saturday after Friday's night", 11, 10, 0, 10, 3, 0,
       {Bar(3, 8, 15, 0), Bar(3, 9, 9, 1), Bar(3, 10, 2, 30)}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context().Feed().clock = PackedOfUnix(UnixOfPacked(MakePackedTime(2012, 3, c.clockDay, c.clockHour, c.clockMinute)) - 8 * 3600);
    io.reset();
    Start();
    testing::AddNightSession(Markets().GetMarket(1)->info.groups[0]);
    Queue().Reset();
    WriteAt("min1/cu0601.m1", Bytes(c.bars), c.writtenDay, c.writtenHour, c.writtenMinute);
    client.RequestHistory(1, 0, 0, 0, 0, 5);
    EXPECT_EQ(plat::FileSizeOf(DataFile("SHFE", "min1/cu0601.m1")).value_or(0), c.kept * 32);
    if (c.from == 0) {
      EXPECT_TRUE(Queued().empty());
    } else {
      ASSERT_EQ(Queued().size(), 1u);
      EXPECT_EQ(Queued()[0].Arg1, c.from) << "the first trading day the file lacks";
    }
  }
}

TEST_F(InfoRequestTest, TicksAndMinutesOfTheDay) {
  struct Case {
    const char* name;
    unsigned day, hour, minute;   // last write, market time; day 0: no file
    bool asked;
    std::uint32_t held;
    bool kept;
  };
  const Case cases[] = {
      {"no file", 0, 0, 0, true, 0, false},
      {"written today during the day", 5, 9, 45, true, 3, true},
      {"written today before the day opened", 5, 8, 50, true, 0, false},
      {"written yesterday", 4, 14, 0, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Queue().Reset();
    std::vector<TickRecord> ticks(3);
    ticks[2].price = 4321;
    ticks[2].volume = 999999;
    plat::RemoveFile(DataFile("SHFE", "tick/cu0601.tik"));
    if (c.day != 0) WriteAt("tick/cu0601.tik", Bytes(ticks), c.day, c.hour, c.minute);
    Markets().GetMarket(1)->quotes[0] = RealQuote{};
    client.RequestTicks(1, 0, 3);
    ASSERT_EQ(Queued().size(), c.asked ? 1u : 0u);
    EXPECT_EQ(Queued()[0].Kind, kReqTicks);
    EXPECT_EQ(Queued()[0].Arg1, c.held);
    EXPECT_EQ(plat::FileExists(DataFile("SHFE", "tick/cu0601.tik")), c.kept);
    EXPECT_EQ(Markets().GetMarket(1)->quotes[0].last, c.kept ? 4321u : 0u);   // the file's last trade
  }

  // Minutes of a day the group does not trade (a Saturday): nothing is asked.
  Queue().Reset();
  Context().Feed().clock = MakePackedTime(2012, 3, 10, 2, 0);
  io.reset();
  Start();
  WriteAt("tick/cu0601.trd", std::string(16 + 28, '\0'), 10, 9, 45);
  client.RequestMinutes(1, 0, 3);
  EXPECT_TRUE(Queued().empty());
}

// A night session to 02:30: at 00:30 a file written since the day opened, before midnight or
// after it, holds the day that is still trading.
TEST_F(InfoRequestTest, TicksOfANightSessionAfterMidnight) {
  Context().Feed().clock = MakePackedTime(2012, 3, 5, 16, 30);   // Tuesday 00:30 in the market
  io.reset();
  Start();
  testing::AddNightSession(Markets().GetMarket(1)->info.groups[0]);
  struct Case {
    const char* name;
    unsigned day, hour, minute;   // last write, market time
    std::uint32_t held;
    bool kept;
  };
  const Case cases[] = {
      {"written in the night before midnight", 5, 23, 50, 3, true},
      {"written after midnight", 6, 0, 20, 3, true},
      {"written before the day opened", 5, 8, 50, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Queue().Reset();
    WriteAt("tick/cu0601.tik", Bytes(std::vector<TickRecord>(3)), c.day, c.hour, c.minute);
    client.RequestTicks(1, 0, 3);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0].Arg1, c.held);
    EXPECT_EQ(plat::FileExists(DataFile("SHFE", "tick/cu0601.tik")), c.kept);
  }
}

TEST_F(InfoRequestTest, RequestBodies) {
  struct Case {
    const char* name;
    InfoRequest request;
    std::uint8_t code;
    std::string body;
  };
  InfoRequest bars;
  bars.Kind = kReqMinuteBars;
  bars.Param = 4;
  bars.Market = 1;
  bars.SetCode("cu0601");
  bars.Arg1 = 0x01020304;
  bars.Arg2 = 0x0A0B0C0D;
  InfoRequest news;
  news.Kind = kReqNews;
  news.Market = 3;
  news.Arg1 = 77;
  news.Arg2 = 1;
  InfoRequest text = news;
  text.Param = 2;
  InfoRequest ranking;
  ranking.Kind = kReqRanking;
  ranking.Param = 10;
  ranking.List = {{1, 0x0203}};
  InfoRequest trend;
  trend.Kind = kReqTrend;
  trend.Market = 1;
  trend.SetCode("al0601");
  trend.Arg1 = 0x11223344;
  const std::string code(std::string("cu0601") + std::string(2, '\0'));
  const Case cases[] = {
      {"bars", bars, 12, std::string("\x04\x01", 2) + code + std::string(4, '\0') + "\x04\x03\x02\x01\x0D\x0C\x0B\x0A"},
      {"news list", news, 15, std::string("\x00\x03\x01\x00\x00\x00\x4D\x00\x00\x00", 10)},
      {"news text", text, 15, std::string("\x02\x03\x4D\x00\x00\x00", 6)},
      {"trend", trend, 31, std::string("\x01\x01", 2) + "al0601" + std::string(2, '\0') + "\x44\x33\x22\x11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t body[1014];
    std::uint8_t code = 0;
    const int n = BuildRequestBody(c.request, Context().Account().user, body, sizeof body, code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), static_cast<std::size_t>(std::max(n, 0))), c.body);
  }
  std::uint8_t body[1014];
  std::uint8_t wire = 0;
  ASSERT_EQ(BuildRequestBody(ranking, Context().Account().user, body, sizeof body, wire), 775);
  EXPECT_EQ(wire, 101);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(body), 10), std::string("\x0E\x00\x00\x00\x00\x01\x00\x01\x03\x02", 10));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(body) + 10, 765), std::string(765, '\0'));
  // A block goes by its id in the count's place, flagged with 1.
  InfoRequest block = ranking;
  block.List.clear();
  block.Arg1 = 0x0102;
  ASSERT_EQ(BuildRequestBody(block, Context().Account().user, body, sizeof body, wire), 775);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(body), 8), std::string("\x0E\x01\x00\x00\x00\x02\x01\x00", 8));
}

}  // namespace
}  // namespace zenterm
