// The options dialog's 确定 reaches the open order ticket at once, in the main window as the
// program sets it up over the simulated back end: the order questions and refusals, what follows
// an order, the price the ticket fills in, the key letters of its fields and its arrow keys all
// follow the new values without a restart, and so do the quick-order keys over the board, the
// board's filling and the lists' cancel-by-number key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/msg_box.h"
#include "orderclient/shell/main_session.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/quick_orders.h"
#include "orderclient/windows/quote_board_window.h"
#include "orderclient/share/shape_button.h"
#include "platform/modal_form.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

using DialogEdit = std::function<void(QDialog&)>;

template <class T>
T* Child(QDialog& d, const char* name) {
  T* w = d.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

DialogEdit Spin(const char* name, int value) {
  return [=](QDialog& d) { Child<QSpinBox>(d, name)->setValue(value); };
}
DialogEdit Check(const char* name, bool on) {
  return [=](QDialog& d) { Child<QCheckBox>(d, name)->setChecked(on); };
}
DialogEdit Choose(const char* name, int index) {
  return [=](QDialog& d) { Child<QComboBox>(d, name)->setCurrentIndex(index); };
}
// A key field takes its letter from a key press only.
DialogEdit PressKeyIn(const char* name, char key) {
  return [=](QDialog& d) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (key - '0'), Qt::NoModifier, QString(QChar::fromLatin1(key)));
    QApplication::sendEvent(Child<QLineEdit>(d, name), &press);
  };
}

class TicketOptionsSim : public testing::MainSessionSim {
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
    ASSERT_TRUE(PumpUntil([&] {
      const RecSingleQuote* q = dm->GetSingleQuote(copper.code);
      return q && q->LastPrice > 0 && q->Levels[0].AskPrice > 0;
    }, 15000));
  }
  // The main window's "下单参数设置": the edits on the dialog's widgets, then 确定.
  void SetOptions(std::vector<DialogEdit> edits) {
    int dialogs = 0;
    auto previous = plat::SetModalFormResponder([&](QDialog& d) {
      if (dynamic_cast<TMsgBox*>(&d)) return plat::mrOk;
      ++dialogs;
      for (const DialogEdit& e : edits) e(d);
      Child<QPushButton>(d, "btnOK")->click();
      return plat::mrCancel;
    });
    session->Window().Execute("actDownSet");
    plat::SetModalFormResponder(std::move(previous));
    ASSERT_EQ(dialogs, 1);
    // The keyboard comes back to the main window as the dialog closes.
    session->Window().activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return session->Window().isActiveWindow(); }, 10000));
  }
  // The boxes shown while `work` runs; every question is refused.
  std::vector<std::string> Boxes(const std::function<void()>& work) {
    std::vector<std::string> texts;
    auto previous = plat::SetModalFormResponder([&](QDialog& d) {
      if (auto* box = dynamic_cast<TMsgBox*>(&d)) texts.push_back(box->Text());
      return plat::mrCancel;
    });
    work();
    plat::SetModalFormResponder(std::move(previous));
    return texts;
  }
  std::size_t OrdersSent() {
    const auto r = server->Received();
    return std::count(r.begin(), r.end(), 0x22001u) + std::count(r.begin(), r.end(), 0x22002u);
  }
  std::string PriceText(double ticksFromLast) {
    const RecSingleQuote* q = dm->GetSingleQuote(copper.code);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", q->LastPrice + ticksFromLast * copper.tick);
    return text;
  }
  // One buy-open order of the copper contract as typed into the ticket, sent with 确定.
  void Order(int lots, const std::string& price) {
    t->SetDirect("1");
    t->ECode->setText(QString::fromStdString(copper.code));
    t->CodeExit();
    t->EVol->setText(QString::number(lots));
    t->EPrice->setText(QString::fromStdString(price));
    t->SetOffset("1");
    t->btnEnterClick("btnEnter");
  }
  // An order the options let through reaches the back end.
  void ExpectSent(std::size_t before) {
    EXPECT_TRUE(PumpUntil([&] { return OrdersSent() > before; }, 15000)) << t->EHint->text().toStdString();
  }
  void Focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == w; }, 2000));
  }
  void Press(int key, const QString& text = {}) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
  }
  int InputIndex(QWidget* w) {
    for (int n = 1; n <= 20; ++n)
      if (t->GetNthInput(n) == w) return n;
    return 0;
  }

  TDownOrder_Form* t = nullptr;
};

