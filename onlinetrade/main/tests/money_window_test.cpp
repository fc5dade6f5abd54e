// The money paths of the main window as the user meets them: the window on screen with its
// main timer ticking on its own, keys and clicks on the real widgets, the simulated back end
// answering as the loop runs. A typed price goes out as typed; each order list cancels and
// re-prices its own orders; the reverse open is there only with its option.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <optional>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/query_pages.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr int kClient = 10001;

class MoneyWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // A Dalian contract at 5600 (limits 5320 to 5880, tick 1) that the tests trade.
  void SetUp() override {
    for (sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == '2' && c.last > 0) {
        c.prev_settle = c.open = c.last = c.high = c.low = 5600;
        c.bid = 5599;
        c.ask = 5601;
        c.tick = 1;
        code = c.code;
        break;
      }
    ASSERT_FALSE(code.empty());
  }
  // The window as the program runs it: on screen, active, its main timer ticking by itself.
  TfrmMain& OpenLive() {
    options.ManualTimer = false;
    TfrmMain& w = Open();
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    Wait(300);
    return w;
  }
  // The loop and the timer run for `ms` while the back end answers what the window sent.
  void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    do {
      QTest::qWait(10);
      Pump();
    } while (t.elapsed() < ms);
  }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  // Key by key into whatever has the focus, 60 to 300 ms apart.
  void TypeSlowly(const char* keys) {
    static constexpr int kPauses[] = {60, 300, 140, 220};
    for (int i = 0; keys[i]; ++i) {
      ASSERT_NE(Focus(), nullptr);
      QTest::keyClick(Focus(), keys[i]);
      Wait(kPauses[i % 4]);
    }
  }
  // A working buy of client 10001 below the market; its order number.
  int Working(double price) {
    sim::deltrex::Order o;
    o.client = kClient;
    o.code = code;
    o.side = '1';
    o.open_close = '1';
    o.price = price;
    o.amount = 2;
    const sim::deltrex::Book::Placed p = book.Place(o, "093000");
    EXPECT_GT(p.order_no, 0) << p.error;
    return p.order_no;
  }
  const sim::deltrex::Order* Order(int no) {
    for (const sim::deltrex::Order& o : book.Orders())
      if (o.no == no) return &o;
    return nullptr;
  }
  bool Cancelled(int no) { return Order(no) && !Order(no)->Working(); }
  // Selects the row of order `no` in the list (its number in field `field`) as a click does.
  int RowOf(TCustomNewList* list, int no, int field) {
    const auto& lines = list->Lines();
    for (std::size_t r = 0; r < lines.size(); ++r)
      if (TrimText(GetField(lines[r], field)) == std::to_string(no)) return static_cast<int>(r);
    return -1;
  }
  QPoint RowPoint(TCustomNewList* list, int row) {
    return list->visualRect(list->model()->index(row, 0)).center();
  }
  void ClickRow(TCustomNewList* list, int no, int field, Qt::MouseButton button = Qt::LeftButton) {
    const int row = RowOf(list, no, field);
    ASSERT_GE(row, 0) << no;
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), button, {}, RowPoint(list, row));
  }
  void ShowPage(TfrmMain& w, FramePage name) {
    QWidget* page = w.Page(name);
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    tabs->setCurrentWidget(page);
    Wait(200);
  }
  std::size_t BoxesSaying(const plat::testing::MessageBoxRecorder& boxes, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(boxes.shown().begin(), boxes.shown().end(),
                                                  [&](const plat::MessageBoxRequest& b) { return b.text == text; }));
  }

  std::string code;
};

// Key by key, with the timer refreshing the ticket between the keys: the code, the hands and
// the price stay where they were typed, the focus stays where the user put it, and the order
// goes out with the typed limit price, which the confirmation shows.
// A client with no bank account at the back end: the transfer panel cannot be used at all, while
// one with banks gets it enabled; the password fields' captions stay beside them either way.
TEST_F(MoneyWindow, WithoutABankTheTransferPanelIsDisabled) {
  for (bool banks : {true, false}) {
    SCOPED_TRACE(banks);
    TfrmMain& w = Open();
    const std::string body = banks ? "1|" + plat::Utf8ToGbk("工商银行") + "|6222000011112222|110101|\r\n" : "";
    w.HandleAnswerData(testing::AnswerPacket(5401, body), 0);
    auto* panel = w.findChild<QWidget*>("PnlZz");
    ASSERT_NE(panel, nullptr);
    auto* confirm = panel->findChild<QWidget*>("btnBankReq");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(panel->isEnabled(), banks);
    EXPECT_EQ(confirm->isEnabled(), banks);
    // The password fields keep their captions when the page follows the model.
    w.SyncFromModel();
    for (auto [name, caption] : {std::pair{"LabelMovePass", "资金密码："}, std::pair{"LabelBankPass", "银行密码："}}) {
      auto* label = panel->findChild<QLabel*>(name);
      ASSERT_NE(label, nullptr) << name;
      EXPECT_EQ(label->text().toStdString(), caption) << name;
    }
    window->FormClose();
    window.reset();
  }
}

