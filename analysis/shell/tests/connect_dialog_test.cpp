/*
 * Drives the connect dialog TClientRight through its controls and window messages and checks what
 * it saves, which servers it tries and how it ends. A login needs handled messages to finish, so
 * the tests pump them until the dialog hides or a message box is recorded. The fixture's host
 * lists each login attempt in host.calls, the recorder keeps the boxes, and the rest is read back
 * from the ini files. Ports come from a simulated server or from closed ports, which decides
 * whether an attempt can succeed. One test steps the progress bar's arithmetic alone, and the last
 * group puts an account library's check in front of the login.
 */
#include "analysis/shell/connect_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/shell/tests/account_fixture.h"
#include "analysis/shell/tests/connect_fixture.h"
#include "analysis/shell/tests/form_test.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using plat::testing::MessageBoxRecorder;
using plat::testing::PumpUntil;
using plat::testing::Scoped;
using testing::Click;

// Compared character by character with the box's text, so the two spaces at its end count.
constexpr char kAllFailed[] = "无法连接服务器，请检查网络。如需使用交易系统，请点击“脱机浏览”。  ";

class ConnectDialogTest : public testing::ConnectFixture {
 protected:
  // A server entry with this port reaches the simulated server; tests that need an unreachable one
  // take testing::ClosedPort() instead.
  int DispatcherPort() const { return server->Dispatcher().Port(); }
  std::string Status(const TClientRight& d) const { return d.StatusLabel->text().toStdString(); }
  // Shows the dialog, clicks 联机 and handles messages until the dialog has ended.
  bool ConnectAndWait(TClientRight& d, std::uint32_t ms = 8000) {
    // Shown without a modal loop, so the pumping below is what lets the login go on. After a
    // refusal the dialog stays visible and this returns false at the timeout; how the dialog ended
    // is read from d.result().
    d.show();
    Click(d.ConnectButton);
    return PumpUntil([&] { return !d.isVisible(); }, ms);
  }
  // Reduces the logins to port and useSaved in the order they were tried, so a whole round of
  // servers is compared in one expectation. The flag tells an attempt at the remembered data
  // server from an ordinary one to the same port.
  std::vector<std::pair<int, bool>> Attempts() const {
    std::vector<std::pair<int, bool>> out;
    for (const auto& c : host.calls) out.emplace_back(c.port, c.useSaved);
    return out;
  }
  // Boxes add up over the whole test: count() is a running total and last() is the newest, so a
  // test that expects several must compare with the count before.
  MessageBoxRecorder boxes;
};

// The files are filled before the dialog is made, because its constructor reads them. The digit at
// the end of a key is the entry's index: GC1 and GCPort1 give a green channel to the second server
// only, which is why the box is hidden while entry 0 is selected.
TEST_F(ConnectDialogTest, LoadsTheListTheAccountAndTheProxyChoice) {
  AddServer(0, "电信主站", 7001);
  AddServer(1, "绿色", 7002);
  Right("GC1", "127.0.0.1");
  Right("GCPort1", "443");
  Right("lastindex", "7");   // beyond the list: the first entry
  const std::string user = UserFile(Context().Settings(), "SERVER.INI");
  plat::IniWriteInt(user, "ProxyServer", "GreenWay", 1);
  // The value gives the kind of proxy too: 2 comes back as SOCKS 4. CertUser below asks for
  // credentials, and the dialog must drop that for this kind.
  plat::IniWriteInt(user, "ProxyServer", "UseProxy", 2);
  plat::IniWriteInt(user, "ProxyServer", "CertUser", 1);
  plat::IniWriteInt(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "DownEach", 0);

  TClientRight d(nullptr, host, Context(), false);
  ASSERT_EQ(d.ServerListBox->Count(), 2);
  EXPECT_EQ(d.ServerListBox->ItemIndex(), 0);
  EXPECT_EQ(d.UserNameEdit->Text(), "demo");
  EXPECT_EQ(d.PasswordEdit->Text(), "secret1");
  EXPECT_TRUE(d.SavePassBox->Checked());
  EXPECT_FALSE(d.DownEachBox->Checked());
  EXPECT_TRUE(d.GreenWayBox->isHidden());
  d.ServerListBox->List()->setCurrentRow(1);   // a click: the entry has a green channel
  EXPECT_FALSE(d.GreenWayBox->isHidden());
  EXPECT_TRUE(d.GreenWayBox->Checked());
  EXPECT_TRUE(d.ConfigOpen());
  EXPECT_TRUE(d.UseProxyBox->Checked());
  EXPECT_TRUE(d.Socks4Button->Checked());
  EXPECT_FALSE(d.ProxyAuthBox->Checked());   // SOCKS 4 has no credentials
  EXPECT_FALSE(d.ProxyUserEdit->Enabled());
  d.DownEachBox->SetChecked(true);
  // Ticking the box writes at once, with no connect or close. The default here is 0, the value
  // stored above, so 1 can only come from that write.
  EXPECT_EQ(plat::IniGetInt(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "DownEach", 0), 1);
}

