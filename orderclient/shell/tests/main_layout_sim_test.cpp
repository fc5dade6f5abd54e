// What a new user sees of the main window the program builds, logged in to the simulated server,
// on a large and a small screen: every menu of the menu bar in view, the order ticket's controls
// whole in their panel, the depth panel's prices whole from the first quote on; and the login
// window's password drop-downs never a black strip.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <utility>

#include "orderclient/shell/keyboard_box.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/windows/depth_window.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/quote_board_window.h"
#include "platform/tree_list.h"

namespace corvord {
namespace {

const QSize kScreens[] = {{1600, 1000}, {1024, 768}};

using DemoLoginSim = testing::MainSessionSim;

class MainLayoutSim : public testing::MainSessionSim {
 protected:
  void SetUp() override {
    MainSessionSim::SetUp();
    if (HasFatalFailure()) return;
    LogIn();
    if (HasFatalFailure()) return;
    OpenMainWindow();
  }
  // The main window at the whole size of a screen, laid out.
  TfrmMain& AtScreen(QSize screen) {
    TfrmMain& main = session->Window();
    main.setGeometry(QRect(QPoint(0, 0), screen));
    plat::ProcessMessages();
    return main;
  }
};

TEST_F(MainLayoutSim, EveryMenuOfTheMenuBarShowsOnBothScreens) {
  for (QSize screen : kScreens) {
    TfrmMain& main = AtScreen(screen);
    EXPECT_LE(main.width(), screen.width()) << "the window fits the screen";
    auto* bar = main.findChild<QMenuBar*>("ActMenuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->height(), bar->sizeHint().height()) << screen.width();
    auto* chevron = bar->findChild<QToolButton*>("qt_menubar_ext_button");
    EXPECT_TRUE(!chevron || !chevron->isVisible()) << "menus behind the chevron at " << screen.width();
    int menus = 0;
    for (QAction* a : bar->actions()) {
      if (!a->isVisible()) continue;
      ++menus;
      const QRect at = bar->actionGeometry(a);
      EXPECT_TRUE(!at.isEmpty() && bar->rect().contains(at)) << a->text().toStdString() << " at " << screen.width();
    }
    EXPECT_GE(menus, 6) << "委托下单 ... 系统帮助, with 银期转帐 for the personal account";
  }
}

TEST_F(MainLayoutSim, OrderTicketHoldsItsControlsWhole) {
  TDownOrder_Form* ticket = session->Kit().Ticket();
  ASSERT_NE(ticket, nullptr);
  for (QSize screen : kScreens) {
    TfrmMain& main = AtScreen(screen);
    ASSERT_GT(main.panDown->height(), 0);
    const QRect panel = main.panDown->rect();
    for (QWidget* w : ticket->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(&main) || w->isWindow()) continue;
      const std::string name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
      const QRect at(w->mapTo(main.panDown, QPoint(0, 0)), w->size());
      EXPECT_TRUE(panel.contains(at)) << name << " reaches past the ticket panel at " << screen.width();
      const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
      if (field || qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name << " is cut at " << screen.width();
      }
    }
  }
  // The quick box, the quick-order buttons and the volume multiple stay whole once shown.
  ticket->cbkQuick->click();
  ticket->SetShowButtons(true);
  plat::ProcessMessages();
  for (QWidget* w : {static_cast<QWidget*>(ticket->cbkQuick), static_cast<QWidget*>(ticket->btnBB),
                     static_cast<QWidget*>(ticket->btnAA), static_cast<QWidget*>(ticket->sedVolMultiple)}) {
    EXPECT_TRUE(session->Window().panDown->rect().contains(QRect(w->mapTo(session->Window().panDown, QPoint(0, 0)), w->size())))
        << w->objectName().toStdString();
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
  }
}

TEST_F(MainLayoutSim, DepthPanelShowsWholePricesFromTheFirstQuote) {
  TfrmMain& main = session->Window();
  TMarketPrice_Form* board = session->Boards().FuturesBoard();
  ASSERT_NE(board, nullptr);
  TfrmDeepMarket* depth = board->DeepMarket();
  ASSERT_NE(depth, nullptr);
  RecSingleQuote q;
  q.Trade = copper.exchange;
  q.Commodity = copper.code;
  for (int l = 0; l < 5; ++l) q.Levels[l] = {76590.0 + 10 * l, 76580.0 - 10 * l, 12 + l, 30 + l};
  // The panel shows again after the window, the panel or the board changed size while hidden: the
  // first quote it shows is whole at once.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"main window", [&] {
         main.hide();
         main.setGeometry(QRect(QPoint(0, 0), kScreens[1]));
         main.show();
         plat::ProcessMessages();
       }},
      {"depth panel", [&] {
         main.Execute("actDeepMarket");
         AtScreen(kScreens[1]);
         main.Execute("actDeepMarket");
       }},
      {"market tab", [&] {
         main.TabMarket->setCurrentIndex(1);
         AtScreen(kScreens[0]);
         main.TabMarket->setCurrentIndex(0);
       }},
  };
  for (const auto& [way, showAgain] : ways) {
    showAgain();
    ASSERT_TRUE(depth->isVisible()) << way;
    depth->ShowQuote(q);
    plat::TreeList& grid = *depth->dxTLDeep;
    const QFontMetrics metrics(grid.font());
    for (int r = 0; r < grid.RowCount(); ++r) {
      const QString price = QString::fromStdString(grid.Cell(r, depth->colPrice));
      ASSERT_FALSE(price.isEmpty());
      EXPECT_GE(grid.columnWidth(depth->colPrice), metrics.horizontalAdvance(price) + 4) << price.toStdString() << " after the " << way;
    }
  }
}