TEST_F(MoneyWindow, TypedLimitPriceGoesOutAsTypedWhileTheTimerRuns) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = OpenLive();
  w.OptionBox(FrameOption::OrderHint)->setChecked(true);
  NormalTicketView& view = w.NormalTicketPage().TicketView();

  QTest::mouseClick(view.ComboBoxNormalEntrustCode->lineEdit(), Qt::LeftButton);
  TypeSlowly(code.c_str());
  view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
  view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
  Wait(200);

  // A click into the hands (which checks the code) stays there over five ticks.
  QTest::mouseClick(view.EdtNormalEntrustAmount, Qt::LeftButton);
  Wait(1000);
  EXPECT_EQ(Focus(), view.EdtNormalEntrustAmount);
  ASSERT_EQ(view.ComboBoxNormalEntrustCode->currentText().toLower().toStdString(), code);
  ASSERT_FALSE(view.findChild<QLabel*>("lblUpLimited")->text().isEmpty()) << w.StatusText();
  TypeSlowly("1");
  EXPECT_EQ(view.EdtNormalEntrustAmount->text(), "1");

  QTest::mouseClick(view.EdtNormalEntrustPrice, Qt::LeftButton);
  Wait(400);
  QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
  TypeSlowly("5500");
  EXPECT_EQ(Focus(), view.EdtNormalEntrustPrice);
  EXPECT_EQ(view.EdtNormalEntrustPrice->text(), "5500");
  EXPECT_EQ(view.ComboBoxNormalEntrustCode->currentText().toLower().toStdString(), code) << "no keys in the code box";
  EXPECT_EQ(view.EdtNormalEntrustAmount->text(), "1");
  Wait(600);
  EXPECT_EQ(view.EdtNormalEntrustPrice->text(), "5500") << "the timer leaves the typed price alone";

  const std::size_t before = book.Orders().size();
  boxes.Answer(plat::IDYES);
  QTest::mouseClick(view.BtnNormalEntrust, Qt::LeftButton);
  Wait(400);
  ASSERT_EQ(book.Orders().size(), before + 1) << w.StatusText();
  const sim::deltrex::Order& placed = book.Orders().back();
  EXPECT_EQ(placed.price, 5500);
  EXPECT_EQ(placed.amount, 1);
  EXPECT_TRUE(placed.Working()) << "a limit under the market waits";
  ASSERT_GE(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].text.rfind("确认下单？", 0), 0u) << boxes.shown()[0].text;
  EXPECT_NE(boxes.shown()[0].text.find("5500"), std::string::npos) << boxes.shown()[0].text;
}

