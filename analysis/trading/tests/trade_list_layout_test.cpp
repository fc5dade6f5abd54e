/*
 * Checks where the order and position lists go on each trading page, and what their tabs, buttons
 * and popup menus set off. The geometry tests call the pure calculations with plain numbers. The
 * area tests build real widgets, change the page state, lay the lists out again and compare the
 * resulting rectangles. Menus are never operated by hand: an installed responder receives the
 * request and returns the id of the chosen item.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "analysis/controls/xp_list_view.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_list_menus.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_panel.h"
#include "platform/menu.h"

namespace zenterm {
namespace {

// ---- Geometry

TEST(TradeListGeometry, PagesArrangeOrdersAndPositions) {
  // Trading page, 400 high with the positions' share at 60 %: orders get 400 - 240 - 3.
  ListAreaLayout l = ComputeListArea(12, 500, 400, 600000);
  ASSERT_TRUE(l.changed);
  EXPECT_EQ(l.positions, (ListRect{0, 0, 500, 240, true}));
  EXPECT_EQ(l.splitter, (ListRect{0, 240, 500, 3, true}));
  EXPECT_EQ(l.orders, (ListRect{0, 243, 500, 157, true}));
  // The share's product is cut, not rounded: 333333 x 301 / 10^6 = 100.33.
  EXPECT_EQ(ComputeListArea(12, 10, 301, 333333).positions.h, 100);
  // State 13 gives the whole area to the orders and state 15 gives it to the positions; the
  // splitter appears only where both lists share the space. The remaining states tried below
  // report no change at all.
  l = ComputeListArea(13, 500, 400, 600000);
  EXPECT_FALSE(l.positions.shown);
  EXPECT_FALSE(l.splitter.shown);
  EXPECT_EQ(l.orders, (ListRect{0, 0, 500, 400, true}));
  l = ComputeListArea(15, 500, 400, 600000);
  EXPECT_FALSE(l.orders.shown);
  EXPECT_EQ(l.positions, (ListRect{0, 0, 500, 400, true}));
  for (int other : {0, 14, 16, 20}) EXPECT_FALSE(ComputeListArea(other, 500, 400, 600000).changed) << other;
}

TEST(TradeListGeometry, SplitterShareSideTabsAndButtonStrip) {
  // The inverse of the page calculation, in millionths of the height: 240 x 10^6 / 400 = 600000.
  EXPECT_EQ(SplitterShare(240, 400), 600000);
  EXPECT_EQ(SplitterShare(100, 301), 332225);   // truncated
  // A height of 0 yields a share of 0 instead of a division by zero.
  EXPECT_EQ(SplitterShare(10, 0), 0);
  // The share arrives as text, and one that is too small is raised to the lower limit.
  EXPECT_EQ(ClampPositionShare("200000"), 293023);
  // State 12 gives up 30 pixels on the left to the side tabs, leaving 200 - 30 = 170. State 15
  // instead gives up 46 at the top to the buttons, leaving 90 - 46 = 44.
  EXPECT_EQ(InnerPanelRect(12, 200, 90), (ListRect{30, 0, 170, 90, true}));
  EXPECT_EQ(InnerPanelRect(13, 200, 90), (ListRect{0, 0, 200, 90, true}));
  EXPECT_EQ(ListInPage(12, 200, 90), (ListRect{0, 0, 200, 90, true}));
  EXPECT_EQ(ListInPage(15, 200, 90), (ListRect{0, 46, 200, 44, true}));
}

// ---- The lists area as the trading panel uses it

struct ListAreaTest : ::testing::Test {
  ListAreaTest() : views(&area, &tradePage, library) {
    area.resize(600, 400);
    // The state is read through a callback and the share through a pointer, so a test only changes
    // the member and calls Relayout.
    views.Area().pageState = [this] { return state; };
    views.Area().positionShare = &share;
    // Qt reports a child as visible only when its ancestors are shown too, so the visibility
    // checks depend on this call.
    area.show();
    Relayout();
  }
  void Relayout() {
    views.Area().LayOutLists();
    QApplication::processEvents();
  }
  QWidget area, tradePage;
  UtilSettings settings;  // no user folder
  MarketRegistry markets;   // no markets loaded
  TradeLibrary library{settings, markets};
  int state = 12;
  int share = 500000;
  // Keep this member last: it is built from area, tradePage and library, and its area refers to
  // state and share.
  TradeListViews views;
};

// Half of 400 gives the positions 200 pixels; the splitter takes 3, so the orders start at 203 and
// get 197. Rectangles are relative to the parent, which is why the order list starts at 0 inside a
// panel that is itself moved 30 to the right.
TEST_F(ListAreaTest, TradingPageSplitsWithSideTabsAndHidesTheButtons) {
  TradeListArea& a = views.Area();
  EXPECT_EQ(a.OwnerDrawPanel3->geometry(), QRect(0, 0, 600, 200));
  EXPECT_EQ(a.OwnerDrawPanel2->geometry(), QRect(0, 203, 600, 197));
  EXPECT_EQ(a.Panel8->geometry(), QRect(30, 0, 570, 197));
  EXPECT_EQ(views.XPListView1().geometry(), QRect(0, 0, 570, 197));
  EXPECT_FALSE(a.XPButton1->isVisible());
  EXPECT_FALSE(views.XPRadioButton1->isVisible());
  EXPECT_FALSE(a.XPButton31->isVisible());

  state = 15;
  Relayout();
  EXPECT_FALSE(a.OwnerDrawPanel2->isVisible());
  EXPECT_FALSE(a.Splitter3->isVisible());
  EXPECT_EQ(a.Panel16->geometry(), QRect(0, 0, 600, 400));
  // The list starts below the 46 pixel button strip and keeps 400 - 46 = 354.
  EXPECT_EQ(views.XPListView3().geometry(), QRect(0, 46, 600, 354));
  EXPECT_TRUE(a.XPButton31->isVisible());
  EXPECT_TRUE(views.Label14->isVisible());

  state = 13;
  Relayout();
  EXPECT_FALSE(a.OwnerDrawPanel3->isVisible());
  EXPECT_TRUE(a.XPButton1->isVisible());
  EXPECT_TRUE(views.XPRadioButton2->isVisible());
  EXPECT_FALSE(a.XPButton40->isVisible());   // the order page's quick operations stay hidden
}

TEST_F(ListAreaTest, MovingTheSplitterKeepsTheNewShare) {
  TradeListArea& a = views.Area();
  // Resizing the panel stands in for the drag. SplitterMoved has to run before the next layout,
  // which would otherwise apply the old share again: 100 of 400 becomes 250000, and the orders
  // then start at 100 + 3.
  a.OwnerDrawPanel3->resize(600, 100);
  a.SplitterMoved();
  EXPECT_EQ(share, 250000);
  Relayout();
  EXPECT_EQ(a.OwnerDrawPanel2->geometry(), QRect(0, 103, 600, 297));
}

TEST_F(ListAreaTest, SideTabClicksChooseTheFilterAndRebuild) {
  int rebuilds = 0;
  // A tab click has to do two things, set the filter and ask for a rebuild, so the calls are
  // counted besides checking the filter.
  views.actions.OnOrderRadioClick = [&] { ++rebuilds; };
  views.Area().OrderSideTabClicked(true);
  EXPECT_TRUE(views.CancellableOnly());
  views.Area().OrderSideTabClicked(false);
  EXPECT_FALSE(views.CancellableOnly());
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(ListAreaTest, PageButtonsRunTheirActions) {
  std::string ran;
  views.actions.CancelSelected = [&] { ran += "cancel "; };
  views.actions.StopsOfSelectedPosition = [&] { ran += "stops "; };
  views.Area().XPButton1->click();
  views.Area().XPButton31->click();
  views.Area().XPButton3->click();   // nothing wired: nothing happens
  EXPECT_EQ(ran, "cancel stops ");
}

TEST_F(ListAreaTest, RightClickOnThePositionListOffersItsMenu) {
  // The responder is global and answers in place of a user. The earlier one is put back below so
  // that later tests do not inherit this choice.
  plat::PopupMenuResponder previous = plat::SetPopupMenuResponder([](const plat::PopupMenuRequest& r) {
    return r.IdOf("快捷反手");
  });
  int reversed = 0;
  views.actions.ReverseSelectedPositions = [&] { ++reversed; };
  QTreeWidget* tree = views.XPListView3().Tree();
  // Emitting the signal directly replaces a real right click.
  emit tree->customContextMenuRequested(QPoint(5, 5));
  plat::SetPopupMenuResponder(previous);
  EXPECT_EQ(reversed, 1);
}

TEST_F(ListAreaTest, AContractsPositionRowsScrollIntoView) {
  EArray<InvestorPosition_Lite> positions;
  std::vector<TradeListRow> rows;
  for (int i = 0; i < 60; ++i) {
    InvestorPosition_Lite p{};
    // Only row 50 carries code 7; the others get 100 + i. The list rows are added in the same
    // order as the positions, so a position's index is also its row.
    p.stock = STKPTR(3, 0, std::uint16_t(i == 50 ? 7 : 100 + i));
    positions.Add(p);
    rows.push_back(TradeListRow{"", {std::to_string(i), "买"}});
  }
  state = 15;
  Relayout();
  TXPListView& list = views.XPListView3();
  TradeListViews::Show(list, rows);
  QApplication::processEvents();
  QTreeWidget* tree = list.Tree();
  // Confirms that row 50 starts out of view; without this the last check could pass with no
  // scrolling at all.
  EXPECT_FALSE(tree->viewport()->rect().intersects(tree->visualItemRect(list.Item(50)->QtItem())));
  ShowPositionRow(list, positions, STKPTR(3, 0, 7));
  EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualItemRect(list.Item(50)->QtItem())));
}

// ---- Menus

struct MenuTest : ::testing::Test {
  ~MenuTest() override { plat::SetPopupMenuResponder(previous); }
  // The initialiser installs an empty responder and keeps the one it replaced, which the
  // destructor restores even after a failed assertion.
  plat::PopupMenuResponder previous = plat::SetPopupMenuResponder({});
};

std::vector<std::string> Texts(const plat::PopupMenuRequest& r) {
  std::vector<std::string> texts;
  // An entry without text is a separator and is written as "-", so the expected lists also pin
  // down the grouping.
  for (const plat::PopupMenuItem& i : r.items) texts.push_back(i.text.empty() ? "-" : i.text);
  return texts;
}

TEST_F(MenuTest, ListMenusOfferTheirItemsInOrderAndRunTheChosenOne) {
  std::string ran;
  TradeListActions a;
  a.ModifySelected = [&] { ran += "modify "; };
  a.LockSelectedOrders = [&] { ran += "lock "; };
  a.StopsOfSelectedPosition = [&] { ran += "stops "; };
  std::vector<std::string> shown;
  std::string choose;
  // The responder captures choose by reference, so one installation serves all the calls below.
  // Items are picked by caption without the shortcut suffix, such as "改单" for "改单(&M)".
  plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) {
    shown = Texts(r);
    return r.IdOf(choose);
  });
  choose = "改单";
  ShowOrderListMenu(a, 0, plat::POINT{10, 10});
  EXPECT_EQ(shown, (std::vector<std::string>{"刷新(&R)", "-", "撤单(&Q)", "全部撤单(&A)", "改单(&M)", "-",
                                             "快捷平仓(&C)", "快捷反手(&O)", "快捷锁仓(&L)"}));
  choose = "快捷锁仓";
  ShowOrderListMenu(a, 0, plat::POINT{10, 10});
  choose = "止损止盈";
  ShowPositionListMenu(a, 0, plat::POINT{10, 10});
  EXPECT_EQ(shown, (std::vector<std::string>{"刷新(&R)", "-", "快捷平仓(&C)", "快捷反手(&O)", "快捷锁仓(&L)", "-",
                                             "止损止盈(&S)"}));
  choose = "刷新";   // not wired
  ShowPositionListMenu(a, 0, plat::POINT{10, 10});
  choose = "";       // cancelled
  ShowPositionListMenu(a, 0, plat::POINT{10, 10});
  // The unwired refresh and the cancelled menu add nothing, so only three of the five calls leave
  // a trace.
  EXPECT_EQ(ran, "modify lock stops ");
}

TEST_F(MenuTest, SideTabMenuChecksTheCurrentFilter) {
  plat::UINT checkedState = 0;
  plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& r) {
    // Item 1 is the cancellable filter, so its check mark must follow the first argument. The
    // return value reports the item picked, which is why it is 1 in both calls whatever the
    // current filter was.
    checkedState = r.items.at(1).state & plat::MFS_CHECKED;
    EXPECT_TRUE(r.items.at(0).type & plat::MFT_RADIOCHECK);
    return r.IdOf("当日委托");
  });
  EXPECT_EQ(ShowOrderFilterMenu(true, 0, plat::POINT{}), 1);
  EXPECT_EQ(checkedState, plat::UINT(plat::MFS_CHECKED));
  EXPECT_EQ(ShowOrderFilterMenu(false, 0, plat::POINT{}), 1);
  EXPECT_EQ(checkedState, 0u);
}

}  // namespace
}  // namespace zenterm
