/*
 * Checks which columns of a quote list sort locally, which go to the server, and how an answer
 * becomes a row order. ReportSortModel holds the rows; RefreshSort sorts them itself or sends a
 * request numbered SortRequestId through ISortRequests. The answer is a file of packed records
 * that LoadSortedList turns into keys, and OnSortedListReady first matches the request number.
 * RecordingSorts stands in for the client.
 */
#include "analysis/quotes/quote_sort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/core/tests/market_fixture.h"
#include "analysis/quotes/quote_columns.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Copies the keys of each request, since the list pointer belongs to the caller and need not stay
// valid after the call. With a null list, blockOrCount is a block id and not a length, so no keys
// are read.
class RecordingSorts : public ISortRequests {
 public:
  struct Call {
    std::uint32_t id;
    int column;
    int blockOrCount;
    std::vector<STKMS> list;
    std::uint32_t pane;
    int mode;
  };
  void RequestSortData(std::uint32_t id, int column, int blockOrCount, const STKMS* list, std::uint32_t pane,
                       int mode) override {
    std::vector<STKMS> keys;
    if (list) keys.assign(list, list + blockOrCount);
    calls.push_back({id, column, blockOrCount, keys, pane, mode});
  }
  std::vector<Call> calls;
};

// One record of a sorted-list answer: market, index and up to three values.
std::string Record(int size, int market, int index, float a, float b = 0, float c = 0) {
  // The index goes low byte first into bytes 1 and 2, and the floats start unaligned at byte 3:
  // size 11 is 3 + 2 * 4, size 15 is 3 + 3 * 4, and size 8 carries one value and a spare byte.
  std::string r(static_cast<std::size_t>(size), '\0');
  r[0] = static_cast<char>(market);
  r[1] = static_cast<char>(index & 0xFF);
  r[2] = static_cast<char>(index >> 8);
  std::memcpy(r.data() + 3, &a, 4);
  if (size >= 11) std::memcpy(r.data() + 7, &b, 4);
  if (size >= 15) std::memcpy(r.data() + 11, &c, 4);
  return r;
}

class QuoteSortTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    TMarketData& shfe = *Markets().GetMarket(1);
    // The market's instrument 0 rose 5 %; al0601 (index 1) trades in group 1.
    shfe.quotes[0].previousClose = 20000;
    shfe.quotes[0].last = 21000;
    // The day length and offset belong to group 1. Offset 99 counts as 100 minutes passed, the 100
    // in the expected key of column 13.
    shfe.info.groups[1].dayMinutes = 225;
    shfe.info.groups[1].currentOffset = 99;
  }
  // A block of the given kind; members (market, group, index) at positions 0, 1, ...
  BlockGroupEntry& Block(int kind, const std::vector<BlockItem>& members) {
    // The block points into items, so the fixture owns the vector, and a second call replaces the
    // earlier block. Positions are numbered afresh; the one given in a BlockItem is ignored.
    items = members;
    for (std::size_t i = 0; i < items.size(); ++i) items[i].position = static_cast<std::uint16_t>(i);
    block = BlockGroupEntry{};
    block.id = 77;
    block.kind = static_cast<std::uint8_t>(kind);
    block.itemCount = static_cast<std::uint16_t>(items.size());
    block.items = items.data();
    return block;
  }
  std::string Answer(const std::string& bytes) {
    const std::string path = tmp.path() + "answer.tmp";
    EXPECT_TRUE(plat::WriteFileAtomic(path, bytes));
    return path;
  }
  // Original block positions in present row order: {2, 1, 0} means that the last member now stands
  // first.
  std::vector<int> Sequence() const {
    std::vector<int> out;
    for (const ReportRow& r : model.rows) out.push_back(r.sequence);
    return out;
  }

  std::vector<BlockItem> items;
  BlockGroupEntry block{};
  ReportSortModel model{Markets()};
  RecordingSorts client;
};

