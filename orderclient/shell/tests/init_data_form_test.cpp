// The initialisation window against a fake engine: the chains of traders and other users, the
// settlement statement, the margin centre's site, time-outs, failures and the ways out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/tests/fake_engine.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {
namespace {

using testing::Deliver;

// The replies of the chain after the customer query, in order, with the lines they add.
struct Step {
  std::uint32_t key;
  const char* done;
  const char* next;
};
// RunCommon posts these in order and the memo is compared as exact text, so both the order and the
// wording count, down to the three "done" texts that have no exclamation mark.
const Step kCommonSteps[] = {
    {0x11004, "查询客户资料完成!", "查询品种信息..."},
    {0x31004, "查询品种信息完成!", "查询合约信息..."},
    {0x31005, "查询合约信息完成!", "查询组合合约信息..."},
    {0x31008, "查询组合合约信息完成!", "查询合约默认参数..."},
    {0x11029, "查询合约默认参数完成!", "查询委托信息..."},
    {0x21011, "查询委托信息完成", "查询成交信息..."},
    {0x21020, "查询成交信息完成", "查询平仓信息..."},
    {0x21025, "查询平仓信息完成", "查询持仓合约..."},
    {0x21023, "查询持仓合约完成!", "查询组合持仓合约..."},
    {0x21024, "查询组合持仓合约完成!", "查询客户资金..."},
    {0x11021, "查询客户资金完成!", "查询交易所状态..."},
    {0x31001, "查询交易所状态完成!", "查询公告消息..."},
    {0x31015, "查询公告消息完成!", "查询私人消息..."},
};

// Each test builds the window on a FakeEngine, posts reply keys as the server's answers would
// arrive, and compares the memo, the recorded calls and the dialog result. The engine member is
// built from dir, which the base class supplies and so already exists.
class InitForm : public testing::OwnUser {
 protected:
  void SetUp() override {
    OwnUser::SetUp();
    // Set before a form is built, because the constructor already uses the account for the margin
    // centre's date key.
    engine.input.account = "80001";
  }
  static void Post(TInitData_Form& form, std::uint32_t key) {
    // The key travels in two halves: 0x31004 goes out as 3 and 0x1004.
    Deliver(form.Handle(), WM_INITSTEP, key >> 16, key & 0xFFFF);
  }
  // Runs the common steps and checks the lines they add.
  void RunCommon(TInitData_Form& form, std::string& expected) {
    for (const Step& s : kCommonSteps) {
      Post(form, s.key);
      // Appends to the caller's text, so a test can put its own opening lines before the common
      // ones and its closing lines after.
      expected += std::string(s.done) + "\n" + s.next + "\n";
    }
  }
  std::string Ini(const std::string& key) { return plat::IniGetString(dir / "Config.ini", "Link", key, ""); }
  testing::FakeEngine engine{dir.path()};
};

TEST_F(InitForm, TraderRunsTheChainWithSeatFunds) {
  engine.trader = true;
  TInitData_Form form(engine);
  EXPECT_EQ(engine.windows.Init, form.Handle());
  EXPECT_EQ(engine.windows.Main, form.Handle());
  std::string expected = "正在初始化本地数据...\n本地数据初始化完成...\n查询客户资料...\n";
  // The memo has no line break after its last line, while expected keeps one ready for the next
  // step.
  EXPECT_EQ(form.MemoText() + "\n", expected);
  RunCommon(form, expected);
  // The exact memo comparison below shows that this reply adds no line for a trader.
  Post(form, 0x31017);   // not a trader's step
  Post(form, 0x31016);
  expected += "查询私人消息完成!\n查询席位资金...\n";
  // The private messages end a customer's chain but not a trader's, who still waits for the seat
  // funds.
  EXPECT_FALSE(engine.initialised);
  Post(form, 0x11034);
  expected += "查询席位资金完成!\n查询合约点值信息...\n初始化完成...";
  EXPECT_EQ(form.MemoText(), expected);
  EXPECT_TRUE(engine.initialised);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(engine.sounds, std::vector<int>{5});
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"load", "groups"}));
  EXPECT_EQ(engine.chain.back(), 0x11034u);
  // The window takes its handle out of the engine when it finishes, so later init messages are not
  // addressed to it.
  EXPECT_EQ(engine.windows.Init, 0u);
  EXPECT_TRUE(engine.opened.empty());
}

