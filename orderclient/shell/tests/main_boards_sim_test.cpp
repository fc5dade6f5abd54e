// The main window with its quote boards and option dialogs over the real data module against the
// simulated server: quotes of the quote link reach the futures board, a double click on a row
// fills the order ticket, the contract price window opens on the focused contract, a quick-order
// key sends an order, and every option action opens its dialog whose OK reaches the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/global.h"
#include "orderclient/share/msg_box.h"
#include "orderclient/share/onscreen_keyboard.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/shell/main_boards.h"
#include "orderclient/shell/main_dialogs.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/tests/shell_sim_fixture.h"
#include "orderclient/windows/combination_board.h"
#include "orderclient/windows/contract_price_window.h"
#include "orderclient/windows/depth_login_dialog.h"
#include "orderclient/windows/quick_orders.h"
#include "orderclient/windows/quote_board_window.h"
#include "orderclient/windows/working_orders_window.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

class BoardsSim : public testing::ShellSim {
 protected:
  void SetUp() override {
    ShellSim::SetUp();
    if (HasFatalFailure()) return;
    LogIn("80001", "888888", 0);
    if (HasFatalFailure()) return;
    Initialise();
    // A Shanghai contract: the contract price window offers only those.
    for (const sim::corvord::Contract& c : server->GetMarket().Contracts())
      if (c.exchange == '3') {
        code = c.code;
        break;
      }
    ASSERT_FALSE(code.empty());
    // The board shows the contract; the key "Q" buys at the ask.
    plat::WriteFileAtomic(engine->DataFolder() + "ShowCommodity.dat", code + "\r\n");
    plat::IniWriteString(dm->ConfigFile(), "下单设置", "超卖价买进1", "Q");
    // A file with the second level's key is read by the current names (older files by the earlier ones).
    plat::IniWriteString(dm->ConfigFile(), "下单设置", "超卖价买进2", "");
    mainEngine = std::make_unique<TdmMainEngine>(*dm, *engine);
    kit = std::make_unique<MainWindowKit>(*dm, *wiring);
    boards = std::make_unique<MainBoards>(*dm, *wiring, *kit);
    MainWindowParts parts = kit->Parts();
    boards->AddTo(parts);
    AddOptionDialogs(parts, {dm.get(), mainEngine.get(), kit.get(), [this] { return main.get(); }, nullptr});
    main = std::make_unique<TfrmMain>(*mainEngine, std::move(parts), [](int) {});
    kit->Attach(main.get());
    boards->Attach(main.get());
    main->show();
    plat::ProcessMessages();
  }
  void TearDown() override {
    if (main) {
      boards->Attach(nullptr);
      kit->Attach(nullptr);
      main->hide();
      main.reset();
    }
    boards.reset();
    kit.reset();
    mainEngine.reset();
    ShellSim::TearDown();
  }
  // The quote link to the simulated server, logged in, with the board's contract subscribed.
  void ConnectQuotes() {
    dm->CreateLink("127.0.0.1", server->QuotePort(), kLinkQuote, "", 0, 0, "", "");
    TCommClientE* link = dm->Link(kLinkQuote);
    ASSERT_NE(link, nullptr);
    link->SetIniFile(dir / "Comm.ini");
    ASSERT_TRUE(link->Open());
    const int before = server->LoginsAccepted();
    PackagePtr p = AllocatePackageHeld();
    p->group = 1;
    p->protocol = 0x2001;
    p->PutField(8, "80001");
    p->PutField(13, "888888");
    ASSERT_TRUE(link->Send(*p));
    ASSERT_TRUE(PumpUntil([&] { return server->LoginsAccepted() > before; }, 5000));
    ASSERT_NE(dm->SubscribeSingleQuote(code), nullptr);
  }
  std::string Cell(const char* column) {
    plat::TreeList& g = boards->FuturesBoard()->Grid();
    return g.RowCount() ? g.Cell(0, g.ColumnByName(column)) : std::string();
  }
  std::size_t OrdersSent() {
    const auto r = Received();
    return std::count(r.begin(), r.end(), 0x22001u);
  }
  // Answers the depth-quote login with the server's depth account (or the password given), waiting
  // for the login's result.
  plat::ModalFormResponder AnswerDepthLogin(std::string password = "666666") {
    return plat::SetModalFormResponder([this, password](QDialog& d) {
      auto* login = dynamic_cast<DepthLoginDialog*>(&d);
      if (!login) return plat::mrCancel;
      ++depthLogins;
      login->edUser->setText("D0001");
      login->edPsw->setText(QString::fromStdString(password));
      login->edIP->setText("127.0.0.1");
      login->edPort->setText(QString::number(server->DepthPort()));
      login->btnLogin->click();
      PumpUntil([&] { return login->result() != 0 || login->btnLogin->isEnabled(); }, 10000);
      depthStatus = login->StatusBar->text().toStdString();
      return login->result() == 1 ? plat::mrOk : plat::mrCancel;
    });
  }
  int depthLogins = 0;
  std::string depthStatus;

