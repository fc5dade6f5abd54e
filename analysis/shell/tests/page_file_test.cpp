/*
 * Feeds hand-built page records of versions 5 and 7 to 12 to the reader and checks that each comes
 * out in the version 12 layout. Attr5 and Data10 fill the older records at fixed byte offsets, and
 * Leaf wraps one pair of them in a one-node tree and parses it. Tabs and instruments stored by
 * name are looked up in the block table and markets that the fixture sets up, and display settings
 * that older versions lack come from defui.ini. The last two tests check which trees and headers
 * are refused.
 */
#include "analysis/shell/page_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/core/blocks.h"
#include "shell_fixture.h"
#include "page_bytes.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

using testing::Bytes;
using testing::NodeRecord;

// Holds what the reader needs besides the bytes: markets, a block table with two named blocks, and
// the user's display settings.
class PageFileTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    blocks = std::make_unique<testing::ShellBlocks>(shell, testing::kTwoBlocks);
    // Values that no test record holds in these fields, so finding them in a result proves that
    // they came from the settings.
    plat::IniWriteString(UserFile(Context().Settings(), "defui.ini"), "UI", "Property", "5");
    plat::IniWriteString(UserFile(Context().Settings(), "defui.ini"), "UI", "DetailItem", "9,8,7");
  }
  void TearDown() override {
    // The blocks were made over the shell and its context, so they go before the base fixture
    // takes those down.
    blocks.reset();
    DataRootFixture::TearDown();
  }
  std::uint16_t Id(const char* name) { return blocks->Id(name); }

  // The records of a page of one leaf of the version.
  std::unique_ptr<PageFileNode> Leaf(int version, const Bytes& attr, const Bytes& data) {
    // Catches a test record of the wrong size here; otherwise all offsets after it would shift and
    // the failures would be hard to read.
    EXPECT_EQ(attr.size(), static_cast<std::size_t>(AttrRecordSize(version)));
    EXPECT_EQ(data.size(), static_cast<std::size_t>(DataRecordSize(version)));
    // A single leaf without children: both offsets 0, leaf flag 1, side 1, and the whole area as
    // ratio. The attribute record follows the 20-byte node directly, and the data record follows
    // that.
    const std::string tree = NodeRecord(0, 0, 1, 1, 1.0f) + attr.str() + data.str();
    std::unique_ptr<PageFileNode> top;
    EXPECT_EQ(ParsePageTree(reinterpret_cast<const std::uint8_t*>(tree.data()), tree.size(), version, top,
                            blocks->table.get(), Context().Settings(), Markets()),
              PageReadResult::kOk);
    return top;
  }
  // Three items are configured, and the other five places have to be zero.
  static void ExpectWidenedDisplay(const VIEW_ATTR_12& a, const MVCDATA_12& d) {
    EXPECT_EQ(a.property, 5u);
    EXPECT_EQ(d.property, 5u);
    const std::uint8_t items[8] = {9, 8, 7, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(a.detailItems, items, 8), 0);
    EXPECT_EQ(std::memcmp(d.detailItems, items, 8), 0);
  }
  static std::string Text(const char (&field)[32]) { return plat::FieldToString(field, 32); }
  static std::string Name(const char (&field)[16]) { return plat::FieldToString(field, 16); }

  // Declared before the blocks, which refer to it.
  ShellContext shell{Context()};
  std::unique_ptr<testing::ShellBlocks> blocks;
};

// The version-5 attribute layout with the fields every older version shares.
Bytes Attr5(std::size_t size, std::uint16_t kind) {
  Bytes a(size);
  // Columns are single bytes from 20 on, so offset 22 is the third.
  a.Put(0, kind).Stock(2, 1, 1, 1).Put<std::uint32_t>(8, 3).Put<std::int32_t>(12, 1).Put<std::uint32_t>(16, 7);
  a.Put<std::uint8_t>(20, 0).Put<std::uint8_t>(21, 1).Put<std::uint8_t>(22, 6);
  // The count of 20 is deliberately more than the sixteen slots. These are 4 bytes each from 92 to
  // 155, and 0x10005 has a high part that must be dropped to give 5.
  a.Put<std::uint32_t>(84, 20).Put<std::uint32_t>(88, 5).Put<std::uint32_t>(92, 0x10005).Put<std::uint32_t>(96, 9);
  // Indicator names take 16 bytes each, so the three start at 164, 180 and 196.
  a.Put<std::uint32_t>(156, 0xDEAD).Put<std::uint32_t>(160, 3).Text(164, "K").Text(180, "VOL").Text(196, "MACD");
  a.Put<std::uint8_t>(260, 4).Put<std::uint32_t>(264, 8);
  return a;
}

