/*
 * Checks the rules for choosing sub-chart indicators, building their menu captions and changing
 * the number of panes, and then the cells of the bar table. Each function is called with plain
 * values and its result compared, so no chart is needed. The stepping cases share one constant
 * library list, whose order decides what comes before and after a name. The table cases share one
 * bar, read once as a futures contract and once as a stock.
 */
#include "analysis/charts/kline_indexes.h"

#include <gtest/gtest.h>

#include "analysis/charts/kline_info_grid.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The number decides whether stepping stops at an entry: 0 and 3 take part, 1 and 2 are passed
// over. The walk is therefore VOL, MACD, KDJ, RSI, and back to VOL.
const std::vector<LibraryIndexRef> kLibrary = {
    {"K", 2}, {"MA", 1}, {"VOL", 0}, {"MACD", 0}, {"BOLL", 1}, {"KDJ", 0}, {"SAR", 2}, {"RSI", 3},
};

TEST(KLineIndexes, StepThroughSubChartIndicators) {
  struct Case {
    const char* reference;
    const char* prev;
    const char* next;
  };
  const Case cases[] = {
      {"VOL", "RSI", "MACD"},    // the first: previous wraps to the last
      {"macd", "VOL", "KDJ"},    // names compare without case
      {"RSI", "KDJ", "VOL"},     // the last: next starts again
      {"MA", "RSI", ""},         // not a sub-chart indicator: next finds nothing
      {"NONE", "RSI", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrevSubIndexName(kLibrary, c.reference), c.prev) << c.reference;
    EXPECT_EQ(NextSubIndexName(kLibrary, c.reference), c.next) << c.reference;
  }
  // A lone indicator has no other to step to, so the result is empty rather than its own name.
  EXPECT_EQ(NextSubIndexName({{"VOL", 0}}, "VOL"), "");
  EXPECT_EQ(PrevSubIndexName({}, "VOL"), "");
}

TEST(KLineIndexes, MenuCaptionsGiveBackTheName) {
  const std::string caption = IndexMenuCaption("KDJ", plat::Utf8ToGbk("随机指标"));
  EXPECT_EQ(caption.substr(0, 16), "KDJ             ");
  EXPECT_EQ(plat::GbkToUtf8(caption.substr(16)), "随机指标");
  EXPECT_EQ(IndexNameOfCaption(caption), "KDJ");
  const std::string longName = "ABCDEFGHIJKLMNO";   // 15 bytes, the longest name
  EXPECT_EQ(IndexNameOfCaption(IndexMenuCaption(longName, "x")), longName);
  const std::string description(200, 'd');
  // The name takes 16 bytes with its padding and the description is cut to 95, which makes 111.
  EXPECT_EQ(IndexMenuCaption("MA", description).size(), 111u);
  // A cut never splits a double-byte character.
  const std::string wide = plat::Utf8ToGbk(std::string(60, ' ') + "中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文");
  // After the 60 spaces, 35 of the 95 bytes remain. That is an odd number, so a plain byte cut
  // would halve the eighteenth character.
  const std::string cut = IndexMenuCaption("MA", wide);
  EXPECT_LE(cut.size(), 111u);
  EXPECT_EQ(plat::GbkPrefixLength(cut, cut.size()), cut.size());
}

TEST(KLineIndexes, PaneCountChanges) {
  // The arguments are the old count, the new count and the selected pane. Pane 3 disappears with
  // the cut to two, so the selection falls back to the last remaining pane, 1.
  PaneCountChange c = ChangePaneCount(4, 2, 3);
  EXPECT_EQ(c.removed, (std::vector<int>{2, 3}));
  EXPECT_TRUE(c.added.empty());
  EXPECT_EQ(c.selected, 1);
  c = ChangePaneCount(1, 3, 0);
  EXPECT_EQ(c.added, (std::vector<int>{1, 2}));
  // Growing moves the selection to the last pane added.
  EXPECT_EQ(c.selected, 2);
  c = ChangePaneCount(4, 3, 1);
  EXPECT_EQ(c.selected, 1);
  c = ChangePaneCount(2, 1, 1);
  EXPECT_EQ(c.selected, 0);
}

TEST(KLineInfoGrid, HeadersTextsAndColours) {
  EXPECT_STREQ(InfoGridHeader(0, 1), "时间");
  EXPECT_STREQ(InfoGridHeader(6, 1), "成交额");
  EXPECT_STREQ(InfoGridHeader(6, 2), "持仓量");
  const InfoGridInstrument futures{10, 1, 1, 2};
  const BarRecord bar{MakePackedTime(2010, 1, 8), 35250, 35100, 35300, 35000, 1200, 45678, 0};
  struct Case {
    int column;
    int cycle;
    const char* text;
  };
  const Case cases[] = {
      {0, 8, "2010-01-08"},         // the year in full
      {0, 4, "01-08 00:00"},
      {1, 8, "3510.0  "},
      {4, 8, "3525.0  "},
      {5, 8, "    1200"},
      {6, 8, "   45678"},           // open interest as stored
  };
  for (const Case& c : cases) EXPECT_EQ(InfoGridCellText(c.column, bar, futures, bar.time, c.cycle), c.text) << c.column;
  const InfoGridInstrument stock{100, 2, 100, 1};
  // The stock counts volume in hundreds, 1200 / 100 = 12, and shows the amount in ten thousands,
  // 45678 / 10000 = 4.57.
  EXPECT_EQ(InfoGridCellText(5, bar, stock, bar.time, 8), "      12");
  EXPECT_EQ(InfoGridCellText(6, bar, stock, bar.time, 8), "    4.57");
  EXPECT_EQ(InfoGridAlignment(0), 0);
  EXPECT_EQ(InfoGridAlignment(3), 2);

  EXPECT_EQ(InfoGridTextColor(1, 1, bar, nullptr), 19);   // the first bar: unchanged
  const BarRecord before{0, 35200, 0, 0, 0, 0, 0, 0};
  // Prices are coloured against the previous bar's close of 35200: the close 35250 is above it and
  // gets 18, the low 35000 is below it and gets 20.
  EXPECT_EQ(InfoGridTextColor(4, 2, bar, &before), 18);
  EXPECT_EQ(InfoGridTextColor(3, 2, bar, &before), 20);
  EXPECT_EQ(InfoGridTextColor(5, 2, bar, &before), 30);
  // Row 0 is the header and has its own colour, although this bar's high is above the previous
  // close.
  EXPECT_EQ(InfoGridTextColor(2, 0, bar, &before), 21);
  // The second argument is the selected row. It and the header have their own backgrounds, and the
  // other rows alternate between two.
  EXPECT_EQ(InfoGridBackground(4, 4), 63);
  EXPECT_EQ(InfoGridBackground(0, 4), 33);
  EXPECT_EQ(InfoGridBackground(2, 4), 62);
  EXPECT_EQ(InfoGridBackground(3, 4), 16);
}

}  // namespace
}  // namespace zenterm
