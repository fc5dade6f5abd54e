// The order ticket's keys and its contract in the main window as the program sets it up, over the
// simulated back end: Enter and the arrow keys move from field to field (the up-down arrows are
// never a stop), with the arrows as choices they step the direction, offset and condition, and
// leaving the contract field moves the futures board and its depth panel to that contract and
// tells the bound quote program; the boards' and the lists' "设置列头显示" opens the column dialog
// for their grid; the general ticket keeps the '-' of a negative spread price from the
// quick-cancel key and tabs past its arrows too.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <string>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/list_head_setup.h"
#include "orderclient/shell/main_session.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/windows/combination_board.h"
#include "orderclient/windows/depth_window.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/quick_orders.h"
#include "orderclient/windows/quote_board_window.h"
#include "platform/ipc.h"
#include "platform/messages.h"
#include "platform/modal_form.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

// The outside quote program's window: the contract blocks the terminal sends it.
class OutsideQuotes : public plat::MessageWindow {
 public:
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == plat::WM_COPYDATA) {
      auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(l);
      const std::string bytes(static_cast<const char*>(cds->lpData), cds->cbData);
      if (cds->dwData == kBindContract && bytes.size() > 4) contracts.push_back(bytes.c_str() + 4);
      return 1;
    }
    return MessageWindow::WndProc(h, msg, w, l);
  }
  std::vector<std::string> contracts;
};

class TicketKeysSim : public testing::MainSessionSim {
 protected:
  void SetUp() override {
    MainSessionSim::SetUp();
    if (HasFatalFailure()) return;
    LogIn();
    if (HasFatalFailure()) return;
    OpenMainWindow();
    session->Window().activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return session->Window().isActiveWindow(); }, 10000));
    t = session->Kit().Ticket();
    ASSERT_NE(t, nullptr);
  }
  // A key as the keyboard delivers it: to the widget with the focus.
  void Press(int key, const QString& text = {}) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
  }
  void Type(const std::string& text) {
    for (char ch : text) {
      const QString c(QChar::fromLatin1(ch));
      Press(c.toUpper()[0].unicode(), c);
    }
  }
  // The field the n-th input of the field order is; 0 when it is not an input.
  int InputIndex(QWidget* w) {
    for (int n = 1; n <= 20; ++n)
      if (t->GetNthInput(n) == w) return n;
    return 0;
  }
  void Focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == w; }, 2000));
  }
  // The arrows as the options dialog sets them: Tab keys, or (with 切换代码 on) choices in the fields.
  void SetArrowsAreTab(bool on) {
    TicketOptions o = t->Options();
    o.UpDownIsTab = on;
    t->SetOptions(o);
    t->SetArrowKeys(!on);
    QuickKeyOptions q = session->Boards().QuickOrders()->Options();
    q.upDownIsTab = on;
    q.switchCode = !on;
    session->Boards().QuickOrders()->SetOptions(q);
  }
  std::string FocusedCode(TMarketPrice_Form& board) {
    const RecSingleQuote* q = board.GetFocusedQuote();
    const int row = board.Grid().FocusedRow();
    return q ? q->Commodity : row >= 0 ? board.RowCode(row) : std::string();
  }

  TDownOrder_Form* t = nullptr;
};

