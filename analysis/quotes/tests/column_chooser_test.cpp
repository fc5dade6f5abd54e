/*
 * Checks the column chooser at two levels: the schemes it holds in memory and the dialog that
 * edits them. The flow is the same in both: a table set is loaded into schemes, the schemes are
 * edited, and storing or confirming writes them back. Ids and widths are parallel lists, so moves
 * and removals are checked on both. Tests that use a settings file or the dialog run on fixtures
 * with user settings; the others get by with empty ones.
 */
#include "analysis/quotes/column_chooser.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <string>
#include <vector>

#include "analysis/controls/tests/list_rows.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/tests/settings_fixture.h"
#include "analysis/quotes/column_chooser_dialog.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// Settings with no user folder, for tables that never reach a user file.
const UtilSettings kNoUserFolder{};

class ColumnChooserTest : public ::testing::Test {
 protected:
  // Fills a scheme directly, without going through Add. Ids wrap at kQuoteColumnIds, so more
  // columns than ids can be asked for, and widths repeat 10 to 14, which shows where a column
  // went.
  void SetColumns(int scheme, int count) {
    ColumnScheme& s = chooser_.Scheme(scheme);
    s.ids.clear();
    s.widths.clear();
    for (int id = 0; id < count; ++id) {
      s.ids.push_back(id % kQuoteColumnIds);
      s.widths.push_back(10 + id % 5);
    }
  }
  ColumnChooser chooser_;
};

TEST_F(ColumnChooserTest, AvailableIdsAreThoseTheSchemeLacks) {
  SetColumns(0, kQuoteColumnIds);
  EXPECT_TRUE(chooser_.Available(0).empty());
  chooser_.Scheme(1).ids = {3, 0, 39};
  const std::vector<int> available = chooser_.Available(1);
  // Three of the 40 ids are taken, so 37 remain. With 0, 3 and 39 gone, the first is 1 and the
  // last 38.
  ASSERT_EQ(available.size(), 37u);
  EXPECT_EQ(available.front(), 1);
  EXPECT_EQ(available.back(), 38);
}

TEST_F(ColumnChooserTest, AddingStopsAtSixtyFourColumns) {
  // 63 columns leave one place: 5 gets it with the default width, 6 and 7 are dropped, and false
  // reports that not all were added.
  SetColumns(2, kMaxTableColumns - 1);
  EXPECT_FALSE(chooser_.Add(2, {5, 6, 7}));
  ASSERT_EQ(chooser_.Scheme(2).ids.size(), 64u);
  EXPECT_EQ(chooser_.Scheme(2).ids.back(), 5);
  EXPECT_EQ(chooser_.Scheme(2).widths.back(), kDefaultColumnWidth);
  EXPECT_TRUE(chooser_.Add(3, {4, 2}));
  EXPECT_EQ(chooser_.Scheme(3).ids, (std::vector<int>{4, 2}));
}