// The record size follows the values a column needs: 8 bytes for one, 11 for two, 15 for three.
// Column numbers outside 0 to 39 leave the rows as they are.
TEST_F(QuoteSortTest, EveryColumnSortsItsOwnWay) {
  const struct {
    int column;
    SortAction action;
    int recordSize;
  } cases[] = {{0, SortAction::Position, 8},  {1, SortAction::Name, 8},    {9, SortAction::Name, 8},
               {2, SortAction::Server, 8},    {8, SortAction::Server, 8},  {10, SortAction::Server, 11},
               {11, SortAction::Server, 11},  {12, SortAction::Server, 15}, {13, SortAction::Server, 11},
               {14, SortAction::Server, 11},  {20, SortAction::Server, 11}, {21, SortAction::Server, 11},
               {22, SortAction::Keep, 8},     {23, SortAction::Keep, 8},   {30, SortAction::Keep, 8},
               {31, SortAction::Keep, 8},     {32, SortAction::Keep, 8},   {33, SortAction::Keep, 8},
               {39, SortAction::Server, 8},   {-1, SortAction::Keep, 8},   {40, SortAction::Keep, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(SortActionOf(c.column), c.action) << c.column;
    EXPECT_EQ(SortedRecordSize(c.column), c.recordSize) << c.column;
  }
}

// With A, B and C the values of a record, column 12 is (A - B) / C in percent, (105 - 95) / 100 =
// 10; column 20 is (A - B) / (A + B), 20 / 40 = 50; column 13 is 225 * 500 / 50 / 100 = 22.5. A
// missing key is mostly 0 when descending and 1e15 when ascending. Columns 12 and 20 give 0 for a
// zero divisor even when ascending, and column 13 falls back to 1.0.
TEST_F(QuoteSortTest, KeysOfEveryServerColumn) {
  struct Case {
    int column;
    bool descending;
    std::string record;
    double key;
  };
  const Case cases[] = {
      {10, true, Record(11, 1, 1, 10200, 10000), 2.0},     // (A - B) / divisor 100
      {10, true, "", 0},                                   // missing: after every positive key
      {10, false, "", 1e15},                               // missing, ascending: last
      {11, true, Record(11, 1, 1, 110, 100), 10.0},
      {11, true, Record(11, 1, 1, 110, 0.5f), 0},          // no integer part of B
      {11, false, Record(11, 1, 1, 110, 0.5f), 1e15},
      {12, true, Record(15, 1, 1, 105, 95, 100), 10.0},
      {12, false, Record(15, 1, 1, 105, 95, 0), 0},
      {13, true, Record(11, 1, 1, 500, 0), 1.0},           // no reference volume
      {13, true, Record(11, 1, 1, 500, 50), 225.0 * 500 / 50 / 100},
      {13, false, "", 1.0},
      {14, true, Record(11, 1, 0, 0, 0) + Record(11, 1, 1, 110, 100), 5.0},   // 10 % less the market's 5 %
      {14, true, Record(11, 1, 1, 110, 100), 0},           // the leading record is skipped
      {20, true, Record(11, 1, 1, 30, 10), 50.0},
      {20, false, Record(11, 1, 1, 0, 0), 0},
      {21, true, Record(11, 1, 1, 110, 100), 10.0},
      {4, true, Record(8, 1, 1, 10500), 105.0},
      {4, false, Record(4, 1, 1, 10500), 1e15},            // a cut record is missing
  };
  Block(kBlockUser, {BlockItem{1, 1, 1, 0, {}}});
  for (const Case& c : cases) {
    model.sortColumn = c.column;
    model.descending = c.descending;
    ASSERT_TRUE(model.LoadSortedList(&block, Answer(c.record))) << c.column;
    ASSERT_EQ(model.sortKeys.size(), 1u);
    EXPECT_DOUBLE_EQ(model.sortKeys[0], c.key) << c.column << " " << c.descending;
  }
  // The speed answer also stores the speed in the live quote.
  EXPECT_FLOAT_EQ(Markets().GetMarket(1)->quotes[1].speed, 10.0f);

  // Without a previous close of the market's instrument 0 every strength key is missing.
  Markets().GetMarket(1)->quotes[0].previousClose = 0;
  // Strength is the instrument's gain less that of instrument 0, taken from the live quotes (21000
  // against 20000, 5 percent) and not from the answer's leading record. With a previous close of 0
  // there is no gain to subtract.
  model.sortColumn = kColStrength;
  model.descending = false;
  ASSERT_TRUE(model.LoadSortedList(&block, Answer(Record(11, 1, 0, 0, 0) + Record(11, 1, 1, 110, 100))));
  EXPECT_DOUBLE_EQ(model.sortKeys[0], 1e15);
}

TEST_F(QuoteSortTest, AUserBlockSendsAtMost256KeysAndTheRestSortLast) {
  std::vector<BlockItem> members;
  // The 300 members repeat three instruments, so an answer record can be matched to its row by
  // position, not by instrument.
  for (int i = 0; i < 300; ++i) members.push_back(BlockItem{1, 0, static_cast<std::uint16_t>(i % 3), 0, {}});
  Block(kBlockUser, members);
  model.sortColumn = kColChangePercent;
  model.SortRequestId = 4;
  model.paneId = 12;
  EXPECT_EQ(model.RefreshSort(&block, &client), SortAction::Server);
  ASSERT_EQ(client.calls.size(), 1u);
  const RecordingSorts::Call& call = client.calls[0];
  EXPECT_EQ(call.id, 4u);
  EXPECT_EQ(call.column, kColChangePercent);
  EXPECT_EQ(call.blockOrCount, 256);
  ASSERT_EQ(call.list.size(), 256u);
  EXPECT_EQ(call.list[255], (STKMS{1, static_cast<std::uint16_t>(255 % 3)}));
  EXPECT_EQ(call.pane, 12u);
  EXPECT_EQ(call.mode, 0);

  // The server answers for the 256 it was sent: rising keys 1..256.
  std::string answer;
  // Record i has A = 101 + i over B = 100, a rise of i + 1 percent. The model starts out
  // descending, so row 0 becomes member 255 with key 256.
  for (int i = 0; i < 256; ++i) answer += Record(11, 1, i % 3, 100.0f + static_cast<float>(i + 1), 100);
  ASSERT_TRUE(model.LoadSortedList(&block, Answer(answer)));
  ASSERT_EQ(model.rows.size(), 300u);
  const std::vector<int> order = Sequence();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(order[i], 255 - i);
    EXPECT_NEAR(model.sortKeys[i], 256 - i, 1e-3);
  }
  // The 44 members that were not sent get the missing key 0 and follow; their order among
  // themselves is left open.
  for (int i = 256; i < 300; ++i) {
    EXPECT_GE(order[i], 256);
    EXPECT_EQ(model.sortKeys[i], 0);
  }
}