// The version-10 data layout (earlier versions are prefixes of it).
Bytes Data10(std::size_t size) {
  Bytes d(size);
  d.Put<std::uint32_t>(0, 2).Put<std::uint32_t>(4, 4).Put<std::uint32_t>(8, 3).Put<std::uint32_t>(12, 0x20004);
  d.Put<std::uint32_t>(72, 3).Put<std::int32_t>(76, 1).Put<std::uint32_t>(80, 2).Put<std::uint8_t>(86, 6);
  d.Put<std::uint32_t>(148, 2).Put<std::uint32_t>(152, 3).Text(156, "K").Text(252, "MA");
  // The entry of 255, 255, 0xFFFF is the end marker of the overlaid list.
  d.Stock(380, 3, 1, 1).Stock(384, 255, 255, 0xFFFF).Put<std::int32_t>(412, 7);
  d.Put<std::uint8_t>(416 + 14, 0x24).Put<double>(1952 + 8, 26.0).Put<double>(2720, 5.0);
  d.Put<std::uint8_t>(3744, 1).Put<std::uint8_t>(3746, 1).Put<std::uint8_t>(3747, 1).Put<std::uint32_t>(3748, 0xBEEF);
  // A version 5 record ends at 3752, so writing the fractions there would go past the end of the
  // buffer.
  if (size >= 3772) d.Put<float>(3752, 0.6f).Put<float>(3756, 0.4f);
  return d;
}

TEST_F(PageFileTest, VersionFiveMovesEveryFieldAndKeepsNumericTabs) {
  // A report with tabs of its own in both records: 5 and 9 in the attributes, others in the data.
  // This shows which of the two wins.
  auto top = Leaf(5, Attr5(268, kViewReport), Data10(3752));
  const VIEW_ATTR_12& a = top->leaf->attr;
  const MVCDATA_12& d = top->leaf->data;
  EXPECT_EQ(a.kind, kViewReport);
  EXPECT_EQ(a.stock.index, 1);
  EXPECT_EQ(a.columnCount, 3u);
  EXPECT_EQ(a.fixedColumns, 1);
  EXPECT_EQ(a.sortColumn, 7u);
  EXPECT_EQ(a.columns[2], 6);
  EXPECT_EQ(a.tabCount, 16u);   // more than the 16 stored slots
  EXPECT_EQ(a.tabIds[0], 5);    // low 16 bits
  EXPECT_EQ(a.tabIds[1], 9);
  EXPECT_EQ(a.currentBlock, 5u);
  EXPECT_EQ(a.viewKept, 0u);
  EXPECT_EQ(a.indicatorCount, 3u);
  EXPECT_EQ(Name(a.indicatorNames[2]), "MACD");
  EXPECT_EQ(a.cycle, 4);
  EXPECT_EQ(a.viewFlags, 8u);
  // The version 5 record ends at 268, where later versions store these two fields, so they get the
  // defaults 1 and -1.
  EXPECT_EQ(a.fontStep, 1);
  EXPECT_EQ(a.topRow, -1);
  // The quote list's data takes the tabs of its attributes.
  EXPECT_EQ(d.tabCount, 16u);
  EXPECT_EQ(d.tabIds[0], 5);
  // Only the tabs come from the attributes. The current block stays the data record's own 4, where
  // the attributes have 5.
  EXPECT_EQ(d.currentBlock, 4u);
  EXPECT_EQ(d.columnCount, 3u);
  EXPECT_EQ(d.fixedColumns, 1);
  EXPECT_EQ(d.sortColumn, 2u);
  EXPECT_EQ(d.columns[2], 6);
  EXPECT_EQ(d.trendIndicatorCount, 2u);
  EXPECT_EQ(d.indicatorCount, 3u);
  EXPECT_EQ(Name(d.indicatorNames[0]), "K");
  EXPECT_EQ(Name(d.overlayNames[0]), "MA");
  EXPECT_EQ(d.overlaid[0].market, 3);
  EXPECT_TRUE(d.overlaid[1].IsEndMarker());
  EXPECT_EQ(Text(d.overlaidTexts[0]), "CZCE TA1601");   // texts made from the stored instruments
  EXPECT_EQ(Text(d.overlaidTexts[1]), "");
  EXPECT_EQ(d.overlaySetting, 7u);
  EXPECT_EQ(d.refLines[0][0][14], 0x24);
  double v;
  // The parameters are copied out as bytes, which works whatever their type and alignment in the
  // record.
  std::memcpy(&v, d.params[0][1], 8);
  EXPECT_EQ(v, 26.0);
  std::memcpy(&v, d.overlayParams[0][0], 8);
  EXPECT_EQ(v, 5.0);
  EXPECT_EQ(d.overlayFlag, 1);
  EXPECT_EQ(d.linked, 1);
  EXPECT_EQ(d.infoVisible, 1);
  EXPECT_EQ(d.areaFractions[0], 0.0f);   // version 5 kept none
  ExpectWidenedDisplay(a, d);
}

