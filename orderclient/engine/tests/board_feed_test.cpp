// The quote boards' feed: watched contracts, change marks and their fading, the copies kept for a
// hidden board, subscriptions on refresh, combinations derived from their legs, and the quote
// questions of the tickets.
#include "orderclient/engine/board_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "orderclient/engine/tests/quote_fakes.h"

namespace corvord {
namespace {

using testing::CmbPackage;
using testing::FakeBoards;
using testing::FakeLookups;
using testing::PutBook;
using testing::RecordingLink;
using testing::SinglePackage;

// Drives the feed from end to end: packages enter through quotes.DispatchQuotePackage, the feed
// marks the records and calls the fake boards, and the tests read marks, rows, repaints and the
// requests recorded by the link. The constructor fills the lookups and binds the link before it
// rebuilds the watched list from SR701, cu2606 and one combination. Time is a call of
// timRefMarketTimer, one fading step per call. State carries over between the calls of a test, so
// link.sent or the board's rows are cleared before a new batch is checked.
class BoardFeed : public ::testing::Test {
 protected:
  BoardFeed() {
    lookups.Add("SR701", '1', 1);
    lookups.Add("SR705", '1', 1);
    lookups.Add("cu2606", '3', 10);
    quotes.InitQuoteModule(&link);
    feed.SingleList() = {"SR701", "cu2606"};
    // The pair stands between blanks, yet the combination test finds it as SR701 and SR705: the
    // blanks must not reach the codes.
    feed.CmbList() = {" SR701/SR705 "};
    feed.RebuildWatchedList();
  }
  // This body runs before any member is destroyed, so quotes no longer refers to link when its own
  // destructor runs.
  ~BoardFeed() override { quotes.RebindQuoteLink(nullptr); }

  // A quote of SR701 with the last price and pre-settlement given.
  void Last(double last, double preSettle = 5000, const char* code = "SR701", char trade = '1') {
    auto p = SinglePackage(trade, code, 0x9011);
    p->PutField(61, 4990.0);
    p->PutField(58, preSettle);
    p->PutField(44, last);
    quotes.DispatchQuotePackage(*p);
  }
  // Dereferences without a check, so a quote of the code must have come in before.
  RecSingleQuote& Quote(const char* code = "SR701") { return *feed.GetSingleQuote(code); }