// Each row: an order that goes out freely, then the option set in the dialog, and the same order
// asks (refused here) or is refused, and nothing more goes out.
TEST_F(TicketOptionsSim, OrderQuestionsAndRefusalsFollowTheDialogAtOnce) {
  struct Row {
    const char* what;
    DialogEdit set, reset;
    int lots;
    double ticksFromLast;   // NAN: the market price "0"
    const char* shown;
  };
  const Row rows[] = {
      {"单笔最大下单量", Spin("sedMaxVol", 5), Spin("sedMaxVol", 0), 8, 0, "委托数量8超出最大下单量5"},
      {"开仓时委价与最新价价差范围", Spin("sedDxPriceO", 2), Spin("sedDxPriceO", 0), 1, 5, "价差范围2"},
      {"委托价格为零即可下入市价单", Check("ckMarketOrder", false), Check("ckMarketOrder", true), 1, NAN,
       "价格不能为零"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string price = std::isnan(r.ticksFromLast) ? "0" : PriceText(r.ticksFromLast);
    std::size_t before = OrdersSent();
    EXPECT_EQ(Boxes([&] { Order(r.lots, price); }), std::vector<std::string>{});
    ExpectSent(before);
    SetOptions({r.set});
    before = OrdersSent();
    const std::vector<std::string> boxes = Boxes([&] { Order(r.lots, price); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(r.shown), std::string::npos) << boxes[0];
    for (int i = 0; i < 20; ++i) plat::ProcessMessages();
    EXPECT_EQ(OrdersSent(), before);
    SetOptions({r.reset});
  }
}

// 清空买卖 off, 下单后返回委托界面 on, the default focus on the price and 保值: the next order goes
// out as a hedge, keeps its direction, shows the orders list and leaves the focus in the price.
TEST_F(TicketOptionsSim, WhatFollowsAnOrderFollowsTheDialogAtOnce) {
  const int price = InputIndex(t->EPrice);
  ASSERT_GT(price, 1);
  // The working orders are the list shown.
  ASSERT_TRUE(session->Window().Execute("actDelQuery"));
  TFatherForm* working = session->Kit().ListWindow(ListKind::WorkingOrders);
  ASSERT_NE(working, nullptr);
  ASSERT_EQ(session->Kit().CurrentListForm(), working);
  std::size_t before = OrdersSent();
  Order(1, PriceText(0));
  ExpectSent(before);
  EXPECT_EQ(t->EBs->text().toStdString(), "");
  EXPECT_EQ(session->Kit().CurrentListForm(), working);

  SetOptions({Check("dckClearBuy", false), Check("ckAutoBack", true), Spin("sedActiveDownItem", price),
              Choose("cbxTb", 1)});
  before = OrdersSent();
  Order(1, PriceText(0));
  ExpectSent(before);
  // 委托下单类型 保值: the order goes out as a hedge.
  char hedge = '\0';
  server->WithDesk([&](sim::corvord::Desk& d) {
    if (!d.Orders().empty()) hedge = d.Orders().back().hedge;
  });
  EXPECT_EQ(hedge, '3');
  EXPECT_EQ(t->EBs->text().toStdString(), "买入");
  ASSERT_NE(session->Kit().ListWindow(ListKind::Orders), nullptr);
  EXPECT_EQ(session->Kit().CurrentListForm(), session->Kit().ListWindow(ListKind::Orders));
  EXPECT_EQ(QApplication::focusWidget(), t->EPrice);
}

// 默认价格 对盘价 fills a buy with the ask, 价格光标位置 selects that many digits, and 仅合约代码改变时
// 获取价格 keeps a typed price when the price field is entered again for the same contract.
TEST_F(TicketOptionsSim, ThePriceFilledInFollowsTheDialogAtOnce) {
  const RecSingleQuote* q = dm->GetSingleQuote(copper.code);
  ASSERT_NE(q->LastPrice, q->Levels[0].AskPrice);
  auto enterPrice = [&] {
    Focus(t->EVol);
    Focus(t->EPrice);
    return t->EPrice->text().toDouble();
  };
  t->SetDirect("1");
  t->ECode->setText(QString::fromStdString(copper.code));
  t->CodeExit();
  EXPECT_EQ(enterPrice(), q->LastPrice);
  EXPECT_EQ(t->EPrice->selectedText(), t->EPrice->text()) << "the whole price is selected by default";

  SetOptions({Choose("EFillPrice", 1), Spin("ECursorPos", 2), Check("ckOnlyGetPrice", true)});
  t->SetLastFilledCode("");
  EXPECT_EQ(enterPrice(), q->Levels[0].AskPrice);
  EXPECT_EQ(t->EPrice->selectedText(), t->EPrice->text().right(2));
  t->EPrice->setText("123");
  EXPECT_EQ(enterPrice(), 123);
}

// New key letters for buy and open take effect in the ticket's fields and their hints.
TEST_F(TicketOptionsSim, FieldKeyLettersFollowTheDialogAtOnce) {
  SetOptions({PressKeyIn("EBsB", '5'), PressKeyIn("EOlO", '7')});
  t->SetDirect(std::nullopt);
  t->SetOffset(std::nullopt);
  Focus(t->EBs);
  EXPECT_NE(t->EHint->text().toStdString().find("买进:5"), std::string::npos) << t->EHint->text().toStdString();
  Press(Qt::Key_5, "5");
  EXPECT_EQ(t->GetDirect(), '1');
  Focus(t->EOl);
  Press(Qt::Key_7, "7");
  EXPECT_EQ(t->GetOffset(), '1');
}

// The arrow keys: after a plain 确定 Down still moves on from the price; with 上下键＝Tab键 off it
// steps the price and stays; with 左右键＝Tab键 on Right moves on from the volume.
TEST_F(TicketOptionsSim, ArrowKeysFollowTheDialogAtOnce) {
  const int price = InputIndex(t->EPrice), vol = InputIndex(t->EVol);
  ASSERT_GT(price, 0);
  ASSERT_GT(vol, 0);
  t->ECode->setText(QString::fromStdString(copper.code));
  t->CodeExit();
  SetOptions({});
  Focus(t->EPrice);
  t->EPrice->setText(QString::fromStdString(PriceText(0)));
  Press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), t->GetNthInput(price + 1));
  EXPECT_EQ(t->EPrice->text().toStdString(), PriceText(0));

  SetOptions({Check("ckUpDownIsTab", false), Check("ckLeftRightIsTab", true)});
  Focus(t->EPrice);
  t->EPrice->setText(QString::fromStdString(PriceText(0)));
  Press(Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), t->EPrice);
  EXPECT_EQ(t->EPrice->text().toStdString(), PriceText(-1));
  Focus(t->EVol);
  Press(Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), t->GetNthInput(vol + 1));
}

