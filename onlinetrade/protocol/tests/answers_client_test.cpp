#include "onlinetrade/protocol/tests/answers_fixture.h"

namespace deltrex {
namespace {

using testing::G;

class ClientCheckAnswers : public testing::AnswersTest {
 protected:
  void AgentPage(std::vector<std::string> combo, int countdown) {
    Pages("TabsEntrust", "TabsCombineEntrust");
    model.AgentClients = {"10001|" + G("甲") + "|123456|", "10002|" + G("乙") + "|old2|", "10003|" + G("丙") + "|p3|"};
    model.agent.CboCombineEntrustCheckClientId.Items = std::move(combo);
    model.agent.CboCombineEntrustCheckClientId.ItemIndex = 0;
    model.AgentCheckCountdown = countdown;
  }
};

TEST_F(ClientCheckAnswers, AgentCheckChainEndsWithTheTicketShown) {
  AgentPage({"10002 " + G("乙"), "10003 " + G("丙")}, 1);
  model.agent.EdtCombineEntrustCheckPass.Text = "new2";
  Answer(5100, "0|10002|" + G("乙") + "|\r\n");
  EXPECT_EQ(model.AgentClients[1], "10002|" + G("乙") + "|new2|");
  EXPECT_EQ(model.agent.dxTreeListCombineEntrustCheckedClients.Rows.back(), "10002|" + G("乙"));
  EXPECT_EQ(model.CheckedAgentClients, std::vector<std::string>{"10002"});
  // The next client is checked at once with its stored password.
  EXPECT_EQ(model.agent.CboCombineEntrustCheckClientId.Items, std::vector<std::string>{"10003 " + G("丙")});
  EXPECT_EQ(model.agent.EdtCombineEntrustCheckPass.Text, "p3");
  EXPECT_EQ(host.calls, std::vector<std::string>{"check"});
  EXPECT_TRUE(model.agent.GroupBoxCombineEntrustCheck.Visible);

  host.calls.clear();
  model.agent.GroupBoxCombineEntrustCheck.Tag = 1;
  model.agent.EdtCombineEntrustCheckPass.Text = "p3";
  Answer(5100, "0|10003|" + G("丙") + "|\r\n");
  EXPECT_FALSE(model.agent.GroupBoxCombineEntrustCheck.Visible);
  EXPECT_EQ(model.agent.GroupBoxCombineEntrustCheck.Tag, 0);
  EXPECT_TRUE(model.agent.PnlCombineEntrustHint.Visible && model.agent.pnlCombineEntrust.Visible);
  EXPECT_TRUE(model.agent.TabSCombineEntrustConfig.Visible);
  EXPECT_EQ(host.calls, std::vector<std::string>{"resetAgentTicket"});
  EXPECT_EQ(model.statusHint.Text, "恭喜，所有代理客户验证成功！");
  EXPECT_EQ(model.statusHint.Color, TextColor::Black);
  for (const std::string& line : host.logs) EXPECT_EQ(line.find("p3"), std::string::npos) << line;

  // A reconnect checks the user and both clients again while the agent page is open.
  model.agent.EdtCombineEntrustCheckPass.Text = "typed";
  host.calls.clear();
  for (const char* again : {"10001|A", "10002|B", "10003|C"}) Answer(5100, std::string("0|") + again + "|\r\n");
  EXPECT_EQ(model.CheckedAgentClients, (std::vector<std::string>{"10002", "10003"}));
  EXPECT_EQ(model.agent.dxTreeListCombineEntrustCheckedClients.Rows.size(), 2u);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(model.AgentClients[2], "10003|" + G("丙") + "|p3|");
}

TEST_F(ClientCheckAnswers, AgentCheckOutcomes) {
  // A client the list does not hold is still checked.
  AgentPage({"10009 X"}, -1);
  Answer(5100, "0|10009|X|\r\n");
  EXPECT_EQ(model.agent.dxTreeListCombineEntrustCheckedClients.Rows, std::vector<std::string>{"10009|X"});
  EXPECT_EQ(model.AgentClients.size(), 3u);

  // A refused check keeps the list and selects the password.
  host.calls.clear();
  AgentPage({"10002 " + G("乙")}, 0);
  Answer(5100, "", '1', "密码错误");
  EXPECT_EQ(model.agent.dxTreeListCombineEntrustCheckedClients.Rows.size(), 1u);
  EXPECT_TRUE(model.agent.EdtCombineEntrustCheckPass.TextSelected);
  EXPECT_EQ(model.Focused, "CboCombineEntrustCheckClientId");
  EXPECT_TRUE(host.calls.empty());

  // An answer after the user left the agent page only enables the button again.
  AgentPage({"10002 " + G("乙")}, 0);
  model.ActiveEntrustPage = "TabsNormalEntrust";
  model.agent.btnCombineClientCheck.Enabled = false;
  Answer(5100, "0|10002|" + G("乙") + "|\r\n");
  EXPECT_TRUE(model.agent.btnCombineClientCheck.Enabled);
  EXPECT_EQ(model.agent.CboCombineEntrustCheckClientId.Items.size(), 1u);
}

TEST_F(ClientCheckAnswers, TradePasswordAnswersShowThePasswordPage) {
  model.AgentClients = {"10001|A|123456|"};
  model.bank.EdtNewPass.Text = "654321";
  model.bank.EdtOldPass.Text = "123456";
  Answer(5101, "", '1', "旧密码错误");
  EXPECT_EQ(model.ActivePage, "TabSModiPass");
  EXPECT_EQ(op.TradePassword, "123456");
  EXPECT_EQ(model.bank.EdtOldPass.Text, "123456");
  EXPECT_FALSE(state.PasswordChangedFlag);

  model.ActivePage = "TabsEntrust";
  Answer(5101, "");
  EXPECT_EQ(model.ActivePage, "TabSModiPass");
  EXPECT_EQ(op.TradePassword, "654321");
  EXPECT_EQ(model.AgentClients[0], "10001|A|654321|");
  EXPECT_TRUE(model.bank.EdtOldPass.Text.empty() && model.bank.EdtNewPass.Text.empty());
  EXPECT_EQ(model.Focused, "EdtOldPass");
  EXPECT_TRUE(state.PasswordChangedFlag);
}

TEST_F(ClientCheckAnswers, FundPasswordCheckLocksOrUnlocksTheBankPage) {
  BankModel& b = model.bank;
  const std::vector<ControlState*> inputs = {&b.ComboBoxBankId, &b.ComboBoxBusinFlag, &b.edtClientBankPass,
                                             &b.EdtZzBalance, &b.EdtZzBalance2};
  const std::vector<ControlState*> buttons = {&b.btnBankReq, &b.btnBankCancel, &b.btnQueryBankCurrents};
  Pages("TabsBankZz", "");
  model.bank.EdtClientMovePass.Text = "654321";
  Answer(5102, "", '1', "资金密码错误");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "客户资金密码校验失败：资金密码错误");
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_TRUE(!inputs[i]->Enabled && inputs[i]->ButtonFace) << i;
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_FALSE(buttons[i]->Enabled) << i;
  EXPECT_TRUE(model.bank.sbtnModiDrawPass.Enabled);
  EXPECT_EQ(model.Focused, "EdtClientMovePass");
  EXPECT_TRUE(op.FundPassword.empty());
  EXPECT_TRUE(model.bank.EdtClientMovePass.Text.empty());