// A market block is named by its id, 77, and sends no key list. The four refreshes after it must
// add no request: no client, no block, no members, and a column that keeps its order.
TEST_F(QuoteSortTest, MarketBlocksAreAskedByIdAndNothingGoesWithoutClientOrMembers) {
  Block(kBlockMarket, {BlockItem{1, 0, 0, 0, {}}});
  model.sortColumn = 7;
  model.RefreshSort(&block, &client);
  ASSERT_EQ(client.calls.size(), 1u);
  EXPECT_EQ(client.calls[0].blockOrCount, 77);
  EXPECT_TRUE(client.calls[0].list.empty());

  model.RefreshSort(&block, nullptr);
  model.RefreshSort(nullptr, &client);
  Block(kBlockUser, {});
  model.RefreshSort(&block, &client);
  model.sortColumn = 22;   // 换手率% does not sort
  Block(kBlockUser, {BlockItem{1, 0, 0, 0, {}}});
  EXPECT_EQ(model.RefreshSort(&block, &client), SortAction::Keep);
  EXPECT_EQ(client.calls.size(), 1u);
}

// The name sort goes by group and index, not by letters: descending gives cu0601, ru0601, al0601,
// which is group 0 index 0, group 0 index 2, group 1 index 1. In both local sorts descending =
// true is the natural order and false its reverse.
TEST_F(QuoteSortTest, LocalSortsFollowTheDirection) {
  // al0601 (group 1) after cu0601 and ru0601 (group 0).
  Block(kBlockUser, {BlockItem{1, 1, 1, 0, {}}, BlockItem{1, 0, 2, 0, {}}, BlockItem{1, 0, 0, 0, {}}});
  model.LoadRows(&block);
  model.sortColumn = kColName;
  model.RefreshSort(&block, &client);
  EXPECT_EQ(Sequence(), (std::vector<int>{2, 1, 0}));
  model.descending = false;
  model.RefreshSort(&block, &client);
  EXPECT_EQ(Sequence(), (std::vector<int>{0, 1, 2}));

  // Twice on the 序 header: the block order reversed, then back.
  model.sortColumn = kColSequence;
  model.RefreshSort(&block, &client);
  EXPECT_EQ(Sequence(), (std::vector<int>{2, 1, 0}));
  model.descending = true;
  model.RefreshSort(&block, &client);
  EXPECT_EQ(Sequence(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(client.calls.empty());
  EXPECT_EQ(model.FindRow(STKPTR(1, 0, 2)), 1);
  EXPECT_EQ(model.FindRow(STKPTR(2, 0, 2)), -1);
}

// Each quote finds its row: the first of an instrument listed twice, and the right one after
// the rows were sorted or erased from.
TEST_F(QuoteSortTest, FindRowFollowsTheRowsThroughSortsErasesAndAppends) {
  // ru0601 is listed at positions 1 and 3. Reversed, the rows read ru, cu, ru, al; erasing row 0
  // leaves cu, ru, al, and erasing row 1 then leaves cu, al, so ru0601 must give -1.
  Block(kBlockUser, {BlockItem{1, 1, 1, 0, {}}, BlockItem{1, 0, 2, 0, {}}, BlockItem{1, 0, 0, 0, {}},
                     BlockItem{1, 0, 2, 0, {}}});
  model.LoadRows(&block);
  const auto expect = [&](const char* when, std::initializer_list<std::pair<STKPTR, int>> cases) {
    for (const auto& [stock, row] : cases) EXPECT_EQ(model.FindRow(stock), row) << when << ", index " << stock.index;
  };
  expect("loaded", {{STKPTR(1, 1, 1), 0}, {STKPTR(1, 0, 2), 1}, {STKPTR(1, 0, 0), 2}, {STKPTR(2, 0, 2), -1}});
  model.sortColumn = kColSequence;
  model.descending = false;
  model.RefreshSort(&block, &client);
  ASSERT_EQ(Sequence(), (std::vector<int>{3, 2, 1, 0}));
  expect("reversed", {{STKPTR(1, 1, 1), 3}, {STKPTR(1, 0, 2), 0}, {STKPTR(1, 0, 0), 1}});
  // The row is erased directly, with no call to tell the model, so FindRow may not rely on places
  // it noted earlier.
  model.rows.erase(model.rows.begin());
  expect("first row erased", {{STKPTR(1, 1, 1), 2}, {STKPTR(1, 0, 2), 1}, {STKPTR(1, 0, 0), 0}});
  model.rows.erase(model.rows.begin() + 1);
  expect("the middle row erased", {{STKPTR(1, 1, 1), 1}, {STKPTR(1, 0, 2), -1}, {STKPTR(1, 0, 0), 0}});
  Block(kBlockUser, {BlockItem{1, 0, 0, 0, {}}});
  model.LoadRows(&block);
  expect("another block", {{STKPTR(1, 0, 0), 0}, {STKPTR(1, 1, 1), -1}, {STKPTR(2, 0, 2), -1}});
}

// The caller raises SortRequestId for each new request. An answer with an older number is stale
// and leaves the order alone, yet its file is deleted all the same.
TEST_F(QuoteSortTest, OnlyTheAnswerOfTheCurrentRequestIsRead) {
  Block(kBlockUser, {BlockItem{1, 0, 0, 0, {}}, BlockItem{1, 1, 1, 0, {}}});
  model.LoadRows(&block);
  model.sortColumn = 4;
  model.SortRequestId = 1;
  model.RefreshSort(&block, &client);
  ++model.SortRequestId;   // a second request before the first answer
  model.RefreshSort(&block, &client);
  ASSERT_EQ(client.calls.size(), 2u);
  EXPECT_EQ(client.calls[1].id, 2u);

  const std::string answer = Record(8, 1, 0, 100) + Record(8, 1, 1, 300);
  const std::string first = ReportSortModel::AnswerFile(31001);
  ASSERT_TRUE(plat::WriteFileAtomic(first, answer));
  EXPECT_EQ(model.OnSortedListReady(&block, 31001, 1), ReportSortModel::Answer::Stale);
  EXPECT_FALSE(plat::FileExists(first));
  EXPECT_EQ(Sequence(), (std::vector<int>{0, 1}));

  const std::string second = ReportSortModel::AnswerFile(31002);
  ASSERT_TRUE(plat::WriteFileAtomic(second, answer));
  EXPECT_EQ(model.OnSortedListReady(&block, 31002, 2), ReportSortModel::Answer::Sorted);
  EXPECT_FALSE(plat::FileExists(second));
  EXPECT_EQ(Sequence(), (std::vector<int>{1, 0}));

  // A file that is not there is left to whoever can read it; an empty block deletes it.
  EXPECT_EQ(model.OnSortedListReady(&block, 31003, 2), ReportSortModel::Answer::Unreadable);
  ASSERT_TRUE(plat::WriteFileAtomic(second, answer));
  Block(kBlockUser, {});
  EXPECT_EQ(model.OnSortedListReady(&block, 31002, 2), ReportSortModel::Answer::NoRows);
  EXPECT_FALSE(plat::FileExists(second));
}

// Six rows from row 10 are visible, 10 to 15. Odd rows are in group 1, which the filter refuses,
// so 10, 12 and 14 remain. Id 0 and mode 1 set the request apart from a sort, which goes out with
// mode 0.
TEST_F(QuoteSortTest, SpeedRequestsTakeTheVisibleRowsTheAccountMaySee) {
  std::vector<ReportRow> rows(300);
  for (int i = 0; i < 300; ++i) rows[i].stock.Set(1, static_cast<std::uint8_t>(i % 2), static_cast<std::uint16_t>(i));
  const auto groupZero = [](int, int group) { return group == 0; };
  EXPECT_TRUE(RequestSpeeds(rows, 10, 6, groupZero, &client, 5));
  ASSERT_EQ(client.calls.size(), 1u);
  EXPECT_EQ(client.calls[0].id, 0u);
  EXPECT_EQ(client.calls[0].column, kColSpeed);
  EXPECT_EQ(client.calls[0].mode, 1);
  EXPECT_EQ(client.calls[0].pane, 5u);
  EXPECT_EQ(client.calls[0].list, (std::vector<STKMS>{{1, 10}, {1, 12}, {1, 14}}));

  // A null filter admits the rows of both groups. 400 are said to be visible and 300 exist, but
  // one request takes 256.
  EXPECT_TRUE(RequestSpeeds(rows, 0, 400, nullptr, &client, 5));
  EXPECT_EQ(client.calls[1].blockOrCount, 256);
  // Row 11 is in group 1, so nothing is left to ask for and no request goes out.
  EXPECT_FALSE(RequestSpeeds(rows, 11, 1, groupZero, &client, 5));
  EXPECT_FALSE(RequestSpeeds(rows, 0, 5, nullptr, nullptr, 5));
  EXPECT_EQ(client.calls.size(), 2u);
}

// Rows count from 1. A third of the page goes above the selected row: 50 - 21 / 3 = 43. Row 3
// would give -4 and is raised to 1; row 98 would give 91 and is lowered to 100 - 21 + 1 = 80. A
// saved top row of 35 shows 35 to 55 and is kept, while 20 ends at 40. 44 would still show row 50,
// but it lies past 43 and is replaced too.
TEST(PlaceAfterSortTest, SelectedRowNearTheTopThird) {
  const struct {
    int found, rows, visible, saved;
    GridPlace place;
  } cases[] = {
      {0, 100, 20, 0, {1, 1}},     // not in the list
      {5, 10, 20, 0, {5, 1}},      // every row fits
      {50, 100, 21, 0, {50, 43}},  // a third of the page above it
      {3, 100, 21, 0, {3, 1}},
      {98, 100, 21, 0, {98, 80}},  // the last page stays full
      {50, 100, 21, 35, {50, 35}}, // a saved top row that still shows it
      {50, 100, 21, 20, {50, 43}}, // one too far up
      {50, 100, 21, 44, {50, 43}}, // one too far down
  };
  for (const auto& c : cases) {
    const GridPlace p = PlaceAfterSort(c.found, c.rows, c.visible, c.saved);
    EXPECT_EQ(p.row, c.place.row) << c.found;
    EXPECT_EQ(p.topRow, c.place.topRow) << c.found << " " << c.saved;
  }
}

}  // namespace
}  // namespace zenterm