  RecordingLink link;
  FakeLookups lookups;
  FakeBoards boards;
  plat::CriticalSection dataLock;
  TQuoteModule quotes;
  // Stays last: its initializer uses the members above, and members are built in declaration order
  // and destroyed in reverse.
  TQuoteFeed feed{quotes, lookups, boards, dataLock};
};

TEST_F(BoardFeed, ARiseRunsThroughItsMarksAndTheBoardRepaintsWhenItEnds) {
  Last(5000);
  Last(5010);
  EXPECT_EQ(Quote().Marks[kMarkLastPrice], kMarkRisen);
  // One row call for each of the two updates, not one per contract.
  EXPECT_EQ(boards.futuresRows.size(), 2u);
  std::vector<int> marks;
  std::vector<int> repaints;
  for (int tick = 0; tick < 5; ++tick) {
    feed.timRefMarketTimer();
    marks.push_back(Quote().Marks[kMarkLastPrice]);
    repaints.push_back(boards.futuresRepaints);
  }
  // kMarkRisen is 4 and a tick adds 3, so the run is 4, 7, 10, 13, 16; at 16 the mark rests, and
  // the fifth tick neither changes it nor repaints.
  EXPECT_EQ(marks, (std::vector<int>{7, 10, 13, 16, 16}));
  // The first tick follows a row update in the same tick; the fourth ends the run.
  EXPECT_EQ(repaints, (std::vector<int>{0, 0, 0, 1, 1}));
}

TEST_F(BoardFeed, MarksFollowTheChosenReference) {
  struct Case {
    const char* what;
    int reference;
    double first, second;
    int want;
  };
  const Case cases[] = {
      {"previous value: a rise", 0, 5000, 5010, kMarkRisen},
      {"previous value: a fall", 0, 5010, 4990, kMarkFallen},
      {"previous value: a change under 0.0001 keeps the mark", 0, 5010, 5010.00005, kMarkRisen},
      {"pre-settlement: onto it", 1, 4990, 5000, kMarkEqual},
      {"pre-settlement: risen but still below", 1, 4980, 4990, kMarkFallen},
      {"pre-settlement: above", 1, 5000, 5001, kMarkRisen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    feed.SetSettings({c.reference, true});
    // The cases share one record, so 4000 brings the price to the same start whatever the case
    // before left behind.
    Last(4000);
    Last(4500);   // a rise first, so that a kept mark shows as 4
    Last(c.first);
    Last(c.second);
    EXPECT_EQ(Quote().Marks[kMarkLastPrice], c.want);
  }
}

TEST(BoardMarks, ComparisonsAndFading) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TQuoteFeed::MarkAgainstPrevious(7, nan, 1), 7);
  // A difference of 0.00009 is under the 0.0001 limit, so the mark 7 stays; a NaN as the old value
  // keeps it too.
  EXPECT_EQ(TQuoteFeed::MarkAgainstPrevious(7, 1, 1.00009), 7);
  EXPECT_EQ(TQuoteFeed::MarkAgainstPrevious(7, 1, 0.5), kMarkFallen);
  EXPECT_EQ(TQuoteFeed::MarkAgainstReference(9, nan, 1, 2), 9);
  // -1 lies above -2 and still gives a fall, so the comparison with the reference is not the whole
  // rule.
  EXPECT_EQ(TQuoteFeed::MarkAgainstReference(9, 0, -1, -2), kMarkFallen);   // the change below 0
  const struct {
    std::uint8_t from, to;
    bool ended;
  } fades[] = {{4, 7, false}, {13, 16, true}, {0, 3, false}, {9, 12, true}, {11, 14, true}, {12, 12, false}, {16, 16, false}};
  // FadeMark changes its argument and returns true just for the step that ends a run, at 12, 14 or
  // 16. A mark already at rest returns false, which keeps the board from repainting on each later
  // tick.
  for (const auto& f : fades) {
    std::uint8_t m = f.from;
    EXPECT_EQ(TQuoteFeed::FadeMark(m), f.ended) << int(f.from);
    EXPECT_EQ(m, f.to) << int(f.from);
  }
}

TEST_F(BoardFeed, VolumesAreMarkedUnlessSwitchedOff) {
  auto p = SinglePackage('1', "SR701", 0x9011);
  PutBook(*p, 5000, 3, 5001, 4, 4990);
  p->PutField(44, 5000.0);
  p->PutField(58, 4995.0);
  quotes.DispatchQuotePackage(*p);
  EXPECT_EQ(Quote().Marks[MarkBidLotSlot(1)], kMarkRisen);
  EXPECT_EQ(Quote().Marks[MarkAskPriceSlot(1)], kMarkRisen);
  EXPECT_EQ(Quote().Marks[kMarkPriceChange], kMarkRisen);
  // The second setting switches the volume marks alone; the price change is still marked below.
  feed.SetSettings({0, false});
  auto q = SinglePackage('1', "SR701", 0x9011);
  // The bid lot goes from 3 to 1, which would be a fall if volumes were marked; the last price
  // goes from 5000 to 4990 and takes the price change down by 10.
  q->PutField(41, 1);
  q->PutField(44, 4990.0);
  quotes.DispatchQuotePackage(*q);
  EXPECT_EQ(Quote().Marks[MarkBidLotSlot(1)], kMarkRisen);   // left as it was
  EXPECT_EQ(Quote().Marks[kMarkPriceChange], kMarkFallen);
}

TEST_F(BoardFeed, OnlyWatchedQuotesAreMarkedAndAHiddenBoardGetsCopies) {
  lookups.Add("m2609", '2', 1);
  auto p = SinglePackage('2', "m2609", 0x9011);
  PutBook(*p, 3000, 1, 3001, 1);
  quotes.DispatchQuotePackage(*p);
  // The quote is stored although nobody watches it; it gets no mark, no row and no pending copy.
  EXPECT_EQ(feed.GetSingleQuote("m2609")->Marks[MarkBidPriceSlot(1)], 0);
  EXPECT_EQ(feed.ShownSingleCount(), 0);
  EXPECT_EQ(feed.PendingSingleCount(), 0);

  // Another tab hides the futures board: updates now go to the pending copies, one per contract,
  // instead of to rows.
  boards.tab = 1;
  Last(5000);
  Last(5010, 5000, "cu2606", '3');
  EXPECT_TRUE(boards.futuresRows.empty());
  EXPECT_EQ(feed.PendingSingleCount(), 2);
  Last(5020);   // a newer copy replaces the older
  EXPECT_EQ(feed.PendingSingleCount(), 2);
  feed.DropQuotes(3);   // combinations only
  EXPECT_EQ(feed.PendingSingleCount(), 2);
  // Removes the copy of SR701 and keeps cu2606. The argument is no exchange code: 3 above left
  // cu2606, of exchange '3', in place.
  feed.DropQuotes(1);
  const std::vector<RecSingleQuote> left = feed.TakePendingSingleQuotes();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Commodity, "cu2606");
  EXPECT_EQ(feed.PendingSingleCount(), 0);

