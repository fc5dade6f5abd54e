// The trade link's replies on the data module's real receive path as the login side sees them:
// the end of each chain reply and the statement for the initialisation window, refusals routed
// by the hidden message window to the open login or initialisation window, the password-change
// answers, the login's values in the receive session, and the UDP quote receiver.
#include <gtest/gtest.h>

#include <QWidget>

#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/shell/change_pass_form.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/shell_ui.h"
#include "orderclient/shell/tests/fake_engine.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "platform/profile.h"

namespace corvord {
namespace {

struct ChangeWindow : PasswordChangeWindow {
  std::vector<std::string> got;
  void SetErrorText(const std::string& text) override { got.push_back("error:" + text); }
  void PasswordChanged() override { got.push_back("changed"); }
};

class EngineWiring : public testing::OwnUser {
 protected:
  void SetUp() override {
    OwnUser::SetUp();
    dm = std::make_unique<TDM>(host, host, ui, TDMOptions{dir.path(), false, false});
    wiring = std::make_unique<ShellWiring>(*dm);
    wiring->MsgDeal().SetBeep([this] { ++beeps; });
    dm->Windows().Init = window.Handle();
    dm->Windows().Login = window.Handle();
  }
  void TearDown() override {
    wiring.reset();
    dm.reset();
    OwnUser::TearDown();
  }
  // A reply as the server sends it: chain '0' last (or only) package, '1' more to come, '2' empty.
  void Reply(std::uint16_t group, std::uint16_t protocol, char chain, int error = 0, const char* text = "",
             std::initializer_list<std::pair<int, const char*>> fields = {}) {
    TISO8583Package* p = AllocatePackage();
    p->group = group;
    p->protocol = protocol;
    p->PutField(2, error);
    p->PutField(3, text);
    p->PutChar(4, chain);
    for (auto [fid, value] : fields) p->PutField(fid, value);
    dm->Receive().DispatchPackage(p);
    plat::ProcessMessages();
  }
  // The initialisation window over a fake engine whose queries all go out, waiting for a reply.
  std::unique_ptr<TInitData_Form> WaitingInitWindow() {
    fake.cfmmcCompany = true;
    auto form = std::make_unique<TInitData_Form>(fake);
    dm->Windows().Init = form->Handle();
    EXPECT_TRUE(form->Waiting());
    return form;
  }