  std::unique_ptr<TdmMainEngine> mainEngine;
  std::unique_ptr<MainWindowKit> kit;
  std::unique_ptr<MainBoards> boards;
  std::unique_ptr<TfrmMain> main;
  std::string code;
};

TEST_F(BoardsSim, QuotesReachTheBoardAndADoubleClickFillsTheTicket) {
  TMarketPrice_Form* board = boards->FuturesBoard();
  ASSERT_NE(board, nullptr);   // market tab 0 shows the futures board from the start
  EXPECT_TRUE(board->isVisibleTo(main.get()));
  EXPECT_EQ(main->ActiveQuoteBoard(), board);
  ASSERT_EQ(board->Grid().RowCount(), 1);
  EXPECT_EQ(board->RowCode(0), code);
  ConnectQuotes();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(PumpUntil([&] { return !Cell("dxLimitUp").empty() && !Cell("dxAskPrice").empty(); }, 10000));

  board->Grid().setCurrentIndex(board->Grid().model()->index(0, board->Grid().ColumnByName("dxAskPrice")));
  // The depth panel shows the focused contract's levels; "显示深度行情" hides and shows it.
  ASSERT_NE(board->DeepMarket(), nullptr);
  EXPECT_TRUE(board->DeepMarketVisible());
  EXPECT_TRUE(PumpUntil([&] { return board->DeepMarket()->Quote().Commodity == code; }, 10000));
  ASSERT_TRUE(main->Execute("actDeepMarket"));
  EXPECT_FALSE(board->DeepMarketVisible());
  ASSERT_TRUE(main->Execute("actDeepMarket"));
  EXPECT_TRUE(board->DeepMarketVisible());
  board->DblClickColumn(board->Grid().ColumnByName("dxAskPrice"));
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ECode->text().toStdString(), code);
  EXPECT_FALSE(t->EPrice->text().isEmpty());
  // The window's selected quote is the board's focused row.
  RecSingleQuote* single = nullptr;
  RecCmbQuote* cmb = nullptr;
  main->GetSelectedQuote(single, cmb);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->Commodity, code);
  // The contract price window opens on the board's focused contract, after the depth login.
  plat::ModalFormResponder previous = AnswerDepthLogin();
  EXPECT_TRUE(main->Execute("actCodePriceQry"));
  plat::SetModalFormResponder(std::move(previous));
  EXPECT_TRUE(dm->DepthUp());
  ASSERT_NE(boards->PriceWindow(), nullptr);
  EXPECT_TRUE(boards->PriceWindow()->isVisible());
  EXPECT_EQ(boards->PriceWindow()->ECode, code);
  // A second press closes the shown window; a third opens it again.
  ASSERT_TRUE(main->Execute("actCodePriceQry"));
  EXPECT_EQ(boards->PriceWindow(), nullptr);
  ASSERT_TRUE(main->Execute("actCodePriceQry"));
  ASSERT_NE(boards->PriceWindow(), nullptr);
  EXPECT_TRUE(boards->PriceWindow()->isVisible());
  // Its own close box frees it too, and the next press makes a new one.
  boards->PriceWindow()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(boards->PriceWindow(), nullptr);
}

// Mouse presses on a grid's cells, as the user gives them.
void MouseAt(QWidget* w, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, {});
  QApplication::sendEvent(w, &e);
}
void DoubleClickAt(QWidget* w, QPoint at) {
  MouseAt(w, QEvent::MouseButtonPress, at);
  MouseAt(w, QEvent::MouseButtonRelease, at);
  MouseAt(w, QEvent::MouseButtonDblClick, at);
  MouseAt(w, QEvent::MouseButtonRelease, at);
}