TEST_F(PageFileTest, NamedTabsOfVersionsSevenToTenAreLookedUpAgain) {
  struct Case {
    int version;
    std::vector<std::string> names;
    std::vector<std::string> tabs;
  };
  // Names that are not found, empty ones included, drop out and the later ones move up. Three
  // names with an unknown one in the middle give two tabs.
  const Case cases[] = {
      {7, {"自选一", "不存在", "自选二"}, {"自选一", "自选二"}},
      {7, {"不存在"}, {}},
      {8, {"自选二"}, {"自选二"}},
      {10, {"", "自选一"}, {"自选一"}},
  };
  for (const Case& c : cases) {
    // Version 7 puts the names right behind the 268 shared bytes. From version 8 on, the font step
    // and top row, 4 bytes each, come first.
    const std::size_t base = c.version == 7 ? 268 : 276;
    Bytes attr = Attr5(static_cast<std::size_t>(AttrRecordSize(c.version)), kViewReport);
    // Replaces the count of 20 from Attr5 with the number of names stored here.
    attr.Put<std::uint32_t>(84, static_cast<std::uint32_t>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) attr.Text(base + 16 * i, c.names[i]);
    auto top = Leaf(c.version, attr, Data10(static_cast<std::size_t>(DataRecordSize(c.version))));
    const VIEW_ATTR_12& a = top->leaf->attr;
    if (c.tabs.empty()) {
      // A page always needs a tab, so when no name is found there is one with id 0.
      EXPECT_EQ(a.tabCount, 1u);
      EXPECT_EQ(a.tabIds[0], 0);
    } else {
      ASSERT_EQ(a.tabCount, c.tabs.size()) << c.version;
      for (std::size_t i = 0; i < c.tabs.size(); ++i) EXPECT_EQ(a.tabIds[i], Id(c.tabs[i].c_str()));
    }
  }
}

TEST_F(PageFileTest, VersionEightForgetsTheTopRowAndNineKeepsIt) {
  for (int version : {8, 9}) {
    Bytes attr = Attr5(532, kViewReport);
    attr.Put<std::int32_t>(268, 3).Put<std::int32_t>(272, 12);
    // The two versions have records of the same size, so only the version number can make the
    // difference.
    auto top = Leaf(version, attr, Data10(3784));
    EXPECT_EQ(top->leaf->attr.fontStep, 3);
    EXPECT_EQ(top->leaf->attr.topRow, version == 8 ? -1 : 12);
  }
  // A K-line keeps whatever version 8 stored there.
  Bytes attr = Attr5(532, kViewKLine);
  attr.Put<std::int32_t>(272, 1);
  EXPECT_EQ(Leaf(8, attr, Data10(3784))->leaf->attr.topRow, 1);
}

TEST_F(PageFileTest, VersionNineKLineKeepsItsOverlaidInstrumentsAsStored) {
  Bytes data = Data10(3784);
  // Replaces the list of Data10 with two instruments and the end marker. Version 9 stores no
  // texts, so the reader has to make them from the markets.
  data.Stock(380, 1, 0, 2).Stock(384, 3, 1, 1).Stock(388, 255, 255, 0xFFFF);
  auto top = Leaf(9, Attr5(532, kViewKLine), data);
  const MVCDATA_12& d = top->leaf->data;
  EXPECT_EQ(d.overlaid[0].index, 2);
  EXPECT_EQ(d.overlaid[1].market, 3);
  EXPECT_EQ(Text(d.overlaidTexts[0]), "SHFE ru0601");
  EXPECT_EQ(Text(d.overlaidTexts[1]), "CZCE TA1601");
  EXPECT_FLOAT_EQ(d.areaFractions[1], 0.4f);
  // Charts keep no tabs and no row list from a file.
  EXPECT_EQ(top->leaf->attr.tabIds[0], 0);
  // The data record keeps its own tabs: 0x20004 at offset 12 is the second one, and its low 16
  // bits are 4.
  EXPECT_EQ(d.tabIds[1], 4);
}

