// The main window as a trader drives it from the keyboard, logged in to the simulated back end
// and on screen: a page key after a pause is one query and no box, and the pre-entered orders
// page follows its send run to the normal ticket (or stays, as its option says).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/entrust/ticket_view.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"
#include "sim/deltrex/returns_server.h"

namespace deltrex {
namespace {

class TraderKeysWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  TraderKeysWindow() { plat::SetTickCountSource([this] { return ticks; }); }
  ~TraderKeysWindow() override { plat::SetTickCountSource(nullptr); }

  // The window after login, on screen and active, its first ticks' requests answered.
  TfrmMain& LoggedIn() {
    TfrmMain& w = OpenWithEveryPage();
    for (int i = 0; i < 12; ++i) {
      ticks += 200;
      w.TmrSystemTimer();
      Pump();
    }
    w.SyncFromModel();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
  }
  // A key pressed on the window after the trader has paused for a while.
  void PressAfterAPause(Qt::Key key) {
    ticks += 3000;
    QTest::keyClick(window.get(), key);
  }
  static QWidget* Shown(QWidget* page) {
    return qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())->currentWidget();
  }
  QWidget* ShownPage() const { return Shown(window->Page(FramePage::Tickets)); }
  QWidget* ShownTicket() const { return Shown(window->Page(FramePage::NormalTicket)); }
  template <class W>
  W* Find(FramePage page, const char* name) {
    W* w = window->Page(page)->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Types into a field the way the trader does: focus, keys.
  void TypeInto(QWidget* field, const char* keys) {
    field->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(field, keys);
    QApplication::processEvents();
  }
  const sim::deltrex::Contract& ContractOn(char exchange) {
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == exchange && c.last > 0) return c;
    ADD_FAILURE() << exchange;
    return book.Contracts().front();
  }
  // One pre-entered order typed into the page's ticket in the field order and stored.
  void StorePreEnteredOrder(const sim::deltrex::Contract& c) {
    const FramePage page = FramePage::PreEntered;
    TypeInto(Find<QLineEdit>(page, "EdtPreEntrustCode"), c.code.c_str());
    TypeInto(Find<QComboBox>(page, "ComboBoxPreEntrustBs"), "1");
    Pump();
    TypeInto(Find<QLineEdit>(page, "EdtPreEntrustPrice"), QString::number(c.last).toLatin1().constData());
    Pump();
    TypeInto(Find<QLineEdit>(page, "EdtPreEntrustAmount"), "1");
    Pump();
    QTest::mouseClick(Find<QPushButton>(page, "BtnPreEntrust"), Qt::LeftButton);
    Pump();
  }
  // A buy of one hand of the first Dalian contract typed into the normal ticket (F3), not sent.
  NormalTicketView& TypeNormalOrder(double price) {
    PressAfterAPause(Qt::Key_F3);
    Pump();
    NormalTicketView& view = window->NormalTicketPage().TicketView();
    // Over what the last order left: its code stays in the box.
    auto retype = [&](QWidget* field, QLineEdit* edit, const QString& keys) {
      field->setFocus();
      QApplication::processEvents();
      edit->selectAll();
      QTest::keyClicks(field, keys);
      QApplication::processEvents();
    };
    retype(view.ComboBoxNormalEntrustCode, view.ComboBoxNormalEntrustCode->lineEdit(),
           QString::fromStdString(ContractOn('2').code));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Pump();
    retype(view.EdtNormalEntrustPrice, view.EdtNormalEntrustPrice, QString::number(price, 'f', 0));
    retype(view.EdtNormalEntrustAmount, view.EdtNormalEntrustAmount, "1");
    Pump();
    return view;
  }
  // Every stored order chosen and sent, the answers pumped.
  void SendEveryPreEnteredOrder() {
    auto* all = Find<QPushButton>(FramePage::PreEntered, "btnSelectAll");
    if (all->text() == QString::fromUtf8("全部选中")) QTest::mouseClick(all, Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(FramePage::PreEntered, "btnSingelSend"), Qt::LeftButton);
    Pump();
    window->SyncFromModel();
  }