// Scrolled sideways, the quote boards keep their contract columns at the left edge, painted as
// before, while the quote columns pass under them; a click on the contract keeps the scroll and a
// double click on a scrolled quote column fills the ticket from that column.
TEST_F(BoardsSim, ScrolledBoardsKeepTheirContractColumnsAtTheLeft) {
  main->resize(700, 700);
  TMarketPrice_Form* board = boards->FuturesBoard();
  ASSERT_NE(board, nullptr);
  BoardOptions o = board->Options();
  o.FillPriceType = 2;   // a buy takes the ask
  board->SetOptions(o);
  ConnectQuotes();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(PumpUntil([&] { return !Cell("dxAskPrice").empty(); }, 10000));
  plat::TreeList& g = board->Grid();
  plat::ProcessMessages();
  ASSERT_GT(g.horizontalScrollBar()->maximum(), 0) << "the board is wider than its window";
  const int code = g.ColumnByName("dxCommodity");
  const int y = g.rowViewportPosition(0) + g.rowHeight(0) / 2;
  const QRect codeCell = g.visualRect(g.Model().index(0, code));
  const QImage before = g.viewport()->grab().toImage().copy(codeCell);
  // Four quote columns (名称 to 买量) go under the contract: 卖价 stands right of it.
  g.ScrollColumns(4);
  plat::ProcessMessages();
  EXPECT_GT(g.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(g.visualRect(g.Model().index(0, code)).left(), 0);
  EXPECT_EQ(g.indexAt(QPoint(5, y)).column(), code);
  const int ask = g.ColumnByName("dxAskPrice");
  const QPoint askAt(codeCell.right() + 10, y);
  EXPECT_EQ(g.indexAt(askAt).column(), ask);
  EXPECT_EQ(g.viewport()->grab().toImage().copy(codeCell), before) << "the contract cell is painted as before";
  const int scrolled = g.horizontalScrollBar()->value();
  MouseAt(g.viewport(), QEvent::MouseButtonPress, QPoint(5, y));
  MouseAt(g.viewport(), QEvent::MouseButtonRelease, QPoint(5, y));
  EXPECT_EQ(g.FocusedRow(), 0);
  EXPECT_EQ(g.horizontalScrollBar()->value(), scrolled);
  EXPECT_EQ(main->ActiveQuoteBoard(), board);
  DoubleClickAt(g.viewport(), askAt);
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ECode->text().toStdString(), this->code);
  EXPECT_EQ(t->EPrice->text().toStdString(), Cell("dxAskPrice")) << "filled from the ask column";
  // At the right end the contract still stands at the left edge.
  g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
  plat::ProcessMessages();
  EXPECT_EQ(g.indexAt(QPoint(5, y)).column(), code);

  // The combination board keeps both legs.
  const auto& combos = server->GetMarket().Combinations();
  ASSERT_FALSE(combos.empty());
  dm->QuoteFeed().CmbList() = {combos.front().leg1 + "/" + combos.front().leg2};
  main->TabMarket->setCurrentIndex(1);
  plat::ProcessMessages();
  TCmbMarketPrice_Form* cmb = boards->CmbBoard();
  ASSERT_NE(cmb, nullptr);
  plat::TreeList& c = *cmb->dxTreeList;
  ASSERT_EQ(c.RowCount(), 1);
  ASSERT_GE(c.horizontalScrollBar()->maximum(), 70) << "room to scroll one column";
  c.ScrollColumns(1);
  plat::ProcessMessages();
  EXPECT_GT(c.horizontalScrollBar()->value(), 0);
  const int cy = c.rowViewportPosition(0) + c.rowHeight(0) / 2;
  EXPECT_EQ(c.indexAt(QPoint(5, cy)).column(), c.ColumnByName("dxCommodity"));
  EXPECT_EQ(c.indexAt(QPoint(75, cy)).column(), c.ColumnByName("dxCommodity2"));
  EXPECT_EQ(c.indexAt(QPoint(145, cy)).column(), c.ColumnByName("dxBidLot"));
}