TEST_F(TicketKeysSim, EnterAndArrowsMoveThroughTheFieldsAndTheOrderTakesWhatWasTyped) {
  const int vol = InputIndex(t->EVol), price = InputIndex(t->EPrice);
  ASSERT_GT(vol, 0);
  ASSERT_GT(price, 0);
  // Tab from the volume goes to the next input, never to its up-down arrows.
  Focus(t->EVol);
  Press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), t->GetNthInput(vol + 1));
  EXPECT_EQ(qobject_cast<QToolButton*>(QApplication::focusWidget()), nullptr);

  // "1", Enter, the price: the volume keeps its one lot and the order goes out with it.
  t->ECode->setText(QString::fromStdString(copper.code));
  t->CodeExit();
  t->SetDirect("1");
  t->SetOffset("1");
  Focus(t->EVol);
  t->EVol->clear();
  Type("1");
  Press(Qt::Key_Return);
  EXPECT_EQ(t->EVol->text().toStdString(), "1");
  EXPECT_EQ(QApplication::focusWidget(), t->GetNthInput(vol + 1));
  Focus(t->EPrice);
  t->EPrice->clear();
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", copper.base);
  Type(text);
  EXPECT_EQ(t->EVol->text().toStdString(), "1");
  const std::size_t before = dm->Tables().Orders.Values().size();
  t->btnEnterClick("btnEnter");
  ASSERT_TRUE(PumpUntil([&] { return dm->Tables().Orders.Values().size() > before; }, 15000))
      << t->EHint->text().toStdString();
  for (TOrderRec* o : dm->Tables().Orders.Values())
    if (o->Commodity.str() == copper.code) EXPECT_EQ(o->Vol, 1) << "the volume the order carried";

  // With the arrows as Tab keys, Down leaves 买/卖 for the next input and Up comes back.
  const int bs = InputIndex(t->EBs);
  ASSERT_GT(bs, 0);
  Focus(t->EBs);
  Press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), t->GetNthInput(bs + 1));
  Press(Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), t->EBs);
  // Up on the enter button goes to the last input of the field order.
  Focus(t->btnEnter);
  Press(Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), t->GetLastInput());
}

TEST_F(TicketKeysSim, ArrowsAsChoicesStepDirectionOffsetConditionAndContractInPlace) {
  SetArrowsAreTab(false);
  t->SetDirect("1");
  Focus(t->EBs);
  Press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), t->EBs);
  EXPECT_EQ(t->GetDirect(), '3');
  EXPECT_EQ(t->EBs->text().toStdString(), "卖出");
  Press(Qt::Key_Up);
  EXPECT_EQ(t->GetDirect(), '1');

  t->SetOffset("1");
  Focus(t->EOl);
  Press(Qt::Key_Down);
  EXPECT_EQ(t->GetOffset(), '2');
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  EXPECT_EQ(t->GetOffset(), '3');

  t->cbxIf->setChecked(true);
  t->cbxIfClick();
  ASSERT_TRUE(t->ledTriggerCondition->isVisible());
  t->SetTriggerCondition('1');
  Focus(t->ledTriggerCondition);
  Press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), t->ledTriggerCondition);
  EXPECT_EQ(t->GetTriggerCondition(), '2');

  // Down on the contract takes the next code of the switch list, and the board focuses its row.
  TMarketPrice_Form* board = session->Boards().FuturesBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_GE(board->Grid().RowCount(), 2);
  const std::string first = board->RowCode(0), second = board->RowCode(1);
  QuickKeyOptions q = session->Boards().QuickOrders()->Options();
  q.switchCodes = {first, second};
  session->Boards().QuickOrders()->SetOptions(q);
  board->Grid().SetFocusedRow(0);
  t->ECode->setText(QString::fromStdString(first));
  Focus(t->ECode);
  Press(Qt::Key_Down);
  EXPECT_EQ(t->ECode->text().toStdString(), second);
  EXPECT_EQ(board->RowCode(board->Grid().FocusedRow()), second);
}

TEST_F(TicketKeysSim, LeavingTheContractMovesTheBoardAndItsDepthPanelAndTellsTheBoundQuoteProgram) {
  TMarketPrice_Form* board = session->Boards().FuturesBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_NE(board->DeepMarket(), nullptr);
  // A contract of the back end the board does not show yet.
  std::vector<std::string> shown;
  for (int r = 0; r < board->Grid().RowCount(); ++r) shown.push_back(board->RowCode(r));
  ASSERT_NE(std::find(shown.begin(), shown.end(), copper.code), shown.end());
  std::string other;
  for (const sim::corvord::Contract& c : server->GetMarket().Contracts())
    if (std::find(shown.begin(), shown.end(), c.code) == shown.end() && other.empty()) other = c.code;
  ASSERT_FALSE(other.empty());
  // The bound outside quote program is told each contract too.
  OutsideQuotes outside;
  ASSERT_TRUE(outside.Create(kBindClassName, "outside"));
  ASSERT_NE(plat::ShareWindow(outside.Handle()), 0u);
  dm->BindMarket().SetEnabled(true);

  for (const std::string& code : {other, copper.code}) {
    SCOPED_TRACE(code);
    Focus(t->ECode);
    t->ECode->setText(QString::fromStdString(code));
    Press(Qt::Key_Tab);   // the field is left
    EXPECT_NE(QApplication::focusWidget(), t->ECode);
    EXPECT_EQ(FocusedCode(*board), code);
    EXPECT_TRUE(PumpUntil([&] { return board->DeepMarket()->Quote().Commodity == code; }, 10000))
        << board->DeepMarket()->Quote().Commodity;
  }
  EXPECT_EQ(outside.contracts, (std::vector<std::string>{other, copper.code}));
  dm->BindMarket().SetEnabled(false);
  // The contract the ticket brought stays on the board.
  const auto& watched = dm->QuoteFeed().SingleList();
  EXPECT_NE(std::find(watched.begin(), watched.end(), other), watched.end());
}

