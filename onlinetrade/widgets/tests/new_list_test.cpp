/*
 * Tests the list control through its row texts, cells, sorting, selection, colours, scrolling and
 * stored layout. The fixture has three columns over three named fields, and most tests add texts
 * and then compare the visible cells with `Lines`, since every operation has to keep the two in
 * step. Error cases compare the message thrown and check that the list was left unchanged. Texts
 * go in as GBK while cells and messages come out as UTF-8, so literals are converted wherever a
 * line is built or read back.
 */
#include "onlinetrade/widgets/new_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// The message a call throws, UTF-8; empty when it throws nothing.
template <typename Fn>
std::string ErrorOf(Fn&& fn) {
  // Only ENewListError is caught. An exception of another type passes through and fails the test
  // instead of looking like an empty message.
  try {
    fn();
  } catch (const ENewListError& e) {
    return e.what();
  }
  return "";
}

class NewListTest : public ::testing::Test {
 protected:
  NewListTest() {
    list.resize(500, 300);
    list.AddColumn("colNo", "委托号");
    list.AddColumn("colCode", "代码");
    list.AddColumn("colVol", "数量");
    list.SetDefaultTags();
    // The optional third part replaces the name: this field is found as "Volume", and "Vol" is
    // unknown.
    list.Fields = {"EntrustNo|ftInteger", "Code|ftString", "Vol|ftFloat|Volume"};
  }
  std::vector<std::string> Column(int c) const {
    std::vector<std::string> out;
    for (int r = 0; r < list.RowCount(); ++r) out.push_back(list.Cell(r, c));
    return out;
  }
  TNewList list;
};

TEST_F(NewListTest, CellsFollowTagsAndLinesKeepWholeTexts) {
  // Columns 0 and 2 trade fields, so "1|..|5|extra|" shows 5, the name and 1. The fourth field has
  // no column but stays in the line.
  list.SetColumnTag(0, 3);   // the first column shows the third field
  list.SetColumnTag(2, 1);
  list.AddLine("1|" + G("豆粕") + "|5|extra|");
  // A row with fewer fields than columns is accepted, and the cells it lacks are blank.
  list.AddLine("2");
  EXPECT_EQ(Column(0), (std::vector<std::string>{"5", ""}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"豆粕", ""}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(list.Lines()[0], "1|" + G("豆粕") + "|5|extra|");
  EXPECT_EQ(list.GetFieldValue(list.Lines()[0], "Code"), G("豆粕"));
  EXPECT_EQ(GetField(list.Lines()[0], 3), "extra");
}

TEST_F(NewListTest, WrongTagRaisesBeforeAnythingIsAdded) {
  const std::string tagError = "列表中每列的序号(Tag)没有设置正确！";
  // Three columns can use tags 1 to 3; 0 and 4 lie just outside on either side.
  for (int badTag : {0, 4}) {
    list.SetColumnTag(1, badTag);
    EXPECT_EQ(ErrorOf([&] { list.AddLine("1|a|2|"); }), tagError);
    // The tags are checked before the first text goes in, so a batch never leaves half its rows
    // behind.
    EXPECT_EQ(ErrorOf([&] { list.AddLines({"1|a|2|", "2|b|3|"}); }), tagError);
    EXPECT_EQ(ErrorOf([&] { list.InsertLine(0, "1|a|2|"); }), tagError);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_TRUE(list.Lines().empty());
  }
}

TEST_F(NewListTest, InsertDeleteAndSetLine) {
  list.AddLines({"1|a|", "2|b|"});
  // Positions out of range are clamped: -3 becomes 0, and 99 becomes the end, index 4 once four
  // rows exist. The return value is where the row really went.
  EXPECT_EQ(list.InsertLine(-3, "0|z|"), 0);
  EXPECT_EQ(list.InsertLine(1, "5|y|"), 1);
  EXPECT_EQ(list.InsertLine(99, "9|x|"), 4);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "5", "1", "2", "9"}));
  EXPECT_EQ(list.Lines()[1], "5|y|");

  list.DeleteLine(1);
  EXPECT_EQ(list.Lines().size(), 4u);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"z", "a", "b", "x"}));
  // Row 2 is "2|b|" by now, the inserted "5|y|" having gone. The new text also fills the third
  // cell, which was blank.
  list.SetLine(2, "7|q|3|");
  EXPECT_EQ(list.Lines()[2], "7|q|3|");
  EXPECT_EQ(list.Cell(2, 2), "3");

  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { list.DeleteLine(-1); }, "输入行序号非法！"},
      {[&] { list.DeleteLine(4); }, "输入行序号非法！"},
      {[&] { list.SetLine(4, "x"); }, "修改的行序号大于总行数！"},
      {[&] { list.FieldByName(4, "Code"); }, "输入行号大于总行数！"},
      {[&] { list.GetFieldName(3); }, "列序号大于总列数！"},
      {[&] { list.GetFieldValue("1|a|", "code"); }, "没有找到该列名[code]！"},
      {[&] { list.FieldByName(0, "Vol"); }, "没有找到该列名[Vol]！"},   // named "Volume" by its third field
  };
  // The calls run against four rows, so index 4 is the first one out of range. Field names are
  // matched with their case, hence the failure for "code".
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);
  // Only the fact that a negative index throws is fixed here, not its wording.
  EXPECT_FALSE(ErrorOf([&] { list.SetLine(-1, "x"); }).empty());
  EXPECT_EQ(list.Lines().size(), 4u);

  list.ClearLines();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_TRUE(list.Lines().empty());
}

