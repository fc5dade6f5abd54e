/*
 * Lays out page files and a zkpage.idx under a temporary folder, lets PageIndex::Load turn them
 * into a table, and checks the order, the spelling of paths and when the index is written back.
 * UserPage, DefaultPage and WriteIndex prepare the disk and have to run before Load; Names and
 * IndexPaths read the table and the index after it. The later tests hand the loaded table to the
 * TPageMngr form, whose clicks delete, move or choose entries. Answers to its message boxes are
 * queued before the click that shows them.
 */
#include "analysis/shell/page_index.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "analysis/controls/xp_button.h"
#include "analysis/core/tests/settings_fixture.h"
#include "analysis/shell/page_manager.h"
#include "page_bytes.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {

class PageIndexTest : public testing::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    pages.Count() = 0;
  }
  // A page file in the user folder, or under the program's cfg folder.
  std::string UserPage(int n, const std::string& name) {
    tmp.Write("user/zkpage" + std::to_string(n) + ".ppg", testing::PageFileBytes(11, "", name));
    return UserPagePath(Context().Settings(), n);
  }
  void DefaultPage(int n, const std::string& name) {
    tmp.Write("prog/CFG/zkpage" + std::to_string(n) + ".ppg", testing::PageFileBytes(12, "", name));
  }
  // The index is a 4-byte version and then 260 bytes for each path, so three paths make 784 bytes.
  // The zeroed buffer pads short paths; a path of more than 260 bytes would run into the next
  // record or past the buffer.
  void WriteIndex(std::uint32_t version, const std::vector<std::string>& paths) {
    std::string bytes(4 + 260 * paths.size(), '\0');
    std::memcpy(bytes.data(), &version, 4);
    for (std::size_t i = 0; i < paths.size(); ++i) std::memcpy(&bytes[4 + 260 * i], paths[i].data(), paths[i].size());
    ASSERT_TRUE(plat::WriteFileAtomic(UserFile(Context().Settings(), "zkpage.idx"), bytes));
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < pages.Count(); ++i) out.push_back(pages.Table()[i].NameUtf8());
    return out;
  }
  PageIndex pages;

  // Reads back what WriteIndex lays out. A missing file, or one whose first byte is not 1, gives
  // an empty list, so a size check on the result also checks the version. An incomplete last
  // record is left out.
  std::vector<std::string> IndexPaths() {
    std::string bytes = plat::ReadFileBytes(UserFile(Context().Settings(), "zkpage.idx")).value_or("");
    std::vector<std::string> out;
    if (bytes.size() < 4 || bytes[0] != 1) return out;
    for (std::size_t at = 4; at + 260 <= bytes.size(); at += 260) out.push_back(plat::FieldToUtf8(bytes.data() + at, 260));
    return out;
  }
};

// The scan finds a numbered page whatever the case of its file name; a folder of that name is none.
TEST_F(PageIndexTest, TheScanFindsPagesWhateverTheCaseOfTheirFileNames) {
  tmp.Write("user/ZKPAGE7.PPG", testing::PageFileBytes(11, "", "七"));
  tmp.Write("prog/CFG/ZkPage2.ppg", testing::PageFileBytes(12, "", "二"));
  tmp.Write("user/zkpage4.ppg/inside.txt", "a folder");
  pages.Load(Context().Settings());
  EXPECT_EQ(Names(), (std::vector<std::string>{"二", "七"}));
  // The index gets the program's own spelling, not the file's: ZkPage2.ppg in CFG is stored as
  // ..\cfg\zkpage2.ppg.
  EXPECT_EQ(IndexPaths(), (std::vector<std::string>{"..\\cfg\\zkpage2.ppg", UserPagePath(Context().Settings(), 7)}));
}