TEST_F(ColumnChooserTest, RemovingAndMovingCarryTheWidths) {
  SetColumns(0, 4);   // ids 0..3, widths 10..13
  std::vector<bool> selected{false, true, true, false};
  // Columns 1 and 2 pass column 0 one after the other. Their widths 11 and 12 go with them, and
  // the selection follows to rows 0 and 1.
  chooser_.MoveSelected(0, selected, true);
  EXPECT_EQ(chooser_.Scheme(0).ids, (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(chooser_.Scheme(0).widths, (std::vector<int>{11, 12, 10, 13}));
  EXPECT_EQ(selected, (std::vector<bool>{true, true, false, false}));

  // Rows 0 and 3 of 1, 2, 0, 3 are removed. Two columns remain, so a fixed count of 3 has to drop
  // to 2, and with no columns left it drops to 0.
  chooser_.Scheme(0).fixed = 3;
  chooser_.Remove(0, {true, false, false, true});
  EXPECT_EQ(chooser_.Scheme(0).ids, (std::vector<int>{2, 0}));
  EXPECT_EQ(chooser_.Scheme(0).widths, (std::vector<int>{12, 10}));
  EXPECT_EQ(chooser_.Scheme(0).fixed, 2);
  chooser_.Remove(0, {true, true});
  EXPECT_TRUE(chooser_.Scheme(0).ids.empty());
  EXPECT_EQ(chooser_.Scheme(0).fixed, 0);
}

TEST_F(ColumnChooserTest, TypedWidthAndFixedCountAreKeptWithinTheirLimits) {
  SetColumns(0, 8);
  // One typed text with the width and the fixed count it should give. Text without a number gives
  // width 9 and no fixed columns. Numbers are held within 1 to 20 for a width and 0 to 5 for the
  // count, even one too large for a 32-bit int.
  struct Case {
    const char* text;
    int width;
    int fixed;
  } cases[] = {
      {"", 9, 0}, {"x", 9, 0}, {"0", 1, 0}, {"1", 1, 1}, {"12", 12, 5},
      {"20", 20, 5}, {"21", 20, 5}, {"99999999999", 20, 5}, {"4", 4, 4},
  };
  for (const Case& c : cases) {
    chooser_.SetWidth(0, 2, c.text);
    chooser_.SetFixed(0, c.text);
    EXPECT_EQ(chooser_.Scheme(0).widths[2], c.width) << c.text;
    EXPECT_EQ(chooser_.Scheme(0).fixed, c.fixed) << c.text;
  }
  SetColumns(1, 2);
  chooser_.SetFixed(1, "5");
  EXPECT_EQ(chooser_.Scheme(1).fixed, 2);   // never more fixed columns than columns
  chooser_.SetWidth(1, 2, "7");             // no such row: nothing changes
  EXPECT_EQ(chooser_.Scheme(1).widths, (std::vector<int>{10, 11}));
}

TEST_F(ColumnChooserTest, NamesKeepEightCharacters) {
  // The limit counts characters and not bytes: ten Chinese characters are cut to eight just as ten
  // letters are.
  chooser_.SetName(0, "期货经典方案一二三四");
  EXPECT_EQ(chooser_.Scheme(0).name, "期货经典方案一二");
  chooser_.SetName(0, "ABCDEFGHIJ");
  EXPECT_EQ(chooser_.Scheme(0).name, "ABCDEFGH");
}

TEST_F(ColumnChooserTest, StoreWritesOnlyTheUsedSlotsBack) {
  ColumnTableSet tables{kNoUserFolder};
  tables.Table(4).count = 3;
  tables.Table(4).ids[0] = 1;
  tables.Table(4).ids[1] = 2;
  tables.Table(4).ids[2] = 3;
  // Width 6 belongs to id 3 in the last slot. After id 2 is removed, both should be found together
  // in slot 1.
  tables.Table(4).widths[2] = 6;
  chooser_.Load(tables);
  EXPECT_EQ(chooser_.Scheme(4).ids, (std::vector<int>{1, 2, 3}));
  chooser_.Remove(4, {false, true, false});
  chooser_.SetFixed(4, "1");
  chooser_.Store(tables);
  EXPECT_EQ(tables.Table(4).count, 2);
  EXPECT_EQ(tables.Table(4).ids[1], 3);
  EXPECT_EQ(tables.Table(4).widths[1], 6);
  EXPECT_EQ(tables.Table(4).ids[2], 3);   // beyond the count: kept
  EXPECT_EQ(tables.Table(4).fixedColumns, 1);
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

// The names are read from and written to a file in the user's folder, so these tests need real
// settings.
class ColumnChooserNames : public testing::SettingsFixture {};

TEST_F(ColumnChooserNames, StoredNamesAreCutToEightCharactersAndWrittenBackCut) {
  const std::string file = UserFile(Context().Settings(), "SETTING.INI");
  // Sections count from 1, so TableDef2 holds the name of scheme 1. Scheme 0 has no stored name
  // here and gets the default.
  ASSERT_TRUE(plat::IniWriteString(file, "TableDef2", "Name", "期货经典方案一二三"));
  ColumnChooser chooser;
  chooser.LoadNames(Context().Settings());
  EXPECT_EQ(chooser.Scheme(0).name, "未命名");
  EXPECT_EQ(chooser.Scheme(1).name, "期货经典方案一二");
  chooser.SaveNames(Context().Settings());
  EXPECT_EQ(plat::IniGetString(file, "TableDef2", "Name", ""), "期货经典方案一二");
  // Saving writes default names too, so a section that was not set before now has one.
  EXPECT_EQ(plat::IniGetString(file, "TableDef7", "Name", ""), "未命名");
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

// Gives the dialog's table set the user settings it is built on.
class ColumnChooserDialog : public testing::SettingsFixture {};

TEST_F(ColumnChooserDialog, ConfirmWritesTheEditedSchemeBackAndCancelNothing) {
  ColumnTableSet tables{Context().Settings()};
  tables.Table(2).count = 2;
  tables.Table(2).ids[0] = 0;
  tables.Table(2).ids[1] = 6;
  tables.Table(2).widths[0] = tables.Table(2).widths[1] = 8;
  {
    // The inner scope destroys the dialog before the last checks, so they see only what it left in
    // the table set.
    TAdjTitle dialog(nullptr, tables);
    dialog.SelectScheme(2);
    EXPECT_EQ(dialog.ListBox1->Count(), 2);
    EXPECT_EQ(dialog.ListBox2->Count(), kQuoteColumnIds - 2);
    // Ids 0 and 6 are in the scheme already, so the first row on offer is id 1.
    dialog.ListBox2->List()->item(0)->setSelected(true);   // id 1
    dialog.Button3Click();
    // 9 is above both limits, five fixed columns and the number of columns in the scheme. The
    // scheme has three by now, so 3 is stored.
    dialog.Edit2->SetText("9");
    // An empty width text counts as 9, and the row just added is the one it applies to.
    dialog.Edit1->SetText("");   // the last row, just added, becomes 9 wide
    EXPECT_EQ(tables.Table(2).count, 2) << "nothing changes before 确定";
    dialog.Button5Click();
  }
  EXPECT_EQ(tables.Table(2).count, 3);
  EXPECT_EQ(tables.Table(2).ids[2], 1);
  EXPECT_EQ(tables.Table(2).widths[2], 9);
  EXPECT_EQ(tables.Table(2).fixedColumns, 3);
}

// Both column lists draw their titles themselves in 16-pixel rows as wide as the list: white, and every selected row
// in the face colour while the lists lack the focus.
TEST_F(ColumnChooserDialog, ColumnListsDrawTheirTitlesInSixteenPixelRows) {
  ColumnTableSet tables{Context().Settings()};
  tables.Table(2).count = 2;
  tables.Table(2).ids[0] = 0;
  tables.Table(2).ids[1] = 6;
  TAdjTitle dialog(nullptr, tables);
  dialog.show();
  dialog.SelectScheme(2);
  // The focus is moved to a button because the face colour is expected while the lists lack the
  // focus.
  dialog.Button5->SetFocus();
  for (TXPListBox* list : {dialog.ListBox1, dialog.ListBox2}) {
    ASSERT_GE(list->Count(), 2);
    // Cleared first so that row 1 is the only selected one, whatever the dialog had selected
    // before; row 0 then shows the plain colour.
    list->List()->clearSelection();
    list->List()->item(1)->setSelected(true);
    // The rows need a layout before they have rectangles, so events are pumped until row 1 has
    // one.
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return list->ItemRect(1).right > 0; }, 10000));
    const plat::RECT row = list->ItemRect(0);
    EXPECT_EQ(row.bottom - row.top, 16);
    EXPECT_EQ(row.right - row.left, list->List()->viewport()->width()) << "a row is as wide as the list";
    EXPECT_EQ(testing::ListRowColour(*list, 0), testing::PictureRgb(plat::RGB(255, 255, 255)));
    EXPECT_EQ(testing::ListRowColour(*list, 1), testing::PictureRgb(clBtnFace));
  }
}

// The arrows beside the width and the fixed-column boxes, clicked as the mouse does: they step
// the selected column's width within 1..20 and the fixed columns within 0..5, on from a number
// typed in the box, and 确定 keeps what they set.
TEST_F(ColumnChooserDialog, TheArrowsStepTheWidthAndTheFixedColumnsWithinTheirRanges) {
  ColumnTableSet tables{Context().Settings()};
  tables.Table(2).count = 2;
  tables.Table(2).ids[0] = 0;
  tables.Table(2).ids[1] = 6;
  tables.Table(2).widths[0] = 19;
  tables.Table(2).widths[1] = 2;
  tables.Table(2).fixedColumns = 4;
  std::vector<std::string> shown;
  {
    TAdjTitle dialog(nullptr, tables);
    dialog.show();
    // The first row is current after this, so the first clicks below act on width 19 without a row
    // being chosen.
    dialog.SelectScheme(2);
    ASSERT_NE(dialog.findChild<TXPUpDown*>("UpDown1"), nullptr);
    ASSERT_NE(dialog.findChild<TXPUpDown*>("UpDown2"), nullptr);
    const auto click = [](TXPUpDown* arrows, bool up, int times) {
      // The upper arrow is hit 2 pixels from the top and the lower one 3 from the bottom, both in
      // the middle across. One LPARAM carries both coordinates.
      const plat::LPARAM at = plat::MAKELPARAM(arrows->width() / 2, up ? 2 : arrows->height() - 3);
      for (int i = 0; i < times; ++i) {
        // A step is a press followed by a release at the same point, so several rounds are
        // separate clicks and not one long press.
        plat::SendMessage(plat::HandleOf(arrows), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
        plat::SendMessage(plat::HandleOf(arrows), plat::WM_LBUTTONUP, 0, at);
      }
    };
    click(dialog.UpDown1, true, 3);   // 19 -> 20, and no further
    shown.push_back(dialog.Edit1->Text());
    dialog.ListBox1->SetItemIndex(1);
    dialog.ListBox1Click();
    click(dialog.UpDown1, false, 3);   // 2 -> 1, and no further
    shown.push_back(dialog.Edit1->Text());
    click(dialog.UpDown2, true, 3);   // 4 -> 5, and no further
    shown.push_back(dialog.Edit2->Text());
    dialog.Edit2->SetText("3");   // typed
    // Five steps from 3 are two more than needed, which puts the stop at 0 to the test.
    click(dialog.UpDown2, false, 5);   // 3 -> 0, and no further
    shown.push_back(dialog.Edit2->Text());
    dialog.Button5Click();
  }
  // These texts were read while the dialog was open, the table set is read after it has gone, so
  // what was shown and what was stored are checked apart.
  EXPECT_EQ(shown, (std::vector<std::string>{"20", "1", "5", "0"}));
  EXPECT_EQ(tables.Table(2).widths[0], 20);
  EXPECT_EQ(tables.Table(2).widths[1], 1);
  EXPECT_EQ(tables.Table(2).fixedColumns, 0);
}

}  // namespace
}  // namespace zenterm