// Walks the proxy controls in an order that matters: credentials are ticked under HTTP first, so
// that the change to SOCKS 4 has a tick to clear.
TEST_F(ConnectDialogTest, ProxyControlsFollowTheirRules) {
  TClientRight d(nullptr, host, Context(), false);
  EXPECT_FALSE(d.ProxyGroup->isEnabled());
  d.UseProxyBox->SetChecked(true);
  EXPECT_TRUE(d.ProxyGroup->isEnabled());
  EXPECT_TRUE(d.HttpButton->Checked());   // no kind chosen yet: HTTP
  d.ProxyAuthBox->SetChecked(true);
  EXPECT_TRUE(d.ProxyUserEdit->Enabled());
  d.Socks4Button->SetChecked(true);
  EXPECT_FALSE(d.ProxyAuthBox->Checked());
  EXPECT_FALSE(d.ProxyAuthBox->Enabled());
  EXPECT_FALSE(d.ProxyPasswordEdit->Enabled());
  // SOCKS 5 allows credentials again but does not bring back the tick that SOCKS 4 cleared, so the
  // box is enabled while the user edit stays disabled.
  d.Socks5Button->SetChecked(true);
  EXPECT_TRUE(d.ProxyAuthBox->Enabled());
  EXPECT_FALSE(d.ProxyUserEdit->Enabled());
  d.UseProxyBox->SetChecked(false);
  EXPECT_FALSE(d.ProxyGroup->isEnabled());
}

TEST_F(ConnectDialogTest, EnterInTheAccountEditsMovesOnAndTheirFocusShowsTheHint) {
  TClientRight d(nullptr, host, Context(), false);
  d.show();
  d.activateWindow();
  d.UserNameEdit->SetFocus();
  // Focus changes arrive as messages, so each move is waited for before the status is read.
  ASSERT_TRUE(PumpUntil([&] { return d.UserNameEdit->Focused(); }, 2000));
  EXPECT_EQ(Status(d), "请输入行情用户名及密码（不是交易客户号和交易密码）");
  d.UserNameEdit->Perform(plat::WM_KEYDOWN, plat::VK_RETURN, 0);
  ASSERT_TRUE(PumpUntil([&] { return d.PasswordEdit->Focused(); }, 2000));
  d.ServerListBox->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return !d.PasswordEdit->Focused(); }, 2000));
  EXPECT_EQ(Status(d), "");
  // Enter in the name edit only moved the focus; it must not start a login.
  EXPECT_TRUE(host.calls.empty());
}

