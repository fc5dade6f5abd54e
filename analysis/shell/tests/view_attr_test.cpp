/*
 * Checks the defaults a new view or pane starts with, and the reference counting of row lists. The
 * fixture writes block names to SETTING.INI and display options to the user's defui.ini; the
 * record constructors, InitViewAttr and FillPaneDataDefaults then turn them into tabs, columns,
 * indicators and a first instrument. Settings must therefore be written before the record is
 * built. The row list tests stand apart and need no fixture.
 */
#include "analysis/shell/view_attr.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/blocks.h"
#include "shell_fixture.h"
#include "analysis/shell/row_list.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

class ViewAttrTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    // One empty block, one with two members and one with a space in its name, each for a lookup
    // case below.
    std::string user = "[空板块]\r\n[大连商品]\r\nI1=SHFE al0601\r\nI2=SHFE cu0601\r\n[LME 铜]\r\nI1=CZCE TA1601\r\n";
    // Adds B01 to B61, one block more than the sixty tabs a quote list takes.
    for (int i = 1; i <= 61; ++i) user += "[B" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "]\r\n";
    blocks = std::make_unique<testing::ShellBlocks>(shell, user);
    // Answers with an indicator's placement: 2 for the main graph, 1 for an overlay, 0 for a sub
    // graph, -1 for an unknown name.
    shell.indexKinds.Register([this](std::string_view name) {
      auto it = indicators.find(std::string(name));
      return it == indicators.end() ? -1 : it->second;
    });
  }
  void TearDown() override {
    // The registered function captures this fixture and reads its map, so it is withdrawn while
    // both still exist.
    shell.indexKinds.Register(nullptr);
    blocks.reset();
    DataRootFixture::TearDown();
  }
  void SysBlocks(const std::string& utf8) { plat::IniWriteString(Cfg("SETTING.INI"), "PARAMETER", "SysBlocks", utf8); }
  void Ui(const char* key, const std::string& value) { plat::IniWriteString(UserFile(Context().Settings(), "defui.ini"), "UI", key, value); }
  int Id(const char* name) { return blocks->Id(name); }
  static std::string Name(const char (&field)[16]) { return plat::FieldToString(field, 16); }

  ShellContext shell{Context()};
  std::unique_ptr<testing::ShellBlocks> blocks;
  std::map<std::string, int> indicators{{"K", 2},   {"BAR", 2}, {"MA", 1},  {"EMA", 1},  {"BOLL", 1},
                                        {"VOL", 0}, {"MACD", 0}, {"KDJ", 0}, {"RSI", 0}, {"WR", 0},
                                        {"CCI", 0}, {"ABCDEFGHIJKLMNO", 0}};
};

TEST_F(ViewAttrTest, TheFirstSysBlockWithMembersGivesTheInstrument) {
  SysBlocks("空板块 大连商品 LME 铜");
  VIEW_ATTR_12 a;
  // The first name is a real block but has no members, so the search goes on to the second.
  EXPECT_EQ(InitViewAttr(shell, kViewTrend, &a), 1);
  EXPECT_EQ(a.kind, kViewTrend);
  EXPECT_EQ(a.stock.market, 1);
  EXPECT_EQ(a.stock.index, 1);   // al0601, the block's first member
  EXPECT_EQ(a.currentBlock, static_cast<std::uint32_t>(Id("大连商品")));
  EXPECT_EQ(a.tabCount, 0u);

  // Short and long words are never looked up; a word not found is tried with the next one.
  SysBlocks("AB 大连商品大连商品X LME 铜");
  // "LME" alone names no block; joined with the next word it does, which is how a name containing
  // a space is found.
  EXPECT_EQ(InitViewAttr(shell, kViewNews, &a), 1);
  EXPECT_EQ(a.stock.market, 3);
  EXPECT_EQ(a.currentBlock, static_cast<std::uint32_t>(Id("LME 铜")));

  // An unknown kind returns 0 but is still stored. The record is reused, so market 3 is also what
  // the call before left in it.
  EXPECT_EQ(InitViewAttr(shell, 1234, &a), 0);
  EXPECT_EQ(a.kind, 1234);
  EXPECT_EQ(a.stock.market, 3);
}