// With one order selected under the ticket and another on the order query page, the query
// page's Delete, double click, "全部撤单" key and button work on its own list; the ticket's
// popup offers 撤单 and 撤单改价 and cancels the ticket's selected order.
TEST_F(MoneyWindow, EachOrderListCancelsItsOwnSelectedOrder) {
  plat::testing::MessageBoxRecorder boxes;
  const int ticketOrder = Working(5400), queryOrder = Working(5410), clicked = Working(5420);
  TfrmMain& w = OpenLive();
  w.AsSessionHost().QueryTodayEntrust();
  Wait(300);
  TCustomNewList* ticketList = w.List(FrameList::Orders);
  ClickRow(ticketList, ticketOrder, entrust_row::EntrustNo);

  ShowPage(w, FramePage::OrderQuery);
  w.Queries().Pages().QueryEntrust();
  Wait(300);
  TCustomNewList* queryList = w.List(FrameList::OrderQuery);
  constexpr int kQueryNo = 2;
  ClickRow(queryList, queryOrder, kQueryNo);
  ASSERT_EQ(Focus(), queryList);

  boxes.Answer(plat::IDYES);
  QTest::keyClick(queryList, Qt::Key_Delete);
  Wait(400);
  EXPECT_EQ(BoxesSaying(boxes, "真的要撤消所选的委托单吗？"), 1u);
  EXPECT_TRUE(Cancelled(queryOrder)) << "Delete cancels the query page's selected order";
  EXPECT_FALSE(Cancelled(ticketOrder)) << "not the ticket's";

  // A double click cancels the clicked row of the query list.
  Wait(300);
  const int row = RowOf(queryList, clicked, kQueryNo);
  ASSERT_GE(row, 0);
  boxes.Answer(plat::IDYES);
  QTest::mouseClick(queryList->viewport(), Qt::LeftButton, {}, RowPoint(queryList, row));
  QTest::mouseDClick(queryList->viewport(), Qt::LeftButton, {}, RowPoint(queryList, row));
  Wait(400);
  EXPECT_TRUE(Cancelled(clicked));
  EXPECT_FALSE(Cancelled(ticketOrder));

  // "-" cancels every cancellable order of the query list; so does the page's button.
  w.Queries().Pages().QueryEntrust();
  Wait(300);
  queryList->setFocus();
  boxes.Answer(plat::IDYES);
  QTest::keyClick(queryList, Qt::Key_Minus);
  Wait(400);
  EXPECT_EQ(BoxesSaying(boxes, "当前无委托单可撤！"), 0u);
  EXPECT_TRUE(Cancelled(ticketOrder)) << "the query list holds it too";
  const int late = Working(5430);
  w.Queries().Pages().QueryEntrust();
  Wait(300);
  auto* all = w.Page(FramePage::OrderQuery)->findChild<QPushButton*>("btnWidthdrwAll");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->text(), "全部撤单");
  boxes.Answer(plat::IDYES);
  QTest::mouseClick(all, Qt::LeftButton);
  Wait(400);
  EXPECT_TRUE(Cancelled(late));
  EXPECT_EQ(BoxesSaying(boxes, "当前无委托单可撤！"), 0u);

  // The ticket's own list: its popup shows the three order items and 撤单 cancels its row;
  // Delete and a double click cancel theirs.
  const int mine = Working(5440), other = Working(5450), deleted = Working(5460);
  ShowPage(w, FramePage::Tickets);
  w.AsSessionHost().QueryTodayEntrust();
  Wait(300);
  std::vector<std::string> offered;
  plat::testing::Scoped<plat::PopupMenuResponder> popup(
      plat::SetPopupMenuResponder, [&](const plat::PopupMenuRequest& r) -> plat::UINT {
        for (FocusMenuItem item : {FocusMenuItem::Cancel, FocusMenuItem::ModifyPrice, FocusMenuItem::CancelAll})
          if (QAction* a = w.FocusMenus().FocusMenuAction(item); a && a->isVisible()) offered.push_back(a->text().toStdString());
        return r.IdOf("撤单");
      });
  ClickRow(ticketList, mine, entrust_row::EntrustNo);
  boxes.Answer(plat::IDYES);
  const int row2 = RowOf(ticketList, mine, entrust_row::EntrustNo);
  const QPoint at = RowPoint(ticketList, row2);
  QTest::mouseClick(ticketList->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, ticketList->viewport()->mapToGlobal(at));
  QApplication::sendEvent(ticketList->viewport(), &menu);
  Wait(400);
  EXPECT_EQ(offered, (std::vector<std::string>{"撤单", "撤单改价", "全部撤单"}));
  EXPECT_TRUE(Cancelled(mine));
  EXPECT_FALSE(Cancelled(other));

  ClickRow(ticketList, deleted, entrust_row::EntrustNo);
  boxes.Answer(plat::IDYES);
  QTest::keyClick(ticketList, Qt::Key_Delete);
  Wait(400);
  EXPECT_TRUE(Cancelled(deleted));
  EXPECT_FALSE(Cancelled(other));
  ClickRow(ticketList, other, entrust_row::EntrustNo);
  boxes.Answer(plat::IDYES);
  QTest::mouseDClick(ticketList->viewport(), Qt::LeftButton, {},
                     RowPoint(ticketList, RowOf(ticketList, other, entrust_row::EntrustNo)));
  Wait(400);
  EXPECT_TRUE(Cancelled(other));
}