// Starts with 31 entries, one below the limit, so a single addition reaches 32 and disables the
// add button, and a deletion enables it again.
TEST_F(ConnectDialogTest, ThirtyTwoServersAllowNoMoreAndEditingKeepsTheLoginValues) {
  for (int i = 0; i < 31; ++i) AddServer(i, "s" + std::to_string(i), 7000 + i);
  Right("login0", "10.0.0.9");
  Right("loginport0", "8000");
  TClientRight d(nullptr, host, Context(), false);
  ASSERT_TRUE(d.AddButton->Enabled());
  // Adding and modifying open a modal form, which would block the test, so the responder must be
  // in place before either click. It serves both and tells them apart by the window title.
  Scoped<plat::ModalFormResponder> fill(plat::SetModalFormResponder, [](QDialog& f) {
    auto& form = dynamic_cast<TForm_AddSrv&>(f);
    if (form.windowTitle() == QString::fromUtf8("修改服务器")) {
      EXPECT_EQ(form.NameEdit->Text(), "新站");
      form.NameEdit->SetText("改名");
    } else {
      form.NameEdit->SetText("新站");
      form.AddressEdit->SetText("10.1.1.1");
      form.PortEdit->SetText("7100");
      form.UnicomButton->SetChecked(true);
    }
    Click(form.OkButton);
    return plat::mrOk;
  });
  d.AddClick();
  ASSERT_EQ(d.Servers().Count(), 32);
  // The new entry goes in at the front and is selected; the former first, s0, moves to index 1.
  EXPECT_EQ(d.ServerListBox->ItemIndex(), 0);
  const ServerEntry& added = d.Servers().At(0);
  EXPECT_EQ(added.name, "新站");
  EXPECT_EQ(added.port, 7100);
  EXPECT_EQ(added.network, kNetworkUnicom);
  EXPECT_EQ(added.loginServer, "10.0.0.9");   // kept from the entry that was selected
  EXPECT_EQ(d.Servers().At(1).name, "s0");
  EXPECT_FALSE(d.AddButton->Enabled());

  d.ModifyClick();
  EXPECT_EQ(d.Servers().At(0).name, "改名");
  EXPECT_EQ(d.Servers().At(0).loginServer, "10.0.0.9");

  // The answer has to be set before the click, since the question is asked inside it. No leaves
  // all 32 entries; Yes removes the selected first one, and s0 is selected in its place.
  boxes.Answer(plat::IDNO);
  d.DeleteClick();
  EXPECT_EQ(d.Servers().Count(), 32);
  boxes.Answer(plat::IDYES);
  d.DeleteClick();
  EXPECT_EQ(boxes.last().text, "删除选中的服务器？  ");
  EXPECT_EQ(d.Servers().Count(), 31);
  EXPECT_EQ(d.ServerListBox->Item(d.ServerListBox->ItemIndex()), "s0");
  EXPECT_TRUE(d.AddButton->Enabled());
}

TEST_F(ConnectDialogTest, ConnectWritesTheChoiceLogsInAndEndsWithOk) {
  AddServer(0, "other", 7009);
  AddServer(1, "sim", DispatcherPort());
  Right("lastindex", "1");
  // Clears the account the fixture stored, so the name found in the file at the end can only have
  // come from this dialog.
  SetQuoteAccount("", "");
  int result = -1;
  {
    Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
      auto& d = dynamic_cast<TClientRight&>(f);
      d.UserNameEdit->SetText("demo");
      d.PasswordEdit->SetText("secret1");
      d.SavePassBox->SetChecked(false);
      Click(d.ConnectButton);
      PumpUntil([&] { return !d.isVisible(); }, 8000);
      // Deliberately not the expected result: the dialog has ended itself by now, and
      // RunConnectDialog must report that mrOk, not what the responder returns.
      return plat::mrCancel;
    });
    result = RunConnectDialog(nullptr, host, Context(), false);
  }
  EXPECT_EQ(result, plat::mrOk);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].port, DispatcherPort());
  EXPECT_FALSE(host.calls[0].useSaved);
  EXPECT_TRUE(host.calls[0].updateFiles);
  EXPECT_EQ(host.calls[0].result, 0);
  EXPECT_EQ(host.realtimeStarts, 1);
  EXPECT_FALSE(host.realtimeReconnecting);
  // The default of -1 makes a missing key fail, so the chosen index must really be stored.
  EXPECT_EQ(plat::IniGetInt(ProgramIni(), "RIGHT", "lastindex", -1), 1);
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "SERVER.INI"), "Server", "UserName", ""), "demo");
  // Not to be saved: the login had it, the file does not.
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "SERVER.INI"), "Server", "Password", "?"), "");
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "secret1");
}