// Without the trade login's price-level right the depth-quote login comes first: a refused one
// opens no price window and leaves the link connected, so the next opening asks again; an
// accepted one opens it. A failed level query reaches the open window.
TEST_F(BoardsSim, DepthLoginBeforeThePriceWindowAndFailedQueryReachesIt) {
  plat::ModalFormResponder previous = AnswerDepthLogin("000000");
  main->Execute("actCodePriceQry");
  EXPECT_EQ(depthLogins, 1);
  EXPECT_EQ(boards->PriceWindow(), nullptr);
  EXPECT_EQ(depthStatus, "登录失败");
  AnswerDepthLogin();
  main->Execute("actCodePriceQry");
  EXPECT_EQ(depthLogins, 2);
  TCodePrice_Form* window = boards->PriceWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(dm->DepthUp());
  plat::SetModalFormResponder(std::move(previous));
  // The failed query's text goes to the window, not to the ticket's hint line.
  EXPECT_TRUE(wiring->MsgDeal().OnRequestFailed(0x31020, "1"));
  EXPECT_EQ(window->lbRsp, "查询失败");
}

// Every contract of the server on the futures board: each name is whole in its column.
TEST_F(BoardsSim, BoardNamesStayWhole) {
  TMarketPrice_Form* board = boards->FuturesBoard();
  ASSERT_NE(board, nullptr);
  std::vector<std::string>& shown = dm->QuoteFeed().SingleList();
  shown.clear();
  for (const sim::corvord::Contract& c : server->GetMarket().Contracts()) shown.push_back(c.code);
  board->FillRows();
  plat::TreeList& g = board->Grid();
  ASSERT_EQ(g.RowCount(), static_cast<int>(shown.size()));
  const int name = g.ColumnByName("dxCName");
  const QFontMetrics metrics(g.font());
  for (int r = 0; r < g.RowCount(); ++r) {
    const QString text = QString::fromStdString(g.Cell(r, name));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_GT(g.columnWidth(name), metrics.horizontalAdvance(text)) << text.toStdString();
  }
}

// A contract chosen from the window's own list, or typed in another case, is queried by the code
// its exchange registered: the server answers with its levels, not with "查询失败".
TEST_F(BoardsSim, PriceWindowQueriesAContractChosenFromItsList) {
  plat::ModalFormResponder previous = AnswerDepthLogin();
  main->Execute("actCodePriceQry");
  plat::SetModalFormResponder(std::move(previous));
  TCodePrice_Form* window = boards->PriceWindow();
  ASSERT_NE(window, nullptr);
  std::string other;
  for (const std::string& c : window->ECodeItems)
    if (c != code) other = c;
  ASSERT_FALSE(other.empty()) << "the server lists two Shanghai contracts";
  // Chosen from the list, then the board's contract typed upper case (another contract, so the
  // interval check does not refuse it).
  for (const auto& [want, typed] : {std::pair{other, false}, std::pair{code, true}}) {
    SCOPED_TRACE(want);
    window->dxCodePrice->Model().Clear();
    const QString text = QString::fromStdString(want);
    if (typed) window->cbCode->setEditText(text.toUpper());
    else window->cbCode->setCurrentIndex(window->cbCode->findText(text));
    window->btnQurty->click();
    EXPECT_EQ(window->ECode, want);
    ASSERT_TRUE(PumpUntil([&] { return window->dxCodePrice->RowCount() > 0 || !window->lbRsp.empty(); }, 5000));
    EXPECT_EQ(window->lbRsp, "");
    EXPECT_GT(window->dxCodePrice->RowCount(), 0);
    EXPECT_EQ(window->lbHint.rfind("买总量:", 0), 0u) << window->lbHint;
  }
}