// "返回" has the focus while the chain runs; only a click restarts, never an Enter that was
// meant for the login window.
TEST_F(InitForm, EnterDoesNotPressTheFocusedBackButton) {
  engine.trader = true;
  TInitData_Form form(engine);
  form.show();
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form.btnBack, &press);
    // The release is sent as well, since a button can fire on either half of a key stroke.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form.btnBack, &release);
  }
  EXPECT_FALSE(form.RestartChosen());
  EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "relogin"), 0);
  // The counter-check: the same button does restart when clicked, so the checks above do not pass
  // merely because it is dead.
  form.btnBack->click();
  EXPECT_TRUE(form.RestartChosen());
}

TEST_F(InitForm, CustomerConfirmsTheStatementThenRunsTheChain) {
  // The second value is the agreement flag; 'N' makes the fake answer 0x31017 with
  // WaitForAgreement.
  engine.statement = {"结算单正文\n第二行", 'N'};
  TInitData_Form form(engine);
  EXPECT_NE(form.MemoText().find("开始结算单查询..."), std::string::npos);
  Post(form, 0x31017);
  EXPECT_TRUE(form.ConfirmationMode());
  EXPECT_EQ(form.windowTitle(), "结算单确认");
  EXPECT_EQ(form.MemoText(), "结算单正文\n第二行");
  EXPECT_TRUE(form.btnEnter->isVisibleTo(&form));
  EXPECT_FALSE(form.btnBack->isVisibleTo(&form));

  // The statement as shown is what "保存" writes, in GBK.
  plat::CommonDialogResponder previous = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    EXPECT_EQ(r.file->defExt, "txt");
    r.file->file = dir / "statement.txt";
    return true;
  });
  form.btnSaveClick();
  // The responder is shared by the whole program and captures this test by reference, so it must
  // be replaced before the test ends.
  plat::SetCommonDialogResponder(std::move(previous));
  // Each line is written with CR LF, the last one included, though the memo shows no final break.
  // A file that was not written reads as "" and fails the comparison.
  EXPECT_EQ(plat::ReadFileBytes(dir / "statement.txt").value_or(""), plat::Utf8ToGbk("结算单正文\r\n第二行\r\n"));

  form.btnEnterClick();
  EXPECT_EQ(engine.confirmations, std::vector<char>{'Y'});
  EXPECT_FALSE(form.ConfirmationMode());
  // Confirming only sends the answer; the chain goes on when this reply arrives. The expected text
  // starts afresh, as the statement has left the memo by then.
  Post(form, 0x33018);
  std::string expected = "签单请求应答成功!\n查询客户资料...\n";
  RunCommon(form, expected);
  // The fake would answer Finished to this key for any user, so the window itself has to ignore
  // it; otherwise the run would end before 0x31016.
  Post(form, 0x11034);   // no seat funds for a customer
  Post(form, 0x31016);
  expected += "查询私人消息完成!\n查询合约点值信息...\n初始化完成...";
  EXPECT_EQ(form.MemoText(), expected);
  EXPECT_TRUE(engine.initialised);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(InitForm, AgreedStatementGoesOnAndRefusalEndsAfterSaving) {
  {
    engine.statement = {"x", 'Y'};
    TInitData_Form form(engine);
    Post(form, 0x31017);
    EXPECT_FALSE(form.ConfirmationMode());
    // The constructor asks with key 0 and the statement's reply asks with its own key, so the
    // chain went on without a click.
    EXPECT_EQ(engine.chain, (std::vector<std::uint32_t>{0, 0x31017}));
    EXPECT_NE(form.MemoText().find("结算单查询完成!\n查询客户资料..."), std::string::npos);
  }
  // A second engine, so that its calls and confirmations hold nothing from the agreed run.
  testing::FakeEngine refusing{dir.path()};
  refusing.statement = {"x", 'N'};
  TInitData_Form form(refusing);
  Post(form, 0x31017);
  form.btnCancel->click();
  EXPECT_EQ(refusing.confirmations, std::vector<char>{'N'});
  EXPECT_EQ(refusing.calls, (std::vector<std::string>{"load", "save"}));
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_FALSE(refusing.initialised);
}