// A refused login is told and leaves the dialog as it was, for the user to type again and connect.
TEST_F(ConnectDialogTest, ARefusedLoginLetsTheUserTryAgain) {
  AddServer(0, "sim", DispatcherPort());
  TClientRight d(nullptr, host, Context(), false);
  d.show();
  d.PasswordEdit->SetText("wrong");
  Click(d.ConnectButton);
  ASSERT_TRUE(PumpUntil([&] { return boxes.count() > 0; }));
  EXPECT_EQ(boxes.last().text, "用户名或密码错误。");
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].result, kLoginRefused);
  // Gives messages still on their way time to arrive, so a dialog that closed itself shortly after
  // the box would be caught by the next line.
  plat::testing::PumpFor(100);
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(d.ConnectButton->Enabled());
  EXPECT_TRUE(d.OfflineButton->Enabled());
  EXPECT_EQ(d.UserNameEdit->Text(), "demo");

  // The same dialog is used again: a refusal must leave nothing behind that stops a second
  // attempt.
  d.PasswordEdit->SetText("secret1");
  ASSERT_TRUE(ConnectAndWait(d));
  EXPECT_EQ(d.result(), plat::mrOk);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[1].result, kLoginOk);
}

// A login that fails leaves the saved account as it was, so the next start fills in the one that
// works; only a login the server accepted makes the typed account the saved one.
TEST_F(ConnectDialogTest, OnlyAnAcceptedLoginReplacesTheSavedAccount) {
  AddServer(0, "sim", DispatcherPort());
  // A second account the simulated server accepts, so that the later login as trader2 succeeds and
  // only the wrong password makes the first one fail.
  sim::Account other;
  other.user = "trader2";
  other.password = "pass22";
  server->Model().AddAccount(other);
  const std::string userIni = UserFile(Context().Settings(), "SERVER.INI");
  {
    // Kept in its own block so that this dialog is gone before the next is made; the second one
    // must fill its edits from what is stored, not from what was typed here.
    TClientRight d(nullptr, host, Context(), false);
    d.show();
    d.UserNameEdit->SetText("trader2");
    d.PasswordEdit->SetText("wrong");
    d.SavePassBox->SetChecked(false);
    Click(d.ConnectButton);
    ASSERT_TRUE(PumpUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.last().text, "用户名或密码错误。");
  }
  EXPECT_EQ(plat::IniGetString(userIni, "Server", "UserName", ""), "demo");
  // The cleared save box is held back as well: after the refused login the file still says that
  // the password is saved.
  EXPECT_EQ(plat::IniGetInt(userIni, "Server", "SavePass", -1), 1);
  EXPECT_EQ(Context().UnsavedAccount().ReadPassword(Context().Settings()), "secret1");

  TClientRight d(nullptr, host, Context(), false);
  EXPECT_EQ(d.UserNameEdit->Text(), "demo");
  EXPECT_EQ(d.PasswordEdit->Text(), "secret1");
  d.UserNameEdit->SetText("trader2");
  d.PasswordEdit->SetText("pass22");
  ASSERT_TRUE(ConnectAndWait(d));
  EXPECT_EQ(d.result(), plat::mrOk);
  EXPECT_EQ(plat::IniGetString(userIni, "Server", "UserName", ""), "trader2");
  EXPECT_NE(plat::IniGetString(userIni, "Server", "Password", ""), "pass22") << "stored protected";
  // The file holds a protected form, so the password is read back through ReadStoredPassword to
  // show that nothing was lost on the way.
  EXPECT_EQ(ReadStoredPassword(userIni, "Server", "Password"), "pass22");
}

