// What the trader types is what goes out or nothing does: both tickets of the main window, typed
// into key by key over the real data module and the simulated trade server, refuse at the key
// what is no part of a volume or a price, and at the send a pasted volume or price that is not one, and a volume above the ceiling, with a message box and no order on the
// wire; their account and contract fields take a paste whole or not at all; the modify-price
// window re-sends nothing at a price no order can take; the login window refuses an empty or
// over-long account or password before connecting.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "orderclient/shell/login_form.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/modify_price.h"
#include "orderclient/windows/order_ticket.h"
#include "platform/modal_form.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

using MainWindowSim = testing::MainWindowSim;
using ShellSim = testing::ShellSim;

// Key by key, as the keyboard sends them.
void Type(QWidget* field, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
  }
}

std::vector<int> DeskVolumes(sim::corvord::CorvordServer& server) {
  std::vector<int> vols;
  server.WithDesk([&](sim::corvord::Desk& d) {
    for (const sim::corvord::Order& o : d.Orders()) vols.push_back(o.vol);
  });
  return vols;
}

struct Refusal {
  const char* volume;
  const char* price;   // nullptr: the fixture's price inside the limits
  std::string message;
};

const std::vector<Refusal>& Refusals() {
  static const std::vector<Refusal> cases{
      {"1.5", nullptr, "委托数量1.5不是有效的整数"},
      {"-5", nullptr, "委托数量-5不是有效的整数"},
      {"1", "1e308", "委托价格1e308不是有效的数字"},
      {"20000", nullptr, "委托数量20000超出单笔最大下单量10000，不能下单"},
  };
  return cases;
}

// A text pasted whole, as Ctrl+V gives it: the keys' filter never sees it.
void Paste(QWidget* field, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::sendEvent(field, &paste);
}

class TicketEntrySim : public MainWindowSim {
 protected:
  // Keys a field has no use for never reach it, with the hint saying why; each refused case
  // pasted into a ticket's fields and sent gives one box naming the fault (read as a number it
  // would have been 0 lots, or a price the trader never typed); then one order typed right, the
  // only one the desk ever sees.
  void ExpectRefusalsThenOneOrder(TsEdit* vol, TsEdit* at, QPushButton* send, const std::function<void()>& setUp,
                                  const std::function<std::string()>& hint) {
    setUp();
    vol->clear();
    Type(vol, "1.5");
    EXPECT_EQ(vol->text().toStdString(), "15");
    EXPECT_NE(hint().find("委托数量只能输入整数"), std::string::npos) << hint();
    vol->clear();
    Type(vol, "-2w");
    EXPECT_EQ(vol->text().toStdString(), "2");
    at->clear();
    Type(at, "7x7");
    EXPECT_EQ(at->text().toStdString(), "77");
    EXPECT_NE(hint().find("委托价格只能输入数字"), std::string::npos) << hint();

    for (const Refusal& r : Refusals()) {
      SCOPED_TRACE(r.message);
      setUp();
      vol->clear();
      Paste(vol, r.volume);
      at->clear();
      Paste(at, r.price ? QString(r.price) : QString::fromStdString(price));
      EXPECT_EQ(vol->text().toStdString(), r.volume) << "the field holds what was pasted";
      const std::size_t before = boxes.count();
      send->click();
      ASSERT_EQ(boxes.count(), before + 1);
      EXPECT_NE(boxes.last().text.find(r.message), std::string::npos) << boxes.last().text;
    }
    EXPECT_EQ(OrdersSent(), 0u);

    auto fill = [&](const char* volume) {
      setUp();
      vol->clear();
      Type(vol, volume);
      at->clear();
      Type(at, QString::fromStdString(price));
    };
    fill("1");
    send->click();
    ASSERT_TRUE(PumpUntil([&] { return !DeskVolumes(*server).empty(); }, 15000))
        << (boxes.count() ? boxes.last().text : "");
    EXPECT_EQ(DeskVolumes(*server), std::vector<int>{1});
    EXPECT_EQ(OrdersSent(), 1u);
  }
};

TEST_F(TicketEntrySim, TheOrderTicketRefusesWhatIsNoVolumeOrPriceAndSendsNothing) {
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  t->ECode->setText(QString::fromStdString(code));
  t->CodeExit();
  ExpectRefusalsThenOneOrder(
      t->EVol, t->EPrice, t->btnEnter,
      [&] {
        t->SetDirect("1");
        t->SetOffset("1");
      },
      [&] { return t->EHint->text().toStdString(); });
}

TEST_F(TicketEntrySim, TheGeneralTicketRefusesWhatIsNoVolumeOrPriceAndSendsNothing) {
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  GeneralTicketPort* port = kit->ShowGeneralTicket();
  ASSERT_NE(port, nullptr);
  port->SetOrderType(0, 0);   // a limit order of one contract
  port->OrderTypeChanged();
  ExpectRefusalsThenOneOrder(
      g->EVol, g->EPrice, g->btnEnter,
      [&] {
        port->SetDirect('1');
        port->SetOffset('1');
        port->SetLeg1(code);
      },
      [&] { return g->EHint->toPlainText().toStdString(); });
  g->close();
}