TEST_F(PageFileTest, VersionTenFindsInstrumentsByTheirTexts) {
  Bytes attr = Attr5(564, kViewKLine);
  // The stored numbers (0, 0, 3) contradict the text on purpose. The text has to win and give (1,
  // 1, 1).
  attr.Stock(2, 0, 0, 3).Text(532, "SHFE al0601");
  // Eight texts of 32 bytes follow the 3784 bytes of version 9: 3784 + 256 = 4040.
  Bytes data = Data10(4040);
  data.Text(3784, "CZCE TA1601").Text(3816, "SHFE gone01").Text(3848, "SHFE cu0601");
  auto top = Leaf(10, attr, data);
  EXPECT_EQ(top->leaf->attr.stock.market, 1);
  EXPECT_EQ(top->leaf->attr.stock.group, 1);
  EXPECT_EQ(top->leaf->attr.stock.index, 1);
  const MVCDATA_12& d = top->leaf->data;
  EXPECT_EQ(d.overlaid[0].market, 3);
  EXPECT_EQ(d.overlaid[0].index, 1);
  EXPECT_TRUE(d.overlaid[1].IsEndMarker());   // a code that is gone ends the list
  // The texts behind the end of the list are still kept as stored.
  EXPECT_EQ(Text(d.overlaidTexts[2]), "SHFE cu0601");

  // An instrument text that names nothing leaves the stored instrument; one that names no entry
  // at all becomes (0, 0, 0).
  attr.Clear(532, 32).Text(532, "SHFE nope").Stock(2, 40, 0, 3);
  EXPECT_EQ(Leaf(10, attr, data)->leaf->attr.stock.market, 0);
  EXPECT_EQ(Leaf(10, attr, data)->leaf->attr.stock.index, 0);
  // Now the stored numbers name a real entry, so they stay although the text is still unknown.
  attr.Stock(2, 1, 0, 2);
  EXPECT_EQ(Leaf(10, attr, data)->leaf->attr.stock.index, 2);
}

TEST_F(PageFileTest, VersionElevenWidensAndKeepsAtMostSixtyTabs) {
  Bytes attr(1396);
  // The count of 70 is more than the 64 names the record can hold, and both are more than the 60
  // tabs that are kept.
  attr.Put<std::uint16_t>(0, kViewReport).Put<std::uint32_t>(84, 70).Put<std::int32_t>(336, 4);
  // The names alternate, so the even tab 0 and the odd tab 59 differ. A shift by one place would
  // show.
  for (int i = 0; i < 64; ++i) attr.Text(340 + 16 * i, i % 2 ? "自选一" : "自选二");
  attr.Text(1364, "CZCE TA1601");
  Bytes data(4088);
  // The stored instrument (9, 9, 9) has to give way to the one its text names, which is (1, 0, 0).
  data.Put<std::uint32_t>(216, 2).Text(3832, "SHFE cu0601").Stock(444, 9, 9, 9);
  data.Put<std::uint8_t>(3810, 1);
  auto top = Leaf(11, attr, data);
  const VIEW_ATTR_12& a = top->leaf->attr;
  EXPECT_EQ(a.tabCount, 60u);
  EXPECT_EQ(a.tabIds[0], Id("自选二"));
  EXPECT_EQ(a.tabIds[59], Id("自选一"));
  EXPECT_EQ(a.rowListPos, 0);   // the bytes after the tabs are left alone
  EXPECT_EQ(a.topRow, 4);
  EXPECT_EQ(a.stock.market, 3);
  const MVCDATA_12& d = top->leaf->data;
  EXPECT_EQ(d.indicatorCount, 2u);
  EXPECT_EQ(d.linked, 1);
  EXPECT_EQ(d.overlaid[0].market, 1);
  EXPECT_EQ(d.overlaid[0].index, 0);
  // The second text is empty, which ends the list.
  EXPECT_TRUE(d.overlaid[1].IsEndMarker());
  ExpectWidenedDisplay(a, d);
}