  std::uint32_t ticks = 1000000;
  plat::testing::MessageBoxRecorder boxes;
};

// Each page key after a pause switches the page and asks for the page's data once; no box says
// "too fast". A second press at once is refused, once, and asks nothing.
TEST_F(TraderKeysWindow, APageKeyAfterAPauseIsOneQueryAndNoBox) {
  TfrmMain& w = LoggedIn();
  struct Case {
    Qt::Key key;
    FramePage page;
    int function;
  } cases[] = {{Qt::Key_F4, FramePage::OrderQuery, 5301}, {Qt::Key_F6, FramePage::FillQuery, 5302},
               {Qt::Key_F7, FramePage::FundsAndHoldings, 5300},         {Qt::Key_F3, FramePage::Tickets, 5301},
               {Qt::Key_F6, FramePage::FillQuery, 5302},    {Qt::Key_Escape, FramePage::Tickets, 5301},
               {Qt::Key_F5, FramePage::Tickets, 5301}};
  for (const Case& c : cases) {
    SCOPED_TRACE(PageObjectName(c.page));
    const std::size_t from = link.sent.size();
    PressAfterAPause(c.key);
    EXPECT_EQ(ShownPage(), w.Page(c.page));
    EXPECT_EQ(boxes.count(), 0u) << (boxes.count() ? boxes.last().text : "");
    ASSERT_EQ(link.sent.size(), from + 1);
    EXPECT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), c.function);
    Pump();
  }
  EXPECT_EQ(ShownTicket(), w.Page(FramePage::NormalTicket));
  const std::size_t from = link.sent.size();
  ticks += 100;
  QTest::keyClick(&w, Qt::Key_F4);
  EXPECT_EQ(ShownPage(), w.Page(FramePage::Tickets));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "你查询的频率太快了，请减慢按键速度！");
  EXPECT_EQ(link.sent.size(), from);
}

// The last answer of a send run brings the normal ticket forward, on screen; the pre-entered
// ticket's checks are answered again when the trader comes back with F9. With "预埋单发送完不切换到
// 委托界面" clicked on, a run leaves the page where it is.
TEST_F(TraderKeysWindow, APreEnteredSendRunEndsOnTheNormalTicketUnlessToldToStay) {
  const sim::deltrex::Contract& dalian = ContractOn('2');
  TfrmMain& w = LoggedIn();
  PressAfterAPause(Qt::Key_F9);
  Pump();
  ASSERT_EQ(ShownPage(), w.Page(FramePage::PreEntered));
  StorePreEnteredOrder(dalian);
  StorePreEnteredOrder(dalian);
  ASSERT_EQ(w.Model().ticket.pre.rows.Rows.size(), 2u) << w.StatusText();
  SendEveryPreEnteredOrder();
  EXPECT_EQ(ShownPage(), w.Page(FramePage::Tickets)) << w.StatusText();
  EXPECT_EQ(ShownTicket(), w.Page(FramePage::NormalTicket));
  EXPECT_EQ(book.Orders().size(), 2u) << w.StatusText();

  PressAfterAPause(Qt::Key_F9);
  Pump();
  ASSERT_EQ(ShownPage(), w.Page(FramePage::PreEntered));
  auto* up = Find<QLabel>(FramePage::PreEntered, "lblUpLimitedPre");
  w.Model().ticket.pre.upLimit.Text.clear();
  w.SyncFromModel();
  TypeInto(Find<QLineEdit>(FramePage::PreEntered, "EdtPreEntrustCode"), dalian.code.c_str());
  TypeInto(Find<QComboBox>(FramePage::PreEntered, "ComboBoxPreEntrustBs"), "1");
  Pump();
  w.SyncFromModel();
  EXPECT_FALSE(up->text().isEmpty()) << "the code check's answer reached the pre-entered ticket";

  // Told to stay: the box on the settings page, clicked as the trader clicks it.
  auto* stay = w.findChild<QCheckBox*>("chkPreEntrstPageTransEntrustPage");
  ASSERT_NE(stay, nullptr);
  ASSERT_TRUE(testing::BringToFront(stay));
  QApplication::processEvents();
  QTest::mouseClick(stay, Qt::LeftButton, {}, QPoint(4, stay->height() / 2));
  ASSERT_TRUE(stay->isChecked());
  PressAfterAPause(Qt::Key_F9);
  Pump();
  Find<QLineEdit>(FramePage::PreEntered, "EdtPreEntrustCode")->clear();
  StorePreEnteredOrder(dalian);
  SendEveryPreEnteredOrder();
  EXPECT_EQ(ShownPage(), w.Page(FramePage::PreEntered)) << w.StatusText();
  EXPECT_EQ(w.Model().ActivePage, TradeView::PreEntered);
}