  testing::LinkHost host;
  ShellUi ui;   // the program's own boxes
  std::unique_ptr<TDM> dm;
  std::unique_ptr<ShellWiring> wiring;
  testing::LinkRecordingWindow window;
  testing::FakeEngine fake{dir.path()};
  int beeps = 0;
};

TEST_F(EngineWiring, ChainRepliesEndAsInitStepsWithTheStatementCollected) {
  dm->SetLogin("80001", '8');
  Reply(3, 0x1017, '1', 0, "", {{8, "80001"}, {81, "2026-12-17"}, {37, "第一页"}, {82, "N"}});
  EXPECT_TRUE(window.Of(WM_INITSTEP).empty());
  Reply(3, 0x1017, '0', 0, "", {{8, "80001"}, {81, "2026-12-17"}, {37, "第二页"}, {82, "Y"}});
  EXPECT_EQ(window.Of(WM_INITSTEP), std::vector<std::string>{"3,4119"});
  const StatementText statement = wiring->Engine().Statement();
  EXPECT_EQ(statement.text, "第一页第二页");
  EXPECT_EQ(statement.agreed, 'N');   // the first package's
  Reply(1, 0x1004, '2');              // an empty reply ends too
  Reply(1, 0x1029, '0', 5, "合约参数查询失败");
  EXPECT_EQ(window.Of(WM_INITSTEP), (std::vector<std::string>{"3,4119", "1,4100"}));

  wiring->Engine().SetInitialised(true);
  EXPECT_TRUE(dm->Receive().Session().Initialised);
  Reply(1, 0x1004, '0');
  EXPECT_EQ(window.Of(WM_INITSTEP).size(), 2u);
}

// A refusal reaches the waiting initialisation window once; a push's end is no step of the chain.
TEST_F(EngineWiring, RefusedStepEndsTheInitialisationWindowsWait) {
  auto init = WaitingInitWindow();
  auto shown = wiring->Show(*init);
  const std::string before = init->MemoText();
  Reply(2, 0x9011, '0');
  EXPECT_EQ(init->MemoText(), before);
  EXPECT_TRUE(init->Waiting());

  Reply(1, 0x1004, '0', 5, "客户资料查询失败");
  EXPECT_FALSE(init->Waiting());
  EXPECT_EQ(init->MemoText(), before + "\n★客户资料查询失败，初始化未完成，请返回重新登录！");
  EXPECT_EQ(beeps, 1);
  Reply(1, 0x1004, '0', 5, "later");
  EXPECT_EQ(init->MemoText(), before + "\n★客户资料查询失败，初始化未完成，请返回重新登录！");
  EXPECT_EQ(beeps, 1);   // nobody took it
}

TEST_F(EngineWiring, RefusedLoginShowsTheServersTextInTheLoginWindow) {
  TUserLogin_Form login(fake);
  auto shown = wiring->Show(login);
  dm->Windows().Login = login.Handle();
  Reply(1, 0x3001, '0', 3, "密码错误");
  EXPECT_TRUE(login.panCheckCode->isVisibleTo(&login));
  EXPECT_EQ(login.StatusText(), "密码错误");
  EXPECT_EQ(beeps, 1);
}

TEST_F(EngineWiring, PasswordAnswersGoToTheOpenChangeWindowOnly) {
  dm->SetLogin("80001", '8');
  wiring->Engine().SetInitialised(true);   // the change window opens after the initialisation
  const std::initializer_list<std::pair<int, const char*>> own = {{8, "80001"}, {18, "0"}, {13, "Abc123x"}};
  Reply(1, 0x3002, '0', 0, "", own);   // no window: nothing
  EXPECT_EQ(beeps, 0);
  ChangeWindow change;
  wiring->Engine().SetPasswordWindow(&change);
  Reply(1, 0x3002, '0', 31, "原密码错误");
  Reply(1, 0x3002, '0', 0, "", own);
  EXPECT_EQ(change.got, (std::vector<std::string>{"error:原密码错误", "changed"}));
  EXPECT_TRUE(window.Of(WM_INITSTEP).empty());
  wiring->Engine().SetPasswordWindow(nullptr);
}

// The accepted login's account, user type and query account are what the reply handlers use.
TEST_F(EngineWiring, AcceptedLoginFillsTheReceiveSession) {
  struct Case {
    const char* userType;
    const char* queryAccount;
  };
  for (const Case& c : {Case{"8", "80001"}, Case{"2", "*"}}) {
    SCOPED_TRACE(c.userType);
    Reply(1, 0x3001, '0', 0, "", {{8, "80001"}, {11, c.userType}, {18, "0"}});
    const ReceiveSession& s = dm->Receive().Session();
    EXPECT_EQ(s.LoginAccount, "80001");
    EXPECT_EQ(s.UserType, c.userType[0]);
    EXPECT_EQ(s.QueryAccount, c.queryAccount);
    EXPECT_EQ(window.Of(WM_LOGINRESULT).back(), "1,1");
  }
}

TEST_F(EngineWiring, UdpChoiceStartsAndStopsTheReceiver) {
  plat::IniWriteString(dm->ConfigFile(), "UdpListenSocket", "Port", "0");
  EXPECT_TRUE(wiring->Engine().ListenUdpQuotes(true));
  EXPECT_TRUE(wiring->Udp().Listening());
  EXPECT_TRUE(wiring->Engine().ListenUdpQuotes(false));
  EXPECT_FALSE(wiring->Udp().Listening());
}

}  // namespace
}  // namespace corvord
