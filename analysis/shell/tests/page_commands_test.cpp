#include <gtest/gtest.h>

#include <QListWidget>
#include <algorithm>

#include "analysis/shell/frame_menus.h"
#include "analysis/shell/page_file.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/page_manager.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/files.h"
#include "platform/keystate.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm::frametest {
namespace {

// Three saved pages 甲页, 乙页, 丙页 in the user folder and the index over them.
class PageCommandsTest : public FrameFixture {
 protected:
  // Setting the count to 0 empties the index before it is loaded from the user folder. The files
  // have to be written before Load, which finds them there.
  void SetUp() override {
    FrameFixture::SetUp();
    menus = frame->Menus();
    frame->Context().pages.Count() = 0;
    const char* names[] = {"甲页", "乙页", "丙页"};
    for (int n = 0; n < 3; ++n) WritePage(UserPagePath(Context().Settings(), n), names[n]);
    frame->Context().pages.Load(Context().Settings());
    ASSERT_EQ(frame->Context().pages.Count(), 3);
    ShowPage();
  }
  void TearDown() override {
    plat::SetKeyStateOverride(nullptr);
    plat::SetModalFormResponder(nullptr);
    frame->Context().pages.Count() = 0;
    FrameFixture::TearDown();
  }

  // A one-pane page file with the name.
  void WritePage(const std::string& path, const std::string& name) {
    // A real page is saved first and only its name is changed, so the file has a valid tree
    // without the test having to build one.
    TMultiViewMain source(frame->Context(), nullptr, kPageDefault, "");
    source.pagePath = path;
    source.SavePage(0);
    std::string bytes = plat::ReadFileBytes(path).value_or("");
    // The header takes 76 bytes, so anything larger has tree data behind it.
    ASSERT_GT(bytes.size(), 76u);
    const std::string gbk = plat::Utf8ToGbk(name);
    // The name field is the 64 bytes from offset 8. It is cleared first so that nothing of the old
    // name is left behind a shorter one. Both replacements keep the file's length, which the
    // header's length field depends on.
    bytes.replace(8, 64, std::string(64, '\0'));
    bytes.replace(8, gbk.size(), gbk);
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
  }
  std::string Path(int entry) const { return frame->Context().pages.Table()[entry].PathUtf8(); }
  // The same path as a Windows program may have written it: '\\' and upper case.
  std::string Spelled(int entry) const {
    std::string path = plat::AsciiUpper(Path(entry));
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  void HoldShift(bool held) {
    // Also installed for false, so that the real keyboard cannot influence a test.
    plat::SetKeyStateOverride([held](int vk) { return held && vk == plat::VK_SHIFT; });
  }
  TMenuItem& Import() { return *menus->Item("N13"); }
  // Captions of the checked page items of the submenu and of the status bar's page menu.
  std::vector<std::string> Checked() {
    std::vector<std::string> out;
    // A marked page appears once for each of the two menus, so the tests expect its caption twice.
    for (TMenuItem* menu : {&Import(), &menus->PopupMenu2}) {
      for (int i = 0; i < menu->Count(); ++i) {
        if (menu->Items(i)->Checked) out.push_back(menu->Items(i)->Caption);
      }
    }
    return out;
  }
  // A file that cannot be read gives an empty string.
  std::string LastPageBytes() { return plat::ReadFileBytes(UserFile(Context().Settings(), "LASTPAGE.DAT")).value_or(""); }

  TFrameMenus* menus = nullptr;
};

TEST_F(PageCommandsTest, PageCyclingGoesToTheNextOrWithShiftThePreviousPage) {
  struct Case {
    std::string current;   // the open page's path
    bool shift;
    int opened;            // index entry
  } cases[] = {
      {Path(2), false, 0}, {Path(1), false, 2}, {Path(0), true, 2}, {Path(1), true, 0},
      {Spelled(0), false, 1}, {Spelled(2), true, 1}, {"Default", false, 0}, {"Default", true, 2},
  };
  for (const Case& c : cases) {
    // Only the path changes and no page is loaded, because cycling finds its place by the path
    // alone.
    page->pagePath = c.current;
    HoldShift(c.shift);
    menus->CyclePages();
    // Compares as page paths, so upper case and backslashes do not make a different page.
    EXPECT_TRUE(SamePagePath(page->pagePath, Path(c.opened))) << c.current << " shift " << c.shift;
    // Page numbers start at 1 and index entries at 0.
    EXPECT_EQ(menus->Pages().PageNumber(), c.opened + 1);
  }
  // The last page opened is remembered and marked.
  EXPECT_EQ(LastPageBytes().size(), 260u);
  EXPECT_EQ(ReadLastPage(Context().Settings()), page->pagePath);
  // The last case goes back from the default page to entry 2, so 丙页 is marked in both menus.
  EXPECT_EQ(Checked(), (std::vector<std::string>{"丙页", "丙页"}));
  EXPECT_EQ(menus->Pages().PageTitle(), plat::Utf8ToGbk("▲丙页"));
}

TEST_F(PageCommandsTest, CyclingFromAnUnsavedPageOffersToSaveItAndAnEmptyIndexDoesNothing) {
  // An empty path marks a page that has never been saved.
  page->pagePath.clear();
  plat::testing::MessageBoxRecorder boxes;
  boxes.Answer(plat::IDNO);
  HoldShift(true);
  menus->CyclePages();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "是否保存当前页面？  ");
  // After No, the cycling goes on without saving. An unsaved page is not in the index either, so
  // with Shift the last entry opens.
  EXPECT_TRUE(SamePagePath(page->pagePath, Path(2)));

