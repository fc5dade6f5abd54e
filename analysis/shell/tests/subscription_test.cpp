/*
 * Checks how the frame gathers the instruments it must follow into one ordered key list for the
 * realtime client, and missing statistics into a request to the info client. The tests fill the
 * sources (positions, conditions, alarms, panes, index slots, the quote row), call
 * UpdateQuoteSubscription and read what the fake clients recorded. With true an update sends only
 * when the list differs from the one held; with false it sends the whole list regardless.
 */
#include <gtest/gtest.h>

#include "analysis/core/blocks.h"
#include "analysis/shell/tests/frame_fixture.h"

namespace zenterm::frametest {
namespace {

STKMS Key(int market, int index) { return STKMS{static_cast<std::uint8_t>(market), static_cast<std::uint16_t>(index)}; }
STKPTR Stock(int market, int index) { return STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index)); }

class SubscriptionTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    ConnectLinks();
    ShowPage();
  }
  const std::vector<Subscription>& Sent() { return Realtime().sent; }
};

TEST_F(SubscriptionTest, NeedsBothClientsAndThePage) {
  // The page is put back before the info client goes, so each update lacks exactly one
  // requirement.
  frame->SetPage(nullptr);
  frame->UpdateQuoteSubscription(false);
  ShowPage();
  frame->Connection().DestroyInfoClient();
  frame->UpdateQuoteSubscription(false);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SubscriptionTest, CollectsEverySourceInOrderWithRightsAndWithoutDuplicates) {
  // No right to market 2 (HK).
  Context().Account().user.marketRights[2 * 16 / 8] = 0;
  // Rights take 16 bits a market, so market 2 owns bytes 4 and 5 (2 * 16 / 8 = 4) and both are
  // cleared.
  Context().Account().user.marketRights[2 * 16 / 8 + 1] = 0;
  // Only (1, 2) and (1, 0) get through: market 255 is dropped and market 2 has no right.
  trading.positions = {Stock(1, 2), STKPTR(255, 0, 1), Stock(2, 0), Stock(1, 0)};
  trading.conditions = {Stock(1, 0), Stock(3, 1)};
  alarms.stocks = {Stock(0, 4), Stock(0, 5)};
  // Runs parallel to stocks: the alarm flagged 0 still wants (0, 4), the one flagged 1 no longer
  // wants (0, 5).
  alarms.fired = {0, 1};
  AddPane("first", kViewReport).codes = {Key(0, 7)};
  // The later pane is listed first, so (0, 8) precedes (0, 7); its (1, 2) is already there from
  // the positions.
  AddPane("second", kViewReport).codes = {Key(0, 8), Key(1, 2)};
  FakeWindow sink(log, "sink");
  ASSERT_GE(Context().Agents().Attach(Stock(3, 2), kSeriesRecentTicks, 0, static_cast<std::uint32_t>(sink.Window()),
                            kSubscriberWindow), 0);
  // The slot number gives the market: slot 0 with index 9 becomes (0, 9).
  frame->indexSlots[0].index = 9;
  frame->indexSlots[1].index = 2;   // already wanted by a position: listed once
  BlockItem items[2] = {{1, 0, 1, 0, {}}, {0, 0, 3, 1, {}}};
  BlockGroupEntry block{};
  block.items = items;
  block.itemCount = 2;
  frame->quoteRowBlock = &block;
  row.visible = true;
  row.cells = 1;   // the row shows the block's first member only

  frame->UpdateQuoteSubscription(true);

  ASSERT_EQ(Sent().size(), 1u);   // nothing held yet: a full send
  const std::vector<STKMS> expected = {Key(1, 2), Key(1, 0), Key(3, 1), Key(0, 4), Key(0, 8),
                                       Key(0, 7), Key(3, 2), Key(0, 9), Key(1, 1)};
  EXPECT_EQ(Sent()[0].keys, expected);
  EXPECT_EQ(Sent()[0].newCount, 9);
  frame->quoteRowBlock = nullptr;
}

