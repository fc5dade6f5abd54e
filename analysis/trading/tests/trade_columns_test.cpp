// Column widths of the trading lists: the two sets of defaults, the account's file and its rewrite.
#include "analysis/trading/trade_columns.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// Column 6 of Positions is expected at flat index 38, although the 11 order and 8 trade columns
// before it would put it at 25 if packed. The lists therefore have spare entries between them, and
// callers must go through TradeColumnIndex instead of adding up column counts.
TEST(TradeColumns, ListsKeepTheirKeysInColumnOrder) {
  struct Case {
    TradeList list;
    const char* section;
    std::size_t columns;
    const char* first;
    const char* last;
  } cases[] = {{TradeList::Orders, "order", 11, "ot", "on"},
               {TradeList::Trades, "trade", 8, "tt", "on"},
               {TradeList::Positions, "position", 11, "cc", "sh"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(TradeColumnSection(c.list), c.section);
    const auto columns = TradeColumns(c.list);
    // ASSERT rather than EXPECT, because front() and back() below are undefined on an empty range.
    ASSERT_EQ(columns.size(), c.columns) << c.section;
    EXPECT_STREQ(columns.front().key, c.first);
    EXPECT_STREQ(columns.back().key, c.last);
  }
  EXPECT_EQ(TradeColumnIndex(TradeList::Positions, 6), 38);
}

// none.ini is never written, so both loaders return pure defaults. Among the cases below only
// order columns 5 and 6 differ: 42 at login, 46 on restore.
TEST(TradeColumns, DefaultsDifferBetweenLoginAndRestore) {
  plat::testing::TempDir dir;
  const TradeColumnWidths login = LoadTradeColumnWidths(dir / "none.ini");
  const TradeColumnWidths restore = LoadDefaultTradeColumnWidths(dir / "none.ini");
  struct Case {
    TradeList list;
    int column, login, restore;
  } cases[] = {
      {TradeList::Orders, 0, 78, 78},   {TradeList::Orders, 5, 42, 46},     {TradeList::Orders, 6, 42, 46},
      {TradeList::Orders, 8, 200, 200}, {TradeList::Trades, 7, 108, 108},   {TradeList::Positions, 6, 0, 0},
      {TradeList::Positions, 7, 116, 116}, {TradeList::Positions, 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TradeColumns(c.list)[c.column].key);
    EXPECT_EQ(login[TradeColumnIndex(c.list, c.column)], c.login);
    EXPECT_EQ(restore[TradeColumnIndex(c.list, c.column)], c.restore);
  }
  // Entries past a list's columns stay 0.
  EXPECT_EQ(login[TradeColumnIndex(TradeList::Trades, 8)], 0);
}

// Each key falls back by itself: ov comes from the file as 55, its neighbour keeps the restore
// default of 46, and p2=80 overrides a default of 0, which would hide the column.
TEST(TradeColumns, RestoreTakesTheProgramWideFileAndFallsBackPerKey) {
  plat::testing::TempDir dir;
  dir.Write("cfg/Tradecol.ini", "[order]\r\nov=55\r\n[position]\r\np2=80\r\n");
  const TradeColumnWidths w = LoadDefaultTradeColumnWidths(dir / "cfg/Tradecol.ini");
  EXPECT_EQ(w[TradeColumnIndex(TradeList::Orders, 5)], 55);
  EXPECT_EQ(w[TradeColumnIndex(TradeList::Orders, 6)], 46);  // not in the file
  EXPECT_EQ(w[TradeColumnIndex(TradeList::Positions, 6)], 80);
}

TEST(TradeColumns, SavedWidthsComeBackAfterTheNextLogin) {
  plat::testing::TempDir dir;
  const std::string path = dir / "8001/Tradecol.ini";
  dir.Write("8001/Tradecol.ini", "[position]\r\nhp=-7\r\n");
  TradeColumnWidths w = LoadTradeColumnWidths(path);
  EXPECT_EQ(w[TradeColumnIndex(TradeList::Positions, 3)], 0);  // a negative width hides the column
  w[TradeColumnIndex(TradeList::Positions, 6)] = 76;         // "持仓均价" shown
  w[TradeColumnIndex(TradeList::Orders, 8)] = 0;             // "备注" hidden
  ASSERT_TRUE(SaveTradeColumnWidths(path, w));
  EXPECT_EQ(plat::IniGetString(path, "position", "p2", ""), "76");
  // The file held only hp, so this 78 is a login default that the load filled in and the save
  // wrote out.
  EXPECT_EQ(plat::IniGetString(path, "trade", "tt", ""), "78");  // every key is written
  EXPECT_EQ(LoadTradeColumnWidths(path), w);
  EXPECT_FALSE(SaveTradeColumnWidths("", w));
}

}  // namespace
}  // namespace zenterm
