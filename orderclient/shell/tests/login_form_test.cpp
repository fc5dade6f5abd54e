// The login window against a fake engine: its checks, the engine's results and link states,
// the server and quote choices, the saved password and what closing keeps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/tests/fake_engine.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "platform/profile.h"

namespace corvord {
namespace {

using testing::Deliver;

using testing::Server;

// Each test builds a TUserLogin_Form over a fake engine, works its controls or delivers the
// messages an engine would post, then reads what the engine recorded, the status text, the message
// boxes and Config.ini. SetUp puts the server list and the remembered choices under the test's own
// folder, and the tests change settings before constructing the form that should start from them.
// The engine member keeps its recorded connects between steps, so a test clears them before
// counting again.
class LoginForm : public testing::OwnUser {
 protected:
  void SetUp() override {
    OwnUser::SetUp();
    // The settings remember a server by its name, so the names here must match the two written
    // below.
    ServerRecord trade = Server(kServerTrade, "电信", "10.0.0.1", 7001);
    ServerRecord quote = Server(kServerQuote, "行情", "10.0.0.2", 7002);
    ServerRecord proxy = Server(kServerProxy, "代理", "10.0.0.3", 1080);
    proxy.validate = true;
    proxy.user = "pu";
    // The list holds the password in its encrypted form; the link test expects the plain
    // "proxy-pw" back on the links.
    proxy.password = CryptSavedPassword("proxy-pw");
    proxy.proxyType = 2;
    ASSERT_TRUE(SaveServerList({trade, quote, proxy}, dir / "ServerList.dat"));
    Set("NewServer", "1");
    Set("交易主机名称", "电信");
    Set("行情主机名称", "行情");
    plat::IniWriteString(dir / "Config.ini", "Update", "StartUpData", "0");
  }
  void Set(const char* key, const std::string& value) { plat::IniWriteString(dir / "Config.ini", "系统设置", key, value); }
  // The "?" default tells a key that was never written from one saved as empty.
  std::string Get(const char* key) { return plat::IniGetString(dir / "Config.ini", "系统设置", key, "?"); }
  void Fill(TUserLogin_Form& form, const char* user = "80001", const char* password = "888888") {
    form.edUser->setText(user);
    form.edPsw->setText(password);
  }
  testing::FakeEngine engine{dir.path()};
};

// One form goes through the whole sequence, each step relying on the state the last one left:
// result 0 brings up the check code, 2 the new password boxes, and 1 accepts.
TEST_F(LoginForm, RefusalAsksForACodeAndANewPasswordBeforeAcceptance) {
  Set("isSave", "1");
  TUserLogin_Form form(engine);
  EXPECT_EQ(engine.windows.Login, form.Handle());
  Fill(form);
  form.btnLoginClick();
  EXPECT_EQ(engine.connects, (std::vector<int>{kConnectQuote, kConnectTrade}));
  EXPECT_EQ(engine.input.account, "80001");
  EXPECT_EQ(engine.input.userType, '8');
  EXPECT_EQ(engine.session.currentAccount, "80001");
  EXPECT_FALSE(form.btnLogin->isEnabled());
  EXPECT_EQ(form.StatusText(), "正在连接交易主机，请等待...");
  // While the login runs, Enter starts no second one; a silent link change says nothing.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &enter);
  EXPECT_EQ(engine.connects.size(), 2u);
  // The first number names the link (0 trade, 1 quote) and the second its state (0 failed, 1
  // connected); 255 names neither, so the text stays.
  Deliver(form.Handle(), WM_LINKSTATE, 255, 1);
  EXPECT_EQ(form.StatusText(), "正在连接交易主机，请等待...");
  Deliver(form.Handle(), WM_LINKSTATE, 1, 1);
  EXPECT_EQ(form.StatusText(), "行情服务器连接成功");

  Deliver(form.Handle(), WM_LINKSTATE, 0, 0);
  EXPECT_EQ(form.StatusText(), "交易服务器连接失败");
  EXPECT_TRUE(form.btnLogin->isEnabled());
  Deliver(form.Handle(), WM_LOGINRESULT, 0, 1);
  EXPECT_TRUE(form.panCheckCode->isVisibleTo(&form));
  EXPECT_EQ(form.StatusText(), "交易服务器登陆失败");
  ASSERT_EQ(form.CheckCode().size(), 4u);

  // No code: stops at the box without a message; a wrong one is told; lower case is accepted.
  const std::size_t boxesBefore = boxes.count();
  engine.connects.clear();
  form.btnLoginClick();
  EXPECT_EQ(boxes.count(), boxesBefore);
  EXPECT_TRUE(engine.connects.empty());
  // Picks a code that is sure to be wrong, even if the form happened to draw "0000".
  form.edCheckCode->setText(form.CheckCode() == "0000" ? "1111" : "0000");
  form.btnLoginClick();
  EXPECT_EQ(boxes.last().text, "验证码输入错误，请重新输入新的验证码");
  EXPECT_TRUE(engine.connects.empty());
  // The code is read from the form again, because the refusal asks for a new one.
  form.edCheckCode->setText(QString::fromStdString(form.CheckCode()).toLower());
  form.btnLoginClick();
  EXPECT_EQ(engine.connects.size(), 2u);

  Deliver(form.Handle(), WM_LOGINRESULT, 2, 1);
  ASSERT_TRUE(form.panInitPsw->isVisibleTo(&form));
  struct Case {
    const char* first;
    const char* second;
    const char* message;
  } cases[] = {
      {"12345", "12345", "密码长度不能小于6位，请重新输入"},
      {"123456", "123457", "确认密码与新设密码不一致，请重新输入"},
  };
  // Each pair can fail only one check: the first matches but has 5 characters, the second is 6
  // long but differs in its last digit.
  for (const Case& c : cases) {
    engine.connects.clear();
    form.ebInitPsw->setText(c.first);
    form.ebInitPsw2->setText(c.second);
    form.btnLoginClick();
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_TRUE(engine.connects.empty());
  }
  form.ebInitPsw->setText("654321");
  form.ebInitPsw2->setText("654321");
  form.btnLoginClick();
  EXPECT_EQ(engine.input.newPassword, "654321");
  // The last pass of the loop cleared the connects, so these two belong to this login alone.
  EXPECT_EQ(engine.connects.size(), 2u);

  Deliver(form.Handle(), WM_LOGINRESULT, 1, 1);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.panInitPsw->isVisibleTo(&form));
  const std::string psd = Get("Psd");
  EXPECT_EQ(psd.rfind(kProtectedPrefix, 0), 0u);
  EXPECT_EQ(psd.find("888888"), std::string::npos);
  // CryptSavedPassword works both ways: plain text gives the prefixed form, and the prefixed form
  // gives the plain text back.
  EXPECT_EQ(CryptSavedPassword(psd), "888888");
  EXPECT_EQ(Get("默认客户帐号"), "80001");
  EXPECT_EQ(engine.session.tradeServerName, "电信");
  EXPECT_EQ(engine.session.quoteServerName, "行情");
}

TEST_F(LoginForm, QuoteAndProxyChoicesDecideTheLinks) {
  struct Case {
    const char* quote;
    const char* proxy;
    std::vector<int> connects;
    bool udp;
    bool wanted;
  } cases[] = {
      {"行情", "不使用代理", {kConnectQuote, kConnectTrade}, false, true},
      {"使用UDP行情", "不使用代理", {kConnectTrade}, true, true},
      {"不接收行情", "代理", {kConnectTrade}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quote);
    // A new engine for each case, so its connects and links start empty.
    testing::FakeEngine fresh{dir.path()};
    TUserLogin_Form form(fresh);
    Fill(form);
    form.cbxMarket->setCurrentText(QString::fromUtf8(c.quote));
    form.cbxProxy->setCurrentText(QString::fromUtf8(c.proxy));
    form.btnLoginClick();
    EXPECT_EQ(fresh.connects, c.connects);
    EXPECT_EQ(fresh.udpListening, c.udp);
    EXPECT_EQ(fresh.quotesByUdp, c.udp);
    EXPECT_EQ(fresh.quotesWanted, c.wanted);
    // Both links are described in every case, even where only the trade link is connected; the
    // proxy therefore shows on the quote link too when no quotes are wanted.
    ASSERT_EQ(fresh.links.size(), 2u);
    EXPECT_EQ(fresh.links[0].host, "10.0.0.1");
    EXPECT_EQ(fresh.links[0].kind, kLinkTrade);
    EXPECT_EQ(fresh.links[1].kind, kLinkQuote);
    const bool proxied = std::string(c.proxy) == "代理";
    EXPECT_EQ(fresh.links[0].proxyHost, proxied ? "10.0.0.3" : "");
    EXPECT_EQ(fresh.links[1].proxyPassword, proxied ? "proxy-pw" : "");
  }
}

TEST_F(LoginForm, EveryWayOutKeepsTheChosenServers) {
  Set("isSave", "1");
  // 24 characters are saved, and the password box keeps the first 20.
  Set("Psd", CryptSavedPassword("123456789012345678901234"));
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    // Emptied on every pass, or the name saved by the pass before would satisfy the check below.
    Set("交易主机名称", "");
    TUserLogin_Form form(engine, {way == 0 ? "/lexp" : "/x"});
    EXPECT_EQ(form.edPsw->text(), "12345678901234567890");
    EXPECT_FALSE(form.ServerGroupOpen());
    form.FormActivate();
    EXPECT_EQ(form.ServerGroupOpen(), way == 0);
    form.cbxTrade->setCurrentText("电信");
    if (way == 0) form.btnCancel->click();
    if (way == 1) form.reject();
    if (way == 2) {
      // Qt's dialog turns a close into a reject only while it is visible, so it is shown first.
      form.show();
      form.close();
    }
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(Get("交易主机名称"), "电信");
    EXPECT_EQ(Get("代理服务器"), "");   // none was remembered, none chosen
  }
  // Without a trade server the login asks for one and opens the group.
  Set("交易主机名称", "");
  TUserLogin_Form form(engine);
  Fill(form);
  form.btnLoginClick();
  EXPECT_EQ(boxes.last().text, "请选择交易服务器和行情服务器\r否则不能正常登录");
  // This form got no "/lexp", so it is the refused login that opened the group.
  EXPECT_TRUE(form.ServerGroupOpen());
}