// 撤单改价 after the ticket has checked a contract: the dialog "撤单改价" takes the limits of its
// own contract check, accepts a price inside them, and the replacement goes out once the old
// order is cancelled.
TEST_F(MoneyWindow, RepricingTakesItsOwnLimitsAndReplacesTheOrder) {
  plat::testing::MessageBoxRecorder boxes;
  const int old = Working(5400);
  TfrmMain& w = OpenLive();
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(code));
  ASSERT_TRUE(w.InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
  Wait(300);
  w.AsSessionHost().QueryTodayEntrust();
  Wait(300);
  TCustomNewList* ticketList = w.List(FrameList::Orders);
  ClickRow(ticketList, old, entrust_row::EntrustNo);

  std::string caption, newPrice = "5450";
  std::string otherCode;
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.last > 0 && c.code != code) otherCode = c.code;
  plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog& form) {
    caption = form.windowTitle().toStdString();
    Wait(300);   // the dialog's contract check is answered while it is open
    auto* price = form.findChild<QLineEdit*>("edtPrice");
    auto* ok = form.findChild<QPushButton*>("BtnStopEntrust");
    if (!price || !ok) return plat::mrCancel;
    price->setText(QString::fromStdString(newPrice));
    ok->click();
    // The user moves the ticket on; the replacement puts its own code back.
    if (!otherCode.empty()) view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(otherCode));
    return form.result() == QDialog::Accepted ? plat::mrOk : plat::mrCancel;
  });
  auto replacedAt = [&](double price) {
    const auto found = std::find_if(book.Orders().begin(), book.Orders().end(),
                                    [&](const sim::deltrex::Order& o) { return o.price == price; });
    return found == book.Orders().end() ? nullptr : &*found;
  };
  QTest::keyClick(ticketList, Qt::Key_Equal);
  EXPECT_EQ(caption, "撤单改价");
  EXPECT_EQ(BoxesSaying(boxes, "价格大于涨停板！"), 0u);
  ASSERT_EQ(boxes.count(), 0u) << boxes.last().text;
  Wait(2500);
  EXPECT_TRUE(Cancelled(old));
  const sim::deltrex::Order* replaced = replacedAt(5450);
  ASSERT_NE(replaced, nullptr) << w.StatusText();
  EXPECT_EQ(replaced->amount, 2);
  EXPECT_TRUE(replaced->Working());
  const int replacement = replaced->no;
  EXPECT_EQ(view.ComboBoxNormalEntrustCode->currentText().toLower().toStdString(), code);
  EXPECT_GE(RowOf(ticketList, replacement, entrust_row::EntrustNo), 0) << "the ticket's list shows the replacement";

  // The order query page re-prices the order selected in its own list (the window active again
  // after the dialog).
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const int queried = Working(5410);
  ShowPage(w, FramePage::OrderQuery);
  w.Queries().Pages().QueryEntrust();
  Wait(300);
  TCustomNewList* queryList = w.List(FrameList::OrderQuery);
  ClickRow(queryList, queried, 2);
  newPrice = "5460";
  otherCode.clear();
  caption.clear();
  QTest::keyClick(queryList, Qt::Key_Equal);
  EXPECT_EQ(caption, "撤单改价");
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
  Wait(2500);
  EXPECT_TRUE(Cancelled(queried));
  EXPECT_FALSE(Cancelled(replacement)) << "the ticket's replacement is left alone";
  ASSERT_NE(replacedAt(5460), nullptr) << w.StatusText();
}

// "反向开仓" of the funds and holdings page shows only with "使用反向开仓功能"; with it, the
// button fills the ticket with the reverse-open kind the ticket then offers.
TEST_F(MoneyWindow, ReverseOpenOnlyWithItsOptionAndAsItsOwnKind) {
  plat::testing::MessageBoxRecorder boxes;
  sim::deltrex::Holding held;
  held.code = code;
  held.side = '1';
  held.total = 3;
  held.avg_price = 5500;
  book.FindAccount(kClient)->holdings.push_back(held);
  TfrmMain& w = OpenLive();
  auto* drop = w.findChild<QPushButton*>("btnDropOpen");
  ASSERT_NE(drop, nullptr);
  EXPECT_TRUE(drop->isHidden()) << "the option is off";
  QCheckBox* option = w.OptionBox(FrameOption::ShowCloseOpen);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->text(), "使用反向开仓功能");
  EXPECT_FALSE(option->isChecked());

  option->click();
  Wait(200);
  EXPECT_FALSE(drop->isHidden());
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  EXPECT_EQ(view.ComboBoxNormalEntrustHd->findText("5 反向开仓"), 3);

  ShowPage(w, FramePage::FundsAndHoldings);
  ASSERT_TRUE(w.Queries().Pages().QueryHold());
  Wait(300);
  TCustomNewList* holds = w.List(FrameList::Holdings);
  int row = -1;
  for (std::size_t r = 0; r < holds->Lines().size(); ++r)
    if (TrimText(GetField(holds->Lines()[r], 0)) == code) row = static_cast<int>(r);
  ASSERT_GE(row, 0);
  QTest::mouseClick(holds->viewport(), Qt::LeftButton, {}, RowPoint(holds, row));
  QTest::mouseClick(drop, Qt::LeftButton);
  Wait(300);
  EXPECT_EQ(view.ComboBoxNormalEntrustHd->currentText(), "5 反向开仓");
  EXPECT_EQ(view.ComboBoxNormalEntrustBs->currentText(), "2 卖出");
  EXPECT_EQ(view.EdtNormalEntrustAmount->text(), "3");

  // Without the option the button is gone again and cannot fill a plain open.
  option->click();
  Wait(200);
  EXPECT_TRUE(drop->isHidden());
  EXPECT_EQ(view.ComboBoxNormalEntrustHd->findText("5 反向开仓"), -1);
}

}  // namespace
}  // namespace deltrex
