/*
 * Runs the password change command from the dialog to its outcome. A responder fills in and
 * confirms the modal form, and ChangeQuotePassword then takes one of several routes: a worker that
 * talks to the simulated server, a change queued on the information client, or an account library
 * that asks a login server directly or through a relay. The links, the ini files and the loaded
 * library decide the route. Results are read from the recorded message boxes, the server's stored
 * password, the queue and the request lines received by the verifier.
 */
#include "analysis/shell/password_change.h"

#include <gtest/gtest.h>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/account_relay.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/shell/tests/account_fixture.h"
#include "analysis/shell/tests/form_test.h"
#include "platform/dynlib.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using plat::testing::MessageBoxRecorder;
using plat::testing::PumpUntil;
using plat::testing::Scoped;

// The two trailing spaces belong to the text, since the boxes are compared exactly.
constexpr char kChanged[] = "修改密码成功，下次登录请使用新密码。  ";
constexpr unsigned kInfo = plat::MB_TOPMOST | plat::MB_ICONINFORMATION;
constexpr unsigned kError = plat::MB_TOPMOST | plat::MB_ICONERROR;

class PasswordChangeTest : public testing::QuoteLinkFixture {
 protected:
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    StartServer();
    SetQuoteAccount("demo", "secret1");
    // No login is run here, so the logged-in user is filled in by hand. The dialog is expected to
    // show this name.
    plat::Utf8ToField(Context().Account().user.userName, sizeof Context().Account().user.userName, "demo");
    plat::Utf8ToField(Context().Account().user.password, sizeof Context().Account().user.password, "secret1");
    // The default is the queue route: linked, with an information client but no dispatcher. Tests
    // switch single flags to reach the others.
    links.linked = links.infoClient = true;
    // Copies the password into a string of its own, because a string_view need not outlive the
    // call.
    links.queueChange = [this](std::string_view p) { queued.emplace_back(p); };
  }

  // Runs the menu command; the dialog is filled and confirmed as a user would.
  void Change(const std::string& current, const std::string& fresh) {
    Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
      auto& form = dynamic_cast<TChangeDiag&>(f);
      EXPECT_EQ(form.UserNameEdit->Text(), "demo");
      // The modal mark must be up while the dialog is open and down again once the command
      // returns.
      EXPECT_EQ(input.modal, 1);
      form.CurrentEdit->SetText(current);
      form.NewEdit->SetText(fresh);
      form.ConfirmEdit->SetText(fresh);
      testing::Click(form.OkButton);
      // Changes go through although this returns mrCancel, so the confirmation comes from the
      // click on OkButton and not from this value.
      return plat::mrCancel;
    });
    ChangeQuotePassword(nullptr, Context(), input, links);
    EXPECT_EQ(input.modal, 0);
  }
  // Reads the server's own copy, so a success box alone cannot make a test pass.
  std::string AccountPassword() {
    return server->Model().Read([](const sim::ModelData& d) { return d.accounts.at(0).password; });
  }

  QuotePasswordLinks links;
  InputState input;
  std::vector<std::string> queued;
  MessageBoxRecorder boxes;
};

TEST_F(PasswordChangeTest, OnlyALoggedInAccountCanChangeItsPassword) {
  links.linked = false;
  // Fails the test if a dialog opens at all; the refusal has to come before the user types
  // anything.
  Scoped<plat::ModalFormResponder> none(plat::SetModalFormResponder, [](QDialog&) -> int {
    ADD_FAILURE() << "no dialog expected";
    return plat::mrCancel;
  });
  ChangeQuotePassword(nullptr, Context(), input, links);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "登录成功后才能修改密码。  ");
  EXPECT_EQ(boxes.last().caption, "提示");
  EXPECT_EQ(boxes.last().flags, kInfo);
}

