// The normal ticket page of a shown main window: the order and holdings tabs hold their lists,
// Alt+1 / Alt+2 switch them and query their list, and both show styles put the tabs and the
// fields where the arrangement says.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

#include "onlinetrade/main/show_mode.h"
#include "onlinetrade/main/tests/offline_window.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {
namespace {

class TicketSubPagesWindow : public testing::OfflineWindowTest {
 protected:
  TicketSubPagesWindow() : OfflineWindowTest("") {}
  TfrmMain& Shown() {
    TfrmMain& w = Open();
    w.resize(1000, 800);
    w.show();
    QApplication::processEvents();
    tabs = w.findChild<QTabWidget*>("PageControlEntrustHold");
    page = tabs ? tabs->parentWidget() : nullptr;
    return w;
  }
  // Where a widget lies on the ticket page.
  QRect OnPage(QWidget* w) const { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); }

  QTabWidget* tabs = nullptr;
  QWidget* page = nullptr;
};

TEST_F(TicketSubPagesWindow, TheTabsHoldTheListsAndTheKeysSwitchAndQueryThem) {
  TfrmMain& w = Shown();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("委托[1]"));
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("持仓[2]"));
  TCustomNewList* orders = w.List(FrameList::Orders);
  TCustomNewList* holdings = w.List(FrameList::TicketHoldings);
  EXPECT_TRUE(tabs->widget(0)->isAncestorOf(orders));
  EXPECT_TRUE(tabs->widget(1)->isAncestorOf(holdings));
  EXPECT_TRUE(tabs->widget(1)->isAncestorOf(w.List(FrameList::TicketCombinationHoldings)));
  EXPECT_TRUE(orders->isVisible());
  EXPECT_GT(orders->width(), 200);
  EXPECT_GT(orders->height(), 50);

  struct Step {
    NavMenuItem item;
    int tab;
    TradeView modelPage;
    int query;
    TCustomNewList* list;
  } steps[] = {{NavMenuItem::NormalHoldings, 1, TradeView::TicketHoldings, 5303, holdings},
               {NavMenuItem::NormalOrders, 0, TradeView::TicketOrders, 5301, orders},
               // again: the orders are read again
               {NavMenuItem::NormalOrders, 0, TradeView::TicketOrders, 5301, orders}};
  for (const Step& s : steps) {
    const std::size_t before = Bodies(s.query).size();
    w.NavigationPages().NavAction(s.item)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), s.tab) << NavMenuItemName(s.item);
    EXPECT_EQ(w.Model().ActiveEntrustHoldPage, s.modelPage) << NavMenuItemName(s.item);
    EXPECT_EQ(Bodies(s.query).size(), before + 1) << NavMenuItemName(s.item);
    EXPECT_TRUE(s.list->isVisible()) << NavMenuItemName(s.item);
    EXPECT_EQ(QApplication::focusWidget(), s.list) << NavMenuItemName(s.item);
  }
  // A clicked tab queries its list too; an order sent shows the orders without a query.
  tabs->setCurrentIndex(1);
  EXPECT_EQ(w.Model().ActiveEntrustHoldPage, TradeView::TicketHoldings);
  const std::size_t holdQueries = Bodies(5303).size();
  w.Model().ActiveEntrustHoldPage = TradeView::TicketOrders;
  w.SyncFromModel();
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(Bodies(5303).size(), holdQueries);
}

