/*
 * Checks how the column layouts of quote lists are loaded, saved, chosen, titled and measured. A
 * ColumnTableSet reads its tables from the TableDef sections of SETTING.INI and SaveTableDefs
 * writes them back; ChooseColumnTable picks a table by block and market. The tests write INI
 * values directly and compare fixed arrays in which -1 marks an unset slot. Sections are numbered
 * from 1 and tables from 0, so TableDef3 is Table(2).
 */
#include "analysis/quotes/quote_columns.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

class QuoteColumnsTest : public testing::DataRootFixture {
 protected:
  std::string Setting() const { return UserFile(UserSettings(), "SETTING.INI"); }
  void Write(int table, const char* key, const std::string& value) {
    plat::IniWriteString(Setting(), "TableDef" + std::to_string(table), key, value);
  }
  std::string Read(int table, const char* key) {
    return plat::IniGetString(Setting(), "TableDef" + std::to_string(table), key, "<none>");
  }
  static std::vector<int> Ids(const ColumnTable& t, int n) { return {t.ids, t.ids + n}; }
  static std::vector<int> Widths(const ColumnTable& t, int n) { return {t.widths, t.widths + n}; }

  MVCDATA_12 pane{Context().Settings()};
};

// The arrays have 64 slots: slot 16 is the first one after the defaults and slot 63 the last, and
// both read -1.
TEST_F(QuoteColumnsTest, WithoutTableDefsEveryTableHasTheSixteenDefaultColumns) {
  ColumnTableSet set{Context().Settings()};
  set.LoadTableDefs(pane);
  const std::vector<std::string> titles = {"序",   "代码", "名称", "开盘",  "最新",  "涨跌", "幅度%",     "成交量",
                                           "现手", "成交金额", "最高", "最低", "振幅%", "量比", "快速涨跌%", "昨收"};
  for (int i = 0; i < kColumnTables; ++i) {
    const ColumnTable& t = set.Table(i);
    ASSERT_EQ(t.count, 16) << i;
    EXPECT_EQ(t.fixedColumns, 0);
    EXPECT_EQ(t.sortColumn, 0);
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(QuoteColumnTitle(t.ids[k]), titles[k]) << k;
      EXPECT_EQ(t.widths[k], 8);
    }
    EXPECT_EQ(t.ids[16], -1);
    EXPECT_EQ(t.widths[63], -1);
  }
}

TEST_F(QuoteColumnsTest, StoredTablesAreReadWithinTheirBounds) {
  // A count of 80 is cut to 64, but the count does not say how many slots are filled: three ids
  // were stored, so slot 3 is -1. No ColWidth was stored, so the widths keep their 16 defaults of
  // 8.
  Write(1, "Count", "80");
  Write(1, "Id", "5,6,7");
  Write(2, "Count", "4");
  Write(2, "FixedCol", "2");
  Write(2, "Id", "3,x,5,6");   // the list ends at the first item that is no number
  // An empty item ends the list just as a word does, so 12 is not read and the widths become 10,
  // -1, -1, -1.
  Write(2, "ColWidth", "10,,12");
  Write(3, "Count", "2");
  Write(3, "FixedCol", "9");   // never more fixed columns than columns
  Write(4, "Count", "0");      // follows the pane data of the first list
  pane.columnCount = 3;
  pane.columns[0] = 9;
  pane.columns[1] = 1;
  pane.columns[2] = 11;
  pane.fixedColumns = 1;

  ColumnTableSet set{Context().Settings()};
  set.LoadTableDefs(pane);
  EXPECT_EQ(set.Table(0).count, 64);
  EXPECT_EQ(Ids(set.Table(0), 4), (std::vector<int>{5, 6, 7, -1}));
  EXPECT_EQ(set.Table(0).widths[15], 8);
  EXPECT_EQ(set.Table(0).widths[16], -1);

  EXPECT_EQ(set.Table(1).count, 4);
  EXPECT_EQ(set.Table(1).fixedColumns, 2);
  EXPECT_EQ(Ids(set.Table(1), 4), (std::vector<int>{3, -1, -1, -1}));
  EXPECT_EQ(Widths(set.Table(1), 4), (std::vector<int>{10, -1, -1, -1}));
  EXPECT_EQ(set.Table(2).fixedColumns, 2);

  EXPECT_EQ(set.Table(3).count, 3);
  EXPECT_EQ(Ids(set.Table(3), 4), (std::vector<int>{9, 1, 11, -1}));
  EXPECT_EQ(Widths(set.Table(3), 4), (std::vector<int>{8, 8, 8, -1}));
  EXPECT_EQ(set.Table(3).fixedColumns, 1);

  // Later lists share what the first one loaded, changes included.
  set.Table(4).count = 2;
  // The file now says 7, yet the second load does not take it: Table(4) keeps the 2 set in memory.
  Write(5, "Count", "7");
  set.LoadTableDefs(pane);
  EXPECT_EQ(set.Table(4).count, 2);
}