// A trader's login shows the filter bar over the lists. The quote panel keeps the height stored for
// it on every screen and the list area takes the rest, so the list under the bar holds a working
// day's rows, not one and a half.
class TraderLayoutSim : public testing::MainSessionSim {
 protected:
  void PrepareServer() override {
    sim::corvord::Account trader;
    trader.id = "20001";
    trader.password = "222222";
    trader.type = '2';
    server->AddAccount(trader);
  }
  void SetUp() override {
    MainSessionSim::SetUp();
    if (HasFatalFailure()) return;
    LogIn("20001", "222222", 1);
    if (HasFatalFailure()) return;
    OpenMainWindow();
  }
};

TEST_F(TraderLayoutSim, TheListUnderTheFilterBarTakesWhatTheQuotePanelLeaves) {
  TfrmMain& main = session->Window();
  for (QSize screen : kScreens) {
    main.setGeometry(QRect(QPoint(0, 0), screen));
    plat::ProcessMessages();
    EXPECT_EQ(main.panMarket->height(), 300) << "the stored quote panel height at " << screen.width();
    QWidget* list = main.CurrentListForm();
    ASSERT_NE(list, &main);
    QWidget* bar = list->findChild<QWidget*>("FilterBar");
    ASSERT_TRUE(bar && bar->isVisible()) << "a trader's lists show the filter bar";
    plat::TreeList* grid = nullptr;
    for (plat::TreeList* g : list->findChildren<plat::TreeList*>())
      if (g->isVisible()) grid = g;
    ASSERT_NE(grid, nullptr);
    const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    EXPECT_GE(rows, 10) << "rows in view at " << screen.width();
  }
}

// The password box's button of the login window drops down the on-screen keyboard; the program
// folder has no keyboard layout, and the box then drops down no black strip.
TEST_F(DemoLoginSim, PasswordDropDownNeverPaintsABlackStrip) {
  StartSession();
  TUserLogin_Form login(*engine);
  auto shown = wiring->Show(login);
  login.show();
  plat::ProcessMessages();
  for (KeyboardPasswordBox* box : {login.edPsw, login.ebInitPsw, login.ebInitPsw2}) {
    if (!box->isVisible()) continue;
    const QPointF at = box->ButtonRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    plat::ProcessMessages();
    // What the button drops down is the keyboard (made on the press), empty without a layout.
    TLayout* keyboard = box->Keyboard();
    ASSERT_NE(keyboard, nullptr);
    if (keyboard->size().isEmpty()) continue;
    const QImage picture = keyboard->grab().toImage();
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) black += picture.pixelColor(x, y) == Qt::black;
    EXPECT_LT(black, picture.width() * picture.height() / 2) << box->objectName().toStdString();
    box->Panel().CloseUp();
  }
}

}  // namespace
}  // namespace corvord