TEST_F(ViewAttrTest, QuoteListTabsAreEveryBlockFoundUpToSixty) {
  struct Case {
    std::string sysBlocks;
    std::vector<std::string> tabs;
  };
  // In the second case the unknown word is joined with the two names after it, and they are lost
  // with it; the search starts afresh at "LME".
  const Case cases[] = {
      {"AB LME 铜 空板块 大连商品", {"LME 铜", "空板块", "大连商品"}},
      // An unknown word swallows the following names until the candidate is too long.
      {"未知的 空板块 大连商品 LME 铜", {"LME 铜"}},
      {"XYZ", {}},
  };
  for (const Case& c : cases) {
    SysBlocks(c.sysBlocks);
    VIEW_ATTR_12 a;
    ASSERT_EQ(InitViewAttr(shell, kViewReport, &a), 1);
    // With no block found the list still gets one tab, with id 0.
    if (c.tabs.empty()) {
      EXPECT_EQ(a.tabCount, 1u);
      EXPECT_EQ(a.tabIds[0], 0);
    } else {
      ASSERT_EQ(a.tabCount, c.tabs.size()) << c.sysBlocks;
      for (std::size_t i = 0; i < c.tabs.size(); ++i) EXPECT_EQ(a.tabIds[i], Id(c.tabs[i].c_str()));
    }
    EXPECT_EQ(a.fontStep, 1);
    EXPECT_EQ(a.topRow, -1);
    EXPECT_EQ(a.columnCount, 16u);
    const std::uint8_t columns[16] = {0, 1, 6, 24, 25, 26, 28, 29, 7, 10, 8, 30, 3, 4, 5, 11};
    EXPECT_EQ(std::memcmp(a.columns, columns, 16), 0);
  }

  std::string many;
  for (int i = 1; i <= 61; ++i) many += (i > 1 ? " B" : "B") + std::string(i < 10 ? "0" : "") + std::to_string(i);
  SysBlocks(many);
  VIEW_ATTR_12 a;
  InitViewAttr(shell, kViewReport, &a);
  // Of the 61 names found the last is dropped, so index 59 holds B60.
  EXPECT_EQ(a.tabCount, 60u);
  EXPECT_EQ(a.tabIds[59], Id("B60"));

  InitViewAttr(shell, kViewRanking, &a);
  // The ranking view takes its one fixed tab although SysBlocks still names 61 blocks.
  EXPECT_EQ(a.tabCount, 1u);
  EXPECT_EQ(a.tabIds[0], 11);
}

TEST_F(ViewAttrTest, KLineIndicatorsComeFromMainGraphAndSubGraphByPlacement) {
  struct Case {
    std::string mainGraph, subGraph, main;
    std::vector<std::string> subs;
  };
  // First case: blanks round KDJ are trimmed, MA is skipped as an overlay and NOPE as unknown.
  // Second: neither VOL nor MA has main placement, so K stands in, and CCI falls away as the sixth
  // sub graph. Third: the 20-letter name is cut to 15 letters, which with the end byte fill the
  // 16-byte field, and the cut name is the one looked up.
  const Case cases[] = {
      {"BAR,MA", " KDJ ,MA,NOPE,VOL", "BAR", {"KDJ", "VOL"}},
      {"VOL,MA", "VOL,MACD,KDJ,RSI,WR,CCI", "K", {"VOL", "MACD", "KDJ", "RSI", "WR"}},
      {"", "ABCDEFGHIJKLMNOPQRST", "K", {"ABCDEFGHIJKLMNO"}},
  };
  for (const Case& c : cases) {
    Ui("MainGraph", c.mainGraph);
    Ui("SubGraph", c.subGraph);
    VIEW_ATTR_12 a;
    ASSERT_EQ(InitViewAttr(shell, kViewKLine, &a), 1);
    EXPECT_EQ(Name(a.indicatorNames[0]), c.main);
    // Slot 0 belongs to the main indicator, so the sub graphs start at 1.
    ASSERT_EQ(a.indicatorCount, 1 + c.subs.size()) << c.subGraph;
    for (std::size_t i = 0; i < c.subs.size(); ++i) EXPECT_EQ(Name(a.indicatorNames[1 + i]), c.subs[i]);
    EXPECT_EQ(a.cycle, 8);
    EXPECT_EQ(a.topRow, 1);
  }
  Ui("DefCycle", "4");
  VIEW_ATTR_12 a;
  InitViewAttr(shell, kViewKLine, &a);
  EXPECT_EQ(a.cycle, 4);
}