TEST_F(NewListTest, SelectedLineAndFields) {
  EXPECT_EQ(ErrorOf([&] { list.GetSelectedLine(); }), "列表中没有内容！");
  // The values are picked for the conversions below: 2.5 has blanks around it, the second volume
  // is empty, and "x1" and "z" are no numbers.
  list.AddLines({"11|a| 2.5 |", "12|b||", "x1|c|z|"});
  EXPECT_EQ(ErrorOf([&] { list.GetSelectedIndex(); }), "当前没有选择行，请设置列表选项！");
  list.SetMultiSelect(true);
  list.SelectRow(2);
  list.SelectRow(1);
  // Row 2 was selected first, but the lowest selected row counts, not the first one picked.
  EXPECT_EQ(list.GetSelectedIndex(), 1);
  EXPECT_EQ(list.GetSelectedLine(), "12|b||");

  EXPECT_EQ(list.GetFieldName(2), "Volume");
  EXPECT_EQ(list.FieldByName(0, "EntrustNo").AsInteger(), 11);
  // The list owns this object only until the next FieldByName call, so both checks on `vol` come
  // before another lookup.
  TBhooField& vol = list.FieldByName(0, "Volume");
  EXPECT_EQ(vol.AsFloat(), 2.5);
  EXPECT_EQ(vol.TypeName(), "ftFloat");
  EXPECT_EQ(list.FieldByName(1, "Volume").AsFloat(), 0);   // blank counts as 0
  EXPECT_EQ(list.FieldByName(1, "Volume").AsInteger(), 0);
  EXPECT_THROW(list.FieldByName(2, "EntrustNo").AsInteger(), EConvertError);
  EXPECT_THROW(list.FieldByName(2, "Volume").AsFloat(), EConvertError);
}

// The same orders with new values are rewritten in place, the selection kept; other orders, or
// another count, leave the list as it was for the caller to refill.
TEST_F(NewListTest, UpdateLinesKeepsTheSameRowsInPlace) {
  struct Case {
    const char* what;
    StringList texts;
    bool inPlace;
  };
  const StringList before = {"11|a|1|", "12|b|2|", "13|c|3|"};
  // The first field identifies the order. Changing 12's volume from 2 to 7 can be done in place;
  // 19 where 12 stood, or a fourth row, cannot.
  for (const Case& k : {Case{"one order's values", {"11|a|1|", "12|b|7|", "13|c|3|"}, true},
                        Case{"nothing changed", before, true},
                        Case{"another order in a row", {"11|a|1|", "19|b|7|", "13|c|3|"}, false},
                        Case{"one order more", {"11|a|1|", "12|b|2|", "13|c|3|", "14|d|4|"}, false}}) {
    SCOPED_TRACE(k.what);
    list.ClearLines();
    list.AddLines(before);
    list.SelectRow(1);
    EXPECT_EQ(list.UpdateLines(k.texts), k.inPlace);
    EXPECT_EQ(list.Lines(), k.inPlace ? k.texts : before);
    std::vector<std::string> shown;
    // The cells are compared as well as the lines, so a refusal must have left the grid alone too,
    // not just the stored texts.
    for (const std::string& line : k.inPlace ? k.texts : before) shown.push_back(GetField(line, 2));
    EXPECT_EQ(Column(2), shown);
    EXPECT_EQ(list.SelectedIndexOrNone(), 1);
  }
}

TEST_F(NewListTest, ThreeHeaderClicksAscendingDescendingNone) {
  int events = 0;
  list.OnHeaderClick = [&](int) { ++events; };
  // The values tell a numeric sort from a textual one: as text "1,200" would come before "300".
  // The subtotal row holds 0, the smallest value, and still stays last in both directions.
  list.AddLines({"1|a|1,200|", "2|b|300|", "3|c|45.5|", "9|" + G("小计") + "|0|"});
  list.DoHeaderClick(2);
  EXPECT_EQ(list.Model().SortMarkOf(2), plat::SortMark::Ascending);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"45.5", "300", "1,200", "0"}));
  list.DoHeaderClick(2);
  EXPECT_EQ(list.Model().SortMarkOf(2), plat::SortMark::Descending);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1,200", "300", "45.5", "0"}));
  list.DoHeaderClick(2);
  EXPECT_EQ(list.Model().SortedColumn(), -1);
  // The third click removes the mark. These rows read the same in descending order as in the order
  // they were added.
  EXPECT_EQ(Column(2), (std::vector<std::string>{"1,200", "300", "45.5", "0"}));
  EXPECT_EQ(events, 3);
  // Lines follow the rows.
  EXPECT_EQ(GetField(list.Lines()[0], 0), "1");
  // Another column's click takes the mark over.
  list.DoHeaderClick(1);
  // One column at most carries the mark, so column 0 replaces column 1.
  list.DoHeaderClick(0);
  EXPECT_EQ(list.Model().SortedColumn(), 0);
}

