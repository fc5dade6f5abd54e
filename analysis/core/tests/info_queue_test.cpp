#include "analysis/core/info_queue.h"
#include "analysis/core/quote_account.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/core/tests/market_fixture.h"
#include "platform/clock.h"

namespace zenterm {
namespace {

InfoRequest Req(std::uint8_t kind, const char* code = "", std::uint32_t requester = 0, std::int32_t param = 0,
                std::uint16_t market = 1) {
  InfoRequest r;
  r.Kind = kind;
  r.SetCode(code);
  r.RequesterId = requester;
  r.Param = param;
  r.Market = market;
  return r;
}

FrameHeader Answer(std::uint8_t code) { return FrameHeader{'@', code, 1, 0, 1, 0, 0}; }

// "kind:code:requester" of the entries of a region, oldest first.
std::vector<std::string> Entries(const InfoQueueView& v, int from, int count) {
  std::vector<std::string> out;
  for (int i = from; i < from + count; ++i) {
    const InfoRequest& e = v.entries[static_cast<std::size_t>(i)];
    out.push_back(std::to_string(e.Kind) + ":" + std::string(e.CodeText()) + ":" + std::to_string(e.RequesterId));
  }
  return out;
}

class InfoQueueTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    plat::SetTickCountSource([this] { return tick; });
    Queue().Reset();
  }
  void TearDown() override {
    Queue().Reset();
    plat::SetTickCountSource(nullptr);
    DataRootFixture::TearDown();
  }
  // Two unrelated requests fill the flight, so that what follows waits.
  void FillFlight() {
    Queue().Add(Req(kReqSysMessages));
    Queue().Add(Req(kReqInstantMessage));
  }
  InfoRequestQueue& Queue() { return Context().InfoRequests(); }
  std::vector<std::string> Pending() {
    InfoQueueView v = Queue().Inspect();
    return Entries(v, v.history + v.inFlight, v.pending);
  }
  std::vector<std::string> InFlight() {
    InfoQueueView v = Queue().Inspect();
    return Entries(v, v.history, v.inFlight);
  }
  plat::HWND Frame() { return Context().Account().mainFrame; }
  std::uint32_t tick = 100000;
};

TEST_F(InfoQueueTest, TwoInFlightAnswersInOrderAndTimeOut) {
  FillFlight();
  Queue().Add(Req(kReqExtQuote, "cu0601"));
  EXPECT_EQ(InFlight(), (std::vector<std::string>{"22::0", "23::0"}));
  EXPECT_EQ(Pending(), (std::vector<std::string>{"16:cu0601:0"}));

  EXPECT_EQ(Queue().Match(Answer(102), Frame()), 0);   // not the oldest request's answer: nothing
  EXPECT_EQ(Queue().Inspect().inFlight, 2);
  Queue().Match(Answer(203), Frame());
  EXPECT_EQ(InFlight(), (std::vector<std::string>{"23::0", "16:cu0601:0"}));
  EXPECT_EQ(Queue().Inspect().history, 1);
  Queue().Match(Answer(2), Frame());   // a refusal completes the oldest too
  EXPECT_EQ(InFlight(), (std::vector<std::string>{"16:cu0601:0"}));

  tick += kInfoAnswerTimeoutMs - 1;
  Queue().Add(Req(kReqExtQuote, "al0601"));
  EXPECT_EQ(Queue().Inspect().inFlight, 2);
  tick += 1;   // noticed when the next request is queued
  Queue().Add(Req(kReqExtQuote, "ru0601"));
  EXPECT_EQ(InFlight(), (std::vector<std::string>{"16:al0601:0", "16:ru0601:0"}));
}

TEST_F(InfoQueueTest, DuplicatesAreDroppedOrReplaceWhatWaits) {
  FillFlight();
  // Bars: the same requester's newer request replaces its waiting one; another requester's
  // request for the same bars is dropped.
  Queue().Add(Req(kReqDayBars, "cu0601", 7, 8));
  Queue().Add(Req(kReqDayBars, "al0601", 7, 8));
  Queue().Add(Req(kReqDayBars, "al0601", 9, 8));
  Queue().Add(Req(kReqMinuteBars, "al0601", 9, 1));
  // Ticks: the same target is dropped, the same requester's other target replaces.
  Queue().Add(Req(kReqTicks, "cu0601", 3));
  Queue().Add(Req(kReqTicks, "cu0601", 4));
  Queue().Add(Req(kReqTicks, "ru0601", 3));
  // A news list replaces the waiting one.
  Queue().Add(Req(kReqNews, "", 0, 0, 5));
  Queue().Add(Req(kReqNews, "", 0, 0, 6));
  // A ranking of an unknown sort column is dropped.
  Queue().Add(Req(kReqRanking, "", 1, 9));
  Queue().Add(Req(kReqRanking, "", 1, 4));
  EXPECT_EQ(Pending(), (std::vector<std::string>{"7:al0601:7", "6:al0601:9", "14:ru0601:3", "9::0", "25::1"}));
  EXPECT_EQ(Queue().Inspect().entries.back().Param, 4);

  // Ticks answered less than a second ago are not asked again; after a second they are.
  Queue().Reset();
  Queue().Add(Req(kReqTicks, "cu0601", 3));
  Queue().Match(Answer(20), Frame());
  tick += 999;
  Queue().Add(Req(kReqTicks, "cu0601", 4));
  EXPECT_EQ(Queue().Inspect().inFlight, 0);
  tick += 1;
  Queue().Add(Req(kReqTicks, "cu0601", 4));
  EXPECT_EQ(Queue().Inspect().inFlight, 1);
  // Weights answered once are never asked again while the answer is in the history.
  Queue().Add(Req(kReqWeights, "cu0601"));
  Queue().Match(Answer(20), Frame());
  Queue().Match(Answer(18), Frame());
  tick += 60000;
  Queue().Add(Req(kReqWeights, "cu0601"));
  EXPECT_EQ(Queue().Inspect().inFlight, 0);
}

TEST_F(InfoQueueTest, StaticRequestsSkipWhatIsLoaded) {
  StartWithMarkets();
  Markets().GetMarket(1)->staticInfo[0].loaded = 1;
  Markets().GetMarket(1)->staticInfo[1].loaded = 1;
  FillFlight();
  InfoRequest first = Req(kReqStaticInfo);
  first.List = {{1, 0}, {1, 2}};
  Queue().Add(std::move(first));
  InfoRequest second = Req(kReqStaticInfo);
  second.List = {{1, 2}, {1, 1}};   // (1, 2) waits already in the first
  Queue().Add(std::move(second));
  Queue().Add(Req(kReqExtQuote, "cu0601"));
  ASSERT_EQ(Queue().Inspect().pending, 3);
  EXPECT_EQ(Queue().Inspect().entries[3].List, (std::vector<STKMS>{{1, 1}}));

  Queue().Match(Answer(203), Frame());   // the first goes, losing its loaded (1, 0)
  Queue().Match(Answer(204), Frame());   // the second has nothing left: finished without a frame, the next goes
  const std::vector<std::string> flight = InFlight();
  ASSERT_EQ(flight.size(), 3u);
  EXPECT_EQ(flight[0], "28::0");
  EXPECT_EQ(flight[1], "0::0");
  EXPECT_EQ(flight[2], "16:cu0601:0");
}

}  // namespace
}  // namespace zenterm