// The depth-quote login's password box drops down the on-screen keyboard of [Exterior]
// KeyRgnFile, one per dialog and owned by it, whose keys type into the password box.
TEST_F(BoardsSim, DepthLoginPasswordTakesTheOnScreenKeyboard) {
  QImage face(10, 10, QImage::Format_RGB32);
  face.fill(Qt::gray);
  ASSERT_TRUE(face.save(QString::fromStdString(dir / "key.bmp"), "BMP"));
  dir.Write("kb.xml", plat::Utf8ToGbk(
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<键盘 BackColor=\"16777215\" FontName=\"宋体\" "
      "FontSize=\"9\"><BtnImgs ImgId=\"1\"><NormalImg FileName=\"" + (dir / "key.bmp") + "\"/></BtnImgs><Other/>"
      "<Region Left=\"0\" Top=\"0\" ImgId=\"1\" ColCount=\"2\" BtnWidth=\"20\" BtnHeight=\"10\" ColSpace=\"1\" "
      "RowSpace=\"1\"><Key KeyCode=\"65\"/><Key KeyCode=\"49\"/></Region></键盘>\n"));
  plat::IniWriteString(dm->ConfigFile(), "Exterior", "KeyRgnFile", dir / "kb.xml");
  bool asked = false;
  QPointer<TLayout> keyboard;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& d) {
    auto* login = dynamic_cast<DepthLoginDialog*>(&d);
    if (!login) return plat::mrCancel;
    asked = true;
    auto* kb = dynamic_cast<TLayout*>(login->edPsw->DownBox());
    EXPECT_NE(kb, nullptr) << "the password box drops down a keyboard";
    if (!kb) return plat::mrCancel;
    bool owned = false;
    for (QObject* o = kb->parent(); o && !owned; o = o->parent()) owned = o == login;
    EXPECT_TRUE(owned) << "the dialog owns its keyboard";
    keyboard = kb;
    EXPECT_EQ(kb->EditBox(), login->edPsw);
    EXPECT_TRUE(kb->LoadError().empty()) << kb->LoadError();
    EXPECT_EQ(kb->Keys().size(), 2u);
    login->edPsw->clear();
    for (TBMPButton* key : kb->Keys())
      if (key->Tag == '1') kb->KeyClick(*key);
    EXPECT_EQ(login->edPsw->text().toStdString(), "1");
    return plat::mrCancel;
  });
  main->Execute("actCodePriceQry");
  plat::SetModalFormResponder(std::move(previous));
  EXPECT_TRUE(asked);
  EXPECT_EQ(boards->PriceWindow(), nullptr);
  EXPECT_TRUE(keyboard.isNull()) << "the keyboard goes with its dialog";
}

// The combination tab makes the combination board and hides the futures one; the third shows both.
TEST_F(BoardsSim, MarketTabsShowTheirBoards) {
  ASSERT_EQ(boards->CmbBoard(), nullptr);
  main->TabMarket->setCurrentIndex(1);
  main->TabMarketChange(1);
  ASSERT_NE(boards->CmbBoard(), nullptr);
  EXPECT_TRUE(boards->CmbBoard()->isVisibleTo(main.get()));
  EXPECT_FALSE(boards->FuturesBoard()->isVisibleTo(main.get()));
  EXPECT_EQ(main->ActiveQuoteBoard(), boards->CmbBoard());
  main->TabMarket->setCurrentIndex(2);
  main->TabMarketChange(2);
  EXPECT_TRUE(boards->CmbBoard()->isVisibleTo(main.get()));
  EXPECT_TRUE(boards->FuturesBoard()->isVisibleTo(main.get()));
  // With both in view the board clicked last is the active one.
  boards->FuturesBoard()->dxTreeListClick(0);
  EXPECT_EQ(main->ActiveQuoteBoard(), boards->FuturesBoard());
  boards->CmbBoard()->dxTreeListClick(0);
  EXPECT_EQ(main->ActiveQuoteBoard(), boards->CmbBoard());
}

// Market tab 2 puts the futures board on top with three fifths of the quote panel, even when the
// combination board was made first; tab 0 gives the futures board the whole panel again.
TEST_F(BoardsSim, MarketSplitterPutsTheFuturesBoardOnTop) {
  main->resize(1000, 800);
  main->TabMarket->setCurrentIndex(1);
  plat::ProcessMessages();
  ASSERT_NE(boards->CmbBoard(), nullptr);
  main->TabMarket->setCurrentIndex(2);
  plat::ProcessMessages();
  QWidget* futures = boards->FuturesBoard();
  QWidget* cmb = boards->CmbBoard();
  ASSERT_TRUE(futures->isVisible() && cmb->isVisible());
  const int panel = main->panMarket->height();
  EXPECT_LT(futures->y(), cmb->y()) << "the futures board is the upper one";
  EXPECT_EQ(futures->height(), panel / 5 * 3);
  auto* split = static_cast<QSplitter*>(main->panMarket);
  EXPECT_TRUE(split->handle(1)->isVisible());
  main->TabMarket->setCurrentIndex(0);
  plat::ProcessMessages();
  EXPECT_FALSE(cmb->isVisible());
  EXPECT_EQ(futures->height(), main->panMarket->height());
  EXPECT_FALSE(split->handle(1)->isVisible()) << "no splitter outside tab 2";
}