TEST_F(PageIndexTest, TheIndexComesFirstThenDefaultAndUserPagesNotListedYet) {
  const std::string b = UserPage(1, "乙");
  const std::string a = UserPage(0, "甲");
  DefaultPage(3, "默认");
  tmp.Write("user/zkpage5.ppg", "not a page at all");
  std::string upper = b;
  upper.replace(upper.rfind("zkpage1"), 7, "ZKPAGE1");
  // The second entry names no file. It is dropped from the table and, because the scan adds pages
  // and so causes a rewrite, from the index too.
  WriteIndex(1, {upper, tmp / "gone.ppg"});
  pages.Load(Context().Settings());
  // The index's page first (found whatever its case), then the default page, then the rest.
  EXPECT_EQ(Names(), (std::vector<std::string>{"乙", "默认", "甲"}));
  EXPECT_EQ(pages.Table()[0].PathUtf8(), upper);   // kept as written
  EXPECT_EQ(pages.Table()[1].PathUtf8(), "..\\cfg\\zkpage3.ppg");
  EXPECT_EQ(IndexPaths(), (std::vector<std::string>{upper, "..\\cfg\\zkpage3.ppg", a}));

  // Nothing new found: the index is not written again.
  WriteIndex(1, {upper, "..\\cfg\\zkpage3.ppg", a, tmp / "gone.ppg"});
  // Loading again still gives three names, so Load starts a new table instead of adding to the old
  // one. The record for gone.ppg stays in the file: a dead entry alone causes no rewrite.
  pages.Load(Context().Settings());
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_EQ(IndexPaths().size(), 4u);

  // An index of another version is ignored as a whole, and rewritten with what the scan finds.
  WriteIndex(2, {b});
  pages.Load(Context().Settings());
  // The entry for b no longer puts it first: default page 3 leads, then the user pages by number,
  // 0 (甲) before 1 (乙).
  EXPECT_EQ(Names(), (std::vector<std::string>{"默认", "甲", "乙"}));
  EXPECT_EQ(IndexPaths().size(), 3u);
}

// Relative paths start at the program folder, here prog/bin. So ../user/zkpage0.ppg means
// prog/user/zkpage0.ppg, while user/zkpage0.ppg means prog/bin/user/zkpage0.ppg and is another
// page. The test creates none of these files, so the comparison cannot depend on their being
// there.
TEST(PagePaths, OnePageWhateverItsSpelling) {
  plat::testing::TempDir tmp;
  plat::SetProgramDirOverride(tmp.path() + "prog/bin");
  struct Case {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {"..\\USER\\ZKPAGE0.PPG", "..\\user/zkpage0.ppg", true},
      {"..\\user\\zkpage0.ppg", "../user//zkpage0.ppg", true},
      {"./../user/zkpage0.ppg", "../user/zkpage0.ppg", true},
      {"../user/zkpage0.ppg", tmp.path() + "prog/bin/../user/zkpage0.ppg", true},
      {"../user/zkpage0.ppg", tmp.path() + "prog/user/ZKPAGE0.ppg", true},
      {"..\\cfg\\Default.ppg", "..\\Cfg\\default.PPG", true},
      {"../user/zkpage0.ppg", "../user/zkpage1.ppg", false},
      {"../user/zkpage0.ppg", "../other/zkpage0.ppg", false},
      {"../user/zkpage0.ppg", "user/zkpage0.ppg", false},
  };
  // EXPECT, not ASSERT: a failing case must not skip the line that takes the override back.
  for (const Case& c : cases) EXPECT_EQ(SamePagePath(c.a, c.b), c.same) << c.a << " | " << c.b;
  plat::SetProgramDirOverride("");
}

// The user folder as "UserPath=..\\user" gives it: relative to the program folder, which is current.
class RelativeUserFolderTest : public PageIndexTest {
 protected:
  void SetUp() override {
    PageIndexTest::SetUp();
    // Relative paths are opened against the current folder but compared against the program
    // folder. Making them the same folder lets ../user/ mean prog/user in both.
    ASSERT_TRUE(plat::SetCurrentDir(plat::ProgramDir()));
    Context().Settings().userFolder = "../user/";
    ASSERT_TRUE(plat::MakeDirs(tmp.path() + "prog/user"));
    for (int n = 0; n < 2; ++n) {
      tmp.Write("prog/user/zkpage" + std::to_string(n) + ".ppg", testing::PageFileBytes(11, "", "页" + std::to_string(n)));
    }
  }
};

