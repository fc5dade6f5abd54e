/*
 * Saves pages of panes to files and loads them back, checking the bytes on disk as well as the
 * panes that come out. SavePage takes the way of saving: 0 writes to pagePath, 1 asks for a name
 * in the TPageMngr form, 2 is the autosave. Loading goes through a second TMultiViewMain or
 * through OpenPage, and a file that cannot be read leads to the default page. The shell's page
 * table, the index and LASTPAGE.DAT are shared state that saving as a new page has to bring up to
 * date together.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "analysis/controls/xp_button.h"
#include "analysis/core/blocks.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_file.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/page_manager.h"
#include "analysis/shell/page_storage.h"
#include "page_bytes.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "shell_fixture.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {

// Copying the bytes out avoids reading a string's buffer through a pointer of another type.
// Nothing checks the offset, so the tests assert the file's size first.
template <typename T>
T At(const std::string& bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

class PageStorageTest : public testing::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    StartWithMarkets();
    blocks = std::make_unique<testing::ShellBlocks>(shell.Get(), testing::kTwoBlocks);
    testing::RegisterFakeViews(shell.Get(), {kViewTrend, kViewKLine, kViewReport, kViewF10, kViewNews});
    shell.Get().pages.Count() = 0;
  }
  // The responder goes first, so no later form meets it. The blocks are released last and are
  // still there while the base class tears down.
  void TearDown() override {
    plat::SetModalFormResponder(nullptr);
    PageFixture::TearDown();
    blocks.reset();
  }
  std::uint16_t Id(const char* name) { return blocks->Id(name); }
  // A file that cannot be read gives an empty string, which then fails the size checks.
  std::string Bytes(const std::string& path) { return plat::ReadFileBytes(path).value_or(""); }

  // A page of a quote list with two named tabs, and a K-line to its right.
  void BuildTwoPanePage() {
    NewPage(600, 400, kPageDefault);
    auto* list = View(0);
    list->attributes.stock.Set(STKPTR(1, 0, 0));
    list->attributes.tabCount = 2;
    list->attributes.tabIds[0] = Id("自选一");
    list->attributes.tabIds[1] = Id("自选二");
    list->report = ReportPaneState{3, {Id("自选一"), Id("自选二")}, Id("自选二"), {0, 1, 6}, 6, 0};
    // Splitting adds pane 1 to the right, and the next message makes it a K-line. View(1) is
    // fetched only after that, so that it is the K-line's view whose state is filled in.
    Send(WM_PANE_SPLIT_H + 1, list);
    Send(WM_PANE_SHOW + 3, Pane(1));
    auto* kline = View(1);
    kline->attributes.stock.Set(STKPTR(3, 0, 1));
    KLineIndicatorState k{"K", {}, {5}};
    kline->kline = KLinePaneState{0, {k}, {1.0f}, {KLineOverlaidStock{STKPTR(1, 0, 2), false, 1, 0}}, {}, true};
  }

  std::unique_ptr<testing::ShellBlocks> blocks;
};

TEST_F(PageStorageTest, OneAndTwoPanePagesHaveTheirSizesAndLoadBackEqual) {
  NewPage(600, 400, kPageDefault);
  page->pagePath = UserFile(Context().Settings(), "one.ppg");
  page->SavePage(0);
  std::string one = Bytes(UserFile(Context().Settings(), "one.ppg"));
  ASSERT_EQ(one.size(), 5656u);
  EXPECT_EQ(one.substr(0, 8), "zkpage12");
  // The header is 8 bytes of magic, 64 of name and 4 giving the size of the tree that follows from
  // offset 76: 76 + 5580 = 5656. A node with a pane takes 5580 bytes, 20 of them the node record.
  EXPECT_EQ(At<std::uint32_t>(one, 72), 5580u);
  EXPECT_EQ(At<std::int32_t>(one, 76 + 8), 1);   // the top node holds the pane
  EXPECT_EQ(At<std::int32_t>(one, 76 + 12), 1);
  EXPECT_EQ(At<float>(one, 76 + 16), 1.0f);

  BuildTwoPanePage();
  page->pagePath = UserFile(Context().Settings(), "two.ppg");
  page->SavePage(0);
  const std::string two = Bytes(UserFile(Context().Settings(), "two.ppg"));
  ASSERT_EQ(two.size(), 11256u);
  EXPECT_EQ(At<std::uint32_t>(two, 72), 11180u);
  // The top node's first two fields say where its children start, counted from the tree's start at
  // 76. The first follows the 20-byte top record, at 76 + 20 = 96; the second comes after the
  // first child's 5580 bytes, at 20 + 5580 = 5600. So the tree takes 20 + 2 * 5580 = 11180 bytes.
  EXPECT_EQ(At<std::int32_t>(two, 76), 20);
  EXPECT_EQ(At<std::int32_t>(two, 80), 5600);
  EXPECT_EQ(At<std::int32_t>(two, 84), 0);
  EXPECT_EQ(At<std::int32_t>(two, 96 + 12), 1);
  EXPECT_EQ(At<std::int32_t>(two, 76 + 5600 + 12), 2);
  EXPECT_FLOAT_EQ(At<float>(two, 96 + 16) + At<float>(two, 76 + 5600 + 16), 1.0f);
  // The quote list's tabs are stored by name, the instrument as "folder code".
  EXPECT_EQ(plat::FieldToUtf8(two.data() + 96 + 20 + 376 + 16, 16), "自选二");
  EXPECT_EQ(plat::FieldToString(two.data() + 96 + 20 + 1400, 32), "SHFE cu0601");

  TMultiViewChild* list = Pane(0);
  TMultiViewChild* kline = Pane(1);
  TMultiViewMain loaded(shell.Get(), nullptr, kPageFromFile, UserFile(Context().Settings(), "two.ppg"));
  ASSERT_EQ(loaded.panes.GetCount(), 2);
  // The panes are reached through the tree, left child and then right, so the test also checks
  // that each came back on its own side.
  TMultiViewChild* list2 = PaneOf(loaded.Tree().Root()->first->first.get());
  TMultiViewChild* kline2 = PaneOf(loaded.Tree().Root()->first->second.get());
  ASSERT_EQ(list2->ViewKind(), kViewReport);
  ASSERT_EQ(kline2->ViewKind(), kViewKLine);
  // memcmp covers every byte of the structures, so fields a view does not use, and any padding,
  // have to come back the same too.
  EXPECT_EQ(std::memcmp(&list->attributes, &list2->attributes, sizeof(VIEW_ATTR_12)), 0);
  EXPECT_EQ(std::memcmp(list->data, list2->data, sizeof(MVCDATA_12)), 0);
  EXPECT_EQ(std::memcmp(&kline->attributes, &kline2->attributes, sizeof(VIEW_ATTR_12)), 0);
  EXPECT_EQ(std::memcmp(kline->data, kline2->data, sizeof(MVCDATA_12)), 0);
  EXPECT_EQ(list2->attributes.topRow, 3);
  EXPECT_EQ(kline2->data->overlaid[0].index, 2);
  EXPECT_EQ(loaded.ActivePane(), loaded.panes.GetAt(0));
  EXPECT_EQ(loaded.pagePath, UserFile(Context().Settings(), "two.ppg"));
}

TEST_F(PageStorageTest, UnreadablePagesGiveTheDefaultPage) {
  plat::testing::MessageBoxRecorder boxes;
  // A tree that points back at itself: refused with a message.
  tmp.Write("user/bad.ppg", testing::PageFileBytes(12, testing::NodeRecord(20, 20, 0, 1, 1.0f) +
                                                           testing::NodeRecord(20, 20, 0, 1, 0.5f)));
  // Both records give 20 as the place of both children. The second record itself lies at 20, so it
  // is its own child, and a loader that just followed the offsets would never reach an end.
  TMultiViewMain bad(shell.Get(), nullptr, kPageFromFile, UserFile(Context().Settings(), "bad.ppg"));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_NE(boxes.last().text.find("已损坏"), std::string::npos);
  EXPECT_EQ(bad.pagePath, "Default");
  ASSERT_EQ(bad.panes.GetCount(), 1);
  EXPECT_EQ(bad.panes.GetAt(0)->ViewKind(), kViewReport);

  // A missing file or one with another magic: quietly the default page.
  tmp.Write("user/other.ppg", std::string(100, 'x'));
  // The 100 bytes are more than the 76-byte header, so it is the magic that rules this file out,
  // not its length.
  TMultiViewMain other(shell.Get(), nullptr, kPageFromFile, UserFile(Context().Settings(), "other.ppg"));
  TMultiViewMain missing(shell.Get(), nullptr, kPageFromFile, UserFile(Context().Settings(), "missing.ppg"));
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(other.pagePath, "Default");
  EXPECT_EQ(missing.panes.GetCount(), 1);
}

TEST_F(PageStorageTest, TheStartPageIsTheLastPageOrTheDefaultPage) {
  NewPage(600, 400, kPageDefault);
  page->pagePath = UserFile(Context().Settings(), "last.ppg");
  page->SavePage(0);
  EXPECT_EQ(StartPagePath(Context().Settings(), kPageFromFile, ""), kDefaultPagePath);   // no LASTPAGE.DAT
  ASSERT_TRUE(WriteLastPage(Context().Settings(), UserFile(Context().Settings(), "last.ppg")));
  EXPECT_EQ(plat::FileSizeOf(UserFile(Context().Settings(), "LASTPAGE.DAT")), 260u);
  EXPECT_EQ(StartPagePath(Context().Settings(), kPageFromFile, ""), UserFile(Context().Settings(), "last.ppg"));
  // A path that was asked for but cannot be read leads to the default page, not to the last page,
  // although that one is readable here.
  EXPECT_EQ(StartPagePath(Context().Settings(), kPageFromFile, UserFile(Context().Settings(), "other.ppg")), kDefaultPagePath);   // not readable
  EXPECT_EQ(StartPagePath(Context().Settings(), kPageDefault, UserFile(Context().Settings(), "last.ppg")), kDefaultPagePath);

  // The program's default page loads from its folder; saving in place never overwrites it.
  plat::CopyFileTo(UserFile(Context().Settings(), "last.ppg"), Cfg("Default.ppg"), false);
  const std::string before = Bytes(Cfg("Default.ppg"));
  TMultiViewMain start(shell.Get(), nullptr, kPageFromFile, "");
  EXPECT_EQ(start.pagePath, UserFile(Context().Settings(), "last.ppg"));
  TMultiViewMain defaults(shell.Get(), nullptr, kPageDefault, "");
  EXPECT_EQ(defaults.pagePath, kDefaultPagePath);
  defaults.SavePage(0);
  EXPECT_EQ(Bytes(Cfg("Default.ppg")), before);
}

TEST_F(PageStorageTest, SavingInPlaceKeepsTheNameAndReportsFailures) {
  plat::testing::MessageBoxRecorder boxes;
  NewPage(600, 400, kPageDefault);
  // The old file is far longer than the 5656 bytes of a one-pane page, so a save that wrote over
  // its start without shortening it would show in the size.
  tmp.Write("user/named.ppg", testing::PageFileBytes(12, std::string(20000, '\7'), "我的页面"));
  page->pagePath = UserFile(Context().Settings(), "NAMED.PPG");   // found without regard to case, and kept as it is
  page->SavePage(2);
  const std::string saved = Bytes(UserFile(Context().Settings(), "named.ppg"));
  EXPECT_EQ(saved.size(), 5656u);   // rewritten whole: the old tail is gone
  EXPECT_EQ(plat::FieldToUtf8(saved.data() + 8, 64), "我的页面");
  // One file only: NAMED.PPG was matched to named.ppg instead of being created beside it.
  EXPECT_EQ(plat::ListDir(tmp.path() + "user", "*.ppg").size(), 1u);
  EXPECT_EQ(boxes.count(), 0u);

  page->pagePath = tmp.path() + "no/such/folder/p.ppg";
  page->SavePage(0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_NE(boxes.last().text.find("无法保存页面文件"), std::string::npos);

  page->pagePath.clear();
  page->SavePage(2);   // an autosave of a page without a file does nothing
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(PageStorageTest, SavingAsANewPageNamesItInThePageManager) {
  BuildTwoPanePage();
  // Stands in for the user while SavePage waits for the form. With no row selected and a name
  // typed, the click closes the form at once and asks for a new page.
  plat::SetModalFormResponder([](QDialog& form) {
    auto& manager = dynamic_cast<TPageMngr&>(form);
    // isVisibleTo asks whether the button would show if the form did, so the form need not be on
    // screen.
    EXPECT_FALSE(manager.XPButton1->isVisibleTo(&manager));
    manager.Edit1->setText(QStringLiteral("新页"));
    manager.Button1Click();
    return plat::mrCancel;   // not used: the click closed the form
  });
  page->SavePage(1);
  // No user page exists yet, so the new page gets number 0. The page's own path, the last page,
  // the table and the index all have to name it afterwards.
  const std::string path = UserPagePath(Context().Settings(), 0);
  PageHeader header;
  ASSERT_TRUE(ReadPageHeader(path, header));
  EXPECT_EQ(plat::FieldToUtf8(header.name, 64), "新页");
  EXPECT_EQ(page->pagePath, path);
  EXPECT_EQ(ReadLastPage(Context().Settings()), path);
  ASSERT_EQ(shell.Get().pages.Count(), 1);
  EXPECT_EQ(shell.Get().pages.Table()[0].NameUtf8(), "新页");
  EXPECT_EQ(testing::CountCalls("menus 1"), 1);
  const std::string index = Bytes(UserFile(Context().Settings(), "zkpage.idx"));
  ASSERT_EQ(index.size(), 4u + 260u);
  EXPECT_EQ(plat::FieldToUtf8(index.data() + 4, 260), path);

  // Every user page name taken: the 65th new page is refused although the table has room.
  plat::testing::MessageBoxRecorder boxes;
  // With zkpage0.ppg from the first save, all 64 names are taken. The content "x" is no page, yet
  // the name still counts as used. The responder is still set and answers the form again, so the
  // one box is the refusal.
  for (int n = 1; n < 64; ++n) tmp.Write("user/zkpage" + std::to_string(n) + ".ppg", "x");
  page->SavePage(1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "页面文件的数目已经达到上限，无法创建新页面。  ");
  EXPECT_EQ(boxes.last().caption, "提示");
  EXPECT_EQ(shell.Get().pages.Count(), 1);
}

TEST_F(PageStorageTest, OpeningAnotherPageSavesTheCurrentOneWhenAutosaveIsTicked) {
  BuildTwoPanePage();
  page->pagePath = UserFile(Context().Settings(), "auto.ppg");
  frame.autoSave = true;
  // auto.ppg does not exist before this call, so two panes can only come back if the save runs
  // before the read.
  page->OpenPage(UserFile(Context().Settings(), "auto.ppg"), kPageFromFile);   // saved first, then read back
  ASSERT_EQ(page->panes.GetCount(), 2);
  EXPECT_EQ(PaneOf(page->Tree().Root()->first->second.get())->ViewKind(), kViewKLine);
  frame.autoSave = false;
  page->OpenPage("", kPageNew);
  EXPECT_EQ(page->panes.GetCount(), 1);
  EXPECT_EQ(plat::FileSizeOf(UserFile(Context().Settings(), "auto.ppg")), 11256u);   // not saved again
}

}  // namespace
}  // namespace zenterm