// The market and list tabs draw the selected tab's text blue and bold in its tab; an unselected
// market tab's text sits 1 pixel lower and an unselected list tab's 2 pixels higher.
TEST_F(BoardsSim, TabTextsSitByTheirOffsets) {
  main->resize(1000, 800);
  plat::ProcessMessages();
  for (TMainTabBar* bar : {main->TabMarket, main->TabList}) {
    ASSERT_GE(bar->count(), 1);
    const int shift = bar == main->TabMarket ? 1 : -2;
    SCOPED_TRACE(shift);
    const int selected = bar->currentIndex();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(bar->TabTextRect(selected), bar->tabRect(selected));
    for (int i = 0; i < bar->count(); ++i)
      if (i != selected) EXPECT_EQ(bar->TabTextRect(i), bar->tabRect(i).translated(0, shift));
    // Blue text only in the selected tab.
    const QImage shot = bar->grab().toImage();
    auto blueIn = [&](const QRect& r) {
      int n = 0;
      for (int y = std::max(0, r.top()); y <= std::min(shot.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(shot.width() - 1, r.right()); ++x) {
          const QColor c = shot.pixelColor(x, y);
          n += c.blue() > 200 && c.red() < 80 && c.green() < 80;
        }
      return n;
    };
    const qreal dpr = shot.devicePixelRatio();
    auto scaled = [&](QRect r) { return QRect(r.topLeft() * dpr, r.size() * dpr); };
    EXPECT_GT(blueIn(scaled(bar->tabRect(selected))), 0);
    for (int i = 0; i < bar->count(); ++i)
      if (i != selected) EXPECT_EQ(blueIn(scaled(bar->tabRect(i))), 0) << i;
  }
}

TEST_F(BoardsSim, QuickOrderKeySendsAnOrder) {
  ConnectQuotes();
  if (HasFatalFailure()) return;
  TMarketPrice_Form* board = boards->FuturesBoard();
  ASSERT_TRUE(PumpUntil([&] { return !Cell("dxAskPrice").empty() && !Cell("dxBidPrice").empty(); }, 10000));
  board->Grid().setCurrentIndex(board->Grid().model()->index(0, 0));
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  t->cbkQuick->setChecked(true);
  // One lot by default for the contract: the order buys it at the ask.
  mainEngine->SetDefaultVolumes({{code, 1, 1}});
  ASSERT_NE(boards->QuickOrders(), nullptr);
  EXPECT_TRUE(boards->QuickOrders()->KeyDown('Q'));
  EXPECT_TRUE(PumpUntil([&] { return OrdersSent() == 1; }, 15000))
      << t->EHint->text().toStdString();
  EXPECT_EQ(t->ECode->text().toStdString(), code);
  EXPECT_EQ(t->EPrice->text().toStdString(), Cell("dxAskPrice"));
}

// Each option action opens its dialog; OK of the lists and the options reaches the window.
TEST_F(BoardsSim, OptionActionsOpenTheirDialogs) {
  std::vector<std::string> titles;
  std::function<void(QDialog&)> work;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& d) {
    if (dynamic_cast<TMsgBox*>(&d)) return plat::mrOk;
    titles.push_back(d.windowTitle().toStdString());
    if (work) work(d);
    return plat::mrCancel;
  });
  for (const char* action : {"actDownSet", "actCodeList", "actKindHotkey", "actKindDefNum", "actVerInfor"}) {
    EXPECT_TRUE(main->ActionEnabled(action)) << action;
    const std::size_t before = titles.size();
    main->Execute(action);
    EXPECT_EQ(titles.size(), before + 1) << action;
  }
  // The switch-code list's OK gives the window its new list.
  work = [&](QDialog& d) {
    d.findChild<QLineEdit*>("ledCode")->setText(QString::fromStdString(code));
    d.findChild<QPushButton*>("btnAdd")->click();
    d.findChild<QPushButton*>("btnOK")->click();
  };
  main->Execute("actCodeList");
  ASSERT_EQ(main->CodeList().size(), 1u);
  // The options' OK sets the window's opacity from the track bar.
  work = [&](QDialog& d) {
    d.findChild<QSlider*>("tbAlpha")->setValue(3);
    d.findChild<QPushButton*>("btnOK")->click();
  };
  main->Execute("actDownSet");
  EXPECT_LT(main->windowOpacity(), 1.0);
  plat::SetModalFormResponder(std::move(previous));
}