// An account the login cannot carry whole is refused before any connection, never cut to fit.
TEST_F(ConnectDialogTest, AnEmptyOrOverlongAccountIsRefusedBeforeAnyLogin) {
  AddServer(0, "sim", DispatcherPort());
  const std::string tooLongName = "用户名过长，最多15个字节（一个汉字占两个字节）。  ";
  struct Case {
    std::string user, password, text;
  };
  // The limits are 15 bytes for the name and 11 for the password, with a Chinese character counted
  // as two. Eight of them make 16 and are refused, though eight characters would fit and UTF-8
  // would need 24 bytes. The password of the fourth case has 12 letters and digits, one too many.
  const Case cases[] = {
      {std::string(10240, 'd'), "secret1", tooLongName},
      {"demo" + std::string(12, 'x'), "secret1", tooLongName},   // 16 bytes
      {"行情用户名八个字", "secret1", tooLongName},                // 8 characters, 16 bytes
      {"demo", "secret1secre", "密码过长，最多11个字节（一个汉字占两个字节）。  "},
      {"", "secret1", "请输入用户名。  "},
      {"demo", "", "请输入密码。  "},
  };
  const std::string userIni = UserFile(Context().Settings(), "SERVER.INI");
  const std::string stored = plat::IniGetString(userIni, "Server", "Password", "");
  TClientRight d(nullptr, host, Context(), false);
  d.show();
  for (const Case& c : cases) {
    const std::size_t before = boxes.count();
    d.UserNameEdit->SetText(c.user);
    d.PasswordEdit->SetText(c.password);
    Click(d.ConnectButton);
    // No messages are pumped: the check runs inside the click. The failure text is cut to 20 bytes
    // because the first name is 10240 long.
    ASSERT_EQ(boxes.count(), before + 1) << c.user.substr(0, 20);
    EXPECT_EQ(boxes.last().text, c.text);
    EXPECT_EQ(boxes.last().caption, "提示");
    EXPECT_TRUE(d.ConnectButton->Enabled());
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(plat::IniGetString(userIni, "Server", "UserName", ""), "demo");
  EXPECT_EQ(plat::IniGetString(userIni, "Server", "Password", ""), stored);

  // 15 bytes of name and 11 of password fit: they go to the server, which refuses them.
  d.UserNameEdit->SetText("行情用户名七个x");
  d.PasswordEdit->SetText("secret1secr");
  Click(d.ConnectButton);
  // Waits for the button as well as the call, because it comes back when the attempt is over and
  // the result can be read.
  ASSERT_TRUE(PumpUntil([&] { return !host.calls.empty() && d.ConnectButton->Enabled(); }));
  EXPECT_EQ(host.calls[0].result, kLoginRefused);
}

TEST_F(ConnectDialogTest, NoServerNoConnect) {
  TClientRight d(nullptr, host, Context(), false);
  d.ConnectClick();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "请先添加并选择服务器。  ");
  EXPECT_EQ(boxes.last().caption, "提示");
  EXPECT_TRUE(host.calls.empty());
}

// The round starts at the selected entry and wraps: from index 1 it tries b, c, a. Each server is
// tried once, then the remembered data server is asked with the entry tried last, a. The selection
// is still index 1 at the end, so the user's choice is not lost.
TEST_F(ConnectDialogTest, EveryServerUnreachableCyclesOnceThenAsksTheRememberedDataServer) {
  const int a = testing::ClosedPort(), b = testing::ClosedPort(), c = testing::ClosedPort();
  AddServer(0, "a", a);
  AddServer(1, "b", b);
  AddServer(2, "c", c);
  Right("lastindex", "1");
  TClientRight d(nullptr, host, Context(), false);
  d.show();
  Click(d.ConnectButton);
  ASSERT_TRUE(PumpUntil([&] { return boxes.count() > 0; }));
  // No saved account to go straight to the data server with: all failed.
  EXPECT_EQ(Attempts(), (std::vector<std::pair<int, bool>>{{b, false}, {c, false}, {a, false}, {a, true}}));
  EXPECT_EQ(boxes.last().text, kAllFailed);
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_EQ(d.ServerListBox->ItemIndex(), 1);
  EXPECT_TRUE(d.ConnectButton->Enabled());
  EXPECT_TRUE(d.OfflineButton->Enabled());
  EXPECT_TRUE(d.isVisible());
}

// The same round as above, but with an account record left by an earlier login, so the last
// attempt succeeds. Starting at index 0 it tries a, b and then b again with the saved data, and no
// box appears.
TEST_F(ConnectDialogTest, TheRememberedDataServerLogsInWhenNoServerCanBeReached) {
  {
    TNormalClnt first{Context()};   // an earlier login left the account record of the data server
    ASSERT_EQ(first.Login(0, false), kLoginOk) << first.NoticeText;
  }
  const int a = testing::ClosedPort(), b = testing::ClosedPort();
  AddServer(0, "a", a);
  AddServer(1, "b", b);
  TClientRight d(nullptr, host, Context(), false);
  ASSERT_TRUE(ConnectAndWait(d));
  EXPECT_EQ(d.result(), plat::mrOk);
  EXPECT_EQ(Attempts(), (std::vector<std::pair<int, bool>>{{a, false}, {b, false}, {b, true}}));
  EXPECT_EQ(host.calls.back().result, 0);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ConnectDialogTest, AnUnreachableDataServerSwitchesTheNetworkTypeOnce) {
  // The dispatcher still answers while the data server's port is closed. That is a different
  // failure from an unreachable dispatcher: the dialog tries the same entry on the other network
  // type instead of the next server.
  plat::IniWriteInt(ProgramIni(), "Server", "Port1", testing::ClosedPort());
  AddServer(0, "网通", DispatcherPort(), kNetworkUnicom);
  const int infoPort = server->Info().Port();
  // The other line reaches the data server.
  host.beforeLogin = [&](int call) {
    // Calls are counted from 0, so the port is opened just before the second attempt; the first
    // must still meet the closed one and give kLoginNoServer.
    if (call == 1) plat::IniWriteInt(ProgramIni(), "Server", "Port1", infoPort);
  };
  TClientRight d(nullptr, host, Context(), false);
  ASSERT_TRUE(ConnectAndWait(d));
  EXPECT_EQ(d.result(), plat::mrOk);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].network, kNetworkUnicom);
  EXPECT_EQ(host.calls[0].result, kLoginNoServer);
  EXPECT_EQ(host.calls[1].network, kNetworkTelecom);
  EXPECT_FALSE(host.calls[1].useSaved);
}

