// What the trader types is what goes out or nothing does: both tickets of the main window, typed
// into key by key over the real data module and the simulated trade server, refuse a volume or a
// price that is not one, and a volume above the ceiling, with a message box and no order on the
// wire; the login window refuses an empty or over-long account or password before connecting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "orderclient/shell/login_form.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/order_ticket.h"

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

TEST_F(MainWindowSim, TheOrderTicketRefusesWhatIsNoVolumeOrPriceAndSendsNothing) {
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  t->ECode->setText(QString::fromStdString(code));
  t->CodeExit();
  auto fill = [&](const char* volume, const char* at) {
    t->SetDirect("1");
    t->SetOffset("1");
    t->EVol->clear();
    Type(t->EVol, volume);
    t->EPrice->clear();
    Type(t->EPrice, at ? QString(at) : QString::fromStdString(price));
  };
  for (const Refusal& r : Refusals()) {
    SCOPED_TRACE(r.message);
    fill(r.volume, r.price);
    EXPECT_EQ(t->EVol->text().toStdString(), r.volume) << "the field holds what was typed";
    const std::size_t before = boxes.count();
    t->btnEnter->click();
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_NE(boxes.last().text.find(r.message), std::string::npos) << boxes.last().text;
  }
  // The field says at once what it takes.
  t->EVol->clear();
  Type(t->EVol, "1.");
  EXPECT_EQ(t->EHint->text().toStdString().find("委托数量只能输入整数") != std::string::npos, true)
      << t->EHint->text().toStdString();

  // The one order that goes out is the one typed right; none of the refused ones went before it.
  fill("1", nullptr);
  t->btnEnter->click();
  ASSERT_TRUE(PumpUntil([&] { return !DeskVolumes(*server).empty(); }, 15000))
      << (boxes.count() ? boxes.last().text : "");
  EXPECT_EQ(DeskVolumes(*server), std::vector<int>{1});
  EXPECT_EQ(OrdersSent(), 1u);
}

TEST_F(MainWindowSim, TheGeneralTicketRefusesWhatIsNoVolumeOrPriceAndSendsNothing) {
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  GeneralTicketPort* port = kit->ShowGeneralTicket();
  ASSERT_NE(port, nullptr);
  port->SetOrderType(0, 0);   // a limit order of one contract
  port->OrderTypeChanged();
  auto fill = [&](const char* volume, const char* at) {
    port->SetDirect('1');
    port->SetOffset('1');
    port->SetLeg1(code);
    g->EVol->clear();
    Type(g->EVol, volume);
    g->EPrice->clear();
    Type(g->EPrice, at ? QString(at) : QString::fromStdString(price));
  };
  for (const Refusal& r : Refusals()) {
    SCOPED_TRACE(r.message);
    fill(r.volume, r.price);
    EXPECT_EQ(g->EVol->text().toStdString(), r.volume) << "the field holds what was typed";
    const std::size_t before = boxes.count();
    g->btnEnter->click();
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_NE(boxes.last().text.find(r.message), std::string::npos) << boxes.last().text;
  }
  g->EVol->clear();
  Type(g->EVol, "1.");
  EXPECT_NE(g->EHint->toPlainText().toStdString().find("委托数量只能输入整数"), std::string::npos);

  fill("1", nullptr);
  g->btnEnter->click();
  ASSERT_TRUE(PumpUntil([&] { return !DeskVolumes(*server).empty(); }, 15000))
      << (boxes.count() ? boxes.last().text : "");
  EXPECT_EQ(DeskVolumes(*server), std::vector<int>{1});
  EXPECT_EQ(OrdersSent(), 1u);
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