// Each field of an account or a contract, in both tickets, with its length and the ticket's hint.
struct LengthField {
  QLineEdit* edit;
  int length;
  std::string caption;
  std::function<std::string()> hint;
};

void ExpectWholeOrNothing(const LengthField& f, const std::string& code) {
  SCOPED_TRACE(f.caption);
  auto paste = [&](const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(f.edit, &key);
  };
  const std::string refused = f.caption + "位数已满，输入未被接受";
  // One character too many: cut to the field it would have been another account or contract.
  std::string tooLong = code + std::string(static_cast<std::size_t>(f.length + 1) - code.size(), '7');
  f.edit->clear();
  paste(tooLong);
  EXPECT_EQ(f.edit->text().toStdString(), "") << "nothing of the paste goes in";
  EXPECT_NE(f.hint().find(refused), std::string::npos) << f.hint();
  // A 10 kB paste likewise.
  f.edit->setText("AB");
  paste(std::string(10240, '8'));
  EXPECT_EQ(f.edit->text().toStdString(), "AB");
  // What fits goes in whole; a key more is refused.
  f.edit->clear();
  const std::string fits = tooLong.substr(0, static_cast<std::size_t>(f.length));
  paste(fits);
  EXPECT_EQ(f.edit->text().toUpper().toStdString(), QString::fromStdString(fits).toUpper().toStdString());
  Type(f.edit, "7");
  EXPECT_EQ(f.edit->text().size(), f.length);
}

TEST_F(MainWindowSim, AccountAndContractFieldsTakeAPasteWholeOrNotAtAll) {
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  auto ticketHint = [t] { return t->EHint->text().toStdString(); };
  auto generalHint = [g] { return g->EHint->toPlainText().toStdString(); };
  const LengthField fields[] = {
      {t->ledCustomer, 16, "客户帐号", ticketHint}, {t->ECode, 18, "合约代码", ticketHint},
      {g->ledUserNo, 16, "客户帐号", generalHint},  {g->ECode1, 18, "合约1", generalHint},
      {g->ECode2, 18, "合约2", generalHint},
  };
  for (const LengthField& f : fields) {
    f.edit->setEnabled(true);
    ExpectWholeOrNothing(f, f.caption == "客户帐号" ? std::string("80001") : code);
  }
  g->close();
}

std::vector<double> DeskPrices(sim::corvord::CorvordServer& server) {
  std::vector<double> prices;
  server.WithDesk([&](sim::corvord::Desk& d) {
    for (const sim::corvord::Order& o : d.Orders()) prices.push_back(o.price);
  });
  return prices;
}

// The orders list's "批量改单" over a batch of two: the window's price is typed as "0" and as
// less than a tick, each refused with a box and nothing re-sent; the price it showed goes out
// on both cancelled orders.
TEST_F(MainWindowSim, TheModifyPriceWindowRefusesAPriceNoOrderCanTake) {
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->ckBrtch->isEnabled()) << "a personal user orders in batches";
  t->ckBrtch->setChecked(true);
  t->sedCount->setText("2");
  TicketOrder();
  ASSERT_TRUE(PumpUntil([&] { return OrdersSent() == 2 && DeskVolumes(*server).size() == 2; }, 15000))
      << (boxes.count() ? boxes.last().text : "");
  ASSERT_TRUE(PumpUntil([&] { return OrdersList()->dxTreeList().RowCount() == 2; }, 15000));
  plat::TreeList& grid = OrdersList()->dxTreeList();
  grid.SetFocusedRow(0);
  grid.SelectRow(0);
  grid.SelectRow(1);

  bool shown = false;
  std::string original;
  auto allCancelled = [&] {
    std::lock_guard guard(dm->Receive().DataLock());
    int n = 0;
    for (TOrderRec* o : dm->Tables().Orders.Values()) n += o->OrderStatus.view() == "5";
    return n == 2;
  };
  auto previous = plat::SetModalFormResponder(nullptr);
  plat::SetModalFormResponder([&](QDialog& form) -> int {
    auto* w = dynamic_cast<TfrmChangeOrder*>(&form);
    if (!w) return previous ? previous(form) : plat::mrCancel;
    shown = true;
    // Direction, offset and order type by their names, not their codes.
    EXPECT_EQ(w->ledDirect->text().trimmed().toStdString(), "买");
    EXPECT_EQ(w->ledOffset->text().toStdString(), "开仓");
    EXPECT_EQ(w->ledOrderType->text().toStdString(), "限价");
    EXPECT_TRUE(PumpUntil(allCancelled, 15000));
    original = w->ledPrice->text().toStdString();
    for (const char* typed : {"0", "0.00", "0.5"}) {
      SCOPED_TRACE(typed);
      w->ledPrice->setFocus();
      w->ledPrice->clear();
      Type(w->ledPrice, typed);
      EXPECT_EQ(w->ledPrice->text().toStdString(), typed);
      const std::size_t before = boxes.count();
      w->btnEnter->click();
      EXPECT_EQ(boxes.count(), before + 1);
      if (boxes.count() > before) {
        EXPECT_EQ(boxes.last().text, std::strcmp(typed, "0.5") == 0 ? "委托价格0.5小于最小变动价位1" : "价格不能为零");
      }
      EXPECT_TRUE(w->isVisible()) << "the orders wait for a price";
    }
    w->ledPrice->setText(QString::fromStdString(original));
    w->btnEnter->click();
    return plat::mrOk;
  });
  OrdersList()->Action(OrderAction::BatchModify);
  plat::SetModalFormResponder(previous);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(PumpUntil([&] { return OrdersSent() == 4; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return DeskPrices(*server).size() == 4; }, 15000));
  const std::vector<double> prices = DeskPrices(*server);
  for (double p : prices) EXPECT_DOUBLE_EQ(p, std::stod(original)) << "no order went out at another price";
}