  // The timer leaves the futures board alone while tab 1 shows.
  feed.timRefMarketTimer();
  EXPECT_EQ(Quote().Marks[kMarkLastPrice], kMarkRisen);
}

TEST_F(BoardFeed, RefreshCancelsThenSubscribesAndRepaintMarksAnew) {
  Last(5000);
  // Four ticks take the mark from 4 to its rest at 16, so a mark set anew would show as 4 again.
  for (int i = 0; i < 4; ++i) feed.timRefMarketTimer();
  ASSERT_EQ(Quote().Marks[kMarkLastPrice], 16);
  link.sent.clear();
  boards.futuresRows.clear();
  feed.RefreshWatchedQuotes(0);
  // The order matters: the five cancels with * cover exchanges 1 to 5 and would also undo a
  // subscription sent before them. The leg SR705 is missing, as 0 refreshes the futures board.
  const std::vector<std::string> want = {"$30011 1 * C 1", "$30011 2 * C 1", "$30011 3 * C 1", "$30011 4 * C 1",
                                         "$30011 5 * C 1", "$30011 1 SR701 S 1", "$30011 3 cu2606 S 1"};
  EXPECT_EQ(link.sent, want);
  // cu2606 is subscribed but has had no quote yet, so it has no row to show.
  EXPECT_EQ(boards.futuresRows, std::vector<std::string>{"SR701"});   // shown again, marks kept
  EXPECT_EQ(Quote().Marks[kMarkLastPrice], 16);

  feed.RepaintQuoteBoard();
  EXPECT_EQ(Quote().Marks[kMarkLastPrice], kMarkRisen);   // against a zeroed record
  // The board is told once that an update begins and once that it ends, around the whole repaint.
  EXPECT_EQ(boards.updating, (std::vector<bool>{true, false}));
}

TEST_F(BoardFeed, AddWatchedContractTakesKnownContractsOnce) {
  EXPECT_FALSE(feed.AddWatchedContract("SR701"));   // watched already
  EXPECT_FALSE(feed.AddWatchedContract("XX999"));   // unknown
  lookups.Add("m2609", '2', 1);
  link.sent.clear();
  EXPECT_TRUE(feed.AddWatchedContract("m2609"));
  EXPECT_TRUE(feed.IsWatchedContract("m2609"));
  EXPECT_EQ(feed.SingleList().back(), "m2609");
  // A single subscription goes out at once; the contracts watched before are not sent again.
  EXPECT_EQ(link.sent, std::vector<std::string>{"$30011 2 m2609 S 1"});
}

TEST_F(BoardFeed, ACombinationIsDerivedFromItsLegsAndShownOnItsBoard) {
  boards.tab = 2;
  link.sent.clear();
  feed.RefreshWatchedQuotes(1);
  // The entry exists from the refresh on, before either leg has a quote.
  ASSERT_NE(feed.GetCmbQuote("SR701", "SR705"), nullptr);
  // SR705 is no board contract: the engine watches and subscribes it as a leg.
  EXPECT_TRUE(feed.IsWatchedContract("SR705"));
  EXPECT_NE(std::find(link.sent.begin(), link.sent.end(), "$30011 1 SR705 S 1"), link.sent.end());

  auto a = SinglePackage('1', "SR701", 0x9011);
  PutBook(*a, 3500, 5, 3502, 5);
  quotes.DispatchQuotePackage(*a);
  auto b = SinglePackage('1', "SR705", 0x9011);
  PutBook(*b, 3400, 5, 3401, 5);
  quotes.DispatchQuotePackage(*b);
  const RecCmbQuote& cmb = *feed.GetCmbQuote("SR701", "SR705");
  // Selling the pair hits the bid of the first leg and the ask of the second: 3500 - 3401 = 99.
  // Buying it is the reverse: 3502 - 3400 = 102.
  EXPECT_DOUBLE_EQ(cmb.DeriveBidPrice, 99);
  EXPECT_DOUBLE_EQ(cmb.DeriveAskPrice, 102);
  EXPECT_EQ(cmb.Marks[kCmbMarkDeriveAskPrice], kMarkRisen);
  ASSERT_FALSE(boards.cmbRows.empty());
  EXPECT_EQ(boards.cmbRows.back(), "SR701/SR705");

  // The exchange's own combination quote merges in.
  auto c = CmbPackage('1', "SR701", "SR705", 0x9013);
  // The same price as the derived bid, 99, so the lots add up: 5 from the legs and 3 from this
  // quote give 8.
  c->PutField(39, 99.0);
  c->PutField(41, 3);
  quotes.DispatchQuotePackage(*c);
  EXPECT_EQ(cmb.DeriveBidLot, 8);
  EXPECT_EQ(cmb.Marks[kCmbMarkDeriveBidLot], kMarkRisen);

  boards.cmbRows.clear();
  // No tick has run yet in this test, so the marks of the legs' update and of the merge end
  // together on the fourth tick, with one repaint.
  for (int i = 0; i < 4; ++i) feed.timRefMarketTimer();
  EXPECT_EQ(cmb.Marks[kCmbMarkDeriveBidLot], 16);
  EXPECT_EQ(boards.cmbRepaints, 1);
}