TEST_F(RelativeUserFolderTest, AnIndexEntryInAnotherSpellingIsNotListedTwice) {
  // Two spellings of page 0 and one of page 1. The first spelling met stays in the table, the
  // second is passed over.
  WriteIndex(1, {"..\\USER\\ZKPAGE0.PPG", "../user/zkpage0.ppg", "..\\User\\zkpage1.ppg"});
  const std::string before = plat::ReadFileBytes(UserFile(Context().Settings(), "zkpage.idx")).value_or("");
  pages.Load(Context().Settings());
  EXPECT_EQ(Names(), (std::vector<std::string>{"页0", "页1"}));
  EXPECT_EQ(pages.Table()[0].PathUtf8(), "..\\USER\\ZKPAGE0.PPG");
  // The scan found nothing new, so the index is as it was.
  EXPECT_EQ(plat::ReadFileBytes(UserFile(Context().Settings(), "zkpage.idx")).value_or(""), before);

  // The page in use may not be deleted, whichever way its path is spelled.
  plat::testing::MessageBoxRecorder boxes;
  TPageMngr manager(nullptr, pages);
  // The page in use is given in the settings' spelling, while row 0 holds ..\USER\ZKPAGE0.PPG.
  // Comparing the plain text would miss that they are one page.
  manager.SetManageMode(UserPagePath(Context().Settings(), 0));
  manager.ListBox1->setCurrentRow(0);
  manager.Button1Click();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "您不能删除当前正在使用的页面。  ");
  EXPECT_EQ(pages.Count(), 2);
}

// 10 pages from the index, 64 default and 64 user pages compete for 128 places. Default pages take
// entries 10 to 73 and user pages 74 to 127, so 用户53 is the last one in, and 54 to 63 are missing
// from the rewritten index as well.
TEST_F(PageIndexTest, AtMostOneHundredTwentyEightPagesInTheOrderFound) {
  std::vector<std::string> listed;
  for (int i = 0; i < 10; ++i) {
    // These lie outside the two scanned folders, so they can come in only through the index.
    tmp.Write("other/p" + std::to_string(i) + ".ppg", testing::PageFileBytes(12, "", "索引" + std::to_string(i)));
    listed.push_back(tmp / ("other/p" + std::to_string(i) + ".ppg"));
  }
  WriteIndex(1, listed);
  for (int n = 0; n < 64; ++n) {
    DefaultPage(n, "默认" + std::to_string(n));
    UserPage(n, "用户" + std::to_string(n));
  }
  pages.Load(Context().Settings());
  ASSERT_EQ(pages.Count(), kMaxPages);
  EXPECT_EQ(pages.Table()[9].NameUtf8(), "索引9");
  EXPECT_EQ(pages.Table()[10].NameUtf8(), "默认0");
  EXPECT_EQ(pages.Table()[73].NameUtf8(), "默认63");
  EXPECT_EQ(pages.Table()[127].NameUtf8(), "用户53");
  EXPECT_EQ(IndexPaths().size(), 128u);
}

// With no index and no default pages the scan lists the user pages by number, so paths[i] belongs
// to table entry i and row i until the first deletion or move.
class PageManagerTest : public PageIndexTest {
 protected:
  void SetUp() override {
    PageIndexTest::SetUp();
    for (int n = 0; n < 3; ++n) paths.push_back(UserPage(n, "页" + std::to_string(n)));
    pages.Load(Context().Settings());
    ASSERT_EQ(pages.Count(), 3);
  }
  std::vector<std::string> paths;
};

TEST_F(PageManagerTest, DeletingAndMovingPages) {
  plat::testing::MessageBoxRecorder boxes;
  TPageMngr manager(nullptr, pages);
  manager.SetManageMode(paths[1]);
  EXPECT_EQ(manager.Button1->Caption(), "删除");
  EXPECT_EQ(manager.Button1->Left(), 144);
  EXPECT_EQ(manager.Button2->Caption(), "关闭");
  EXPECT_FALSE(manager.Edit1->isEnabled());
  ASSERT_EQ(manager.ListBox1->count(), 3);

  manager.Button1Click();   // nothing selected
  EXPECT_EQ(boxes.count(), 0u);
  manager.ListBox1->setCurrentRow(1);
  manager.Button1Click();   // the page in use
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "您不能删除当前正在使用的页面。  ");
  EXPECT_EQ(pages.Count(), 3);

  manager.ListBox1->setCurrentRow(0);
  boxes.Answer(plat::IDNO);
  manager.Button1Click();
  EXPECT_EQ(boxes.last().text, "确定删除页面 " + pages.Table()[0].NameUtf8() + " 吗？  ");
  EXPECT_EQ(pages.Count(), 3);
  EXPECT_EQ(manager.changed, 0);
  boxes.Answer(plat::IDYES);
  // The row is still selected after the No, so this asks about the same page. Yes removes the
  // file, the table entry and the list item, and the later entries move up.
  manager.Button1Click();
  EXPECT_EQ(pages.Count(), 2);
  EXPECT_FALSE(plat::FileExists(paths[0]));
  EXPECT_EQ(manager.ListBox1->count(), 2);
  EXPECT_EQ(pages.Table()[0].PathUtf8(), paths[1]);
  EXPECT_EQ(manager.changed, 1);

  // 上移 on the first and 下移 on the last do nothing; otherwise entries and items swap.
  manager.changed = 0;
  manager.ListBox1->setCurrentRow(0);
  manager.XPButton1Click();
  manager.ListBox1->setCurrentRow(1);
  manager.XPButton2Click();
  EXPECT_EQ(manager.changed, 0);
  // Row 1 is still current after the refused 下移. The selection follows the moved page to row 0.
  manager.XPButton1Click();
  EXPECT_EQ(manager.changed, 1);
  EXPECT_EQ(pages.Table()[0].PathUtf8(), paths[2]);
  EXPECT_EQ(manager.ListBox1->item(0)->text().toStdString(), pages.Table()[0].NameUtf8());
  EXPECT_EQ(manager.ListBox1->currentRow(), 0);
}

