// The batch-group window: a group added by number, members taken from the accounts with the
// default ratios, a reference chosen, a rename keeping members, and the file written on close.
#include "orderclient/windows/batch_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QHeaderView>
#include <QTreeWidget>

#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "platform/tree_list.h"

namespace corvord::ticket_test {
namespace {

// Drives the window through its widgets and slots without an event loop, then reads the written
// file back. The window edits the caller's list directly, so groups can be checked while it is
// open; the file and the ini entry are checked only after accept() and the window's destruction.
TEST(BatchWindow, GroupsAndMembersAreEditedAndSavedOnClose) {
  plat::testing::TempDir dir;
  BrtchGroupList groups;
  auto old = std::make_unique<BrtchGroupRecord>();
  old->GroupNo = "G0";
  // One account is among the candidates passed to the window below and the other is not, so
  // opening this group has something to leave out.
  old->Members = {{"8001", true, true, 1, 1}, {"gone", true, true, 1, 1}};
  groups.groups.push_back(std::move(old));
  {
    TfrmBrtchDown w(groups, {{"8002", "乙"}, {"8001", "甲"}}, dir / "8001.brt", dir / "Config.ini");
    EXPECT_EQ(w.dxUserList->topLevelItem(0)->text(0), "8001");   // candidates sorted
    EXPECT_EQ(w.dxUserList->topLevelItem(1)->text(0), "8002");
    w.dxGroupList->setCurrentItem(w.dxGroupList->topLevelItem(0));
    EXPECT_EQ(w.dxTreeList->topLevelItemCount(), 1);   // "gone" may no longer be traded
    // Typed in lower case; the saved number is expected as G1.
    w.edGroupNO->setText("g1");
    w.edGroupName->setText("一组");
    w.AddGroup();
    ASSERT_EQ(groups.groups.size(), 2u);
    // A new group becomes the current one, so the members added next go to it and not to G0.
    EXPECT_EQ(groups.current, groups.groups[1].get());
    // The value in this box becomes the PlainRatio of members added afterwards, checked as 5 in
    // the file.
    w.sedSingleVol->setValue(5);
    w.AddCandidates(true);
    w.AddCandidates(true);   // accounts already in the group are skipped
    EXPECT_EQ(w.dxTreeList->topLevelItemCount(), 2);
    // Row 1 is 8002, since the members were added in the candidates' sorted order. The bold row
    // shows the choice, and RefCustomer carries it into the file.
    w.dxTreeList->setCurrentItem(w.dxTreeList->topLevelItem(1));
    w.SetReference();
    EXPECT_TRUE(w.dxTreeList->topLevelItem(1)->font(0).bold());
    EXPECT_FALSE(w.dxTreeList->topLevelItem(0)->font(0).bold());
    w.edGroupName->setText("改名");
    w.AddGroup();   // same number: renamed, members kept
    EXPECT_EQ(groups.groups.size(), 2u);
    w.accept();
  }
  BrtchGroupList back;
  ASSERT_TRUE(LoadBrtchGroups(back, dir / "8001.brt"));
  ASSERT_EQ(back.groups.size(), 2u);
  const BrtchGroupRecord& g = *back.groups[1];
  EXPECT_EQ(g.GroupNo, "G1");
  EXPECT_EQ(g.GroupName, "改名");
  EXPECT_EQ(g.RefCustomer, "8002");
  ASSERT_EQ(g.Members.size(), 2u);
  EXPECT_EQ(g.Members[0].UserNo, "8001");
  EXPECT_EQ(g.Members[0].PlainRatio, 5);
  // The account missing from the candidates is gone from the saved G0 as well, not just hidden in
  // the grid.
  EXPECT_EQ(back.groups[0]->Members.size(), 1u);
  // Closing also sets this entry; the empty default passed here could not satisfy the check.
  EXPECT_EQ(plat::IniGetString(dir / "Config.ini", "下单设置", "NewBrtch", ""), "1");
}

TEST(BatchWindow, GridsTakeTheOrdersListsLook) {
  plat::testing::TempDir dir;
  BrtchGroupList groups;
  plat::TreeList orders;
  orders.SetColor(plat::RGB(1, 2, 3));
  plat::LOGFONT font;
  font.lfFaceName = "Courier";
  font.lfHeight = -17;
  orders.SetListFont(font);
  // Only the height differs from the list font, so the check below that the two fonts are unequal
  // fails if a grid uses one font for both its rows and its header.
  font.lfHeight = -19;
  orders.SetHeaderFont(font, plat::RGB(200, 0, 0));
  TfrmBrtchDown w(groups, {{"8001", "甲"}}, dir / "8001.brt", dir / "Config.ini", nullptr, &orders);
  for (QTreeWidget* g : {w.dxUserList, w.dxGroupList, w.dxTreeList}) {
    EXPECT_EQ(g->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_EQ(g->font(), orders.font());
    EXPECT_EQ(g->header()->font(), orders.horizontalHeader()->font());
    EXPECT_NE(g->font(), g->header()->font());
    EXPECT_EQ(g->header()->palette().color(QPalette::ButtonText), QColor(200, 0, 0));
  }
}

}  // namespace
}  // namespace corvord::ticket_test