// The board fills the ticket as the dialog now says: 默认价格 对盘价 takes the bid for a sell,
// 双击行情默认开仓 off leaves open/close alone, 单击行情或持仓即自动填单 fills on a single click.
TEST_F(TicketOptionsSim, TheQuoteBoardFillsTheTicketAsTheDialogSaysAtOnce) {
  TMarketPrice_Form* board = session->Boards().FuturesBoard();
  ASSERT_NE(board, nullptr);
  int row = -1;
  for (int r = 0; r < board->Grid().RowCount(); ++r)
    if (board->RowCode(r) == copper.code) row = r;
  ASSERT_GE(row, 0);
  board->Grid().SetFocusedRow(row);
  const int ask = board->Grid().ColumnByName("dxAskPrice"), bid = board->Grid().ColumnByName("dxBidPrice");
  ASSERT_GE(ask, 0);
  ASSERT_GE(bid, 0);
  const RecSingleQuote* q = dm->GetSingleQuote(copper.code);
  ASSERT_NE(q->LastPrice, q->Levels[0].BidPrice);
  t->SetOffset(std::nullopt);
  board->DblClickColumn(ask);
  EXPECT_EQ(t->EPrice->text().toDouble(), q->LastPrice);
  EXPECT_EQ(t->GetOffset(), '1');
  t->EPrice->clear();
  board->dxTreeListClick(bid);
  EXPECT_EQ(t->EPrice->text().toStdString(), "") << "a single click fills nothing by default";

  SetOptions({Choose("EFillPrice", 1), Check("ckDefOpen", false), Check("ckSClick", true)});
  board->Grid().SetFocusedRow(row);
  t->SetOffset(std::nullopt);
  board->dxTreeListClick(bid);
  EXPECT_EQ(t->GetDirect(), '3');
  EXPECT_EQ(t->EPrice->text().toDouble(), q->Levels[0].BidPrice);
  EXPECT_EQ(t->GetOffset(), '\0');
}

// 按系统号撤单's new key opens the cancel-by-number window from the open orders and working-orders
// lists, and the old key no longer does.
TEST_F(TicketOptionsSim, CancelBySystemNumberKeyFollowsTheDialogAtOnce) {
  ASSERT_TRUE(session->Window().Execute("actConsignIfor"));
  ASSERT_TRUE(session->Window().Execute("actDelQuery"));
  SetOptions({[](QDialog& d) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QApplication::sendEvent(Child<QLineEdit>(d, "hkCancelOfSysNo"), &press);
  }});
  for (ListKind kind : {ListKind::Orders, ListKind::WorkingOrders}) {
    TFatherForm* list = session->Kit().ListWindow(kind);
    ASSERT_NE(list, nullptr);
    plat::TreeList* grid = list->Grids().front();
    ASSERT_TRUE(grid->onKeyDown);
    for (const int vk : {'C', 'K'}) {
      SCOPED_TRACE(std::string(1, static_cast<char>(vk)));
      std::vector<std::string> titles;
      auto previous = plat::SetModalFormResponder([&](QDialog& d) {
        titles.push_back(d.windowTitle().toStdString());
        return plat::mrCancel;
      });
      grid->onKeyDown(vk, false, true, false);
      plat::SetModalFormResponder(std::move(previous));
      EXPECT_EQ(titles, vk == 'K' ? std::vector<std::string>{"按系统号撤单"} : std::vector<std::string>{});
    }
  }
}