TEST_F(BoardFeed, LevelLookupsAndQuickPrices) {
  auto p = SinglePackage('1', "SR701", 0x9011);
  PutBook(*p, 5000, 3, 5002, 4, 4990);
  p->PutField(96, 4999.0);
  p->PutField(97, 7);
  p->PutField(44, 5001.0);
  p->PutField(62, 5400.0);
  p->PutField(63, 4600.0);
  quotes.DispatchQuotePackage(*p);
  const RecSingleQuote* r = &Quote();
  EXPECT_DOUBLE_EQ(TQuoteFeed::GetQuoteLevelPrice(r, 2, '1'), 4999);
  EXPECT_DOUBLE_EQ(TQuoteFeed::GetQuoteLevelPrice(r, 9, '3'), 5002);   // any other level: level 1
  EXPECT_DOUBLE_EQ(TQuoteFeed::GetQuoteLevelPrice(r, 1, '2'), 0);
  EXPECT_DOUBLE_EQ(TQuoteFeed::GetQuoteLevelPrice(nullptr, 1, '1'), 0);
  EXPECT_EQ(TQuoteFeed::GetQuoteLevelVolume(r, 2, '1'), 7);
  // Unlike the price, the volume of an unknown level does not fall back to level 1.
  EXPECT_EQ(TQuoteFeed::GetQuoteLevelVolume(r, 6, '1'), 0);

  struct Case {
    char side;
    int ticks, kind;
    double want;
  };
  // With a tick of 1, kind 3 starts from the opposite side of the book and moves by the ticks:
  // side '1' gets 5002 + 2 = 5004, side '3' 5000 - 2 = 4998. Kind 2 gives the limit of the side,
  // kind 1 gives 0, and kind 4 as well as the unknown 9 give the last price, ignoring the ticks.
  const Case cases[] = {{'1', 2, 1, 0},    {'1', 0, 2, 5400}, {'3', 0, 2, 4600}, {'1', 2, 3, 5004},
                        {'3', 2, 3, 4998}, {'1', 1, 4, 5001}, {'3', 1, 4, 5001}, {'1', 0, 9, 5001}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(feed.GetQuickPrice("SR701", c.side, c.ticks, c.kind), c.want) << c.side << c.kind;
  // SR705 is a known contract, so -1 stands for the lack of a quote, apart from the 0 that kind 1
  // returns.
  EXPECT_DOUBLE_EQ(feed.GetQuickPrice("SR705", '1', 0, 3), -1);   // no quote

  // Locked at the upper limit: no asks, the bid at the limit.
  auto up = SinglePackage('1', "SR701", 0x9011);
  PutBook(*up, 5400, 900, 0, 0, 4990);
  quotes.DispatchQuotePackage(*up);
  EXPECT_DOUBLE_EQ(feed.GetQuickPrice("SR701", '1', 0, 3), 5400);
  // Three ticks on top would make 5403; the price stays at the upper limit 5400, which the record
  // keeps from the first package.
  EXPECT_DOUBLE_EQ(feed.GetQuickPrice("SR701", '1', 3, 3), 5400);
}

}  // namespace
}  // namespace corvord