TEST_F(PasswordChangeTest, WithADispatcherAWorkerChangesItAndTellsTheOutcome) {
  links.useDispatcher = true;
  Change("secret1", "newpass1");
  // The command returns before the worker has finished, so the box must be waited for. Once it is
  // there, the server's password can be checked without a race.
  ASSERT_TRUE(PumpUntil([&] { return boxes.count() > 0; }, 8000));
  EXPECT_EQ(boxes.last().text, kChanged);
  EXPECT_EQ(boxes.last().caption, "成功");
  EXPECT_EQ(boxes.last().flags, kInfo);
  EXPECT_TRUE(boxes.last().fromWorkerThread);
  EXPECT_EQ(AccountPassword(), "newpass1");
  EXPECT_TRUE(queued.empty());
}

TEST_F(PasswordChangeTest, TheWorkersFailuresAreShownWithTheirTexts) {
  links.useDispatcher = true;
  struct Case {
    std::function<void()> setup;
    std::string fresh;
    std::string text;
  } cases[] = {
      {[] {}, "新密码ab", ""},   // refused by the server: its own text
      {[&] { plat::IniWriteInt(ProgramFile(".\\server.ini"), "Server", "Port", testing::ClosedPort()); }, "newpass2",
       "无法连接服务器，修改密码失败。  "},
      {[&] { plat::IniWriteInt(ProgramFile(".\\server.ini"), "Server", "NOJH", 1); }, "newpass3",
       "内部错误，修改密码失败。  "},
  };
  for (const Case& c : cases) {
    c.setup();
    // Boxes of earlier cases stay recorded, so the wait looks for a growing count and not merely a
    // non-zero one.
    const std::size_t before = boxes.count();
    Change("secret1", c.fresh);
    ASSERT_TRUE(PumpUntil([&] { return boxes.count() > before; }, 8000)) << c.fresh;
    EXPECT_EQ(boxes.last().caption, "失败");
    EXPECT_EQ(boxes.last().flags, kError);
    if (c.text.empty()) {
      EXPECT_FALSE(boxes.last().text.empty());
      EXPECT_NE(boxes.last().text, kChanged);
    } else {
      EXPECT_EQ(boxes.last().text, c.text);
    }
  }
  EXPECT_EQ(AccountPassword(), "secret1");
}

TEST_F(PasswordChangeTest, WithoutADispatcherTheChangeIsQueuedOnTheClient) {
  Change("secret1", "newpass1");
  EXPECT_EQ(queued, std::vector<std::string>{"newpass1"});
  // On this route the command itself reports nothing; the change has only been handed over.
  EXPECT_EQ(boxes.count(), 0u);
  links.infoClient = false;   // no information client: nothing to do it with
  Change("secret1", "newpass2");
  EXPECT_EQ(queued.size(), 1u);
}

class LibraryPasswordTest : public PasswordChangeTest {
 protected:
  void SetUp() override {
    PasswordChangeTest::SetUp();
    // The timeout is a program-wide setting, so TearDown sets it back to 0 to keep it out of later
    // tests.
    SetAccountRelayTimeoutForTests(3000);
    const std::string ini = ProgramFile(".\\SERVER.INI");
    plat::IniWriteString(ini, "Server", "LoginServer", "127.0.0.1");
    plat::IniWriteInt(ini, "Server", "LoginPort", verifier.Port());
  }
  void TearDown() override {
    SetAccountRelayTimeoutForTests(0);
    PasswordChangeTest::TearDown();
  }
  // A failed ASSERT leaves only this helper and not the calling test, so later failures there may
  // simply follow from the library not loading.
  void Load(const char* built) {
    testing::InstallAccountLibrary(built);
    ASSERT_NE(plat::LoadLibrary("VXAccountDll.dll"), nullptr);
  }
  struct Case {
    std::string answer;
    std::string text;
    std::string caption;
  };
  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // The answer must be set before Change, which has the whole exchange behind it when it
      // returns. That is why the box count is checked at once, without pumping.
      verifier.Answer(c.answer);
      const std::size_t before = boxes.count();
      Change("typed1", "abcdef");
      ASSERT_EQ(boxes.count(), before + 1) << c.answer;
      EXPECT_EQ(boxes.last().text, c.text) << c.answer;
      EXPECT_EQ(boxes.last().caption, c.caption) << c.answer;
    }
    // The request carries the password typed into the dialog, typed1, and not the account's
    // secret1.
    EXPECT_EQ(verifier.Lines().back(), "MODIFY|demo|typed1|abcdef\r\n");
  }
  testing::LineServer verifier;
};

