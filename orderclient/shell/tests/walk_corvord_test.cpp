// Corvord walked as a new user meets it: the login window, then the main window the program
// builds after the initialisation, logged in to the simulated server, with every list window,
// board, ticket and options dialog its menus and tabs open, on a large and a small screen. What
// the walk reports is compared with the table of faults allowed, each with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "orderclient/shell/tests/main_session_sim.h"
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

class CorvordWalk : public testing::MainSessionSim {};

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