TEST_F(QuoteColumnsTest, TablesSurviveASaveAndAReload) {
  // A set that has loaded nothing must not save, or it would overwrite stored layouts with tables
  // it did not read.
  ColumnTableSet never{Context().Settings()};
  never.SaveTableDefs();
  EXPECT_EQ(Read(1, "Count"), "<none>");

  ColumnTableSet set{Context().Settings()};
  set.LoadTableDefs(pane);
  ColumnTable& wide = set.Table(6);
  // 62 columns come close to the 64 slots and make long lists that must come back whole: the last
  // width is 4 + 61 = 65.
  wide.count = 62;
  for (int k = 0; k < 62; ++k) {
    wide.ids[k] = k % 40;
    wide.widths[k] = 4 + k;
  }
  wide.fixedColumns = 3;
  ColumnTable& narrow = set.Table(2);
  // Lowering the count is enough to drop columns: the save writes the first 3 of the 16 defaults,
  // ids 0, 9 and 1.
  narrow.count = 3;
  set.SaveTableDefs();
  EXPECT_EQ(Read(3, "Id"), "0,9,1");
  EXPECT_EQ(Read(3, "ColWidth"), "8,8,8");
  EXPECT_EQ(Read(7, "FixedCol"), "3");

  ColumnTableSet again{Context().Settings()};
  again.LoadTableDefs(pane);
  EXPECT_EQ(again.Table(6).count, 62);
  EXPECT_EQ(again.Table(6).ids[61], 61 % 40);
  EXPECT_EQ(again.Table(6).widths[61], 65);
  EXPECT_EQ(again.Table(6).ids[62], -1);
  EXPECT_EQ(again.Table(6).fixedColumns, 3);
  EXPECT_EQ(again.Table(2).count, 3);
}

// A market or group block goes by the type of its market, which the loop rewrites in place on
// market 0. User and preset blocks take table 6 and titles that join both readings. A null block
// also gets table 6, but the plain amount title.
TEST_F(QuoteColumnsTest, TheBlockChoosesTableAndTitles) {
  StartWithMarkets();
  BlockGroupEntry block{};
  block.market = 0;
  struct Case {
    int kind;
    int marketType;
    int table;
    const char* previousClose;
    const char* amount;
  };
  const Case cases[] = {
      {kBlockMarket, 1, 1, "昨收", "成交金额"}, {kBlockMarket, 2, 0, "昨结算", "持仓量"},
      {kBlockGroup, 3, 2, "昨收", "成交金额"},  {kBlockGroup, 4, 3, "昨收", "成交金额"},
      {kBlockMarket, 6, 4, "昨收", "成交金额"}, {kBlockMarket, 7, 5, "昨收", "持仓量"},
      {kBlockMarket, 5, 6, "昨收", "成交金额"}, {kBlockUser, 1, 6, "昨收/昨结", "额/仓"},
      {kBlockPreset, 1, 6, "昨收/昨结", "额/仓"},
      // A user block mixes markets, whatever its market field says.
      {kBlockUser, 2, 6, "昨收/昨结", "额/仓"},
  };
  for (const Case& c : cases) {
    block.kind = static_cast<std::uint8_t>(c.kind);
    Markets().GetMarket(0)->info.marketType = static_cast<std::uint8_t>(c.marketType);
    EXPECT_EQ(ChooseColumnTable(Markets(), &block), c.table) << c.kind << " " << c.marketType;
    EXPECT_EQ(ReportColumnTitle(Markets(), kColPreviousClose, &block), c.previousClose) << c.kind << " " << c.marketType;
    EXPECT_EQ(ReportColumnTitle(Markets(), kColAmount, &block), c.amount);
    EXPECT_EQ(ReportColumnTitle(Markets(), 3, &block), "开盘");
  }
  EXPECT_EQ(ChooseColumnTable(Markets(), nullptr), 6);
  EXPECT_EQ(ReportColumnTitle(Markets(), kColAmount, nullptr), "成交金额");
  EXPECT_EQ(ReportColumnTitle(Markets(), -1, nullptr), "");
  EXPECT_EQ(QuoteColumnLongTitle(8), "金额/持仓");
  EXPECT_EQ(QuoteColumnLongTitle(40), "");
}

