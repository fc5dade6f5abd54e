// The per-user layout store in a temporary file: the four columns the login decides, a list's
// columns and look written at close and read at the next start, restore-defaults; the lists'
// row layouts.
#include "onlinetrade/main/list_layouts.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

// Round-trips a list's columns, bands, fonts and look through an ini file, and checks that the
// flags written by WriteForcedColumns decide certain columns at load. The tests build their lists
// with MakeList, change the list or the store, then load into a list freshly built from the same
// row layout, so any difference from the design must have come from the file. The store lies in
// the fixture's own temporary directory, so no test sees another's layouts. The last test needs no
// store and checks the row layouts from which MakeList builds the columns.
class LayoutStore : public ::testing::Test {
 protected:
  // A list of the main window as creation builds it.
  std::unique_ptr<TNewList> MakeList(FrameList id) {
    auto list = std::make_unique<TNewList>();
    // The id must have a row layout, because the look-up's result is dereferenced at once.
    SetUpListColumns(*list, "frmMain", *FindListRowLayout(id));
    return list;
  }
  plat::testing::TempDir dir;
  // Must stay below dir: members are initialised in declaration order and this path is built from
  // it.
  std::string store = dir / "ListLayouts.ini";
};

TEST_F(LayoutStore, LoginDecidesFourColumnsBeforeAnyLayoutLoads) {
  struct Case {
    ForcedColumns flags;
    bool fee, margin;
  };
  // Both cases write to the same store, so the second also proves that flags switched off replace
  // the ones switched on before.
  const Case cases[] = {{{true, true}, true, true}, {{false, false}, false, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteForcedColumns(store, c.flags));
    auto busin = MakeList(FrameList::FillQuery);
    auto agent = MakeList(FrameList::AgentOrders);
    auto bail = MakeList(FrameList::ContractMargins);
    EXPECT_TRUE(LoadTreeListLayout(*busin, "dxTreeListQueryBusin", store));
    LoadTreeListLayout(*agent, "dxTreeListCombineEntrust", store);
    LoadTreeListLayout(*bail, "NewListCodeBail", store);
    int fee = ColumnOf(*busin, FillColumn::Fee);
    ASSERT_GE(fee, 0);
    // A column's tag counts the row's fields from 1 while GetFieldName counts from 0, so tag 1
    // names field 0.
    EXPECT_EQ(busin->GetFieldName(busin->Column(fee).tag - 1), "BusinFare");
    EXPECT_EQ(busin->Column(fee).visible, c.fee);
    EXPECT_TRUE(busin->Column(0).visible);
    // These two columns stay hidden in both cases, whatever the flags say.
    for (AgentOrderColumn column : {AgentOrderColumn::FilledAmount, AgentOrderColumn::CancelledAmount}) {
      int i = ColumnOf(*agent, column);
      ASSERT_GE(i, 0) << static_cast<int>(column);
      EXPECT_FALSE(agent->Column(i).visible) << static_cast<int>(column);
    }
    EXPECT_EQ(agent->GetFieldName(agent->Column(ColumnOf(*agent, AgentOrderColumn::FilledAmount)).tag - 1),
              "i_busin_amount");
    int margin = ColumnOf(*bail, ContractColumn::MarginRatio);
    EXPECT_EQ(bail->GetFieldName(bail->Column(margin).tag - 1), "BailRatio");
    EXPECT_EQ(bail->Column(margin).visible, c.margin);
  }
}

TEST_F(LayoutStore, ColumnsAndLookComeBackAtTheNextStart) {
  auto list = MakeList(FrameList::OrderQuery);
  list->SetColumnWidth(2, 123);
  list->SetColumnVisible(4, false);
  // Columns keep their index when moved; only the visual position changes. Column 3 goes to the
  // front here, yet the checks below still find the width at 2 and the hidden column at 4.
  list->MoveColumn(3, 0);
  list->SetLook(plat::GridLook::UltraFlat);
  list->SetHeaderShown(false);
  list->SetColor(0x00112233);
  plat::LOGFONT font = list->ListFont();
  font.lfFaceName = "SimSun";
  font.lfHeight = -15;
  list->SetListFont(font);
  // Set before saving so that the loop at the end can show a sort mark does not come back with the
  // layout.
  list->SetSortMark(1, plat::SortMark::Ascending);
  ASSERT_TRUE(SaveTreeListLayout(*list, "dxTreeListQueryEntrust", store));
  std::string key = LayoutKey("frmMain", "dxTreeListQueryEntrust");
  EXPECT_EQ(plat::IniGetInt(store, key, "LookAndFeel", 0), 3);
  // Column sections count from 1 and band sections from 0: the column hidden at index 4 is stored
  // as Column5, the one widened at index 2 as Column3.
  EXPECT_EQ(plat::IniGetString(store, key + "\\Columns\\dxTreeListQueryEntrustColumn5", "Visible", ""), "0");
  EXPECT_EQ(plat::IniGetInt(store, key + "\\Columns\\dxTreeListQueryEntrustColumn3", "Width", 0), 123);
  EXPECT_EQ(plat::IniGetString(store, key + "\\Band\\Band0", "Visible", ""), "1");

  auto again = MakeList(FrameList::OrderQuery);
  ASSERT_TRUE(LoadTreeListLayout(*again, "dxTreeListQueryEntrust", store));
  EXPECT_EQ(again->Column(2).width, 123);
  EXPECT_FALSE(again->Column(4).visible);
  EXPECT_EQ(again->VisualIndex(3), 0);
  EXPECT_EQ(again->Look(), plat::GridLook::UltraFlat);
  EXPECT_FALSE(again->HeaderShown());
  EXPECT_EQ(again->Color(), 0x00112233u);
  EXPECT_EQ(again->ListFont().lfFaceName, "SimSun");
  EXPECT_EQ(again->ListFont().lfHeight, -15);
  for (int c = 0; c < again->ColumnCount(); ++c) EXPECT_EQ(again->Column(c).sort, plat::SortMark::None);
}

