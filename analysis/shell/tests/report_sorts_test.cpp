/*
 * Checks the sorts behind the report list: by sequence number, by a parallel array of values, by
 * market, group and code, and a partial sort that brings only the top entries forward. Rows carry
 * a tag with their original place, so the tests can tell whether equal keys kept their order and
 * whether values moved with their rows. Several tests sort the result of the call before, so the
 * order of the calls is part of what they check.
 */
#include "analysis/shell/report_sorts.h"

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/core/market_registry.h"
#include "analysis/core/tests/market_fixture.h"

namespace zenterm {
namespace {

// The tag goes into key32, which travels with the row and is not what these sorts order by.
ReportRow Row(int market, int index, int sequence, std::uint32_t tag = 0) {
  ReportRow r{};
  r.stock.Set(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index));
  r.sequence = static_cast<std::uint16_t>(sequence);
  r.key32 = tag;
  return r;
}

std::vector<std::uint32_t> Tags(const std::vector<ReportRow>& rows) {
  std::vector<std::uint32_t> out;
  for (const ReportRow& r : rows) out.push_back(r.key32);
  return out;
}

TEST(ReportSortsTest, ShakerSortsKeepTheOrderOfEqualKeys) {
  // Sequence numbers with ties; the tag tells the original order.
  std::vector<ReportRow> rows = {Row(0, 0, 5, 1), Row(0, 0, 2, 2), Row(0, 0, 5, 3), Row(0, 0, 1, 4), Row(0, 0, 2, 5)};
  // The keys are 5, 2, 5, 1, 2 for tags 1 to 5. Ascending, the two 2s keep tag 2 before 5 and the
  // two 5s tag 1 before 3.
  SortReportRowsByIndex(rows.data(), static_cast<int>(rows.size()), true);
  EXPECT_EQ(Tags(rows), (std::vector<std::uint32_t>{4, 2, 5, 1, 3}));
  SortReportRowsByIndex(rows.data(), static_cast<int>(rows.size()), false);
  // Not the mirror image of the ascending result, which would be 3, 1, 5, 2, 4: equal keys keep
  // their order in this direction too.
  EXPECT_EQ(Tags(rows), (std::vector<std::uint32_t>{1, 3, 2, 5, 4}));

  std::vector<double> values = {3, 1, 3, 2, 1, 3};
  std::vector<ReportRow> byValue;
  for (std::uint32_t i = 0; i < values.size(); ++i) byValue.push_back(Row(0, 0, 0, i));
  // Rows and values are swapped together, so values comes back sorted as well and can be passed to
  // the next call as it is.
  CocktailSortReportRowsByValue(byValue.data(), values.data(), 6, false);
  EXPECT_EQ(Tags(byValue), (std::vector<std::uint32_t>{0, 2, 5, 3, 1, 4}));
  EXPECT_EQ(values, (std::vector<double>{3, 3, 3, 2, 1, 1}));
  CocktailSortReportRowsByValue(byValue.data(), values.data(), 6, true);
  EXPECT_EQ(Tags(byValue), (std::vector<std::uint32_t>{1, 4, 3, 0, 2, 5}));
}

TEST(ReportSortsTest, ShellSortOrdersRowsWithTheirValues) {
  std::vector<double> values;
  std::vector<ReportRow> rows;
  for (std::uint32_t i = 0; i < 37; ++i) {
    // 7919 leaves 7 when divided by 23, so the values run 0, 7, 14, 21, 5 and repeat after 23
    // rows. The last 14 rows therefore tie with the first 14.
    values.push_back(static_cast<double>((i * 7919) % 23));
    rows.push_back(Row(0, 0, 0, i));
  }
  const std::vector<double> original = values;
  ShellSortReportRows(rows.data(), values.data(), 37, true);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  // The tag gives the row's original index, whose value must now stand beside it. Ties may come in
  // either order here.
  for (int i = 0; i < 37; ++i) EXPECT_EQ(values[i], original[rows[i].key32]);   // rows moved with values
  ShellSortReportRows(rows.data(), values.data(), 37, false);
  EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
  // A count of zero has to return without trouble; nothing is compared afterwards.
  ShellSortReportRows(rows.data(), values.data(), 0, true);
}

TEST(ReportSortsTest, TopEntriesComeFirstInOrder) {
  std::vector<STKPTR> stocks;
  std::vector<double> values = {4, 9, 1, 7, 9, 3};
  for (int i = 0; i < 6; ++i) stocks.push_back(STKPTR(0, 0, static_cast<std::uint16_t>(i)));
  std::vector<double> untouched = values;
  // With a top of 0 nothing may move. The flag means largest first when true, the opposite of the
  // ascending flag in the other sorts.
  SortTopStocksByValue(stocks.data(), values.data(), 6, 0, true);
  EXPECT_EQ(values, untouched);
  SortTopStocksByValue(stocks.data(), values.data(), 6, 3, true);
  // Only the first three places are checked, since the order of the rest is not promised.
  EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 3), (std::vector<double>{9, 9, 7}));
  EXPECT_EQ(stocks[0].index, 1);   // the earlier of the equal values stays first
  EXPECT_EQ(stocks[1].index, 4);
  EXPECT_EQ(stocks[2].index, 3);
  // Finds 1 and 3 behind the former top three, so the call before must have kept all six entries
  // and only rearranged them.
  SortTopStocksByValue(stocks.data(), values.data(), 6, 2, false);
  EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 2), (std::vector<double>{1, 3}));
  SortTopStocksByValue(stocks.data(), values.data(), 6, 10, true);   // top beyond the count
  EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
}