TEST_F(TicketSubPagesWindow, BothStylesPlaceTheTabsAndTheFields) {
  TfrmMain& w = Shown();
  ASSERT_NE(tabs, nullptr);
  QRadioButton* horizontal = nullptr;
  QRadioButton* vertical = nullptr;
  for (QRadioButton* b : w.findChildren<QRadioButton*>()) {
    if (b->text() == QString::fromUtf8("横向排列")) horizontal = b;
    if (b->text() == QString::fromUtf8("纵向排列")) vertical = b;
  }
  ASSERT_TRUE(horizontal && vertical);
  QWidget* entrust = page->parentWidget()->parentWidget();   // the ticket pages' tab control
  QCheckBox* exchange = w.OptionBox(FrameOption::ExchangeInHint);
  QWidget* code = w.findChild<QWidget*>("ComboBoxNormalEntrustCode");
  QWidget* cancellable = w.findChild<QWidget*>("CheckBoxEntrustEnter");
  ASSERT_TRUE(exchange && code && cancellable);

  struct Case {
    bool horizontal, exchange;
    int top, widthLess, heightLess;
  } cases[] = {
      {true, false, 60, 170, 85},
      {false, false, 2, 330, 30},
      {false, true, 2, 145, 30},
  };
  for (const Case& c : cases) {
    exchange->setChecked(c.exchange);
    (c.horizontal ? horizontal : vertical)->setChecked(true);
    QApplication::processEvents();
    // Upright, the ticket pages keep their fixed height over the returns panel.
    if (!c.horizontal) {
      EXPECT_EQ(entrust->height(), 178);
    }
    const QRect sub = OnPage(tabs);
    const int height = std::min(entrust->height() - c.heightLess, page->height() - c.top);
    EXPECT_EQ(sub, QRect(2, c.top, page->width() - c.widthLess, height)) << c.horizontal << c.exchange;
    EXPECT_GT(sub.height(), 40);

    const std::vector<FieldPlace>& places = w.NavigationPages().TicketPlaces();
    auto first = std::find_if(places.begin(), places.end(), [](const FieldPlace& p) { return p.Field == "合约"; });
    ASSERT_NE(first, places.end());
    EXPECT_EQ(OnPage(code).topLeft(), QPoint(first->Control.Left, first->Control.Top)) << c.horizontal << c.exchange;
    EXPECT_EQ(OnPage(code).width(), first->Control.Width);
    if (!c.horizontal) {
      // The field column starts right of the tabs.
      EXPECT_GT(first->Label.Left, sub.right());
    } else {
      // In a row no field runs into the next one's label, up-down buttons included.
      for (std::size_t i = 0; i + 1 < places.size(); ++i) {
        QWidget* control = w.NormalTicketPage().TicketView().FieldWidget(ControlsOfField(places[i].Field)->Normal);
        QWidget* outer = control->parentWidget()->objectName().startsWith("UpDown") ? control->parentWidget() : control;
        EXPECT_LT(OnPage(outer).right(), places[i + 1].Label.Left) << places[i].Field;
      }
    }
    // "显示可撤" stays in sight: centred in the middle panel, or beside the tabs' captions.
    const QRect box = OnPage(cancellable);
    EXPECT_TRUE(cancellable->isVisible());
    if (c.horizontal) {
      EXPECT_GT(box.left(), sub.right());
      EXPECT_NEAR(box.center().y(), sub.center().y(), 1);
    } else {
      EXPECT_LE(box.right(), sub.right());
      EXPECT_LT(box.top(), sub.top() + 20);
    }
    // The buttons and the hedge box stay whole on the page.
    for (const char* name : {"BtnNormalEntrust", "BrnNormalEntrustCancel", "chkEntrustHedge"}) {
      QWidget* b = w.findChild<QWidget*>(name);
      EXPECT_TRUE(page->rect().contains(OnPage(b))) << name << c.horizontal << c.exchange;
    }
  }
  // Without the returns panel the upright pages are taller; across they take what is left.
  vertical->setChecked(true);
  w.LoginInfo().pnlShowModeClick();
  ASSERT_NE(w.LoginInfo().ShowModeWindow(), nullptr);
  w.LoginInfo().ShowModeWindow()->CheckBoxShowReal->click();
  QApplication::processEvents();
  EXPECT_FALSE(w.findChild<QWidget*>("pnlEntrustBottom")->isVisible());
  EXPECT_EQ(entrust->height(), 232);
  horizontal->setChecked(true);
  QApplication::processEvents();
  EXPECT_EQ(entrust->height(), entrust->parentWidget()->height());
}

}  // namespace
}  // namespace deltrex
