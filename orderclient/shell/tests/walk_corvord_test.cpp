// Corvord walked as a new user meets it: the login window, then the main window the program
// builds after the initialisation, logged in to the simulated server, with every list window,
// board, ticket and options dialog its menus and tabs open, on a large and a small screen. What
// the walk reports is compared with the table of faults allowed, each with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/windows/order_ticket.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/window_walk.h"

namespace corvord {
namespace {

using plat::testing::NoFaultsBut;
using plat::testing::WalkException;
using plat::testing::WalkOptions;
using plat::testing::WalkReport;
using plat::testing::WalkWindow;

// Items the walk leaves alone: they lock the terminal, send orders or cancels, or start the login.
bool Skip(const QObject&, const QString& text) {
  for (const char* t : {"系统锁定", "确定(&Y)", "埋单", "自动单", "撤单", "全撤", "清仓", "平仓(&", "登录", "买进",
                        "卖出", "修改"})
    if (text.contains(QString::fromUtf8(t))) return true;
  return false;
}

// Nothing is allowed: each fault the walk found has been mended.
const std::vector<WalkException> kMainAllowed = {};
const std::vector<WalkException> kLoginAllowed = {};
// The general ticket's keys meet its input checks in some runs only (the server's timing decides
// what the ticket holds when its keys come): such faults are taken out before the table.
const std::vector<WalkException> kSometimes = {
    {"警告 - ", "", plat::testing::walk_rule::kPlacement,
     "the program's own message box places itself centred on the screen with its middle at 0.382 of its "
     "height, wherever the ticket it warns about stands"},
};

WalkReport WithoutSometimes(WalkReport r) {
  std::erase_if(r.faults, [](const plat::testing::WalkFault& f) {
    return std::any_of(kSometimes.begin(), kSometimes.end(), [&](const WalkException& e) {
      return e.rule == f.rule && f.window.find(e.window) != std::string::npos &&
             f.object.find(e.object) != std::string::npos;
    });
  });
  return r;
}

class CorvordWalk : public testing::MainSessionSim {
 protected:
  // Orders the desk has taken: no key of the pass may add one.
  std::size_t DeskOrders() {
    std::size_t n = 0;
    server->WithDesk([&](sim::corvord::Desk& d) { n = d.Orders().size(); });
    return n;
  }
  // One buy through the main window's ticket at the price given.
  void Buy(double at) {
    TDownOrder_Form* t = session->Kit().Ticket();
    ASSERT_NE(t, nullptr);
    t->SetDirect("1");
    t->ECode->setText(QString::fromStdString(copper.code));
    t->CodeExit();
    t->EVol->setText("1");
    t->EPrice->setText(QString::number(at, 'f', 2));
    t->SetOffset("1");
    t->btnEnterClick("btnEnter");
  }
  // The main window keyed as a user keys it, and every window its items and keys open.
  WalkReport KeyWalk(unsigned seed) {
    WalkOptions options;
    options.skip = Skip;
    options.keys = true;
    options.keySeed = seed;
    const WalkReport report = WalkWindow(session->Window(), options);
    std::printf("%s\n", plat::testing::Describe(report).c_str());
    return report;
  }
};

TEST_F(CorvordWalk, MainWindowAndWhatItOpens) {
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();
  WalkOptions options;
  options.skip = Skip;
  const WalkReport report = WalkWindow(session->Window(), options);
  std::printf("%s\n", plat::testing::Describe(report).c_str());
  for (const std::string& name : report.windowNames) std::printf("  window: %s\n", name.c_str());
  EXPECT_GT(report.windows, 10);
  EXPECT_TRUE(NoFaultsBut(report, kMainAllowed));
}

TEST_F(CorvordWalk, KeysWithEmptyLists) {
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();
  const std::size_t orders = DeskOrders();
  const WalkReport report = KeyWalk(1);
  EXPECT_GT(report.keyed, 20);
  EXPECT_TRUE(NoFaultsBut(WithoutSometimes(report), kMainAllowed));
  EXPECT_EQ(DeskOrders(), orders);
}

// An order resting under the market and one filled at the limit: an order, a fill and a position.
TEST_F(CorvordWalk, KeysWithFilledLists) {
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();
  plat::testing::MessageBoxRecorder boxes;   // the ticket's confirmation: yes
  const sim::corvord::Quote q = server->GetMarket().QuoteOf(copper.code);
  Buy(q.limit_down);
  Buy(q.limit_up);
  ASSERT_TRUE(plat::testing::PumpUntil([&] {
    std::size_t fills = 0;
    server->WithDesk([&](sim::corvord::Desk& d) { fills = d.Fills().size(); });
    return DeskOrders() >= 2 && fills >= 1;
  }, 15000));
  plat::testing::PumpFor(300);
  const std::size_t orders = DeskOrders();
  const WalkReport report = KeyWalk(1001);
  EXPECT_TRUE(NoFaultsBut(WithoutSometimes(report), kMainAllowed));
  EXPECT_EQ(DeskOrders(), orders);
}

TEST_F(CorvordWalk, LoginWindow) {
  StartSession();
  TUserLogin_Form login(*engine);
  auto shown = wiring->Show(login);
  WalkOptions options;
  options.skip = Skip;
  const WalkReport report = WalkWindow(login, options);
  std::printf("%s\n", plat::testing::Describe(report).c_str());
  EXPECT_TRUE(NoFaultsBut(report, kLoginAllowed));
}

}  // namespace
}  // namespace corvord
