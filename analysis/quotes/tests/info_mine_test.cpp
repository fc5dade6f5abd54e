/*
 * Checks the dialog that lists an instrument's information entries and shows the text behind a
 * chosen one. The tests write an .idx file of entries and a .txt file of texts, open the dialog
 * through QuoteInfoDialogs and read back its list and text box. Entries point into the text file
 * by offset and length, so the two files have to agree. Opening a line whose text is absent leads
 * to one recorded request, and a later refresh call reads the file again.
 */
#include "analysis/quotes/info_mine.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QListWidget>

#include "analysis/controls/std_lists.h"
#include "analysis/controls/tests/list_rows.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/info_dialogs.h"
#include "analysis/shell/shell_context.h"
#include "analysis/quotes/tests/text_view_fixture.h"
#include "analysis/quotes/text_view_box.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using testing::IndexEntry;

class InfoMineTest : public testing::InfoViewFixture {
 protected:
  // count entries dated 2012-01-01 + i, each pointing at two bytes of the text "AABBCC...".
  void WriteMines(int count) {
    std::string index, text;
    for (int i = 0; i < count; ++i) {
      // The day wraps after 28 to stay a valid January date, so entry 299 gets 299 % 28 = 19 and
      // thus the 20th. Entry i owns bytes 2i and 2i + 1 of the text.
      index += IndexEntry("消息" + std::to_string(i), "k" + std::to_string(i), static_cast<std::uint32_t>(2 * i), 2,
                          20120101 + static_cast<std::uint32_t>(i % 28));
      text += std::string(2, static_cast<char>('A' + i % 26));
    }
    WriteInfoFile("SHFE", "cu0601", 2, ".idx", index);
    WriteInfoFile("SHFE", "cu0601", 2, ".txt", text);
  }
  std::string Line(const TInfoLinkDlg& d, int row) const { return d.ListBox1->Item(row); }
};

TEST_F(InfoMineTest, LinesShowTheNewest128NewestFirst) {
  WriteMines(300);
  ShellContext shell(Context());
  QuoteInfoDialogs dialogs(shell);
  TInfoLinkDlg& d = dialogs.ShowInfoLinkDialog(2, 0, cu);
  ASSERT_EQ(d.Count(), 128);
  ASSERT_EQ(d.ListBox1->Count(), 128);
  EXPECT_EQ(Line(d, 0), "2012.01.20 消息299 (1字)");
  // Of 300 entries the last 128 are kept, so the bottom line is entry 300 - 128 = 172, and 172 %
  // 28 = 4 gives the 5th. The count in brackets is half the byte length.
  EXPECT_EQ(Line(d, 127), "2012.01.05 消息172 (1字)");
  EXPECT_EQ(d.ListBox1->ItemIndex(), 127) << "entry 0 is the last line";
  EXPECT_TRUE(d.isVisible());
  d.close();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(dialogs.InfoLink(), &d) << "closing only hides the dialog";
}

TEST_F(InfoMineTest, LineFormatsTitleCutAndWholeFileCount) {
  InfoLinkRecord r{};
  const std::string e = IndexEntry(std::string(70, 'T'), "k", 0xFFFFFFFF, 40, 93005);
  // Copying the raw entry bypasses the loader, so all 64 title bytes show up; the same entry
  // loaded from a file below ends at 63. The offset 0xFFFFFFFF yields a count of 0 despite the
  // length of 40.
  std::memcpy(r.data(), e.data(), r.size());
  EXPECT_EQ(InfoLinkLine(r, 3), "09:30:05 " + std::string(64, 'T') + " (0字)");
  WriteInfoFile("SHFE", "cu0601", 2, ".idx", e + IndexEntry("短", "k", 0, 7, 20120305));
  const std::vector<InfoLinkRecord> loaded = LoadInfoLinkEntries(testing::InfoViewFixture::DataFile("SHFE", "base/cu06012.idx"));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(InfoLinkLine(loaded[0], 3), "09:30:05 " + std::string(63, 'T') + " (0字)") << "titles end at 63 bytes";
  EXPECT_EQ(InfoLinkLine(loaded[1], 2), "2012.03.05 短 (3字)");
  EXPECT_TRUE(LoadInfoLinkEntries("").empty());
}

TEST_F(InfoMineTest, MissingTextIsRequestedAndShownWhenItArrives) {
  WriteMines(3);
  // Entry 0's two bytes exist but are NUL, which counts as text not yet received; entry 1 finds
  // its BB at offset 2.
  WriteInfoFile("SHFE", "cu0601", 2, ".txt", std::string(2, '\0') + "BB");
  ShellContext shell(Context());
  QuoteInfoDialogs dialogs(shell);
  TInfoLinkDlg& d = dialogs.ShowInfoLinkDialog(2, 0, cu);
  d.ListBox1->SetItemIndex(1);   // entry 1
  d.OpenSelectedLine();
  EXPECT_EQ(d.RichEdit1->Text(), "BB");
  EXPECT_TRUE(d.ListBox1->isHidden());
  d.ShowListAgain();
  d.ListBox1->SetItemIndex(2);   // entry 0 starts with a NUL
  d.OpenSelectedLine();
  EXPECT_EQ(d.RichEdit1->Text(), "");
  EXPECT_EQ(Calls("text"), (std::vector<std::string>{"text 1 0 2 k0 0 2 0"}));

  WriteInfoFile("SHFE", "cu0601", 2, ".txt", "AABBCC");
  dialogs.InfoLinkRefreshText(al, 2);   // another instrument's text
  EXPECT_EQ(d.RichEdit1->Text(), "");
  dialogs.InfoLinkRefreshText(cu, 2);
  EXPECT_EQ(d.RichEdit1->Text(), "AA");
  EXPECT_EQ(Calls("text").size(), 1u) << "a refresh never asks again";

  // New index data of the instrument refill the list.
  WriteMines(5);
  dialogs.InfoLinkFillList(cu, 2);
  EXPECT_EQ(d.Count(), 5);
  static_cast<IInfoDialogs&>(dialogs).ShowInfoLink(al, 2, 0);   // re-targeted: al has no index
  EXPECT_EQ(d.Count(), 0);
}

// The list draws its rows itself on the theme's colour, 1.6 text heights of the theme font apart,
// the selected row in the face colour while the list lacks the focus, the highlight while it has it.
TEST_F(InfoMineTest, ListRowsAreDrawnInTheThemeColours) {
  Context().Settings().colors[26] = plat::RGB(0, 0, 64);
  WriteMines(3);
  ShellContext shell(Context());
  QuoteInfoDialogs dialogs(shell);
  TInfoLinkDlg& d = dialogs.ShowInfoLinkDialog(2, 0, cu);
  TListBox& list = *d.ListBox1;
  list.SetItemIndex(0);
  // Row rectangles stay empty until the event loop has laid the list out, so measuring has to wait
  // for it.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return list.ItemRect(1).right > 0; }, 10000));
  const plat::RECT r = list.ItemRect(1);
  EXPECT_EQ(r.bottom - r.top, static_cast<int>(QFontMetrics(list.List()->font()).height() * 1.6));
  EXPECT_EQ(r.right - r.left, list.width()) << "no border";
  EXPECT_EQ(testing::ListRowColour(list, 1), testing::PictureRgb(plat::RGB(0, 0, 64)));
  // Whether the window really gets the focus depends on the desktop, so the expectation follows
  // the list's own state.
  EXPECT_EQ(testing::ListRowColour(list, 0), testing::PictureRgb(list.Focused() ? clHighlight : clBtnFace));
  d.hide();
}

}  // namespace
}  // namespace zenterm