TEST_F(ViewAttrTest, DisplayDefaultsAreReadIntoEveryRecord) {
  // The constructor alone reads the settings; with no DetailItem written, the built-in list
  // applies.
  VIEW_ATTR_12 fresh(shell.App().Settings());
  const std::uint8_t defaults[26] = {31, 30, 29, 28, 27, 17, 18, 19, 20, 21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0};
  EXPECT_EQ(std::memcmp(fresh.detailItems, defaults, 26), 0);
  EXPECT_EQ(fresh.property, 0u);

  Ui("DetailItem", "300,2,,x5,7");
  Ui("Property", "6");
  VIEW_ATTR_12 a;
  InitViewAttr(shell, kViewF10, &a);
  // The empty item and "x5" read as 0 but keep their places, so 7 lands in the fifth. A given list
  // replaces the defaults whole: the remaining 21 bytes are 0.
  const std::uint8_t expected[26] = {44, 2, 0, 0, 7};   // bytes: 300 keeps its low byte
  EXPECT_EQ(std::memcmp(a.detailItems, expected, 26), 0);
  EXPECT_EQ(a.property, 6u);
}

TEST_F(ViewAttrTest, DetailItemsAreCIntegerLiterals) {
  const struct {
    const char* text;
    std::vector<int> items;
  } cases[] = {
      {"31,30", {31, 30}},
      {"010,0x1F,7", {8, 31, 7}},   // octal and hexadecimal as in C
      {"08,9", {0, 9}},             // no octal digit 8: the item reads as 0
  };
  for (const auto& c : cases) {
    Ui("DetailItem", c.text);
    VIEW_ATTR_12 a(shell.App().Settings());
    std::vector<int> expected = c.items;
    // Items the text doesn't give read as 0, so the expectation is padded to all 26.
    expected.resize(26, 0);
    EXPECT_EQ(std::vector<int>(a.detailItems, a.detailItems + 26), expected) << c.text;
  }
}

TEST_F(ViewAttrTest, FreshPaneDataCarriesEndMarkersAndTheDefaults) {
  SysBlocks("LME 铜 大连商品");
  Ui("MainGraph", "K,MA,VOL,EMA,NOPE");
  Ui("InfoVisible", "0");
  Ui("Property", "3");
  // Defaults come in two stages: the constructor sets the end markers and reads the display
  // settings, and FillPaneDataDefaults later adds tabs, columns and indicators. That is why
  // tabCount is 0 before the second call.
  MVCDATA_12 d(shell.App().Settings());
  EXPECT_TRUE(d.overlaid[0].IsEndMarker());
  for (int i = 0; i < 6; ++i) {
    // The markers differ by table: a reference line entry has eight zero bytes and then eight of
    // 0xFF, while a parameter entry has 0xFF from its first byte.
    for (int b = 0; b < 8; ++b) EXPECT_EQ(d.refLines[i][0][b], 0);
    for (int b = 8; b < 16; ++b) EXPECT_EQ(d.refLines[i][0][b], 0xFF);
    for (int b = 0; b < 8; ++b) EXPECT_EQ(d.params[i][0][b], 0xFF);
    EXPECT_EQ(d.params[i][1][0], 0);
  }
  for (int j = 0; j < 8; ++j) EXPECT_EQ(d.overlayParams[j][0][7], 0xFF);
  EXPECT_EQ(d.property, 3u);
  EXPECT_EQ(d.detailItems[0], 31);
  EXPECT_EQ(d.tabCount, 0u);

  FillPaneDataDefaults(shell, d);
  EXPECT_EQ(d.tabCount, 2u);
  EXPECT_EQ(d.tabIds[0], Id("LME 铜"));
  EXPECT_EQ(d.tabIds[1], Id("大连商品"));
  // Filling the tabs selects none of them, unlike InitViewAttr, which sets the block it took the
  // instrument from.
  EXPECT_EQ(d.currentBlock, 0u);
  EXPECT_EQ(d.columnCount, 16u);
  EXPECT_EQ(d.columns[15], 11);
  EXPECT_EQ(d.trendIndicatorCount, 2u);
  EXPECT_EQ(d.indicatorCount, 3u);   // K with VOL and MACD
  EXPECT_EQ(plat::FieldToString(d.indicatorNames[2], 16), "MACD");
  // Only names with overlay placement are taken from MainGraph: K is the main graph, VOL a sub
  // graph and NOPE unknown, which leaves MA and EMA and an empty third name.
  EXPECT_EQ(plat::FieldToString(d.overlayNames[0], 16), "MA");
  EXPECT_EQ(plat::FieldToString(d.overlayNames[1], 16), "EMA");
  EXPECT_EQ(d.overlayNames[2][0], 0);
  EXPECT_EQ(d.infoVisible, 0);
  EXPECT_EQ(d.linked, 0);
}

