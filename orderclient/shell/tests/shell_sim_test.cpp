// The login, initialisation and password-change windows over the real data module and its
// receive path against the simulated trade server: a trader, and a personal user who then
// changes the password.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>

#include "orderclient/comm/thread_pool.h"
#include "orderclient/shell/change_pass_form.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/server_windows.h"
#include "orderclient/shell/tests/shell_sim_fixture.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "sim/corvord/server.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

using testing::ShellSim;

TEST_F(ShellSim, TraderLogsInAndInitialisesWithSeatFunds) {
  LogIn("20001", "222222", 1);
  EXPECT_EQ(engine->Session().currentAccount, "*");
  const std::string memo = Initialise();
  EXPECT_NE(memo.find("查询席位资金完成!"), std::string::npos);
  EXPECT_EQ(memo.substr(memo.size() - std::string("初始化完成...").size()), "初始化完成...");
  const auto r = Received();
  EXPECT_NE(std::find(r.begin(), r.end(), 0x10034u), r.end());
  EXPECT_EQ(std::find(r.begin(), r.end(), 0x30017u), r.end());
  EXPECT_EQ(server->Violations(), 0);
}

// Bringing the program back while the login window is minimised shows the login window; once
// it has closed, the program's coming back no longer touches it.
TEST_F(ShellSim, RestoringTheProgramShowsTheLoginWindow) {
  TUserLogin_Form login(*engine);
  auto shown = wiring->Show(login);
  login.showMinimized();
  ASSERT_TRUE(PumpUntil([&] { return login.isMinimized(); }, 10000));
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_TRUE(login.isMinimized()) << "going to the background restores nothing";
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(PumpUntil([&] { return !login.isMinimized() && login.isVisible(); }, 10000));

  login.edUser->setText("80001");
  login.edPsw->setText("888888");
  login.btnLoginClick();
  ASSERT_TRUE(PumpUntil([&] { return login.result() == QDialog::Accepted; }, 15000)) << login.StatusText();
  login.showMinimized();
  ASSERT_TRUE(PumpUntil([&] { return login.isMinimized(); }, 10000));
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  plat::ProcessMessages();
  EXPECT_TRUE(login.isMinimized());
  login.hide();
}

// The add window that the login window's "设置" opens has the button "测试(&T)" hidden and
// inactive: nothing shows it, and its Alt+T neither closes the window nor adds a server.
TEST_F(ShellSim, ServerAddWindowKeepsItsTestButtonHiddenAndInactive) {
  TUserLogin_Form login(*engine);
  auto shown = wiring->Show(login);
  bool added = false;
  int serversAfter = -1;
  auto previous = plat::SetModalFormResponder(nullptr);
  plat::SetModalFormResponder([&](QDialog& form) -> int {
    if (auto* setup = dynamic_cast<TServerSetup_Form*>(&form)) {
      setup->btnAdd->click();
      serversAfter = setup->lvTrade->topLevelItemCount();
      return plat::mrCancel;
    }
    auto* add = dynamic_cast<TServerAdd_Form*>(&form);
    if (!add) return previous(form);
    added = true;
    EXPECT_EQ(add->btnTest->text().toStdString(), "测试(&T)");
    EXPECT_FALSE(add->btnTest->isVisibleTo(add));
    EXPECT_FALSE(add->btnTest->isEnabled());
    add->edName->setText("新主机");
    add->edIp->setText("10.0.0.9");
    add->edPort->setText("7001");
    QKeyEvent altT(QEvent::KeyPress, Qt::Key_T, Qt::AltModifier, "t");
    QApplication::sendEvent(add, &altT);
    QKeyEvent altTUp(QEvent::KeyRelease, Qt::Key_T, Qt::AltModifier, "t");
    QApplication::sendEvent(add, &altTUp);
    plat::ProcessMessages();
    EXPECT_EQ(add->result(), 0) << "the window stays open";
    EXPECT_FALSE(add->btnTest->isVisibleTo(add));
    return plat::mrCancel;
  });
  login.btnServer->click();
  plat::SetModalFormResponder(previous);
  EXPECT_TRUE(added);
  EXPECT_EQ(serversAfter, 1) << "the server list gained nothing";
}

// The server names a margin-centre company, so the chain starts with the customer query.
TEST_F(ShellSim, PersonalUserInitialisesAndChangesThePassword) {
  LogIn("80001", "888888", 0);
  EXPECT_EQ(engine->Session().currentAccount, "80001");
  const std::string memo = Initialise();
  EXPECT_EQ(memo.find("查询席位资金"), std::string::npos);
  EXPECT_NE(memo.find("查询合约点值信息...\n初始化完成..."), std::string::npos);
  EXPECT_EQ(server->Violations(), 0);

  TChangePass_Form change(*engine, false);
  change.Epassword1->setText("888888");
  change.Epassword2->setText("Abc123x");
  change.Epassword3->setText("Abc123x");
  change.Button1Click();
  ASSERT_TRUE(PumpUntil([&] { return change.result() == QDialog::Accepted; }, 15000)) << change.ErrorText();
  EXPECT_EQ(boxes.last().text, "密码更改成功,确认返回!");
  EXPECT_EQ(engine->LoginInput().password, "Abc123x");
  EXPECT_TRUE(dm->PasswordMatches("Abc123x"));
}

// After the initialisation the main window shows the links, the account's funds and the clock
// from the data module, and a confirmed close saves the user's lists and ends with code 0.
TEST_F(ShellSim, MainWindowRunsAfterTheInitialisation) {
  LogIn("80001", "888888", 0);
  Initialise();
  TdmMainEngine mainEngine(*dm, *engine, [this] { return wiring->AutoEngines() != nullptr; });
  int exitCode = -1;
  {
    TfrmMain main(mainEngine, {}, [&](int code) { exitCode = code; });
    wiring->ShellEvents().SetMainStateLine([&main](const std::string& text) { main.ShowStateInfo(text); });
    wiring->Targets().SetNewMessagesCheck([&main] { main.CheckNewMessages(); });
    main.show();
    plat::ProcessMessages();
    EXPECT_EQ(dm->Windows().Main, main.Handle());
    EXPECT_EQ(main.stInfor->text().toStdString(), "交易主机正常，行情主机正常");
    // The engine's texts reach the state line once the window exists (a refresh right after
    // the initialisation's is refused).
    EXPECT_TRUE(wiring->ShellEvents().MainWindowExists());
    dm->RefreshData(false);
    EXPECT_EQ(main.stInfor->text().toStdString(), "两次刷新间隔不能小于10秒");
    main.TimerTimer();
    EXPECT_EQ(main.stMoney->text().toStdString().rfind("可用:￥", 0), 0u) << main.stMoney->text().toStdString();
    EXPECT_NE(main.sbTradeState->text().toStdString().find(" 开量:"), std::string::npos);
    boxes.Answer(plat::IDOK);
    EXPECT_TRUE(main.close());
    wiring->ShellEvents().SetMainStateLine({});
    wiring->Targets().SetNewMessagesCheck({});
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(dm->Closing());
  EXPECT_TRUE(plat::FileExists(engine->DataFolder() + "ShowCommodity.dat"));
  EXPECT_TRUE(plat::FileExists(engine->DataFolder() + "TabList.dat"));
  EXPECT_EQ(dm->Windows().Main, 0u);
}

}  // namespace
}  // namespace corvord