// Sorting by name reads market, group and code from the name tables, so the markets have to be
// loaded and numbered first.
class NameSortTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    // Name tables from the server carry their market number.
    for (int m : {1, 3}) {
      TMarketData& store = *Markets().GetMarket(m);
      for (int i = 0; i < store.instrumentCount; ++i) store.nameTable[i].market = static_cast<std::uint8_t>(m);
    }
  }
  std::vector<std::string> Codes(const std::vector<ReportRow>& rows) {
    std::vector<std::string> out;
    for (const ReportRow& r : rows) {
      const NameTableEntry* e = Markets().GetNameEntry(r.stock.Packed());
      // A row whose instrument has no name entry shows as "?", which keeps its place visible in
      // the result.
      out.push_back(e ? e->code : "?");
    }
    return out;
  }
};

TEST_F(NameSortTest, ByMarketGroupAndCode) {
  // CZCE: CF1601 g0, TA1601 g1, SR1601 g2, zz999 g2; SHFE: cu0601 g0, al0601 g1, ru0601 g0.
  std::vector<ReportRow> rows = {Row(3, 3, 0), Row(1, 1, 0), Row(3, 0, 0), Row(1, 2, 0),
                                 Row(3, 2, 0), Row(1, 0, 0), Row(3, 1, 0)};
  SortReportRowsByName(Markets(), rows.data(), static_cast<int>(rows.size()), true);
  EXPECT_EQ(Codes(rows), (std::vector<std::string>{"cu0601", "ru0601", "al0601", "CF1601", "TA1601", "SR1601", "zz999"}));
  SortReportRowsByName(Markets(), rows.data(), static_cast<int>(rows.size()), false);
  EXPECT_EQ(Codes(rows), (std::vector<std::string>{"zz999", "SR1601", "TA1601", "CF1601", "al0601", "ru0601", "cu0601"}));

  // A row without an instrument stops the sort where it is met.
  std::vector<ReportRow> broken = {Row(1, 2, 0), Row(1, 0, 0), Row(1, 999, 0), Row(3, 0, 0), Row(1, 1, 0)};
  SortReportRowsByName(Markets(), broken.data(), static_cast<int>(broken.size()), true);
  EXPECT_EQ(Codes(broken), (std::vector<std::string>{"cu0601", "ru0601", "?", "CF1601", "al0601"}));
}

TEST_F(NameSortTest, EqualInstrumentsKeepTheirBlockOrderInBothDirections) {
  // Many rows over few instruments, each tagged with its place in the block.
  std::vector<ReportRow> rows;
  // A fixed seed with wrapping unsigned arithmetic gives the same rows on every run. 200 rows over
  // 7 instruments guarantee many ties.
  std::uint32_t seed = 7;
  for (int i = 0; i < 200; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int market = (seed >> 16) & 1 ? 3 : 1;
    const int index = int((seed >> 8) % (market == 3 ? 4 : 3));
    rows.push_back(Row(market, index, i, std::uint32_t(i)));
  }
  for (bool ascending : {true, false}) {
    std::vector<ReportRow> sorted = rows;
    SortReportRowsByName(Markets(), sorted.data(), int(sorted.size()), ascending);
    for (std::size_t k = 1; k < sorted.size(); ++k) {
      const NameTableEntry* a = Markets().GetNameEntry(sorted[k - 1].stock.Packed());
      const NameTableEntry* b = Markets().GetNameEntry(sorted[k].stock.Packed());
      ASSERT_TRUE(a && b);
      // The code is copied into a string so that the tuples compare its text and not the address.
      const auto key = [](const NameTableEntry* e) { return std::make_tuple(e->market, e->group, std::string(e->code)); };
      // Neighbours with the same key must have rising tags in both directions. For different keys,
      // the comparison must come out true when ascending and false when descending.
      if (key(a) == key(b))
        EXPECT_LT(sorted[k - 1].key32, sorted[k].key32) << "row " << k;
      else
        EXPECT_EQ(key(a) < key(b), ascending) << "row " << k;
    }
  }
}

}  // namespace
}  // namespace zenterm