TEST_F(NewListTest, NoOrderFieldNeitherSortsNorRaisesTheEvent) {
  int events = 0;
  list.OnHeaderClick = [&](int) { ++events; };
  list.NoOrderFields = {"Code"};
  // Added in descending order, so a sort that should not happen would show as a, b.
  list.AddLines({"2|b|", "1|a|"});
  list.DoHeaderClick(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(list.Model().SortedColumn(), -1);
  EXPECT_EQ(events, 0);
  // A column whose field has no descriptor still sorts.
  list.Fields.resize(1);
  list.DoHeaderClick(1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(events, 1);
}

TEST_F(NewListTest, AlternateRowColours) {
  list.AddLines({"1|a|", "2|b|", "3|c|"});
  const plat::COLORREF tint = plat::RGB(235, 243, 235);
  // Rows count from 0, so the tint falls on the second row shown.
  EXPECT_EQ(list.DrawInfo(1, 0, false).background, tint);
  EXPECT_NE(list.DrawInfo(0, 0, false).background, tint);
  EXPECT_NE(list.DrawInfo(1, 0, true).background, tint);   // the selection colour stays
  list.SetColor(plat::RGB(9, 9, 9));
  // Without alternating colours both rows take the list's own colour.
  list.ChangeLineDrawColor = false;
  EXPECT_EQ(list.DrawInfo(1, 0, false).background, plat::RGB(9, 9, 9));
  EXPECT_EQ(list.DrawInfo(0, 0, false).background, plat::RGB(9, 9, 9));
}

TEST_F(NewListTest, LeftAndRightScrollByColumnsWhileRowsExist) {
  // Twenty columns of 120 are far wider than the 500 of the list, so there is room to scroll. Tags
  // 4 to 23 continue the first three and keep the tag check satisfied.
  for (int i = 0; i < 20; ++i) list.AddColumn("c" + std::to_string(i), "x", 4 + i, 120);
  list.Fields.clear();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  list.show();
  QApplication::sendEvent(&list, &right);
  EXPECT_EQ(list.horizontalScrollBar()->value(), 0);   // no rows: the grid's own handling
  list.AddLine("1|a|");
  list.SetFocusedRow(0);
  QApplication::sendEvent(&list, &right);
  QApplication::sendEvent(&list, &right);
  // The scroll bar counts columns, not pixels: two presses of Right give 2, and Left brings it
  // back to 1.
  EXPECT_EQ(list.horizontalScrollBar()->value(), 2);
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(&list, &left);
  EXPECT_EQ(list.horizontalScrollBar()->value(), 1);
}

TEST_F(NewListTest, LayoutKeptUnderFormAndListName) {
  plat::testing::TempDir dir;
  std::string file = dir / "cfg/ListLayout.ini";
  list.Loaded("frmMain");
  EXPECT_EQ(ListLayoutKey("frmMain", "lstOrders"), "_frmMain_lstOrders");
  // Nothing is stored yet, and a missing section is reported as false, not as an error.
  EXPECT_FALSE(LoadListLayout(list, "lstOrders", file));
  list.SetColumnVisible(1, false);
  list.MoveColumn(2, 0);
  list.SetColor(plat::RGB(1, 2, 3));
  ASSERT_TRUE(SaveListLayout(list, "lstOrders", file));
  EXPECT_EQ(plat::IniGetString(file, "_frmMain_lstOrders", "Columns", ""), "3");

  // A second list with the same columns in their default state: what is hidden, moved or coloured
  // in it afterwards can only come from the file.
  TNewList again;
  again.AddColumn("colNo", "委托号");
  again.AddColumn("colCode", "代码");
  again.AddColumn("colVol", "数量");
  // The form name is part of the section name, so it must be set before loading or the stored
  // layout is not found.
  again.Loaded("frmMain");
  ASSERT_TRUE(LoadListLayout(again, "lstOrders", file));
  EXPECT_FALSE(again.Column(1).visible);
  EXPECT_EQ(again.VisualIndex(2), 0);
  EXPECT_EQ(again.Color(), plat::RGB(1, 2, 3));
  // Position 0 means that the default file's path begins with the user's configuration folder.
  EXPECT_EQ(ListLayoutFile().find(plat::UserConfigDir()), 0u);
}

}  // namespace
}  // namespace deltrex
