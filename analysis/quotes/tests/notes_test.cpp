/*
 * Drives the notes pane against list and text files that the tests write under the fixture's data
 * root. Make builds a TZQNote on the fixture's shell, and the tests then read back its list, its
 * reader and the requests that Calls returns. The order matters: a list file has to exist before
 * Make, while a note's text may arrive later and is then announced with ShowNoteAgain.
 */
#include "analysis/quotes/notes.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRadioButton>
#include <memory>

#include "analysis/controls/std_lists.h"
#include "analysis/controls/tests/list_rows.h"
#include "analysis/core/market_data.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/pane_services.h"
#include "analysis/quotes/tests/text_view_fixture.h"
#include "analysis/quotes/text_view_box.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// The stamp holds month * 100 + day in its low 20 bits and hour * 100 + minute above them, so 305
// | 930u << 20 reads as 3/05 9:30. The record starts zeroed, so a short key is padded with zero
// bytes; a long one is cut at the field size.
NotesListRecord Note(int number, const std::string& title, const std::string& key, std::uint32_t stamp) {
  NotesListRecord r{};
  r.list = 2;
  r.number = static_cast<std::uint16_t>(number);
  r.arrived = 1;
  plat::Utf8ToField(r.title, sizeof r.title, title);
  std::memcpy(r.key, key.data(), std::min(key.size(), sizeof r.key));
  r.stamp = stamp;
  return r;
}

class NotesTest : public testing::InfoViewFixture {
 protected:
  // The panes were built on the fixture's shell, so they are destroyed before the base class tears
  // its own state down.
  void TearDown() override {
    forms.clear();
    InfoViewFixture::TearDown();
  }
  void WriteList(int list, const std::vector<NotesListRecord>& records) {
    WriteRecords(plat::MapPath(NotesListPath(list)), records);
  }
  void WriteNoteText(const std::string& key, const std::string& utf8) {
    ASSERT_TRUE(plat::WriteFileAtomic(plat::MapPath(DataRoot() + "data\\notes\\" + key), plat::Utf8ToGbk(utf8)));
  }
  // The pane receives pointers to the fixture's attr, data and history, which therefore have to
  // outlive it. The list number travels in currentBlock, set after InitViewAttr has filled the
  // attributes and before the pane is built. A second call in one test would reset the attr that
  // the first pane was given.
  TZQNote& Make(int list) {
    InitViewAttr(shell, kViewNotes, &attr);
    attr.currentBlock = static_cast<std::uint32_t>(list);
    forms.push_back(std::make_unique<TZQNote>(shell, &attr, &data, &history, nullptr));
    forms.back()->resize(600, 400);
    forms.back()->show();
    forms.back()->InitView();
    return *forms.back();
  }
  static std::string Line(const TZQNote& f, int row) { return f.NoteList->Item(row); }

  VIEW_ATTR_12 attr;
  MVCDATA_12 data{shell.App().Settings()};
  EArray<VIEW_ATTR_12> history{20};
  std::vector<std::unique_ptr<TZQNote>> forms;
};

// The file holds records 0 to 3004 and the pane keeps the first 3000, so 3000 to 3004 are dropped.
// Display runs backwards through what was kept: row 0 is record 2999, row 2999 is record 0.
TEST_F(NotesTest, ListShowsTheFirst3000RecordsNewestFirst) {
  std::vector<NotesListRecord> records;
  for (int i = 0; i < 3005; ++i) records.push_back(Note(i, "公告" + std::to_string(i), "k" + std::to_string(i), 305 | 930u << 20));
  WriteList(2, records);
  TZQNote& f = Make(2);
  ASSERT_EQ(f.RecordCount(), kMaxNoteRecords);
  ASSERT_EQ(f.NoteList->Count(), kMaxNoteRecords);
  EXPECT_EQ(Line(f, 0), "   3/05  9:30 公告2999");
  EXPECT_EQ(Line(f, 2999), "   3/05  9:30 公告0");
  EXPECT_EQ(Calls("notes"), (std::vector<std::string>{"notes 2"})) << "the client judges whether the list is stale";
  EXPECT_TRUE(LoadNotesListFile(NotesListPath(4)).empty());
}

