#include <gtest/gtest.h>

#include <QDialog>
#include <QTreeWidget>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/tests/position_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/tests/panel_host_fake.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_panel.h"
#include "platform/menu.h"
#include "platform/modal_form.h"

namespace zenterm {
namespace {

int QueryOrdersAccepted(int) { return 0; }

class ListPanelTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    TradeAdapter().QueryOrder = QueryOrdersAccepted;
    panel = std::make_unique<TTradePanel>(host);
    panel->SetState(kStateTrading);
    previous = plat::SetPopupMenuResponder([this](const plat::PopupMenuRequest& r) { return r.IdOf(choose); });
  }
  void TearDown() override {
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
    CZentrikOrderField o = Order(no, no[0] == '1' ? '0' : '3');
    panel->tables.orders.Add(o);
  }
  panel->OnOrderRadioClick();
  choose = "全部撤单";
  QTreeWidget* tree = panel->Lists().XPListView1().Tree();
  emit tree->customContextMenuRequested(QPoint(4, 4));
  EXPECT_EQ(backEnd.cancels, (std::vector<std::string>{"2"}));
}

TEST_F(ListPanelTest, TheSplitShareIsThePanelsAndSurvivesTheSplitter) {
  panel->positionListShare = 600000;
  TradeListArea& area = panel->Lists().Area();
  area.Panel4->resize(500, 400);
  area.Panel4Resize();
  EXPECT_EQ(area.OwnerDrawPanel3->height(), 240);
  area.OwnerDrawPanel3->resize(500, 100);
  area.Splitter3Moved();
  EXPECT_EQ(panel->positionListShare, 250000);
  EXPECT_EQ(panel->PanelLayout().positionPercent, 250000) << "what the close stores as PPercent";
}

TEST_F(ListPanelTest, StopMenuItemOpensTheStopDialogForTheSelectedPosition) {
  InvestorPosition_Lite held = Position("CF1601", '2', 0, 3);
  held.stock = FindContractInfo("CF1601")->stock;
  panel->tables.positions.Add(held);
  panel->RebuildPositionList();
  std::vector<std::string> shown;
  plat::ModalFormResponder before = plat::SetModalFormResponder([&](QDialog& form) {
    shown.push_back(form.objectName().toStdString());
    return int{plat::mrCancel};
  });
  QTreeWidget* tree = panel->Lists().XPListView3().Tree();
  tree->setCurrentItem(tree->topLevelItem(0));
  tree->topLevelItem(0)->setSelected(true);
  choose = "止损止盈";
  emit tree->customContextMenuRequested(QPoint(4, 4));
  plat::SetModalFormResponder(std::move(before));
  EXPECT_EQ(shown, std::vector<std::string>{"SetStopOrderDlg"});
}

}  // namespace
}  // namespace zenterm