// Here the port stays closed, so the switch of line does not help. The order is telecom, unicom,
// then the remembered data server, and the box comes only after all three; the line is switched
// once and not back again.
TEST_F(ConnectDialogTest, ADataServerUnreachableOnBothLinesEndsAtTheRememberedOne) {
  plat::IniWriteInt(ProgramIni(), "Server", "Port1", testing::ClosedPort());
  AddServer(0, "电信", DispatcherPort(), kNetworkTelecom);
  TClientRight d(nullptr, host, Context(), false);
  d.show();
  Click(d.ConnectButton);
  ASSERT_TRUE(PumpUntil([&] { return boxes.count() > 0; }));
  ASSERT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.calls[0].network, kNetworkTelecom);
  EXPECT_EQ(host.calls[1].network, kNetworkUnicom);
  EXPECT_TRUE(host.calls[2].useSaved);
  EXPECT_EQ(boxes.last().text, kAllFailed);
}

TEST_F(ConnectDialogTest, AReconnectionOffersNoOfflineBrowsingAndEndsWithTheWorkersClose) {
  AddServer(0, "sim", DispatcherPort());
  int result = -1;
  {
    Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
      auto& d = dynamic_cast<TClientRight&>(f);
      EXPECT_FALSE(d.OfflineButton->Enabled());
      EXPECT_EQ(d.ExitButton->Caption(), "取      消");
      plat::SendMessage(d.Handle(), LOGIN_PROGRESS_ERROR, 0, 0);   // buttons back on: still no offline
      EXPECT_TRUE(d.ConnectButton->Enabled());
      EXPECT_FALSE(d.OfflineButton->Enabled());
      Click(d.ConnectButton);
      PumpUntil([&] { return !d.isVisible(); }, 8000);
      // The opposite of what is expected, to show that the dialog's own ending counts. A
      // reconnection that succeeds ends with mrCancel, so callers cannot read that value as a
      // failed login; the started realtime connection is the sign of success.
      return plat::mrOk;
    });
    result = RunConnectDialog(nullptr, host, Context(), true);
  }
  EXPECT_EQ(result, plat::mrCancel);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_TRUE(host.calls[0].reconnecting);
  EXPECT_EQ(host.realtimeStarts, 1);
  EXPECT_TRUE(host.realtimeReconnecting);
}