TEST_F(PageFileTest, VersionTwelveLooksUpNamesAndTextsAndClearsRowLists) {
  Bytes attr(1432);
  // Here too the stored instrument and the tab id 77 are wrong on purpose: the instrument has to
  // come from its text, and the tab from its name, which is empty.
  attr.Put<std::uint16_t>(0, kViewF10).Stock(2, 0, 0, 3).Put<std::uint32_t>(84, 2).Put<std::uint16_t>(92, 77);
  // A row list position of 4 and a row list of 99 that must not survive the reading, since both
  // are expected to be 0 below.
  attr.Put<std::int32_t>(212, 4).Put<std::uint32_t>(216, 99).Put<std::uint32_t>(372, 6).Put<std::uint8_t>(340, 3);
  attr.Text(1400, "SHFE ru0601");
  Bytes data(4128);
  data.Put<std::uint32_t>(4120, 1).Put<std::uint8_t>(4088, 4);
  auto top = Leaf(12, attr, data);
  const VIEW_ATTR_12& a = top->leaf->attr;
  EXPECT_EQ(a.stock.index, 2);
  // No name is found, so the one tab with id 0 takes the place of the stored 77.
  EXPECT_EQ(a.tabIds[0], 0);
  EXPECT_EQ(a.rowListPos, 0);
  EXPECT_EQ(a.rowList, 0u);
  EXPECT_EQ(a.property, 6u);   // as stored, not from defui.ini
  EXPECT_EQ(a.detailItems[0], 3);
  EXPECT_EQ(top->leaf->data.property, 1u);
  EXPECT_TRUE(top->leaf->data.overlaid[0].IsEndMarker());   // an empty text ends the list at once
}