TEST_F(InitForm, MarginCentreOpensOnceADayPerAccount) {
  engine.trader = false;
  { TInitData_Form form(engine); }
  ASSERT_EQ(engine.opened.size(), 1u);
  // The date is stored under a key holding the account, which is why 80001 opens nothing the
  // second time but 80002 opens its own page.
  EXPECT_EQ(Ini("CfmmcDate_80001"), ProgramDateText());
  { TInitData_Form form(engine); }
  EXPECT_EQ(engine.opened.size(), 1u);
  engine.input.account = "80002";
  { TInitData_Form form(engine); }
  EXPECT_EQ(engine.opened.size(), 2u);
  plat::IniWriteString(dir / "Config.ini", "Link", "SelfAutoOpenCfmmc", "0");
  // An account with no stored date, so only the switch written above can keep the page from
  // opening.
  engine.input.account = "80003";
  engine.cfmmcCompany = true;
  TInitData_Form form(engine);
  EXPECT_EQ(engine.opened.size(), 2u);
  EXPECT_NE(form.MemoText().find("查询客户资料..."), std::string::npos);
  // The switch stops only the automatic opening; a click still opens the page.
  form.lOnLineClick();
  EXPECT_EQ(engine.opened.size(), 3u);
}

TEST_F(InitForm, TimeOutsFailuresAndLinkLossEndTheWait) {
  {
    TInitData_Form form(engine);
    const std::string before = form.MemoText();
    // Key 0 as a message means a time-out. It adds a line but asks for nothing, so the chain still
    // holds just the constructor's request.
    Post(form, 0);
    EXPECT_EQ(form.MemoText(), before + "\n★通讯超时，请退出重新登录！");
    EXPECT_EQ(engine.chain.size(), 1u);
    Deliver(form.Handle(), WM_LINKSTATE, 0, 0);
    // The two link messages differ only in their last argument, and together they add a single
    // line.
    Deliver(form.Handle(), WM_LINKSTATE, 0, 1);
    EXPECT_EQ(form.MemoText(), before + "\n★通讯超时，请退出重新登录！\n★交易服务器链接已断，请退出重新登录！");
  }
  struct Case {
    const char* name;
    std::function<void(testing::FakeEngine&, TInitData_Form&)> fault;
    const char* line;
  } cases[] = {
      {"refused", [](testing::FakeEngine&, TInitData_Form& f) { f.StepFailed("查询合约信息失败"); },
       "★查询合约信息失败，初始化未完成，请返回重新登录！"},
      {"unanswered", [](testing::FakeEngine&, TInitData_Form& f) { f.StepTimedOut(); }, "★通讯超时，请退出重新登录！"},
      {"not sent",
       [](testing::FakeEngine& e, TInitData_Form& f) {
         // Set only now, so that the requests before this one go out and the failure falls in the
         // middle of the chain.
         e.sendFails = true;
         Post(f, 0x31004);
       },
       "★请求未能发出，初始化未完成，请返回重新登录！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeEngine fresh{dir.path()};
    // A trader's chain opens with the customer query, so the reply below fits without a statement
    // first.
    fresh.trader = true;
    TInitData_Form form(fresh);
    Post(form, 0x11004);
    EXPECT_TRUE(form.Waiting());
    c.fault(fresh, form);
    EXPECT_FALSE(form.Waiting());
    // Takes the text after the last line break; with no break at all, npos + 1 wraps to 0 and
    // gives the whole memo.
    EXPECT_EQ(form.MemoText().substr(form.MemoText().rfind('\n') + 1), c.line);
    // The chain stays stopped; "返回" saves and starts the program again.
    const std::size_t asked = fresh.chain.size();
    // Sending works again, so if the late reply asks for nothing it is because the window has
    // stopped, not because the fake fails.
    fresh.sendFails = false;
    Post(form, 0x31005);
    EXPECT_EQ(fresh.chain.size(), asked);
    form.btnBack->click();
    EXPECT_TRUE(form.RestartChosen());
    // Saving must come before the relogin, which starts the program again.
    EXPECT_EQ(fresh.calls, (std::vector<std::string>{"load", "groups", "save", "relogin"}));
    EXPECT_NE(form.result(), QDialog::Accepted);
  }
}

}  // namespace
}  // namespace corvord