TEST_F(TicketKeysSim, BoardsAndListsColumnHeadItemOpensTheColumnDialogForTheirGrid) {
  ASSERT_TRUE(session->Window().Execute("actGroupPrice"));
  ASSERT_TRUE(session->Window().Execute("actConsignIfor"));
  TMarketPrice_Form* futures = session->Boards().FuturesBoard();
  TCmbMarketPrice_Form* cmb = session->Boards().CmbBoard();
  auto* orders = static_cast<TDownList_Form*>(session->Kit().ListWindow(ListKind::Orders));
  ASSERT_NE(futures, nullptr);
  ASSERT_NE(cmb, nullptr);
  ASSERT_NE(orders, nullptr);
  auto boardItem = [](QMenu* menu) -> std::function<void()> {
    for (QAction* a : menu->actions())
      if (a->text() == "设置列头显示") return [a] { a->trigger(); };
    return {};
  };
  const std::pair<std::function<void()>, plat::TreeList*> items[] = {
      {boardItem(futures->PopupMenu1), futures->dxTreeList},
      {boardItem(cmb->PopupMenu1), cmb->dxTreeList},
      {[orders] { orders->ColumnHeadsClick(orders->dxTreeList()); }, &orders->dxTreeList()}};
  for (auto [item, grid] : items) {
    ASSERT_TRUE(item);
    int dialogs = 0;
    auto previous = plat::SetModalFormResponder([&](QDialog& d) {
      auto* heads = dynamic_cast<TListHeadSetup_Form*>(&d);
      if (!heads) return plat::mrCancel;
      ++dialogs;
      heads->Button2Click();   // 隐藏全部
      heads->Button3Click();   // 确定
      return plat::mrOk;
    });
    item();
    plat::SetModalFormResponder(previous);
    EXPECT_EQ(dialogs, 1);
    int shownColumns = 0;
    for (int c = 0; c < grid->ColumnCount(); ++c)
      if (grid->Column(c).visible && grid->Column(c).tag != kFixedColumnTag) ++shownColumns;
    EXPECT_EQ(shownColumns, 0) << "确定 of the dialog hides the columns of this grid";
  }
}

TEST_F(TicketKeysSim, GeneralTicketTypesTheMinusOfASpreadPriceAndTabsPastItsArrows) {
  // The quick-cancel key "-" works while the orders window exists.
  ASSERT_TRUE(session->Window().Execute("actConsignIfor"));
  session->Window().ShowCmbDownOrder();
  TCmbDownOrder_Form* g = session->Kit().GeneralTicket();
  ASSERT_NE(g, nullptr);
  g->SetOrderType(7, 0);   // a combination: its price may be below 0
  ASSERT_FALSE(g->IsPlainOrderType());
  g->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return g->isActiveWindow(); }, 10000));
  g->EPrice->clear();
  Focus(g->EPrice);
  Press(Qt::Key_Minus, "-");
  Type("5");
  EXPECT_EQ(g->EPrice->text().toStdString(), "-5");
  // Tab from the price and the volume goes on to an input, never to their up-down arrows.
  for (QWidget* field : {static_cast<QWidget*>(g->EPrice), static_cast<QWidget*>(g->EVol)}) {
    Focus(field);
    Press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), field);
    EXPECT_EQ(qobject_cast<QToolButton*>(QApplication::focusWidget()), nullptr);
  }
}

}  // namespace
}  // namespace corvord
