// The information client against the simulated servers from an empty data root: login, the
// market files, the name tables of two markets, then minutes, ticks and day bars of an
// instrument of each, read back through the store's loaders.
#include <gtest/gtest.h>

#include <string>

#include "analysis/core/info_queue.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "platform/files.h"
#include "sim/feed.h"

namespace zenterm {
namespace {

using plat::testing::PumpUntil;

class InfoEndToEndTest : public testing::QuoteLinkFixture {
 protected:
  void TearDown() override {
    // The request queue is emptied while the fixture is still whole, before the base class takes
    // its parts down.
    Context().InfoRequests().Reset();
    QuoteLinkFixture::TearDown();
  }
  // Looks through the messages the frame window received for a WM_INFO_DATA whose high word is the
  // answer code and whose l is the packed stock. The low word must be 100, except for code 12,
  // where only its high byte is compared: a low word of 0x6408 matches because 0x64 is 100.
  bool Stored(std::uint16_t code, const STKPTR& stock) const {
    for (const auto& s : frame.seen) {
      if (s.msg == WM_INFO_DATA && plat::HIWORD(s.w) == code && s.l == static_cast<plat::LPARAM>(stock.Packed()) &&
          (code != 12 ? plat::LOWORD(s.w) == 100 : (plat::LOWORD(s.w) >> 8) == 100)) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(InfoEndToEndTest, AFreshDataRootFillsForTwoMarkets) {
  sim::QuoteServerOptions opt;
  opt.info.writes.split = true;
  StartServer(opt);
  // History is generated for the same two instruments that are requested below: market 0 index 5
  // and market 1 index 0.
  server->Model().Write([](sim::ModelData& d) {
    sim::GenerateHistory(d, 0, 5, 68000, simtest::kMonday10, 7);
    sim::GenerateHistory(d, 1, 0, 240000, simtest::kMonday10, 8);
  });
  SetQuoteAccount("demo", "secret1");
  ASSERT_FALSE(plat::DirExists(Root() + "data"));

  auto client = std::make_unique<TNormalClnt>(Context());
  ASSERT_EQ(client->Login(0, false), kLoginOk) << client->NoticeText;
  ASSERT_EQ(client->UpdateMarketInfo(), 0);
  // The slot takes ownership in the next line, so this plain pointer keeps the client reachable
  // for the requests.
  TNormalClnt* info = client.get();
  Context().InfoClientSlot() = std::move(client);
  Start();   // the registry downloads both name tables over the still blocking link
  ASSERT_EQ(io->status, 0);
  ASSERT_EQ(Markets().MarketCount(), 2);
  EXPECT_EQ(Markets().GetMarket(0)->instrumentCount, kFutures);
  EXPECT_EQ(Markets().GetMarket(1)->instrumentCount, 3);
  EXPECT_TRUE(plat::FileExists(DataFile("SHFE", "nametbl.shf")));
  EXPECT_TRUE(plat::FileExists(DataFile("IDX", "nametbl.idx")));
  ASSERT_EQ(info->StartAsync(), 1);

  const STKPTR copper(0, 0, 5), index(1, 0, 0);
  for (const STKPTR& s : {copper, index}) {   // one series (requester) per instrument and kind
    // The requester ids differ by market, 10 and 11 here, because a newer request of the same
    // requester can replace one still waiting in the queue.
    info->RequestMinutes(s.market, s.index, 10 + s.market);
    info->RequestTicks(s.market, s.index, 20 + s.market);
    info->RequestHistory(s.market, s.index, 8, 0, 0, 30 + s.market);
  }
  // Minutes answer with code 10, ticks with 20 and bars with 12. All six messages must have come
  // before anything is loaded, in whatever order.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const STKPTR& s : {copper, index}) {
          if (!Stored(10, s) || !Stored(20, s) || !Stored(12, s)) return false;
        }
        return true;
      },
      20000));

  for (const STKPTR& s : {copper, index}) {
    SCOPED_TRACE(s.market);
    // The lambda returns the instrument by value, so the comparisons below work on a copy taken
    // inside Read.
    const sim::Instrument model =
        server->Model().Read([&](const sim::ModelData& d) { return *d.Find(s.market, s.index); });
    ASSERT_FALSE(model.ticks.empty());
    // The loader sets the pointer and the count; the caller releases the records with MemFree, as
    // for the minutes and bars below.
    TickRecord* ticks = nullptr;
    int tickCount = 0;
    ASSERT_EQ(Markets().LoadTicks(ticks, s, tickCount, 0, Context().InfoClient()), 1);
    EXPECT_EQ(tickCount, static_cast<int>(model.ticks.size()));
    EXPECT_EQ(ticks[tickCount - 1].price, model.ticks.back().price);
    MemFree(ticks);

    MinuteRecord* minutes = nullptr;
    int minuteCount = 0;
    float buy = 0, sell = 0, interest = 0;
    std::uint32_t reference = 0;
    ASSERT_EQ(Markets().LoadMinutes(minutes, s, minuteCount, buy, sell, reference, interest, 0, Context().InfoClient()), 1);
    EXPECT_EQ(minuteCount, static_cast<int>(model.minutes.size()));
    EXPECT_EQ(minutes[minuteCount - 1].price, model.minutes.back().price);
    MemFree(minutes);

    BarRecord* bars = nullptr;
    int barCount = 0;
    const std::string code = std::string(FieldText(Markets().GetMarket(s.market)->nameTable[s.index].code, 7));
    ASSERT_EQ(Markets().GetMarket(s.market)->ReadBarFile(bars, code, barCount, 8, 0), 1);
    // Stops the test on a wrong count, since the next lines index the array with it.
    ASSERT_EQ(barCount, static_cast<int>(model.bars.at(8).size()));
    EXPECT_EQ(bars[barCount - 1].close, model.bars.at(8).back().close);
    EXPECT_EQ(bars[0].time, model.bars.at(8).front().time);
    MemFree(bars);
  }
}

}  // namespace
}  // namespace zenterm