TEST(RowListTest, HandlesResolveOnlyWhileTheListLives) {
  RowLists lists;
  const int before = lists.Live();
  RowList* list = lists.New(3);
  ASSERT_NE(list, nullptr);
  // A new list has no references; whoever takes it adds the first.
  EXPECT_EQ(list->refCount, 0u);
  EXPECT_EQ(list->count, 3u);
  EXPECT_TRUE(list->items[2].IsEmpty());
  // Copied now, because the list can't be read once its last reference is gone.
  const std::uint32_t handle = list->handle;
  EXPECT_EQ(lists.Of(handle), list);
  AddRowListRef(list);
  AddRowListRef(list);
  // Two references less one leaves the list alive, so its handle still resolves.
  ReleaseRowList(list);
  EXPECT_EQ(lists.Of(handle), list);
  ReleaseRowList(list);
  EXPECT_EQ(lists.Of(handle), nullptr);   // freed with its last reference
  EXPECT_EQ(lists.Of(0), nullptr);
  EXPECT_EQ(lists.Of(0xDEADBEEF), nullptr);
  EXPECT_EQ(lists.Live(), before);
  // A list no view ever took goes with its first release.
  RowList* unused = lists.New(0);
  // The count is already 0 here; the release must free the list and not count below zero.
  ReleaseRowList(unused);
  EXPECT_EQ(lists.Live(), before);
}

// Each shell resolves only its own lists, and a list still held when its shell goes is freed
// with its last reference.
TEST(RowListTest, EachTableKnowsOnlyItsOwnListsAndHeldListsOutliveIt) {
  RowLists other;
  auto lists = std::make_unique<RowLists>();
  RowList* list = lists->New(2);
  ASSERT_NE(list, nullptr);
  RowList* theirs = other.New(1);
  ASSERT_NE(theirs, nullptr);
  AddRowListRef(list);
  AddRowListRef(theirs);
  EXPECT_EQ(lists->Of(list->handle), list);
  EXPECT_EQ(other.Of(theirs->handle), theirs);
  // Tables number their handles independently, so the same number may exist in both. The other
  // table then answers with its own list, otherwise with null.
  EXPECT_EQ(other.Of(list->handle), list->handle == theirs->handle ? theirs : nullptr);
  // Destroying the table clears the held list's link to it, so the later release has no table to
  // update.
  lists.reset();
  EXPECT_EQ(list->table, nullptr);
  ReleaseRowList(list);   // the sanitizer catches a write into the gone table
  // Releasing the foreign list leaves this table's count alone; only its own list is still live.
  EXPECT_EQ(other.Live(), 1);
  ReleaseRowList(theirs);
  EXPECT_EQ(other.Live(), 0);
}

}  // namespace
}  // namespace zenterm