TEST_F(ConnectDialogTest, TheProgressFollowsTheClientsMessages) {
  // The market message carries only the number 4, and the status line shows a name for it, so the
  // markets must be loaded first.
  LoadStoreFromModel();
  TClientRight d(nullptr, host, Context(), false);
  d.show();
  const plat::HWND h = d.Handle();
  // SendMessage returns after the dialog has handled the message, so the status can be checked
  // without pumping. Only the bar's movement depends on the timer.
  plat::SendMessage(h, LOGIN_PROGRESS_SEARCHING, 0, 0);
  EXPECT_EQ(Status(d), "提示: 搜索服务器");
  EXPECT_FALSE(d.ProgressPanel->isHidden());
  const int width = d.Progress().width;
  // The bar is as wide as its panel and starts wholly to the left of it. Its right edge, barLeft
  // plus width, is what the user sees advance.
  EXPECT_EQ(d.Progress().barLeft, -width);
  EXPECT_EQ(d.Progress().target, width * 3 / 4);
  ASSERT_TRUE(PumpUntil([&] { return d.Progress().barLeft > -width + 2; }, 2000));   // the timer moves it
  plat::SendMessage(h, LOGIN_PROGRESS_MARKET, 4, 0);
  EXPECT_EQ(Status(d), "提示: 同步 上海期货 信息");
  EXPECT_EQ(d.Progress().position, 0);
  plat::SendMessage(h, LOGIN_PROGRESS_VERSION, 1, 1);
  EXPECT_EQ(d.Progress().barLeft, -width);
  plat::SendMessage(h, LOGIN_PROGRESS_CONNECTED, 0, 0);
  EXPECT_EQ(Status(d), "提示: 更新市场设置");
  plat::SendMessage(h, LOGIN_PROGRESS_ERROR, 0, 0);
  EXPECT_EQ(Status(d), "提示: 出错");
  EXPECT_TRUE(d.ProgressPanel->isHidden());
  // Ends the dialog with mrOk even though an error was shown just before; the last message
  // decides.
  plat::SendMessage(h, LOGIN_PROGRESS_DONE, 0, 0);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), plat::mrOk);
}

// Step takes the part done so far and the total. With a width of 400, Step(1, 4) sets the position
// to 100 and the target to 75, three quarters of the way there. Step(3, 4) starts the bar at the
// old position, 100 - 400 = -300, moves the position to 300 and sets the target to 100 + 200 * 3 /
// 4 = 250.
TEST(ConnectProgress, StepsRunOnToThreeQuartersOfTheAdvance) {
  ConnectProgress p;
  p.width = 400;
  p.Start();
  p.Step(1, 4);
  EXPECT_EQ(p.barLeft, -400);
  EXPECT_EQ(p.position, 100);
  EXPECT_EQ(p.target, 75);
  // Far more ticks than needed: the bar must stop at the target and not run past it while the next
  // step is awaited.
  for (int i = 0; i < 1000; ++i) p.Tick();
  EXPECT_EQ(p.barLeft + p.width, 75);
  p.Step(3, 4);
  EXPECT_EQ(p.barLeft, -300);
  EXPECT_EQ(p.position, 300);
  EXPECT_EQ(p.target, 250);
  p.Step(1, 0);   // nothing to step by
  EXPECT_EQ(p.position, 300);
}

// Repeats the connect with an account library installed. The library asks the verifier, a line
// server whose replies each test sets, and only then does the dialog log in to the simulated
// server with the service account.
class AccountLibraryDialogTest : public ConnectDialogTest {
 protected:
  void SetUp() override {
    ConnectDialogTest::SetUp();
    SetAccountRelayTimeoutForTests(3000);
    // While the library verifies users the login goes with the installation's service account.
    plat::IniWriteString(ProgramIni(), "ServiceAccount", "UserName", "demo");
    // Written through the protecting function because the login reads it back the same way; a
    // failure here would make later logins fail for an unrelated reason.
    ASSERT_TRUE(WriteStoredPassword(ProgramIni(), "ServiceAccount", "Password", "secret1"));
    AddServer(0, "sim", DispatcherPort());
    Right("login0", "127.0.0.1");
    Right("loginport0", std::to_string(verifier.Port()));
  }
  void TearDown() override {
    // The timeout is kept outside the fixture, so it has to be reset or it would carry over into
    // later tests.
    SetAccountRelayTimeoutForTests(0);
    ConnectDialogTest::TearDown();
  }
  testing::LineServer verifier;
};