TEST_F(LoginForm, CertificateModeReadsTheKeyAndChangesItsPin) {
  Set("UsesCA", "1");
  TUserLogin_Form form(engine);
  EXPECT_EQ(form.lbPsw->text(), "私钥密码:");
  form.edPsw->setText("1234");
  // Leaving the key password box reads the certificate, whose id becomes the account. The error is
  // set only afterwards, so this read succeeds and the one at login fails.
  form.edPswExit();
  EXPECT_EQ(form.edUser->text(), "CERTID");
  engine.certError = "PIN码错误";
  form.btnLoginClick();
  EXPECT_EQ(form.StatusText(), "读取用户证书出错，PIN码错误");
  EXPECT_TRUE(engine.connects.empty());
  EXPECT_TRUE(form.btnLogin->isEnabled());

  form.btnModifyPsw->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand.
  form.btnModifyPswClick();
  EXPECT_EQ(form.btnLogin->text(), "修改");
  form.ebInitPsw->setText("567890");
  form.ebInitPsw2->setText("567890");
  form.btnLoginClick();
  // Recorded as old>new: "1234" is still in the password box. In this mode the login button
  // changes the PIN and connects nothing.
  EXPECT_EQ(engine.pinChanges, std::vector<std::string>{"1234>567890"});
  EXPECT_EQ(boxes.last().text, "EKey私钥密码修改成功");
  EXPECT_TRUE(engine.connects.empty());
}

}  // namespace
}  // namespace corvord