TEST_F(PageFileTest, BadTreesAreRefused) {
  // Side 2 with half the area, the counterpart of a first child on side 1. The zeros behind it are
  // the two version 5 records.
  const std::string leaf = NodeRecord(0, 0, 1, 2, 0.5f) + std::string(268 + 3752, '\0');
  const std::size_t leafSize = leaf.size();
  // The first two numbers are byte offsets from the start of the tree. The root itself is at 0, so
  // 0 means that there is no child.
  auto inner = [](std::int32_t a, std::int32_t b, int side = 1, float ratio = 1.0f) {
    return NodeRecord(a, b, 0, side, ratio);
  };
  auto leafWith = [&](int side, float ratio) { return NodeRecord(0, 0, 1, side, ratio) + std::string(268 + 3752, '\0'); };
  // The root takes 20 bytes and a leaf 20 + 268 + 3752 = 4040, so the second child starts at 4060.
  const std::int32_t second = static_cast<std::int32_t>(20 + leafSize);
  struct Case {
    const char* what;
    std::string tree;
    PageReadResult result;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first tree is valid, and most of the others differ from it in one thing, which is then the
  // reason for refusing them. NaN has its own case because comparisons with it are false, so a
  // check for too small or too large would let it pass.
  const Case cases[] = {
      {"two leaves", inner(20, second) + leafWith(1, 0.5f) + leaf, PageReadResult::kOk},
      {"a node that is its own child", inner(20, second) + inner(20, 20), PageReadResult::kBadTree},
      {"both children the same node", inner(20, 20) + leaf, PageReadResult::kBadTree},
      {"a child beyond the data", inner(20, 999999) + leafWith(1, 0.5f), PageReadResult::kBadTree},
      {"a negative child", inner(20, -20) + leafWith(1, 0.5f), PageReadResult::kBadTree},
      {"a missing child", inner(20, 0) + leafWith(1, 0.5f), PageReadResult::kBadTree},
      {"cut leaf records", inner(20, second) + leafWith(1, 0.5f) + leaf.substr(0, 100), PageReadResult::kBadTree},
      {"sides that do not pair", inner(20, second) + leafWith(3, 0.5f) + leaf, PageReadResult::kBadTree},
      {"side 5", inner(20, second) + leafWith(5, 0.5f) + leaf, PageReadResult::kBadTree},
      {"ratio 0", inner(20, second) + leafWith(1, 0.0f) + leaf, PageReadResult::kBadTree},
      {"ratio 1.5", inner(20, second) + leafWith(1, 1.5f) + leaf, PageReadResult::kBadTree},
      {"ratio NaN", inner(20, second) + leafWith(1, nan) + leaf, PageReadResult::kBadTree},
      {"leaf flag 2", NodeRecord(0, 0, 2, 1, 1.0f) + std::string(268 + 3752, '\0'), PageReadResult::kBadTree},
      {"empty data", "", PageReadResult::kBadTree},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PageFileNode> top;
    EXPECT_EQ(ParsePageTree(reinterpret_cast<const std::uint8_t*>(c.tree.data()), c.tree.size(), 5, top,
                            blocks->table.get(), Context().Settings(), Markets()),
              c.result)
        << c.what;
  }

  // A chain of inner nodes, each with a leaf beside it: fine at 60 levels, refused at 200.
  auto chain = [&](int depth) {
    // Each level takes 4060 bytes, an inner node and its leaf, so the node of level i starts at
    // 4060 * i.
    const std::int32_t step = static_cast<std::int32_t>(20 + leafSize);
    std::string tree;
    for (int i = 0; i < depth; ++i) {
      const std::int32_t at = step * i;
      // The first child is the next level and the second is the leaf right behind this node. The
      // root has the ratio 1, the levels below share theirs by halves.
      tree += inner(at + step, at + 20, 1, i == 0 ? 1.0f : 0.5f) + leaf;
    }
    // Closes the chain with a leaf on side 1, which pairs with the last leaf on side 2.
    return tree + leafWith(1, 0.5f);
  };
  // Both chains are well formed, so only their depth can make the difference. The exact limit lies
  // between the two and is not fixed here.
  for (int depth : {60, 200}) {
    const std::string tree = chain(depth);
    std::unique_ptr<PageFileNode> top;
    EXPECT_EQ(ParsePageTree(reinterpret_cast<const std::uint8_t*>(tree.data()), tree.size(), 5, top,
                            blocks->table.get(), Context().Settings(), Markets()),
              depth == 60 ? PageReadResult::kOk : PageReadResult::kBadTree);
  }
}

TEST_F(PageFileTest, HeadersAreCheckedBeforeAnythingIsRead) {
  // The tree has 20 + 1432 + 4128 = 5580 bytes, which is also the value of the length field.
  const std::string tree = NodeRecord(0, 0, 1, 1, 1.0f) + std::string(1432 + 4128, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    PageReadResult result;
  };
  std::string wrongLength = testing::PageFileBytes(12, tree);
  // Flips the lowest bit of the length, so the field says 5581 and no longer agrees with the tree.
  wrongLength[72] ^= 1;
  std::string wrongMagic = testing::PageFileBytes(12, tree);
  // Turns zkpage12 into zkpage13, a version that is not known.
  wrongMagic[7] = '3';
  const Case cases[] = {
      {"good", testing::PageFileBytes(12, tree), PageReadResult::kOk},
      {"length field", wrongLength, PageReadResult::kNotAPage},
      {"magic zkpage13", wrongMagic, PageReadResult::kNotAPage},
      {"version 6", testing::PageFileBytes(6, tree), PageReadResult::kNotAPage},
      {"header only", testing::PageFileBytes(12, ""), PageReadResult::kNotAPage},
  };
  // The same file is rewritten for each case, and the last one leaves the header without a tree.
  // The header check after the loop relies on that, so this case has to stay last.
  for (const Case& c : cases) {
    tmp.Write("p.ppg", c.bytes);
    PageFile page;
    EXPECT_EQ(ReadPageFile(tmp / "p.ppg", page, blocks->table.get(), Context().Settings(), Markets()), c.result) << c.what;
  }
  PageFile page;
  // A file that does not exist has a result of its own, apart from one that is no page.
  EXPECT_EQ(ReadPageFile(tmp / "none.ppg", page, blocks->table.get(), Context().Settings(), Markets()), PageReadResult::kMissing);
  PageHeader header;
  ASSERT_TRUE(ReadPageHeader(tmp / "p.ppg", header, kPageHeaderSize));   // the index takes a page of no tree
  // The name is stored in GBK and has to come back as the same UTF-8 text.
  EXPECT_EQ(plat::FieldToUtf8(header.name, 64), "页面");
}

}  // namespace
}  // namespace zenterm