// With the shipped field order (price before amount) the price typed is checked with the back end
// when the trader moves on to the amount: a price off the limits comes back refused on the status
// line, a sound one shows the hands it allows. The pre-entered ticket draws its fields in the
// order Tab walks them.
TEST_F(TraderKeysWindow, ThePriceIsCheckedWhenTheAmountIsEnteredAfterIt) {
  const sim::deltrex::Contract& dalian = ContractOn('2');
  TfrmMain& w = LoggedIn();
  PressAfterAPause(Qt::Key_F3);
  Pump();
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  QWidget* price = view.EdtNormalEntrustPrice;
  QWidget* amount = view.EdtNormalEntrustAmount;
  struct Case {
    double price;
    bool sound;
  } cases[] = {{dalian.last * 0.5, false}, {dalian.last, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    view.ComboBoxNormalEntrustCode->setFocus();
    view.ComboBoxNormalEntrustCode->lineEdit()->selectAll();   // typed over, as the trader does
    TypeInto(view.ComboBoxNormalEntrustCode, dalian.code.c_str());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // to the side: the code is checked
    Pump();
    ASSERT_FALSE(w.Model().ticket.normal.downLimit.Text.empty()) << w.StatusText();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // to open/close
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // to the price
    ASSERT_EQ(QApplication::focusWidget(), price);
    qobject_cast<QLineEdit*>(price)->selectAll();
    QTest::keyClicks(price, QString::number(c.price, 'f', 0));
    const std::size_t from = link.sent.size();
    QTest::keyClick(price, Qt::Key_Tab);   // to the amount
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), amount);
    ASSERT_EQ(link.sent.size(), from + 1);
    EXPECT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), 5201);
    Pump();
    w.SyncFromModel();
    if (c.sound) EXPECT_FALSE(view.findChild<QLabel*>("lblMaxAmount")->text().isEmpty());
    else EXPECT_NE(w.StatusText().find("超出涨跌停板"), std::string::npos) << w.StatusText();
  }
  for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;

  PressAfterAPause(Qt::Key_F9);
  Pump();
  auto* prePrice = Find<QWidget>(FramePage::PreEntered, "EdtPreEntrustPrice");
  auto* preAmount = Find<QWidget>(FramePage::PreEntered, "EdtPreEntrustAmount");
  TypeInto(Find<QLineEdit>(FramePage::PreEntered, "EdtPreEntrustCode"), dalian.code.c_str());
  TypeInto(prePrice, QString::number(dalian.last).toLatin1().constData());
  Pump();
  QTest::keyClick(prePrice, Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  EXPECT_EQ(next, preAmount) << "Tab goes from the price to the amount, not to "
                             << (next ? next->objectName().toStdString() : "");
  EXPECT_LT(prePrice->mapTo(&w, QPoint()).y(), preAmount->mapTo(&w, QPoint()).y()) << "and draws them so";
}