// A column takes the larger of title and contents, plus 6 pixels. A title counts as (GBK bytes +
// 3) / 2 characters of 12 pixels, in integer division: 昨收/昨结 has 9 bytes, so 6 characters and 72 +
// 6 = 78, against 8 digits of 7 pixels, 56 + 6 = 62. The third argument is the table number, which
// selects the title: 6 gives the joined ones, 1 the plain ones.
TEST_F(QuoteColumnsTest, ColumnWidthsRowHeightAndMoves) {
  const ColumnFontMetrics m{12, 14, 7, 13, 11, 16};
  ColumnTable t;
  t.count = 5;
  const int ids[] = {1, 2, 8, 31, -1};
  const int widths[] = {8, 8, 2, 8, -1};
  for (int k = 0; k < 5; ++k) {
    t.ids[k] = ids[k];
    t.widths[k] = widths[k];
  }
  EXPECT_EQ(ColumnPixelWidth(t, 0, 6, m), 4 * 11 + 6);        // 名称 in double-byte characters
  ColumnFontMetrics wideDigits = m;
  // Eight digits of 6 pixels make 48, which now exceeds 4 double-byte characters of 11, or 44.
  wideDigits.nameDigitWidth = 6;
  EXPECT_EQ(ColumnPixelWidth(t, 0, 6, wideDigits), 8 * 6 + 6) << "沪铜2702: digits wider than half a character";
  EXPECT_EQ(ColumnPixelWidth(t, 1, 1, m), 8 * 7 + 6);         // "昨收" is narrower than 8 digits
  EXPECT_EQ(ColumnPixelWidth(t, 1, 6, m), (9 + 3) / 2 * 12 + 6);   // "昨收/昨结" is wider
  EXPECT_EQ(ColumnPixelWidth(t, 2, 6, m), (5 + 3) / 2 * 12 + 6);   // "额/仓" outgrows 2 digits
  EXPECT_EQ(ColumnPixelWidth(t, 2, 1, m), (8 + 3) / 2 * 12 + 6);   // "成交金额"
  EXPECT_EQ(ColumnPixelWidth(t, 4, 6, m), 1 * 12 + 6);        // an unset slot: the empty title alone
  EXPECT_EQ(DefaultRowHeight(m), 16 + 6);

  // The column ends at the target index, those between shift by one, and widths travel with their
  // ids. The reverse move restores the order.
  t.MoveColumn(0, 3);
  EXPECT_EQ(Ids(t, 5), (std::vector<int>{2, 8, 31, 1, -1}));
  EXPECT_EQ(Widths(t, 5), (std::vector<int>{8, 2, 8, 8, -1}));
  t.MoveColumn(3, 0);
  EXPECT_EQ(Ids(t, 5), (std::vector<int>{1, 2, 8, 31, -1}));

  VIEW_ATTR_12 attr(Context().Settings());
  t.fixedColumns = 1;
  ApplyColumnTableTo(t, attr);
  EXPECT_EQ(attr.columnCount, 5u);
  EXPECT_EQ(attr.columns[3], 31);
  EXPECT_EQ(attr.fixedColumns, 1);
  MoveAttrColumn(attr, 3, 1);
  EXPECT_EQ((std::vector<int>{attr.columns[0], attr.columns[1], attr.columns[2], attr.columns[3]}),
            (std::vector<int>{1, 31, 2, 8}));
}

}  // namespace
}  // namespace zenterm
