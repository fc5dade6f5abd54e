/*
 * Checks the ranking view in three layers: the free rule functions, the model that turns record
 * files into sorted panels, and the view that drives both. In the view, the first layout of an
 * eligible block sends a request for kind 1. The answer arrives as a numbered file announced by a
 * window message; the view passes it to the model, deletes it and asks for the next kind until the
 * chain ends. The view fixture is itself the request sink and collects the requests as strings in
 * asks. It also lends the shell a block table, which has to be there before a view is made.
 */
#include "analysis/quotes/inte_sort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "analysis/core/blocks.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/sort_requests.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/tests/text_view_fixture.h"
#include "analysis/shell/multi_view_child.h"
#include "platform/messages.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// With 10 markets and 3 groups per market, market 0's blocks count from 10 and market 1's from 13.
// Block 14 is therefore 13 + 1, giving {1, 1}. The ranges overlap: 15 can be read as 10 + 5 or 13
// + 2, and the first reading wins with {0, 5}.
TEST(InteSortRules, EligibleBlocksAndTheirRights) {
  struct Case {
    int block;
    std::optional<std::pair<int, int>> right;
  } cases[] = {{11, {{0, 1}}}, {12, {{0, 2}}}, {15, {{0, 5}}}, {14, {{1, 1}}}, {16, std::nullopt},
               {18, {{1, 5}}}, {13, std::nullopt}, {10, std::nullopt}, {17, std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<RankingRight> r = EligibleRankingBlock(c.block, 10, 3);
    ASSERT_EQ(r.has_value(), c.right.has_value()) << c.block;
    if (r) EXPECT_EQ(std::make_pair(r->market, r->kind), *c.right) << c.block;
  }
}

TEST(InteSortRules, FontHeightsAndRows) {
  // The heights agree with width / 40, truncated and held between 15 and 25: 700 gives 17, while
  // 150 and 3000 hit the limits.
  const std::pair<int, int> fonts[] = {{150, 15}, {600, 15}, {700, 17}, {1000, 25}, {3000, 25}, {0, 15}};
  for (const auto& [width, height] : fonts) EXPECT_EQ(RankingFontHeight(width), height) << width;
  // The nine panels stand three high, so 600 / 3 = 200 holds ten lines of 20, and one line less is
  // left for rows. Small heights give 0, not a negative count.
  EXPECT_EQ(RankingRowsPerPanel(600, 20), 9);
  EXPECT_EQ(RankingRowsPerPanel(59, 20), 0);
  EXPECT_EQ(RankingRowsPerPanel(10, 20), 0);
}

// Panels are numbered row by row, 0-2 at the top and 6-8 at the bottom, and the 10 makes row 9 the
// last one. Up and down cross into the neighbouring panel of the same column and wrap at the edge,
// as from {8, 9} to {2, 0}. Left and right keep the row and wrap within their three panels. Other
// keys, such as Home, leave the selection where it is.
TEST(InteSortRules, ArrowKeysWalkTheGrid) {
  struct Case {
    int key;
    PanelRow from, to;
  } cases[] = {
      {plat::VK_DOWN, {8, 9}, {2, 0}},  {plat::VK_DOWN, {2, 9}, {5, 0}}, {plat::VK_DOWN, {4, 3}, {4, 4}},
      {plat::VK_UP, {1, 0}, {7, 9}},    {plat::VK_UP, {4, 0}, {1, 9}},   {plat::VK_UP, {4, 5}, {4, 4}},
      {plat::VK_LEFT, {3, 4}, {5, 4}},  {plat::VK_LEFT, {7, 2}, {6, 2}}, {plat::VK_RIGHT, {2, 1}, {0, 1}},
      {plat::VK_RIGHT, {7, 1}, {8, 1}}, {plat::VK_HOME, {7, 1}, {7, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveRankingSelection(c.key, c.from, 10), c.to) << c.key << " from " << c.from.panel << "/" << c.from.row;
  }
}

TEST(InteSortRules, TheRequestChainEndsAfterTheAmount) {
  int kind = 1;
  std::vector<std::pair<int, int>> chain;
  // Each answer kind feeds the next call, so the loop ends only because kind 5 has no successor.
  while (std::optional<RankingRequest> next = NextRankingRequest(kind)) {
    chain.emplace_back(next->kind, next->column);
    kind = next->kind;
  }
  EXPECT_EQ(chain, (std::vector<std::pair<int, int>>{{6, 21}, {2, 20}, {3, 12}, {4, 13}, {5, 8}}));
}

// Answer records: the instrument bytes (market 0 and the index), then little-endian floats.
std::string Record(int index, std::initializer_list<float> values, int size) {
  std::string r(static_cast<std::size_t>(size), '\0');
  r[1] = static_cast<char>(index & 0xFF);
  r[2] = static_cast<char>(index >> 8);
  std::size_t at = 3;
  for (float v : values) {
    std::memcpy(r.data() + at, &v, 4);
    at += 4;
  }
  return r;
}

// The span only borrows the bytes, so the string has to outlive it.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class InteSortModelTest : public testing::InfoViewFixture {
 protected:
  void SetUp() override {
    InfoViewFixture::SetUp();
    // Five members: the SH instruments 0-4.
    std::vector<STKPTR> members;
    for (int i = 0; i < 5; ++i) members.emplace_back(0, 0, static_cast<std::uint16_t>(i));
    model.SetMembers(members);
  }
  std::vector<int> Order(int panel) const {
    std::vector<int> out;
    for (const ISCI& item : model.Panel(panel)) out.push_back(item.stock.index);
    return out;
  }
  InteSortModel model{Markets()};
};

// The figure is 100 * (a - b) / (a + b): for 1000020 and 999980 it is 100 * 40 / 2000000 = 0.002.
// Panel 2 sorts it downwards and panel 5 upwards. The colour bits test the figure times 1000, so
// +0.0004 truncates to unchanged, whereas an equally small fall still gets the fall colour.
TEST_F(InteSortModelTest, OrderRatioBitsAndMembersWithoutData) {
  // Figures: +0.002, -0.0004, +0.0004, none (volume sum 0), and none (record missing); the
  // records come in another order, with one of an instrument outside the block.
  const std::string file = Record(3, {0, 0}, 11) + Record(1, {999994, 1000002}, 11) + Record(9, {5, 1}, 11) +
                           Record(0, {1000020, 999980}, 11) + Record(2, {1000002, 999994}, 11);
  EXPECT_EQ(model.Compute(2, Bytes(file), 0, 0), (std::vector<int>{2, 5}));
  EXPECT_EQ(Order(2), (std::vector<int>{0, 2, 3, 4, 1})) << "members without data sit at 0 in block order";
  EXPECT_EQ(Order(5), (std::vector<int>{1, 3, 4, 2, 0}));
  const std::vector<ISCI>& top = model.Panel(2);
  EXPECT_NEAR(top[0].value2, 0.002, 1e-9);
  EXPECT_EQ(top[0].flags & 0x0F, kValue2Rising);
  EXPECT_EQ(top[1].flags & 0x0F, kValue2Unchanged) << "trunc(0.4) is 0";
  EXPECT_EQ(model.Panel(5)[0].flags & 0x0F, 0u) << "-0.0004 has the fall colour";
  EXPECT_EQ(top[0].flags & kValue1Missing, 0u) << "a last price of 1000 is there";
  EXPECT_EQ(plat::FieldToUtf8(top[0].name, sizeof top[0].name), "名600010");
}

TEST_F(InteSortModelTest, DayRankingsPutMissingPreviousClosesLastAndLeaveLiveQuotesAlone) {
  const RealQuote before = Markets().GetMarket(0)->quotes[1];
  // The change is 100 * (last - previous) / previous, so 1200 against 1000 gives 20. Instrument 1
  // has a previous close of 0 and goes last in both directions, not just in the descending panel.
  const std::string file = Record(0, {1100, 1000}, 11) + Record(1, {900, 0}, 11) + Record(2, {950, 1000}, 11) +
                           Record(3, {1000, 1000}, 11) + Record(4, {1200, 1000}, 11);
  EXPECT_EQ(model.Compute(1, Bytes(file), 0, 0), (std::vector<int>{0, 3}));
  EXPECT_EQ(Order(0), (std::vector<int>{4, 0, 3, 2, 1}));
  EXPECT_EQ(Order(3), (std::vector<int>{2, 3, 0, 4, 1}));
  EXPECT_NEAR(model.Panel(0)[0].value2, 20.0, 1e-9);
  EXPECT_EQ(model.Panel(0)[4].value2, 0.0) << "no previous close, no change";
  EXPECT_EQ(model.SnapshotOf(1).last, 900u);
  EXPECT_EQ(std::memcmp(&Markets().GetMarket(0)->quotes[1], &before, sizeof before), 0) << "the live quote is not written";
}

TEST_F(InteSortModelTest, VolumeRatioAmountAndBadRecords) {
  const std::string ratio = Record(0, {300, 100}, 11) + Record(1, {50, 0.005f}, 11) + Record(2, {100, 100}, 11);
  model.Compute(4, Bytes(ratio), 59, 240);
  ASSERT_EQ(model.Panel(7).size(), 5u);
  // The first extra argument counts from 0, hence 59 + 1 = 60 here: 240 * 300 / 100 / 60 = 12.
  // Instrument 2 gets 4 in the same way.
  EXPECT_NEAR(model.Panel(7)[0].value2, 240.0 * 300 / 100 / 60, 1e-9);
  EXPECT_EQ(model.Panel(7)[0].flags & 0x0F, kValue2Neutral);
  EXPECT_EQ(Order(7), (std::vector<int>{0, 2, 1, 3, 4})) << "a reference below 0.01 keeps 1.0";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaN has to be treated as no data, because comparing it would leave the sort without a
  // consistent order. The 5 trailing bytes are less than one 8-byte record and are dropped.
  // Amounts are shown divided by 10000.
  const std::string amount = Record(0, {20000}, 8) + Record(1, {nan}, 8) + Record(2, {50000}, 8) + std::string(5, '\0');
  model.Compute(5, Bytes(amount), 0, 0);
  EXPECT_EQ(Order(8), (std::vector<int>{2, 0, 1, 3, 4}));
  EXPECT_NEAR(model.Panel(8)[0].value2, 5.0, 1e-9);
  EXPECT_TRUE(model.Compute(7, Bytes(amount), 0, 0).empty());
}

class InteSortViewTest : public InteSortModelTest, public ISortRequests {
 protected:
  void SetUp() override {
    InteSortModelTest::SetUp();
    table = std::make_unique<TBlockGroup>(Context().Settings(), Context().Markets());
    table->Reload();
    shell.blockTable = table.get();
  }
  void TearDown() override {
    // The view goes first, while the shell still points to a living table.
    view.reset();
    shell.blockTable = nullptr;
    table.reset();
    InteSortModelTest::TearDown();
  }
  void RequestSortData(std::uint32_t kind, int column, int block, const STKMS* list, std::uint32_t, int mode) override {
    // When a list is passed, the third number is its member count and not a block number, as in "6
    // 21 30 list 0".
    asks.push_back(std::to_string(kind) + " " + std::to_string(column) + " " + std::to_string(block) + " " +
                   (list ? "list" : "block") + " " + std::to_string(mode));
  }
  // The market block of SH (block 0) is ranked here; eligibility is left to RequestRankings' own test.
  TInteSort& Make(int block, int w, int h) {
    InitViewAttr(shell, kViewRanking, &attr);
    attr.tabIds[0] = static_cast<std::uint16_t>(block);
    // The new view is built before the old one is destroyed, and references returned by earlier
    // calls become invalid here.
    view = std::make_unique<TInteSort>(shell, &attr, &data, &history, nullptr);
    view->SetSortRequests(this);
    view->resize(w, h);
    view->show();
    view->initialised = 1;
    view->InitView();
    return *view;
  }
  void Answer(int kind, const std::string& bytes) {
    const int number = 31000 + kind;
    ASSERT_TRUE(plat::WriteFileAtomic(TInteSort::AnswerFile(number), bytes));
    // SendMessage returns after the view has handled the message, so the file can be checked at
    // once.
    plat::SendMessage(view->Handle(), WM_SORTED_LIST_READY, static_cast<plat::WPARAM>(number), kind);
    EXPECT_FALSE(plat::FileExists(TInteSort::AnswerFile(number))) << "the answer file is removed";
  }
  void Key(int key) { plat::SendMessage(view->Handle(), plat::WM_KEYDOWN, static_cast<plat::WPARAM>(key), 0); }

  std::unique_ptr<TBlockGroup> table;
  std::unique_ptr<TInteSort> view;
  VIEW_ATTR_12 attr;
  MVCDATA_12 data{shell.App().Settings()};
  EArray<VIEW_ATTR_12> history{20};
  std::vector<std::string> asks;
};

TEST_F(InteSortViewTest, TheChainStartsAtTheFirstLayoutOfAnEligibleBlock) {
  const int n = Markets().MarketCount();
  const int g = Markets().GetMarket(0)->GroupCount();
  TInteSort& v = Make(n + 1, 600, 600);
  const std::size_t members = v.Model().Members().size();
  ASSERT_GT(members, 0u);
  EXPECT_EQ(asks, (std::vector<std::string>{"1 11 " + std::to_string(members) + " list 0"}))
      << "the block goes as the list of its members";
  asks.clear();
  Make(0, 600, 600);
  EXPECT_TRUE(asks.empty()) << "a block that is not a market group is not ranked";
  std::memset(Context().Account().user.marketRights, 0, sizeof Context().Account().user.marketRights);
  Make(n + g + 1, 600, 600);
  EXPECT_TRUE(asks.empty()) << "no right, no request";
}

TEST_F(InteSortViewTest, AnswersFillThePanelsAndAskForTheNextKind) {
  TInteSort& v = Make(0, 900, 900);
  ASSERT_EQ(v.Model().Members().size(), 30u);
  std::string file;
  for (int i = 0; i < 30; ++i) file += Record(i, {1000.0f + i, 1000}, 11);
  Answer(1, file);
  EXPECT_EQ(asks, (std::vector<std::string>{"6 21 30 list 0"}));
  ASSERT_EQ(v.Model().Panel(0).size(), 20u) << "at least 20 rows are kept";
  EXPECT_EQ(v.Model().Panel(0)[0].stock.index, 29);
  EXPECT_EQ(v.SelectedItem()->index, 29);
  // Only the record count matters here: 240 bytes are 30 records of 8, cut from the 11-byte
  // layout, so their values mean nothing.
  Answer(5, file.substr(0, 8 * 30));
  EXPECT_EQ(asks.size(), 1u) << "the amount ends the chain";
  plat::SendMessage(v.Handle(), WM_SORTED_LIST_READY, 31999, 2);   // no such file: dropped
  EXPECT_EQ(asks.size(), 1u);
}

TEST_F(InteSortViewTest, ResizeStepsStartTheChainOnceTheSizeSettled) {
  const int n = Markets().MarketCount();
  TInteSort& v = Make(n + 1, 600, 300);
  asks.clear();
  // The first request already covers at least 20 rows, so the view has to grow beyond that before
  // another one is due. The timer message is sent by hand instead of waiting for it.
  for (int h = 2000; h <= 2600; h += 100) v.resize(600, h);
  ASSERT_GT(v.RowsPerPanel(), 20);
  EXPECT_TRUE(asks.empty()) << "no request per resize step";
  plat::SendMessage(v.Handle(), plat::WM_TIMER, 1, 0);
  EXPECT_EQ(asks.size(), 1u);
  v.resize(600, 2500);   // fewer rows than asked for already
  plat::SendMessage(v.Handle(), plat::WM_TIMER, 1, 0);
  EXPECT_EQ(asks.size(), 1u);
}

TEST_F(InteSortViewTest, KeysMoveTheSelectionAcrossPanels) {
  TInteSort& v = Make(0, 600, 600);
  const int last = v.RowsPerPanel() - 1;
  ASSERT_GT(last, 0);
  Key(plat::VK_UP);   // row 0 of panel 0: the last row of panel 6
  EXPECT_EQ(v.CurrentPanel(), 6);
  EXPECT_EQ(v.SelectedRow(6), last);
  EXPECT_EQ(v.SelectedRow(0), -1);
  Key(plat::VK_LEFT);
  EXPECT_EQ(v.CurrentPanel(), 8);
  Key(plat::VK_DOWN);   // the last row of panel 8: row 0 of panel 2
  EXPECT_EQ(v.CurrentPanel(), 2);
  EXPECT_EQ(v.SelectedRow(2), 0);
  EXPECT_EQ(v.SelectedRow(8), -1);
  EXPECT_FALSE(v.SelectedItem()) << "an empty panel has no item";
  Key(plat::VK_RETURN);   // past the panel's items: nothing opens
  EXPECT_EQ(v.OpenAttr().kind, 0);
}

}  // namespace
}  // namespace zenterm