// Without SetManageMode the form picks where to save. An empty path in resultPage stands for a new
// file, a filled one for the page to overwrite. No has two meanings: with another name it makes a
// new page, with the selected page's own name it keeps the form open.
TEST_F(PageManagerTest, SaveModeNamesANewPageOrOverwritesAChosenOne) {
  plat::testing::MessageBoxRecorder boxes;
  struct Case {
    const char* what;
    int row;
    QString text;
    std::vector<int> answers;
    bool closes;
    std::string path;
  };
  const std::string secondName = pages.Table()[1].NameUtf8();
  const Case cases[] = {
      {"no name", -1, "", {}, false, ""},
      {"no selection: a new page", -1, "新名", {}, true, ""},
      {"another name, overwrite", 1, "新名", {plat::IDYES}, true, paths[1]},
      {"another name, a new page", 1, "新名", {plat::IDNO}, true, ""},
      {"the same name, overwrite", 1, QString::fromStdString(secondName), {plat::IDYES}, true, paths[1]},
      {"the same name, think again", 1, QString::fromStdString(secondName), {plat::IDNO}, false, ""},
  };
  for (const Case& c : cases) {
    TPageMngr manager(nullptr, pages);
    manager.ListBox1->setCurrentRow(c.row);
    // Set after the row, so the case's own text stands whatever the selection does to the edit.
    manager.Edit1->setText(c.text);
    for (int a : c.answers) boxes.Answer(a);
    const std::size_t before = boxes.count();
    int result = -1;
    // The click runs while the form is modal. If it closes the form, the result is mrOk and the 99
    // is ignored.
    plat::SetModalFormResponder([&](QDialog&) {
      manager.Button1Click();
      return 99;   // the form stayed open
    });
    result = plat::ShowModalForm(manager);
    // The responder refers to this pass's manager, which is gone when the pass ends.
    plat::SetModalFormResponder(nullptr);
    EXPECT_EQ(result, c.closes ? plat::mrOk : 99) << c.what;
    EXPECT_EQ(boxes.count() - before, c.text.isEmpty() ? 1u : c.answers.size()) << c.what;
    if (!c.closes) continue;
    EXPECT_EQ(manager.resultPage.PathUtf8(), c.path) << c.what;
    EXPECT_EQ(manager.resultPage.NameUtf8(), c.text.toStdString()) << c.what;
    EXPECT_EQ(manager.resultPosition, c.row) << c.what;
  }
  // shown() runs on over all cases: the first shows box 0, the second none, the next three boxes 1
  // to 3, so box 3 is the same-name question.
  EXPECT_EQ(boxes.shown()[0].text, "请指定页面文件的名称。  ");
  EXPECT_EQ(boxes.shown()[0].caption, "未命名");
  EXPECT_EQ(boxes.shown()[1].text, "点击“是”覆盖已有页面 " + secondName + " ，点击“否”创建新页面文件。  ");
  EXPECT_EQ(boxes.shown()[3].text, "确定要覆盖页面 " + secondName + " 吗？  ");
}

}  // namespace
}  // namespace zenterm
