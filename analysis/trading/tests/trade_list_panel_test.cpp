/*
 * Drives the lists of a trade panel through the signals and mouse events a user would cause. The
 * base fixture builds the panel over a fake host and answers popup menus with the item named in a
 * string; modal forms are answered by a responder that notes the form's name and cancels it. The
 * derived fixture also shows the window and fills orders, trades and positions, because mouse
 * presses need visible, laid out lists. Records go into the session tables first and reach the
 * lists through a separate call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/tests/position_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/tests/panel_host_fake.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

// Answers an order query with 0 whatever the argument, so the panel can query without a real
// library behind the table.
int QueryOrdersAccepted(int) { return 0; }

class ListPanelTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    tradeLibrary.Table().QueryOrder = QueryOrdersAccepted;
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    panel->SetState(kStateTrading);
    // The responder reads choose when a menu opens, not when it is installed, so a test sets the
    // item text just before it asks for the menu.
    previous = plat::SetPopupMenuResponder([this](const plat::PopupMenuRequest& r) { return r.IdOf(choose); });
  }
  void TearDown() override {
    // The responder captures this fixture, so the earlier one goes back before the fixture ends.
    // The panel was built on the host and the library and is destroyed before the base teardown.
    plat::SetPopupMenuResponder(previous);
    panel.reset();
    OrderFixture::TearDown();
  }
  testing::FakePanelHost host;
  std::unique_ptr<TTradePanel> panel;
  plat::PopupMenuResponder previous;
  std::string choose;
};

TEST_F(ListPanelTest, OrderListMenuCancelsEveryWorkingOrder) {
  for (const char* no : {"1", "2"}) {
    // Order 1 gets status '0', fully traded, and order 2 gets '3', still queueing. Cancelling all
    // must therefore send a cancel for 2 alone.
    CZentrikOrderField o = Order(no, no[0] == '1' ? '0' : '3');
    panel->SessionTables().orders.Add(o);
  }
  panel->ListsPart().OnOrderRadioClick();
  choose = "全部撤单";
  QTreeWidget* tree = panel->ListsPart().Views().XPListView1().Tree();
  emit tree->customContextMenuRequested(QPoint(4, 4));
  EXPECT_EQ(backEnd.cancels, (std::vector<std::string>{"2"}));
}

TEST_F(ListPanelTest, TheSplitShareIsThePanelsAndSurvivesTheSplitter) {
  *panel->ListsPart().Views().Area().positionShare = 600000;
  TradeListArea& area = panel->ListsPart().Views().Area();
  area.Panel4->resize(500, 400);
  area.LayOutLists();
  // The share counts in millionths of the height of Panel4: 400 * 600000 / 1000000 = 240.
  EXPECT_EQ(area.OwnerDrawPanel3->height(), 240);
  area.OwnerDrawPanel3->resize(500, 100);
  // Works the other way round, from the height the splitter left to the share: 100 / 400 gives
  // 250000. Without this step the next layout would go back to 240.
  area.SplitterMoved();
  EXPECT_EQ(*panel->ListsPart().Views().Area().positionShare, 250000);
  EXPECT_EQ(panel->PanelLayout().positionPercent, 250000) << "what the close stores as PPercent";
}

TEST_F(ListPanelTest, StopMenuItemOpensTheStopDialogForTheSelectedPosition) {
  InvestorPosition_Lite held = Position("CF1601", '2', 0, 3);
  held.stock = tradeLibrary.FindContract("CF1601")->stock;
  panel->SessionTables().positions.Add(held);
  panel->ListsPart().Views().ShowPositions(panel->SessionTables().positions, panel->TradeSystemNumber());
  std::vector<std::string> shown;
  // Cancelling at once keeps the modal form from waiting for a user. The lambda holds a reference
  // to the local shown, so it has to be replaced before the test returns.
  plat::ModalFormResponder before = plat::SetModalFormResponder([&](QDialog& form) {
    shown.push_back(form.objectName().toStdString());
    return int{plat::mrCancel};
  });
  QTreeWidget* tree = panel->ListsPart().Views().XPListView3().Tree();
  tree->setCurrentItem(tree->topLevelItem(0));
  tree->topLevelItem(0)->setSelected(true);
  choose = "止损止盈";
  emit tree->customContextMenuRequested(QPoint(4, 4));
  plat::SetModalFormResponder(std::move(before));
  EXPECT_EQ(shown, std::vector<std::string>{"SetStopOrderDlg"});
}

// A press of the mouse at a cell of the shown list, as the window system delivers it.
void PressCell(QTreeWidget* tree, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
  // The row must be scrolled into view first, since its rectangle is in viewport coordinates and a
  // click outside the viewport would miss it.
  tree->scrollToItem(tree->topLevelItem(row));
  tree->horizontalScrollBar()->setValue(0);
  const QRect r = tree->visualItemRect(tree->topLevelItem(row));
  const int x = tree->header()->sectionViewportPosition(column) + tree->header()->sectionSize(column) / 2;
  QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, QPoint(x, r.center().y()));
  QApplication::processEvents();
}

class ShownListPanelTest : public ListPanelTest {
 protected:
  void SetUp() override {
    ListPanelTest::SetUp();
    panel->Parameters().Options().SimpleUI = 0;
    // The order entry has a flag of its own beside the option, so both are switched off before the
    // window is shown.
    panel->OrderEntry().Panels().simpleUI = false;
    panel->Widget()->resize(1600, 400);
    panel->Widget()->show();
    panel->Widget()->activateWindow();
    ASSERT_TRUE(plat::testing::PumpUntil([this] { return panel->Widget()->isActiveWindow(); }, 10000));
    CZentrikOrderField o = Order("1", '3');
    o.Direction = '0';
    o.OffsetFlag = '0';
    o.HedgeFlag = '1';
    panel->SessionTables().orders.Add(o);
    panel->ListsPart().OnOrderRadioClick();
    Trade_Lite t{};
    std::strcpy(t.ContractCode, "TA1601");
    std::strcpy(t.OrderNo, "2");
    std::strcpy(t.TradeNo, "T2");
    t.Direction = '1';
    t.OffsetFlag = '0';
    t.HedgeFlag = '1';
    t.TradePrice = 5000;
    t.TradeVolume = 1;
    panel->SessionTables().trades.Add(t);
    panel->ListsPart().Views().ShowTrades(panel->SessionTables().trades);
    // SR1601 becomes the second position, so pressing row 1 gives a contract that differs from
    // those of the order and the fill.
    for (const char* code : {"CF1601", "SR1601"}) {
      InvestorPosition_Lite held = Position(code, '2', 0, 3);
      held.stock = tradeLibrary.FindContract(code)->stock;
      panel->SessionTables().positions.Add(held);
    }
    panel->ListsPart().Views().ShowPositions(panel->SessionTables().positions, panel->TradeSystemNumber());
    previousForm = plat::SetModalFormResponder([this](QDialog& form) {
      shown.push_back(form.objectName().toStdString());
      return int{plat::mrCancel};
    });
  }
  void TearDown() override {
    plat::SetModalFormResponder(std::move(previousForm));
    ListPanelTest::TearDown();
  }
  QComboBox* ContractBox() { return panel->Widget()->findChild<QComboBox*>("ComboBox1"); }
  std::vector<std::string> shown;
  plat::ModalFormResponder previousForm;
};

// Selecting a row with the mouse in the orders, trades or positions list puts its contract into
// the order panel, as the current contract.
TEST_F(ShownListPanelTest, ASelectedRowCarriesItsContractIntoTheOrderPanel) {
  struct Case {
    int state;
    TXPListView& list;
    int row;
    const char* code;
  };
  TradeListViews& l = panel->ListsPart().Views();
  // Three different contracts are expected in turn, so a contract left over from the previous case
  // cannot pass for the new one.
  for (const Case& c : {Case{kStateOrderTab, l.XPListView1(), 0, "CF1601"}, Case{kStateTradeTab, l.XPListView2(), 0, "TA1601"},
                        Case{kStatePositionTab, l.XPListView3(), 1, "SR1601"}}) {
    panel->SetState(c.state);
    // The layout has to follow the change of state, or the list to be pressed may not be the
    // visible one.
    panel->LayOutForState(true);
    plat::testing::PumpFor(20);
    ASSERT_TRUE(c.list.Tree()->isVisible()) << c.state;
    PressCell(c.list.Tree(), c.row, 1);
    EXPECT_EQ(ContractBox()->currentText().toStdString(), c.code) << c.state;
    EXPECT_EQ(panel->OrderEntry().Panels().contract, tradeLibrary.FindContract(c.code)->stock) << c.state;
  }
  EXPECT_TRUE(shown.empty());
}

// A left press in the 止损止盈 column opens the stop dialog of the row pressed; another column or
// the right button does not.
TEST_F(ShownListPanelTest, ALeftPressInTheStopColumnOpensTheStopDialog) {
  panel->SetState(kStatePositionTab);
  panel->LayOutForState(true);
  plat::testing::PumpFor(20);
  QTreeWidget* tree = panel->ListsPart().Views().XPListView3().Tree();
  ASSERT_TRUE(tree->isVisible());
  PressCell(tree, 1, 3);
  PressCell(tree, 1, 9, Qt::RightButton);
  // Gives a dialog that opens with a delay time to appear, so that the empty check means
  // something. These presses come first because shown is not cleared in between.
  plat::testing::PumpFor(20);
  EXPECT_TRUE(shown.empty());
  PressCell(tree, 1, 9);
  // Waits for the dialog, which may open only after the press has returned.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !shown.empty(); }, 10000));
  EXPECT_EQ(shown, std::vector<std::string>{"SetStopOrderDlg"});
}

}  // namespace
}  // namespace zenterm