// A stop price pasted 5,000 characters long (leading zeros: a number all the same) into the
// field before it took a contract's length would have gone out as an empty field, a stop order
// without its stop. Nothing goes out, the state line
// says the send failed, and the order with its stop typed plainly is the only one the desk sees.
TEST_F(MainWindowSim, ARequestWithAFieldTooLongForTheWireIsNotSent) {
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  GeneralTicketPort* port = kit->ShowGeneralTicket();
  ASSERT_NE(port, nullptr);
  const std::string stop = std::to_string(static_cast<int>(std::stod(price)));
  auto stopOrders = [&] {
    const auto r = Received();
    return std::count(r.begin(), r.end(), 0x22003u);
  };
  auto fill = [&](const std::string& pastedStop) {
    GeneralOrder(*port, 3, 1);   // a stop-loss order
    g->EStopLosePrice->clear();
    QGuiApplication::clipboard()->setText(QString::fromStdString(pastedStop));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(g->EStopLosePrice, &paste);
    ASSERT_EQ(g->EStopLosePrice->text().toStdString(), pastedStop);
  };
  fill(std::string(5000, '0') + stop);
  g->btnEnterClick('1');
  EXPECT_EQ(main->Status().InfoText(), "交易请求发送失败");
  fill(stop);
  g->btnEnterClick('1');
  ASSERT_TRUE(PumpUntil([&] { return stopOrders() >= 1; }, 15000)) << (boxes.count() ? boxes.last().text : "");
  ASSERT_TRUE(PumpUntil([&] { return !DeskVolumes(*server).empty(); }, 15000));
  EXPECT_EQ(stopOrders(), 1);
  double deskStop = 0;
  server->WithDesk([&](sim::corvord::Desk& d) {
    ASSERT_EQ(d.Orders().size(), 1u);
    deskStop = d.Orders().front().stop_lose;
  });
  EXPECT_DOUBLE_EQ(deskStop, std::stod(stop));
  g->close();
}

// A 10 kB paste in the account field would go out as an empty account, a 21st character of the
// password cut away: both are refused before any link is opened, and the window stays ready.
TEST_F(ShellSim, TheLoginWindowRefusesEmptyAndOverLongFields) {
  TUserLogin_Form login(*engine);
  auto shown = wiring->Show(login);
  const struct {
    QString user, password;
    const char* message;
    QLineEdit* focus;
  } cases[] = {
      {"", "888888", "用户帐号不能为空", login.edUser},
      {"   ", "888888", "用户帐号不能为空", login.edUser},
      {QString(10240, '8'), "888888", "用户帐号长度不能大于16位，请重新输入", login.edUser},
      {"80001", "", "用户密码不能为空", login.edPsw},
      {"80001", QString(21, 'x'), "用户密码长度不能大于20位，请重新输入", login.edPsw},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    login.edUser->setText(c.user);
    login.edPsw->setText(c.password);
    EXPECT_EQ(login.edPsw->text(), c.password) << "the box keeps what was pasted";
    const std::size_t before = boxes.count();
    login.btnLoginClick();
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_TRUE(login.btnLogin->isEnabled()) << "no login started";
    EXPECT_EQ(login.StatusText(), "");
  }
  // Sixteen characters and twenty go out whole.
  login.edUser->setText(QString(16, '8'));
  login.edPsw->setText(QString(20, 'x'));
  login.btnLoginClick();
  EXPECT_FALSE(login.btnLogin->isEnabled());
  EXPECT_EQ(engine->LoginInput().account, std::string(16, '8'));
  EXPECT_EQ(engine->LoginInput().password, std::string(20, 'x'));
  ASSERT_TRUE(PumpUntil([&] { return login.btnLogin->isEnabled(); }, 15000)) << "the server refuses the account";
}

}  // namespace
}  // namespace corvord