// The default volumes dialog lists the engine's table, not what DownParam.dat held at start.
TEST_F(BoardsSim, DefaultVolumesDialogStartsFromTheEnginesTable) {
  mainEngine->SetDefaultVolumes({{code, 3, 2}});
  std::vector<std::string> rows;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& d) {
    if (auto* grid = d.findChild<QTableWidget*>("cxGrid"))
      for (int r = 0; r < grid->rowCount(); ++r)
        rows.push_back(grid->item(r, 0)->text().toStdString() + "=" + grid->item(r, 1)->text().toStdString());
    return plat::mrCancel;
  });
  main->Execute("actKindDefNum");
  plat::SetModalFormResponder(std::move(previous));
  EXPECT_EQ(rows, std::vector<std::string>{code + "=3"});
}

// The options' double-list choice docks its window beside the open working orders at once.
TEST_F(BoardsSim, DoubleListOptionDocksBesideTheWorkingOrders) {
  const bool twoColumns = Global().Config.TwoColumns;
  const unsigned char mode = Global().Config.TwoColumnMode;
  Global().Config.TwoColumns = false;
  ASSERT_TRUE(main->Execute("actDelQuery"));
  auto* working = static_cast<TCancelFind_Form*>(kit->ListWindow(ListKind::WorkingOrders));
  ASSERT_NE(working, nullptr);
  ASSERT_EQ(working->DockedForm(), nullptr);
  auto answer = [&](bool on) {
    return plat::SetModalFormResponder([on](QDialog& d) {
      if (dynamic_cast<TMsgBox*>(&d)) return plat::mrOk;
      d.findChild<QCheckBox*>("ckDoubleCol")->setChecked(on);
      d.findChild<QComboBox*>("cbDbShowStyle")->setCurrentIndex(1);
      d.findChild<QPushButton*>("btnOK")->click();
      return plat::mrCancel;
    });
  };
  plat::ModalFormResponder previous = answer(true);
  main->Execute("actDownSet");
  TFatherForm* fills = kit->ListWindow(ListKind::Fills);
  ASSERT_NE(fills, nullptr);
  EXPECT_EQ(working->DockedForm(), fills);
  answer(false);
  main->Execute("actDownSet");
  EXPECT_EQ(working->DockedForm(), nullptr);
  plat::SetModalFormResponder(std::move(previous));
  Global().Config.TwoColumns = twoColumns;
  Global().Config.TwoColumnMode = mode;
}

// The version notes come from the file the settings name.
TEST_F(BoardsSim, VersionNotesFileIsTheOneTheSettingsName) {
  plat::SetProgramDirOverride(dir / "");
  dir.Write("Notes.txt", "Corvord\r\nour own notes\r\n");
  plat::IniWriteString(dm->ConfigFile(), "Exterior", "VersionInfo", "Notes.txt");
  // The settings are read as the dialogs join the window.
  MainWindowParts parts;
  AddOptionDialogs(parts, {dm.get(), mainEngine.get(), kit.get(), [this] { return main.get(); }, nullptr});
  std::string shown = "no dialog";
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& d) {
    auto* memo = d.findChild<QTextEdit*>("Memo1");
    shown = memo ? memo->toPlainText().toStdString() : "no notes";
    return plat::mrCancel;
  });
  ASSERT_TRUE(parts.dialogs.count("actVerInfor"));
  parts.dialogs["actVerInfor"](main.get());
  plat::SetModalFormResponder(std::move(previous));
  plat::SetProgramDirOverride("");
  EXPECT_NE(shown.find("our own notes"), std::string::npos) << shown;
}

}  // namespace
}  // namespace corvord