  model.bank.EdtClientMovePass.Text = "654321";
  Answer(5102, "");
  EXPECT_EQ(op.FundPassword, "654321");
  EXPECT_TRUE(model.bank.EdtClientMovePass.Text.empty());   // kept as proven, not in the field
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_TRUE(inputs[i]->Enabled && !inputs[i]->ButtonFace) << i;
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_TRUE(buttons[i]->Enabled) << i;
  EXPECT_EQ(model.Focused, "ComboBoxBankId");

  // From the reservation page only its inputs follow the answer.
  Pages("TabsServers", "TabBespeakFund");
  model.bank.btnBankReq.Enabled = true;
  Answer(5102, "", '1', "x");
  EXPECT_FALSE(model.bank.EdtBaspeakFundBalance.Enabled);
  EXPECT_TRUE(model.bank.EdtBaspeakFundBalance.ButtonFace);
  EXPECT_FALSE(model.bank.DtpBaspeakFundPreDate.Enabled);
  EXPECT_TRUE(model.bank.BtnBaspeakFundOk.Enabled && model.bank.BtnBaspeakFundCancel.Enabled);
  EXPECT_TRUE(model.bank.btnBankReq.Enabled);
}

TEST_F(ClientCheckAnswers, FundPasswordChangeBoxes) {
  model.PendingFundPassword = "111111";
  op.FundPassword = "654321";
  Answer(5103, "", '1', " 原资金密码错误 ");
  EXPECT_EQ(host.boxes.back(), "原资金密码错误");
  EXPECT_EQ(op.FundPassword, "654321");
  Answer(5103, "");
  EXPECT_EQ(host.boxes.back(), "资金密码修改成功！");
  EXPECT_EQ(op.FundPassword, "111111");
  EXPECT_TRUE(model.bank.EdtClientMovePass.Text.empty());
  EXPECT_TRUE(model.PendingFundPassword.empty());
}

}  // namespace
}  // namespace deltrex