TEST_F(AccountLibraryDialogTest, TheLibraryVerifiesTheUserBeforeAnyLogin) {
  // Installed before the dialog is made, since the caption and the empty password edit are checked
  // straight after construction.
  testing::InstallAccountLibrary(ZEN_VXACCOUNT_FAKE);
  const std::string stored = plat::IniGetString(UserFile(Context().Settings(), "SERVER.INI"), "Server", "Password", "?");
  TClientRight d(nullptr, host, Context(), false);
  EXPECT_EQ(d.SavePassBox->Caption(), "保存用户名");
  EXPECT_EQ(d.UserNameEdit->Text(), "demo");
  EXPECT_TRUE(d.PasswordEdit->Text().empty());   // never prefilled
  d.PasswordEdit->SetText("typed99");

  // A reply is R, a code and a text in GBK, separated by bars. -1 refuses and the text is shown
  // under the failure caption; 1 below accepts, and its text is only a notice before the login
  // goes on.
  verifier.Answer("R|-1|" + plat::Utf8ToGbk("帐号已停用") + "\n");
  d.show();
  Click(d.ConnectButton);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "帐号已停用");
  EXPECT_EQ(boxes.last().caption, "登录失败");
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(d.ConnectButton->Enabled());
  EXPECT_EQ(testing::LastLibraryCall(), "verify demo 127.0.0.1 " + std::to_string(verifier.Port()) + " 8");
  EXPECT_EQ(verifier.Lines(), std::vector<std::string>{"VERIFY|demo|typed99\r\n"});
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "SERVER.INI"), "Server", "Password", "?"), stored) << "a refusal saves nothing";

  verifier.Answer("R|1|" + plat::Utf8ToGbk("帐号将于明日到期") + "\n");
  Click(d.ConnectButton);
  EXPECT_EQ(boxes.last().text, "帐号将于明日到期");
  EXPECT_EQ(boxes.last().caption, "提示");
  ASSERT_TRUE(PumpUntil([&] { return !d.isVisible(); }, 8000));
  // The user typed typed99, but the simulated server knows demo by secret1, so this success shows
  // that the login went with the service account.
  EXPECT_EQ(d.result(), plat::mrOk);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "SERVER.INI"), "Server", "Password", "?"), "") << "never stored with the library";
}

TEST_F(AccountLibraryDialogTest, ThroughAProxyTheDialogRelaysTheLibrarysRequestItself) {
  testing::InstallAccountLibrary(ZEN_VXACCOUNT_FAKE);
  TClientRight d(nullptr, host, Context(), false);
  d.UseProxyBox->SetChecked(true);
  d.Socks5Button->SetChecked(true);
  d.ProxyAddressEdit->SetText("127.0.0.1");
  d.ProxyPortEdit->SetText(std::to_string(server->Proxies().Socks5Port()));
  d.PasswordEdit->SetText("typed99");
  d.show();

  verifier.Answer("R|-1|" + plat::Utf8ToGbk("密码错误") + "\n");
  Click(d.ConnectButton);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "密码错误");
  EXPECT_EQ(boxes.last().caption, "登录失败");
  EXPECT_TRUE(host.calls.empty());
  // The library spoke to the local listener; the line went on through the proxy.
  const std::string call = testing::LastLibraryCall();
  EXPECT_EQ(call.rfind("verify demo 127.0.0.1 ", 0), 0u) << call;
  // The prefix checked above is 22 characters long, so the port starts there and stoi stops at the
  // space after it. A number from the listener's range shows that the library was not given the
  // verifier's own port.
  EXPECT_GE(std::stoi(call.substr(22)), kListenerFirstPort);
  EXPECT_EQ(verifier.Lines(), std::vector<std::string>{"VERIFY|demo|typed99\r\n"});
  EXPECT_TRUE(server->Log().WaitFor("socks5#1 carrying to 127.0.0.1:" + std::to_string(verifier.Port()), 2000));

  verifier.Answer("R|x|" + plat::Utf8ToGbk("看似成功") + "\n");   // no number: never a success
  Click(d.ConnectButton);
  // An unreadable code gets the error caption, not the one for a refusal, and no login follows.
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_TRUE(host.calls.empty());

  verifier.Answer("R|2|" + plat::Utf8ToGbk("欢迎") + "\n");
  Click(d.ConnectButton);
  EXPECT_EQ(boxes.last().text, "欢迎");
  EXPECT_EQ(boxes.last().caption, "提示");
  ASSERT_TRUE(PumpUntil([&] { return !d.isVisible(); }, 8000));
  EXPECT_EQ(d.result(), plat::mrOk);
}

// The library file is there but lacks the function the dialog calls. The connect must stop with a
// box naming the file and not fall back to a login without verification.
TEST_F(AccountLibraryDialogTest, ALibraryWithoutItsFunctionIsReported) {
  testing::InstallAccountLibrary(ZEN_VXACCOUNT_BROKEN);
  TClientRight d(nullptr, host, Context(), false);
  d.ConnectClick();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "文件 VXAccountDll.dll 不正确。  ");
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace zenterm