// 在委托栏显示持买持卖 shows the held volumes on the ticket, and 离开…分钟后锁定系统 starts counting
// idle minutes as soon as messages flow and stops when it is switched off.
TEST_F(TicketOptionsSim, HeldVolumesAndTheIdleLockFollowTheDialogAtOnce) {
  for (int i = 0; i < 20; ++i) plat::ProcessMessages();
  EXPECT_FALSE(t->stBidHoldVol->isVisible());
  EXPECT_FALSE(t->timLockSleep->isActive());
  SetOptions({Check("ckShowHoldVolInOrderBar", true), Check("ckAutoLock", true), Spin("sedAutoLockSleep", 5)});
  EXPECT_TRUE(t->stBidHoldVol->isVisible());
  EXPECT_TRUE(t->stAskHoldVol->isVisible());
  EXPECT_TRUE(PumpUntil([&] { return t->timLockSleep->isActive(); }, 2000));
  // Switched off again, the running minute is not counted towards a lock.
  SetOptions({Check("ckAutoLock", false)});
  EXPECT_FALSE(t->timLockSleep->isActive());
  EXPECT_EQ(t->Idle().Minutes(), 0);
}

// The switch-code list's 确定 gives the contract field's arrow keys the new list and switch at once.
TEST_F(TicketOptionsSim, SwitchCodesReachTheContractArrowsAtOnce) {
  int dialogs = 0;
  auto previous = plat::SetModalFormResponder([&](QDialog& d) {
    if (dynamic_cast<TMsgBox*>(&d)) return plat::mrOk;
    ++dialogs;
    Child<QLineEdit>(d, "ledCode")->setText(QString::fromStdString(copper.code));
    Child<QPushButton>(d, "btnAdd")->click();
    Child<QCheckBox>(d, "ckChgCode")->setChecked(true);
    Child<QPushButton>(d, "btnOK")->click();
    return plat::mrCancel;
  });
  session->Window().Execute("actCodeList");
  plat::SetModalFormResponder(std::move(previous));
  ASSERT_EQ(dialogs, 1);
  TQuickOrders* quick = session->Boards().QuickOrders();
  ASSERT_NE(quick, nullptr);
  // The list holds the code with its exchange; the arrows step through the codes alone.
  ASSERT_EQ(session->Window().CodeList().size(), 1u);
  EXPECT_EQ(session->Window().CodeList()[0].substr(0, session->Window().CodeList()[0].find('=')),
            QString::fromStdString(copper.code).toUpper().toStdString());
  EXPECT_TRUE(quick->Options().switchCode);
  EXPECT_EQ(quick->Options().switchCodes,
            std::vector<std::string>{QString::fromStdString(copper.code).toUpper().toStdString()});
}

// A new quick-order key orders at once, the old one no longer does, and with 快速下单需确认 the key
// only fills the ticket and waits on its 确定.
TEST_F(TicketOptionsSim, QuickOrderKeysFollowTheDialogAtOnce) {
  TMarketPrice_Form* board = session->Boards().FuturesBoard();
  ASSERT_NE(board, nullptr);
  int row = -1;
  for (int r = 0; r < board->Grid().RowCount(); ++r)
    if (board->RowCode(r) == copper.code) row = r;
  ASSERT_GE(row, 0);
  board->Grid().setCurrentIndex(board->Grid().model()->index(row, 0));
  mainEngine->SetDefaultVolumes({{copper.code, 1, 1}});
  t->cbkQuick->setChecked(true);
  TQuickOrders* quick = session->Boards().QuickOrders();
  ASSERT_NE(quick, nullptr);

  SetOptions({PressKeyIn("edDxAB1", '7')});
  EXPECT_FALSE(quick->KeyDown('1'));
  std::size_t before = OrdersSent();
  EXPECT_TRUE(quick->KeyDown('7'));
  ExpectSent(before);
  EXPECT_EQ(t->ECode->text().toStdString(), copper.code);

  SetOptions({Check("ckQuickDownAffirm", true)});
  before = OrdersSent();
  t->ECode->clear();
  EXPECT_TRUE(quick->KeyDown('7'));
  EXPECT_EQ(t->ECode->text().toStdString(), copper.code);
  EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == t->btnEnter; }, 2000));
  for (int i = 0; i < 20; ++i) plat::ProcessMessages();
  EXPECT_EQ(OrdersSent(), before);
}

}  // namespace
}  // namespace corvord