// With "下单不清空上次委托数据" on, the ticket keeps the last order; a new contract typed over its
// code is judged by its own limits, also when the last contract's check, sent after its order,
// is answered while the trader types the new code.
TEST_F(TraderKeysWindow, ANewCodeOverAKeptOrderIsJudgedByItsOwnLimits) {
  dir.Write("10001/HalvixNormal.ini", "[configs]\r\nbNotClearLastOrderData=1\r\n");
  const sim::deltrex::Contract& first = ContractOn('1');
  const sim::deltrex::Contract& second = ContractOn('2');
  ASSERT_TRUE(second.last < first.LimitDown() || second.last > first.LimitUp()) << "the two differ";
  TfrmMain& w = LoggedIn();
  PressAfterAPause(Qt::Key_F3);
  Pump();
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  for (const sim::deltrex::Contract* c : {&first, &second}) {
    SCOPED_TRACE(c->code);
    view.ComboBoxNormalEntrustCode->setFocus();
    view.ComboBoxNormalEntrustCode->lineEdit()->selectAll();
    TypeInto(view.ComboBoxNormalEntrustCode, c->code.c_str());
    Pump();   // what the last order left outstanding is answered now
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // side
    Pump();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // open/close
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // price
    qobject_cast<QLineEdit*>(view.EdtNormalEntrustPrice)->selectAll();
    QTest::keyClicks(view.EdtNormalEntrustPrice, QString::number(c->last, 'f', 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // amount
    view.EdtNormalEntrustAmount->selectAll();
    QTest::keyClicks(view.EdtNormalEntrustAmount, "1");
    Pump();
    EXPECT_EQ(view.findChild<QLabel*>("lblDownLimited")->text().toStdString(),
              TrimText(w.Model().ticket.normal.downLimit.Text));
    const std::size_t orders = book.Orders().size();
    QTest::mouseClick(view.BtnNormalEntrust, Qt::LeftButton);
    ASSERT_EQ(AnswerNext(), 5202);   // the order's answer; the checks it sends wait
    ASSERT_EQ(book.Orders().size(), orders + 1) << w.StatusText();
    EXPECT_EQ(book.Orders().back().code, c->code);
    ticks += 200;
    w.TmrSystemTimer();   // the order button comes back with the next tick
  }
  Pump();
  // The pre-entered ticket: the new code's price typed before its check is answered.
  PressAfterAPause(Qt::Key_F9);
  Pump();
  auto* code = Find<QLineEdit>(FramePage::PreEntered, "EdtPreEntrustCode");
  TypeInto(code, first.code.c_str());
  QTest::keyClick(code, Qt::Key_Tab);
  Pump();
  ASSERT_FALSE(w.Model().ticket.pre.downLimit.Text.empty());
  code->selectAll();
  TypeInto(code, second.code.c_str());
  EXPECT_TRUE(Find<QLabel>(FramePage::PreEntered, "lblDownLimitedPre")->text().isEmpty());
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // to the price
  auto* price = Find<QLineEdit>(FramePage::PreEntered, "EdtPreEntrustPrice");
  ASSERT_EQ(QApplication::focusWidget(), price);
  QTest::keyClicks(price, QString::number(second.last, 'f', 0));
  QTest::keyClick(price, Qt::Key_Tab);
  Pump();
  for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;
}

// A header click sorts the order query's rows, and the window's next refresh keeps that order.
TEST_F(TraderKeysWindow, AHeaderClickSortsTheRowsAndTheyStaySorted) {
  const sim::deltrex::Contract& dalian = ContractOn('2');
  TfrmMain& w = LoggedIn();
  for (double price : {dalian.LimitDown() + 2 * dalian.tick, dalian.LimitDown(), dalian.LimitDown() + dalian.tick}) {
    NormalTicketView& view = TypeNormalOrder(price);
    QTest::mouseClick(view.BtnNormalEntrust, Qt::LeftButton);
    Pump();
    ticks += 200;
    w.TmrSystemTimer();
    Pump();
  }
  PressAfterAPause(Qt::Key_F4);
  Pump();
  w.SyncFromModel();
  TCustomNewList* list = w.List(FrameList::OrderQuery);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->RowCount(), 3) << w.StatusText();
  int field = -1;
  for (int f = 0; f < static_cast<int>(list->Fields.size()); ++f)
    if (list->GetFieldName(f) == "Price") field = f;
  ASSERT_GE(field, 0);
  int column = -1;
  for (int c = 0; c < list->ColumnCount(); ++c)
    if (list->Column(c).tag - 1 == field) column = c;
  ASSERT_GE(column, 0);
  auto prices = [&] {
    std::vector<double> p;
    for (const std::string& row : list->Lines()) p.push_back(TextToFloat(RemoveCommas(GetField(row, field)), 0));
    return p;
  };
  const std::vector<double> before = prices();
  ASSERT_FALSE(std::is_sorted(before.begin(), before.end()));
  QHeaderView* header = list->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
  w.SyncFromModel();
  const std::vector<double> sorted = prices();
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

// The login answer's trading day, not the machine's date, is the day the journal and the order
// log pickers start at, the day the journal asks for and the day the order log is named by; the
// order log picker goes no later than it.
TEST_F(TraderKeysWindow, DatesAreTheServersTradingDay) {
  op.CurrentTradeDate = "20261219";   // the machine says 20261218
  const QDate tradeDay(2026, 12, 19);
  TfrmMain& w = LoggedIn();
  for (const char* name : {"DateTimeQueryCurrentStart", "DateTimeQueryCurrentEnd", "DateTimePickerOrderLog"}) {
    auto* picker = w.findChild<QDateEdit*>(name);
    ASSERT_NE(picker, nullptr) << name;
    EXPECT_EQ(picker->date(), tradeDay) << name;
  }
  Pump();
  PressAfterAPause(Qt::Key_F8);
  Pump();
  ticks += 3000;
  QTest::mouseClick(Find<QPushButton>(FramePage::CashFlow, "BtnQueryCurrent"), Qt::LeftButton);
  std::string journal;
  for (const std::string& p : link.sent)
    if (testing::FakeLink::FunctionOf(p) == 5304) journal = testing::FakeLink::BodyOf(p);
  ASSERT_FALSE(journal.empty()) << w.StatusText();
  EXPECT_NE(journal.find("20261219|20261219|"), std::string::npos) << journal;
  Pump();

  auto* log = w.findChild<QDateEdit*>("DateTimePickerOrderLog");
  ASSERT_TRUE(testing::BringToFront(log));
  log->setFocus();
  log->setSelectedSection(QDateTimeEdit::YearSection);
  QTest::keyClicks(log, "6543");
  QTest::keyClick(log, Qt::Key_Tab);
  EXPECT_LE(log->date(), tradeDay) << log->date().toString().toStdString();

  NormalTicketView& view = TypeNormalOrder(ContractOn('2').last);
  const std::size_t orders = book.Orders().size();
  QTest::mouseClick(view.BtnNormalEntrust, Qt::LeftButton);
  Pump();
  ASSERT_EQ(book.Orders().size(), orders + 1) << w.StatusText();
  EXPECT_TRUE(plat::FileExists(dir / "10001/Log/20261219.log"));
  EXPECT_FALSE(plat::FileExists(dir / "10001/Log/20261218.log"));
}

// Enter walks the ticket to the order button, not to the hedge box, and Enter on the button
// places the order. The back end's return for that order keeps the row's order kind and
// combination kind; its notice replaces the system page's text and brings the page forward.
TEST_F(TraderKeysWindow, EnterPlacesTheOrderAndItsReturnKeepsTheRow) {
  op.ServerAddress = "127.0.0.1";
  op.UdpServerPort = 7000;
  TfrmMain& w = LoggedIn();
  NormalTicketView& view = TypeNormalOrder(ContractOn('2').LimitDown());   // below the market: the buy waits
  QTest::keyClick(view.EdtNormalEntrustAmount, Qt::Key_Return);
  Pump();
  ASSERT_EQ(QApplication::focusWidget(), view.BtnNormalEntrust)
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
  const std::size_t orders = book.Orders().size();
  QTest::keyClick(view.BtnNormalEntrust, Qt::Key_Return);
  Pump();
  ASSERT_EQ(book.Orders().size(), orders + 1) << w.StatusText();
  for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;

  const StringList& rows = w.Model().ticket.orders.rows.Rows;
  const std::string number = std::to_string(book.Orders().back().no);
  auto row = [&]() -> std::string {
    for (const std::string& r : rows)
      if (TrimText(GetField(r, entrust_row::EntrustNo)) == number) return r;
    return {};
  };
  const std::string listed = row();
  ASSERT_FALSE(listed.empty()) << w.StatusText();
  EXPECT_FALSE(TrimText(GetField(listed, entrust_row::PriceType)).empty()) << listed;
  std::vector<std::string> f(22, "");
  f[0] = number, f[8] = "0", f[10] = "10001", f[20] = "2";
  std::string record;
  for (std::size_t i = 0; i < f.size(); ++i) record += (i ? "," : "") + f[i];
  w.ReturnsOfBackEnd().DirectDatagram(sim::deltrex::ReturnSegment('3', record), plat::kLoopbackAddress, 7000);
  const std::string updated = row();
  for (int field : {entrust_row::PriceType, entrust_row::ArbiCode, entrust_row::WeaveType})
    EXPECT_EQ(GetField(updated, field), GetField(listed, field)) << field;

  w.Model().system.info.Text = "earlier";
  const std::string notice = plat::Utf8ToGbk("今日休市提前") + "|x|";
  w.ReturnsOfBackEnd().DirectDatagram(sim::deltrex::ReturnSegment('8', notice), plat::kLoopbackAddress, 7000);
  w.SyncFromModel();
  EXPECT_EQ(w.findChild<QPlainTextEdit*>("MemoSystemInfo")->toPlainText().toStdString(), "今日休市提前");
  EXPECT_EQ(ShownPage(), w.Page(FramePage::Settings));
  EXPECT_EQ(Shown(w.Page(FramePage::LoginInfo)), w.Page(FramePage::LoginInfo));
}

// A fill pushed for an order the back end never listed is not shown as a fill; the fill of an
// order placed here is, also when it comes before the order list has shown the order.
TEST_F(TraderKeysWindow, AFillIsListedOnlyForAnOrderTheBackEndHasListed) {
  op.ServerAddress = "127.0.0.1";
  op.UdpServerPort = 7000;
  TfrmMain& w = LoggedIn();
  auto push = [&](const std::string& number, const char* fillNo) {
    std::vector<std::string> f(22, "");
    f[0] = number, f[3] = fillNo, f[4] = ContractOn('2').code, f[8] = "1", f[10] = "10001", f[20] = "8";
    std::string record;
    for (std::size_t i = 0; i < f.size(); ++i) record += (i ? "," : "") + f[i];
    w.ReturnsOfBackEnd().DirectDatagram(sim::deltrex::ReturnSegment('3', record), plat::kLoopbackAddress, 7000);
  };
  auto listed = [&](const std::string& number) {
    w.SyncFromModel();
    const std::string head = "委托号：[" + number + "] 回报";
    for (const std::string& line : w.List(FrameList::FillReturns)->Lines())
      if (plat::GbkToUtf8(line).find(head) != std::string::npos) return true;
    return false;
  };
  // Below the market: the buys wait, their fills are the test's.
  NormalTicketView& view = TypeNormalOrder(ContractOn('2').LimitDown());
  QTest::mouseClick(view.BtnNormalEntrust, Qt::LeftButton);
  Pump();
  const std::string placed = std::to_string(book.Orders().back().no);

  push("999999", "1");
  EXPECT_FALSE(listed("999999"));
  Pump();
  EXPECT_FALSE(listed("999999")) << "the back end's order list does not name it";
  push(placed, "2");
  EXPECT_TRUE(listed(placed));

  ticks += 200;
  w.TmrSystemTimer();
  NormalTicketView& again = TypeNormalOrder(ContractOn('2').LimitDown());
  QTest::mouseClick(again.BtnNormalEntrust, Qt::LeftButton);
  ASSERT_EQ(AnswerNext(), 5202);   // the order list it asks for is not answered yet
  const std::string next = std::to_string(book.Orders().back().no);
  ASSERT_NE(next, placed);
  push(next, "3");
  EXPECT_FALSE(listed(next));
  Pump();
  EXPECT_TRUE(listed(next)) << w.StatusText();
  EXPECT_FALSE(listed("999999"));
}

// A code typed anew while the last code's check is still out: that late answer fills none of the
// last contract's limits in beside the new code, on the normal and the pre-entered ticket, also
// when the new code's own check has gone out behind it.
TEST_F(TraderKeysWindow, ACodeRetypedBeforeItsCheckIsAnsweredGetsNoOldLimits) {
  struct Ticket {
    Qt::Key key;
    FramePage page;
    const char *code, *down, *up;
    bool leave;   // the new code's field left at once
  };
  const sim::deltrex::Contract& first = ContractOn('1');
  const sim::deltrex::Contract& second = ContractOn('2');
  TfrmMain& w = LoggedIn();
  const FramePage normal = FramePage::NormalTicket, pre = FramePage::PreEntered;
  for (const Ticket& t : {Ticket{Qt::Key_F3, normal, "ComboBoxNormalEntrustCode", "lblDownLimited", "lblUpLimited", false},
                          Ticket{Qt::Key_F3, normal, "ComboBoxNormalEntrustCode", "lblDownLimited", "lblUpLimited", true},
                          Ticket{Qt::Key_F9, pre, "EdtPreEntrustCode", "lblDownLimitedPre", "lblUpLimitedPre", false},
                          Ticket{Qt::Key_F9, pre, "EdtPreEntrustCode", "lblDownLimitedPre", "lblUpLimitedPre", true}}) {
    SCOPED_TRACE(std::string(PageObjectName(t.page)) + (t.leave ? " left" : ""));
    PressAfterAPause(t.key);
    Pump();
    auto* code = Find<QWidget>(t.page, t.code);
    auto* combo = qobject_cast<QComboBox*>(code);
    QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(code);
    ASSERT_NE(edit, nullptr);
    code->setFocus();
    edit->selectAll();
    TypeInto(code, first.code.c_str());
    const std::size_t sent = link.sent.size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // the first code's check goes out
    ASSERT_GT(link.sent.size(), sent);
    ASSERT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), 5200);
    code->setFocus();
    edit->selectAll();
    QTest::keyClicks(code, QString::fromStdString(second.code));
    if (t.leave) {   // its check goes out behind the first one's
      const std::size_t before = link.sent.size();
      QTest::keyClick(code, Qt::Key_Tab);
      ASSERT_GT(link.sent.size(), before);
    }
    while (served < link.sent.size())
      if (AnswerNext() == 5200) break;   // the first code's answer, late
    w.SyncFromModel();
    for (const char* label : {t.down, t.up})
      EXPECT_TRUE(Find<QLabel>(t.page, label)->text().isEmpty()) << label;
    EXPECT_EQ(edit->text().toStdString(), second.code);
    Pump();
  }
}

}  // namespace
}  // namespace deltrex