TEST_F(SubscriptionTest, SendsOnlyDifferencesWithNewKeysFirst) {
  FakeView& list = AddPane("list", kViewReport);
  list.codes = {Key(1, 0), Key(1, 1)};
  frame->UpdateQuoteSubscription(true);
  frame->UpdateQuoteSubscription(true);
  ASSERT_EQ(Sent().size(), 1u) << "nothing changed, nothing sent";

  FakeView& chart = AddPane("chart", kViewKLine);
  chart.codes = {Key(1, 2)};
  frame->UpdateQuoteSubscription(true);
  ASSERT_EQ(Sent().size(), 2u);
  // The one new key leads and newCount marks where the held ones begin.
  EXPECT_EQ(Sent()[1].keys, (std::vector<STKMS>{Key(1, 2), Key(1, 0), Key(1, 1)}));
  EXPECT_EQ(Sent()[1].newCount, 1);

  page->ClosePane(&chart);
  frame->UpdateQuoteSubscription(true);
  ASSERT_EQ(Sent().size(), 3u);
  // A dropped key also needs a send; nothing in it is new, so newCount is 0.
  EXPECT_EQ(Sent()[2].keys, (std::vector<STKMS>{Key(1, 0), Key(1, 1)}));
  EXPECT_EQ(Sent()[2].newCount, 0);

  frame->UpdateQuoteSubscription(false);
  ASSERT_EQ(Sent().size(), 4u) << "a full send goes out even when unchanged";
  EXPECT_EQ(Sent()[3].newCount, 2);
}

TEST_F(SubscriptionTest, KeepsTheFirst256ByPriority) {
  // Indexes beyond a name table still fall in the market's last group.
  for (int i = 0; i < 200; ++i) trading.positions.push_back(Stock(0, i));
  // Positions fill 200 places and conditions the other 56, up to index 255; the alarm, index slot
  // and pane keys no longer fit.
  for (int i = 200; i < 300; ++i) trading.conditions.push_back(Stock(0, i));
  alarms.stocks = {Stock(1, 0)};
  alarms.fired = {0};
  frame->indexSlots[1].index = 1;
  FakeReport& list = AddPane<FakeReport>("list", kViewReport);
  list.codes = {Key(1, 2)};
  list.missing = {Key(3, 0)};

  frame->UpdateQuoteSubscription(false);

  ASSERT_EQ(Sent().size(), 1u);
  const std::vector<STKMS>& keys = Sent()[0].keys;
  ASSERT_EQ(keys.size(), 256u);
  EXPECT_EQ(keys.front(), Key(0, 0));
  EXPECT_EQ(keys.back(), Key(0, 255));
  ASSERT_EQ(Info().statics.size(), 1u) << "panes still name their missing statistics";
  EXPECT_EQ(Info().statics[0], (std::vector<STKMS>{Key(3, 0)}));
}

TEST_F(SubscriptionTest, AsksOnceForTheStatisticsOfShownInstruments) {
  AddPane<FakeReport>("list", kViewReport).missing = {Key(0, 1), Key(0, 2)};
  AddPane("trend", kViewTrend, Stock(1, 1));
  AddPane("kline", kViewKLine, Stock(1, 0));
  Markets().GetMarket(1)->staticInfo[0].loaded = 1;
  AddPane("again", kViewTrend, Stock(1, 1));

  frame->UpdateQuoteSubscription(true);

  ASSERT_EQ(Info().statics.size(), 1u);
  // Two panes show (1, 1) but it is asked for once, and (1, 0) is left out because its statistics
  // are marked loaded.
  EXPECT_EQ(Info().statics[0], (std::vector<STKMS>{Key(1, 1), Key(0, 1), Key(0, 2)}));
}

TEST_F(SubscriptionTest, LinkStateTellsWhichClientsExist) {
  // Bit 0 stands for the info client and bit 1 for the realtime client, so both give 3.
  EXPECT_EQ(frame->Connection().LinkState(), 3u);
  frame->Connection().DestroyRealtimeClient();
  EXPECT_EQ(frame->Connection().LinkState(), 1u);
  frame->Connection().DestroyInfoClient();
  EXPECT_EQ(frame->Connection().LinkState(), 0u);
}

}  // namespace
}  // namespace zenterm::frametest