TEST_F(NotesTest, NoteTextsOpenFromDiskOrAreAskedForAndShownOnArrival) {
  WriteList(0, {Note(1, "本地", "local1", 1205 | 1015u << 20), Note(2, "远程", "remote2", 1206 | 1100u << 20),
                Note(3, "坏名", "../x", 1207 | 1100u << 20)});
  ASSERT_TRUE(plat::MakeDirs(plat::MapPath(DataRoot() + "data\\notes")));
  WriteNoteText("local1", "本地正文");
  TZQNote& f = Make(0);
  ASSERT_EQ(f.NoteList->Count(), 3);
  // OpenLine takes a displayed row, and display is reversed: row 2 is the first record, local1,
  // row 1 is remote2 and row 0 the one keyed ../x.
  f.OpenLine(2);
  EXPECT_TRUE(f.ReaderVisible());
  EXPECT_EQ(f.RichEdit1->Text(), "本地正文");
  // The blank in "note " keeps list requests such as "notes 0" out of the match.
  EXPECT_TRUE(Calls("note ").empty()) << "a note on disk is not asked for";

  f.OpenLine(0);
  EXPECT_TRUE(Calls("note ").empty()) << "a key that may not name a file is neither read nor asked for";
  f.OpenLine(1);
  EXPECT_EQ(Calls("note "), (std::vector<std::string>{"note 2 remote2 2"}));
  EXPECT_EQ(f.RichEdit1->Text(), "");
  WriteNoteText("remote2", "远程正文");
  char key[16] = "remote2";
  // An arrival for a different key leaves the reader as it is, although the text of remote2 is
  // already on disk.
  f.ShowNoteAgain("other");
  EXPECT_EQ(f.RichEdit1->Text(), "");
  f.ShowNoteAgain(key);
  EXPECT_EQ(f.RichEdit1->Text(), "远程正文");

  // The same list again only hides the reader; the other list loads.
  f.RadioButtonClick(0);
  EXPECT_FALSE(f.ReaderVisible());
  EXPECT_EQ(Calls("notes").size(), 1u);
  // List 2 has no file, so the pane shows no rows yet still sends a request for it.
  f.RadioButtonClick(2);
  EXPECT_EQ(f.ListNumber(), 2);
  EXPECT_EQ(f.NoteList->Count(), 0);
  EXPECT_EQ(Calls("notes"), (std::vector<std::string>{"notes 0", "notes 2"}));
}

// The pane shows the list choice and the list, which draws its rows itself: the theme's list
// colour behind them, rows 8 pixels above the reader font's text height (growing with the font
// steps), the selected row in the face colour while the list lacks the focus.
TEST_F(NotesTest, PaneShowsTheListWithRowsInTheThemeColours) {
  Context().Settings().colors[26] = plat::RGB(0, 0, 0);
  Context().Settings().colors[27] = plat::RGB(255, 255, 0);
  WriteList(0, {Note(1, "一", "k1", 1205 | 1015u << 20), Note(2, "二", "k2", 1206 | 1100u << 20)});
  TZQNote& f = Make(0);
  TListBox& list = *f.NoteList;
  f.RadioButton1->setFocus();
  list.SetItemIndex(0);
  // Row geometry may come only with events, so they are pumped until row 1 has a rectangle to
  // measure.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return list.Count() == 2 && list.ItemRect(1).right > 0; }, 10000));
  const auto rowHeight = [&list] {
    const plat::RECT r = list.ItemRect(1);
    return r.bottom - r.top;
  };
  EXPECT_EQ(rowHeight(), QFontMetrics(ReaderFont(Context().Settings(), 0)).height() + 8);
  EXPECT_EQ(testing::ListRowColour(list, 1), testing::PictureRgb(plat::RGB(0, 0, 0)));
  EXPECT_EQ(testing::ListRowColour(list, 0), testing::PictureRgb(clBtnFace));
  EXPECT_TRUE(f.RadioButton1->isVisible());
  EXPECT_TRUE(f.RadioButton2->isVisible());
  ASSERT_TRUE(list.isVisible());
  const plat::RECT row = list.ItemRect(1);
  // Samples a picture of the whole pane near the row's right edge, clear of the short titles. Row
  // coordinates are the list's own, so its position is added; the mask drops the alpha byte that
  // pixel() returns.
  EXPECT_EQ(f.grab().toImage().pixel(list.x() + row.right - 3, list.y() + (row.top + row.bottom) / 2) & 0xFFFFFF,
            testing::PictureRgb(plat::RGB(0, 0, 0)))
      << "the pane shows the list";
  f.ViewCommand(15, STKPTR(), 1, 0);   // one font step larger
  ASSERT_TRUE(plat::testing::PumpUntil(
      [&] { return rowHeight() == QFontMetrics(ReaderFont(Context().Settings(), 1)).height() + 8; }, 10000));
}

}  // namespace
}  // namespace zenterm