TEST_F(LibraryPasswordTest, TheLibraryChangesItDirectlyWithoutProxyOrGreenChannel) {
  Load(ZEN_VXACCOUNT_FAKE);
  // The number decides the box. Below zero is a failure with the server's text, zero is a success
  // with the fixed text whatever the server wrote, and above zero is a success with the server's
  // text. Texts arrive in GBK.
  RunCases({
      {"R|-1|" + plat::Utf8ToGbk("拒绝") + "\n", "拒绝", "修改密码失败"},
      {"R|0|whatever\n", kChanged, "提示"},
      {"R|3|" + plat::Utf8ToGbk("已修改") + "\n", "已修改", "修改密码成功"},
  });
  EXPECT_EQ(testing::LastLibraryCall(), "modify demo 127.0.0.1 " + std::to_string(verifier.Port()) + " 8");
  EXPECT_TRUE(queued.empty());
}

TEST_F(LibraryPasswordTest, ThroughAProxyTheProgramRelaysTheLibrarysRequest) {
  Load(ZEN_VXACCOUNT_FAKE);
  const std::string ini = UserFile(Context().Settings(), "SERVER.INI");
  plat::IniWriteInt(ini, "ProxyServer", "UseProxy", 1);
  plat::IniWriteString(ini, "ProxyServer", "Address", "127.0.0.1");
  plat::IniWriteInt(ini, "ProxyServer", "Port", server->Proxies().Socks5Port());
  // Besides the three outcomes, this covers untidy answers: spaces around the number and the text
  // are trimmed, so \" 3 \" counts as 3, while a missing number makes the answer invalid and no
  // answer at all is a network error.
  RunCases({
      {"R|-1|" + plat::Utf8ToGbk("密码错误") + "\n", "密码错误", "修改密码失败"},
      {"R|0|" + plat::Utf8ToGbk("随便") + "\n", kChanged, "提示"},
      {"R|2|" + plat::Utf8ToGbk("已修改") + "\n", "已修改", "修改密码成功"},
      {"R| 3 |  word  \n", "word", "修改密码成功"},
      {"R||empty\n", "服务器的应答不正确，无法修改密码。  ", "错误"},
      {"", "网络初始化失败(9)，无法修改密码。  ", "错误"},
  });
  const std::string call = testing::LastLibraryCall();
  EXPECT_EQ(call.rfind("modify demo 127.0.0.1 ", 0), 0u) << call;
  // The library is given a local address with a port other than the verifier's, so it talks to the
  // relay. The log line below proves that the relay went on through the SOCKS5 proxy.
  EXPECT_NE(call, "modify demo 127.0.0.1 " + std::to_string(verifier.Port()) + " 8");
  EXPECT_TRUE(server->Log().WaitFor("socks5#1 carrying to 127.0.0.1:" + std::to_string(verifier.Port()), 2000));
}

TEST_F(LibraryPasswordTest, ALibraryWithoutTheFunctionCannotChangeIt) {
  Load(ZEN_VXACCOUNT_BROKEN);
  // The library loads without trouble, so the missing function shows only when the command is
  // carried out.
  Change("typed1", "abcdef");
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "VXAccountDll.dll 不正确，无法修改密码。  ");
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_EQ(boxes.last().flags, kError);
}

}  // namespace
}  // namespace zenterm