  frame->Context().pages.Count() = 0;
  page->pagePath.clear();
  menus->CyclePages();
  // Still the one box from before: with nothing to go to, the user is not even asked.
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_TRUE(page->pagePath.empty());
}

TEST_F(PageCommandsTest, PageMenusMarkThePageOfLastPageDat) {
  struct Case {
    std::string last;   // written NUL-padded to 260 bytes; "-" for no file
    std::vector<std::string> checked;
    std::string title;
  } cases[] = {
      {"Default", {"默认页面(&D)", "默认页面(&D)"}, "▲ 默认页面"},
      {Path(1), {"乙页", "乙页"}, "▲乙页"},
      {Spelled(2), {"丙页", "丙页"}, "▲丙页"},
      {"-", {"默认页面(&D)", "默认页面(&D)"}, "▲ 默认页面"},
      {"x/short", {"默认页面(&D)", "默认页面(&D)"}, "▲ 默认页面"},
  };
  for (const Case& c : cases) {
    if (c.last == "-") {
      plat::RemoveFile(UserFile(Context().Settings(), "LASTPAGE.DAT"));
    } else {
      ASSERT_TRUE(WriteLastPage(Context().Settings(), c.last));
    }
    // With -1 the page to mark is taken from the last-page file. A file that is gone or names no
    // known page marks the default page.
    menus->Pages().RebuildPageMenus(-1);
    EXPECT_EQ(Checked(), c.checked) << c.last;
    EXPECT_EQ(menus->Pages().PageTitle(), plat::Utf8ToGbk(c.title)) << c.last;
  }
  // The default page, a separator and three pages. Item 3 is the second page, and its tag is the
  // page number 2.
  ASSERT_EQ(Import().Count(), 5);
  EXPECT_EQ(Import().Items(1)->Caption, "-");
  EXPECT_EQ(Import().Items(3)->Tag, 2);
  EXPECT_EQ(menus->PopupMenu2.Count(), 5);

  // A long name gives its first 28 bytes.
  std::memcpy(frame->Context().pages.Table()[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 37);
  // A positive argument is a page number, so 1 marks table entry 0. The 26 letters and the digits
  // 0 and 1 make up the 28 bytes.
  menus->Pages().RebuildPageMenus(1);
  EXPECT_EQ(menus->Pages().PageTitle(), plat::Utf8ToGbk("▲") + "ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
}

TEST_F(PageCommandsTest, OpeningThePagesOfTheMenus) {
  page->pagePath = "Default";
  // Builds the items that are clicked below.
  menus->Pages().RebuildPageMenus(-2);
  // An index entry opens its file and is remembered.
  Import().Items(4)->Click();
  EXPECT_TRUE(SamePagePath(page->pagePath, Path(2)));
  EXPECT_EQ(Checked(), (std::vector<std::string>{"丙页", "丙页"}));

  // The default item opens the default page and writes "Default".
  Import().Items(0)->Click();
  EXPECT_EQ(page->pagePath, "Default");
  // The 7 letters and 253 zero bytes make up the fixed 260 bytes of the file.
  EXPECT_EQ(LastPageBytes(), std::string("Default") + std::string(253, '\0'));

  // A page whose file is gone leaves its item, the index is read again and the page stays.
  ASSERT_TRUE(plat::RemoveFile(Path(1)));
  plat::testing::MessageBoxRecorder boxes;
  Import().Items(3)->Click();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "指定的页面不存在。  ");
  EXPECT_EQ(page->pagePath, "Default");
  // One page fewer than the five items of before: the default page, the separator and two pages.
  EXPECT_EQ(Import().Count(), 4);
  EXPECT_EQ(frame->Context().pages.Count(), 2);
}

TEST_F(PageCommandsTest, NewPageReplacesAnUnsavedPageUnlessItsSaveStopsAtAnEmptyPane) {
  page->pagePath.clear();
  TMultiViewMain* old = frame->Page();
  plat::testing::MessageBoxRecorder boxes;
  // Yes with an empty pane: the message, and everything stays.
  boxes.Answer(plat::IDYES);
  menus->Pages().NewPage();
  // Two boxes: the question whether to save, then the message about the empty pane, which stops
  // the command.
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, "请先指定空白窗口的内容。  ");
  EXPECT_EQ(frame->Page(), old);

  // No: a new page of one empty pane takes the old one's place, no page marked.
  boxes.Answer(plat::IDNO);
  menus->Pages().NewPage();
  TMultiViewMain* fresh = frame->Page();
  ASSERT_NE(fresh, old);
  EXPECT_EQ(fresh->sourceKind, kPageNew);
  ASSERT_EQ(fresh->panes.GetCount(), 1);
  EXPECT_EQ(fresh->panes.GetAt(0)->ViewKind(), kViewEmpty);
  // Reads the old page after it has been replaced, so the command may close it but must not delete
  // it at once.
  EXPECT_EQ(old->panes.GetCount(), 0) << "the old page closed";
  EXPECT_TRUE(Checked().empty());

  // 起始页 replaces it with the start page, the page of LASTPAGE.DAT.
  ASSERT_TRUE(WriteLastPage(Context().Settings(), Path(1)));
  // The new page has not been saved either, so opening the start page asks again.
  boxes.Answer(plat::IDNO);
  menus->Pages().OpenStartPage();
  EXPECT_TRUE(SamePagePath(frame->Page()->pagePath, Path(1)));
  EXPECT_EQ(Checked(), (std::vector<std::string>{"乙页", "乙页"}));
}

TEST_F(PageCommandsTest, SavingTheDefaultPageMakesANewPageAndAFilePageIsRewritten) {
  std::vector<std::string> forms;
  // Cancels each form and records its class, so the number of forms tells whether the user was
  // asked for a name.
  plat::SetModalFormResponder([&](QDialog& form) {
    forms.push_back(form.metaObject()->className());
    return plat::mrCancel;
  });
  page->OpenPage("", kPageDefault);
  menus->Pages().SavePage();
  EXPECT_EQ(forms.size(), 1u) << "the page manager asks for a name";

  page->OpenPage(Path(0), kPageFromFile);
  // Spoils the file on disk, so that a readable header afterwards can only come from the save.
  ASSERT_TRUE(plat::WriteFileAtomic(Path(0), "broken"));
  menus->Pages().SavePage();
  PageHeader header;
  EXPECT_TRUE(ReadPageHeader(Path(0), header));
  // Saving a page that has a file asks for nothing, so the count stays at 1. Saving under another
  // name asks even then.
  EXPECT_EQ(forms.size(), 1u);

  menus->Pages().SavePageAs();
  EXPECT_EQ(forms.size(), 2u);
}

TEST_F(PageCommandsTest, ThePageManagerRebuildsTheMenusAfterAChange) {
  menus->Pages().RebuildPageMenus(-2);
  page->pagePath = Path(0);
  plat::SetModalFormResponder([](QDialog& form) {
    // A cast to a reference throws for any other form, so the test cannot go on with the wrong
    // one.
    auto& manager = dynamic_cast<TPageMngr&>(form);
    // Row 2 is not the open page, which has the path of entry 0.
    manager.ListBox1->setCurrentRow(2);
    manager.Button1Click();
    return plat::mrOk;
  });
  plat::testing::MessageBoxRecorder boxes;
  // Confirms the removal that Button1Click asks about.
  boxes.Answer(plat::IDYES);
  menus->Pages().ManagePages();
  EXPECT_EQ(frame->Context().pages.Count(), 2);
  // The menu follows the index: the default page, the separator and the two pages that are left.
  EXPECT_EQ(Import().Count(), 4);
}

}  // namespace
}  // namespace zenterm::frametest