TEST_F(LayoutStore, StoredHeightWinsOverSizeAndUnknownLooksAreIgnored) {
  std::string key = LayoutKey("frmMain", "dxTreeListRealBack");
  plat::IniFile ini(store);
  // 9 stands for no known look, so the list has to keep the one it was built with.
  ini.SetInt(key, "LookAndFeel", 9);
  ini.SetInt(key, "dxTreeListFontSize", 20);
  // Size and height are given together to show that the height decides. The key's spelling is part
  // of the stored format and has to match what the loader reads.
  ini.SetInt(key, "dxTreeListFontHeigth", -13);
  ini.SetInt(key, "HeaderFontPitch", 2);
  ASSERT_TRUE(ini.Save());
  auto list = MakeList(FrameList::FillReturns);
  plat::GridLook before = list->Look();
  ASSERT_TRUE(LoadTreeListLayout(*list, "dxTreeListRealBack", store));
  EXPECT_EQ(list->Look(), before);
  EXPECT_EQ(list->ListFont().lfHeight, -13);
  // The low two bits of a LOGFONT's lfPitchAndFamily hold the pitch, and 1 there means fixed. The
  // stored 2 uses another numbering, so it is translated, not copied.
  EXPECT_EQ(list->HeaderFont().lfPitchAndFamily & 3, 1);
}

TEST_F(LayoutStore, RestoredDefaultsLeaveTheDesignLayout) {
  auto list = MakeList(FrameList::Orders);
  int design = list->Column(1).width;
  // The saved width has to differ from the design, or the last width check would pass even if the
  // old layout were still loaded.
  list->SetColumnWidth(1, design + 40);
  ASSERT_TRUE(SaveTreeListLayout(*list, "dxTreeListEntrust", store));
  // A section outside the form's layouts, written to show that the delete leaves the rest of the
  // file alone.
  plat::IniWriteString(store, "other", "keep", "1");
  ASSERT_TRUE(DeleteFormLayouts(store, "frmMain"));
  auto again = MakeList(FrameList::Orders);
  // With nothing stored for the list, loading reports false and the design width stays.
  EXPECT_FALSE(LoadTreeListLayout(*again, "dxTreeListEntrust", store));
  EXPECT_EQ(again->Column(1).width, design);
  EXPECT_EQ(plat::IniGetString(store, "other", "keep", ""), "1");
}

TEST_F(LayoutStore, QuoteListKeepsItsTwoBandsInTheStore) {
  auto list = MakeList(FrameList::ShanghaiQuotes);
  ASSERT_EQ(list->BandCount(), 2);
  EXPECT_TRUE(list->Band(0).fixedLeft);
  // The fields tagged 1 and 2 belong to band 0, which is fixed at the left; the remaining columns
  // belong to band 1.
  for (int c = 0; c < list->ColumnCount(); ++c) EXPECT_EQ(list->ColumnBand(c), list->Column(c).tag <= 2 ? 0 : 1) << c;
  list->SetBandVisible(1, false);
  ASSERT_TRUE(SaveTreeListLayout(*list, "dxTreeListPriceSh", store));
  const std::string band1 = BandKey("frmMain", "dxTreeListPriceSh", 1);
  EXPECT_EQ(plat::IniGetString(store, band1, "Visible", ""), "0");
  // A hidden band is stored with width 0, while a visible one is stored with its real width.
  EXPECT_EQ(plat::IniGetInt(store, band1, "Width", -1), 0);
  EXPECT_EQ(plat::IniGetInt(store, BandKey("frmMain", "dxTreeListPriceSh", 0), "Width", -1), list->BandWidth(0));

  auto again = MakeList(FrameList::ShanghaiQuotes);
  ASSERT_TRUE(LoadTreeListLayout(*again, "dxTreeListPriceSh", store));
  EXPECT_FALSE(again->Band(1).visible);
  // Nothing hid column 2 itself; it counts as hidden because its band is.
  EXPECT_TRUE(again->isColumnHidden(2));
  EXPECT_FALSE(again->isColumnHidden(0));
  EXPECT_EQ(again->BandVisualIndex(0), 0);
}

TEST(ListRows, DescriptorsOfTheMainWindowsLists) {
  EXPECT_EQ(MainWindowLists().size(), 35u);
  for (const ListRowLayout& l : MainWindowLists()) {
    ASSERT_FALSE(l.Fields.empty()) << ListObjectName(l.List);
    // This list's only field is the bare name "Key", without the "|ft" part that the other lists'
    // fields must carry.
    if (l.List == FrameList::TicketFieldOrder) continue;
    for (const std::string& f : l.Fields)
      EXPECT_NE(f.find("|ft"), std::string::npos) << ListObjectName(l.List) << " " << f;
  }
  EXPECT_EQ(FindListRowLayout(FrameList::ShanghaiQuotes)->Fields.size(), 31u);
  EXPECT_EQ(FindListRowLayout(FrameList::TicketFieldOrder)->Fields, std::vector<std::string>{"Key"});
  // The arbitrage list names c_direction twice; a look-up finds the first.
  TNewList list;
  SetUpListColumns(list, "frmMain", *FindListRowLayout(FrameList::ArbitrageOrders));
  // Apart from the two words, each value is its own position counted from 0, with "first" at 4 and
  // "second" at 17, so a wrong result shows which field was read.
  EXPECT_EQ(list.GetFieldValue("0|1|2|3|first|5|6|7|8|9|10|11|12|13|14|15|16|second|", "c_direction"), "first");
}

}  // namespace
}  // namespace deltrex
