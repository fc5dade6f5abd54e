/*
 * Checks the answers to password checks and changes: clients on the agent page (5100), the trade
 * password (5101) and the fund password (5102, 5103). The outcome depends on what the model shows
 * when the answer arrives, so the tests first set the page, the typed passwords and the stored
 * clients, then call Answer. An accepted password moves from its input field or
 * PendingFundPassword into op or AgentClients; a refused one is not taken over.
 */
#include "onlinetrade/protocol/tests/answers_fixture.h"

namespace deltrex {
namespace {

using testing::G;

class ClientCheckAnswers : public testing::AnswersTest {
 protected:
  // AgentClients rows hold number, name and stored password; combo lists the clients still to be
  // checked, with the first one selected.
  void AgentPage(std::vector<std::string> combo, int countdown) {
    Pages(TradeView::Tickets, TradeView::AgentTicket);
    model.AgentClients = {"10001|" + G("甲") + "|123456|", "10002|" + G("乙") + "|old2|", "10003|" + G("丙") + "|p3|"};
    model.agent.clientCheck.client.Items = std::move(combo);
    model.agent.clientCheck.client.ItemIndex = 0;
    model.AgentCheckCountdown = countdown;
  }
};

TEST_F(ClientCheckAnswers, AgentCheckChainEndsWithTheTicketShown) {
  AgentPage({"10002 " + G("乙"), "10003 " + G("丙")}, 1);
  model.agent.clientCheck.password.Text = "new2";
  // The typed new2 replaces the stored old2, and 10002 moves from the combo to the checked list.
  Answer(5100, "0|10002|" + G("乙") + "|\r\n");
  EXPECT_EQ(model.AgentClients[1], "10002|" + G("乙") + "|new2|");
  EXPECT_EQ(model.agent.clientCheck.checkedClients.Rows.back(), "10002|" + G("乙"));
  EXPECT_EQ(model.CheckedAgentClients, std::vector<std::string>{"10002"});
  // The next client is checked at once with its stored password.
  EXPECT_EQ(model.agent.clientCheck.client.Items, std::vector<std::string>{"10003 " + G("丙")});
  EXPECT_EQ(model.agent.clientCheck.password.Text, "p3");
  EXPECT_EQ(host.calls, std::vector<std::string>{"check"});
  EXPECT_TRUE(model.agent.clientCheck.panel.Visible);

  host.calls.clear();
  model.agent.clientCheck.panel.Tag = 1;
  model.agent.clientCheck.password.Text = "p3";
  // This was the last client in the combo, so the chain ends: the check panel gives way to the
  // ticket, the orders and the settings page.
  Answer(5100, "0|10003|" + G("丙") + "|\r\n");
  EXPECT_FALSE(model.agent.clientCheck.panel.Visible);
  EXPECT_EQ(model.agent.clientCheck.panel.Tag, 0);
  EXPECT_TRUE(model.agent.ticket.hint.Visible && model.agent.orders.panel.Visible);
  EXPECT_TRUE(model.agent.settings.page.Visible);
  EXPECT_EQ(host.calls, std::vector<std::string>{"resetAgentTicket"});
  EXPECT_EQ(model.statusHint.Text, "恭喜，所有代理客户验证成功！");
  EXPECT_EQ(model.statusHint.Color, TextColor::Black);
  // p3 was the password of the last check, and no log line may contain it.
  for (const std::string& line : host.logs) EXPECT_EQ(line.find("p3"), std::string::npos) << line;

  // A reconnect checks the user and both clients again while the agent page is open.
  model.agent.clientCheck.password.Text = "typed";
  host.calls.clear();
  for (const char* again : {"10001|A", "10002|B", "10003|C"}) Answer(5100, std::string("0|") + again + "|\r\n");
  // The user's own 10001 is not added, and the two others are not entered twice. The text now in
  // the password field does not belong to these checks, so it must not overwrite the stored p3.
  EXPECT_EQ(model.CheckedAgentClients, (std::vector<std::string>{"10002", "10003"}));
  EXPECT_EQ(model.agent.clientCheck.checkedClients.Rows.size(), 2u);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(model.AgentClients[2], "10003|" + G("丙") + "|p3|");
}

TEST_F(ClientCheckAnswers, AgentCheckOutcomes) {
  // A client the list does not hold is still checked.
  AgentPage({"10009 X"}, -1);
  // The client joins the checked list, but no entry is made for it in AgentClients, which stays at
  // three.
  Answer(5100, "0|10009|X|\r\n");
  EXPECT_EQ(model.agent.clientCheck.checkedClients.Rows, std::vector<std::string>{"10009|X"});
  EXPECT_EQ(model.AgentClients.size(), 3u);

  // A refused check keeps the list and selects the password.
  host.calls.clear();
  AgentPage({"10002 " + G("乙")}, 0);
  Answer(5100, "", '1', "密码错误");
  // The one row is 10009 from the first part; the refused client is not added. Its password text
  // is selected, while the focus goes to the client box.
  EXPECT_EQ(model.agent.clientCheck.checkedClients.Rows.size(), 1u);
  EXPECT_TRUE(model.agent.clientCheck.password.TextSelected);
  EXPECT_EQ(model.Focused, ModelField(model.agent.clientCheck.client));
  EXPECT_TRUE(host.calls.empty());

  // An answer after the user left the agent page only enables the button again.
  AgentPage({"10002 " + G("乙")}, 0);
  model.ActiveEntrustPage = TradeView::NormalTicket;
  model.agent.clientCheck.check.Enabled = false;
  Answer(5100, "0|10002|" + G("乙") + "|\r\n");
  // Without this the button would stay disabled when the user returns to the page.
  EXPECT_TRUE(model.agent.clientCheck.check.Enabled);
  EXPECT_EQ(model.agent.clientCheck.client.Items.size(), 1u);
}

TEST_F(ClientCheckAnswers, TradePasswordAnswersShowThePasswordPage) {
  model.AgentClients = {"10001|A|123456|"};
  model.bank.password.newPassword.Text = "654321";
  model.bank.password.oldPassword.Text = "123456";
  // A refusal brings up the page as well, but keeps both the old password in op and the typed
  // text, so the user can correct it.
  Answer(5101, "", '1', "旧密码错误");
  EXPECT_EQ(model.ActivePage, TradeView::Passwords);
  EXPECT_EQ(op.TradePassword, "123456");
  EXPECT_EQ(model.bank.password.oldPassword.Text, "123456");
  EXPECT_FALSE(state.PasswordChangedFlag);

  model.ActivePage = TradeView::Tickets;
  Answer(5101, "");
  EXPECT_EQ(model.ActivePage, TradeView::Passwords);
  EXPECT_EQ(op.TradePassword, "654321");
  // The user's own row in AgentClients must follow the change, or the stored password would no
  // longer match the one in op.
  EXPECT_EQ(model.AgentClients[0], "10001|A|654321|");
  EXPECT_TRUE(model.bank.password.oldPassword.Text.empty() && model.bank.password.newPassword.Text.empty());
  EXPECT_EQ(model.Focused, ModelField(model.bank.password.oldPassword));
  EXPECT_TRUE(state.PasswordChangedFlag);
}

TEST_F(ClientCheckAnswers, FundPasswordCheckLocksOrUnlocksTheBankPage) {
  BankModel& b = model.bank;
  // Locking an input also sets its ButtonFace; for the buttons below Enabled alone is checked.
  const std::vector<ControlState*> inputs = {&b.transfer.bank, &b.transfer.direction, &b.transfer.bankPassword,
                                             &b.transfer.amount, &b.transfer.amountAgain};
  const std::vector<ControlState*> buttons = {&b.transfer.send, &b.transfer.cancel, &b.transfer.queryJournal};
  Pages(TradeView::BankTransfer, TradeView::None);
  model.bank.transfer.fundPassword.Text = "654321";
  Answer(5102, "", '1', "资金密码错误");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "客户资金密码校验失败：资金密码错误");
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_TRUE(!inputs[i]->Enabled && inputs[i]->ButtonFace) << i;
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_FALSE(buttons[i]->Enabled) << i;
  // Stays usable after a refusal, so the password can still be changed while the page is locked.
  EXPECT_TRUE(model.bank.transfer.changeFundPassword.Enabled);
  EXPECT_EQ(model.Focused, ModelField(model.bank.transfer.fundPassword));
  EXPECT_TRUE(op.FundPassword.empty());
  EXPECT_TRUE(model.bank.transfer.fundPassword.Text.empty());

  // The refusal emptied the field, so the password is entered again for the second answer to take
  // over.
  model.bank.transfer.fundPassword.Text = "654321";
  Answer(5102, "");
  EXPECT_EQ(op.FundPassword, "654321");
  EXPECT_TRUE(model.bank.transfer.fundPassword.Text.empty());   // kept as proven, not in the field
  for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_TRUE(inputs[i]->Enabled && !inputs[i]->ButtonFace) << i;
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_TRUE(buttons[i]->Enabled) << i;
  EXPECT_EQ(model.Focused, ModelField(model.bank.transfer.bank));

  // From the reservation page only its inputs follow the answer.
  Pages(TradeView::Services, TradeView::Appointments);
  model.bank.transfer.send.Enabled = true;
  Answer(5102, "", '1', "x");
  EXPECT_FALSE(model.bank.withdrawal.amount.Enabled);
  EXPECT_TRUE(model.bank.withdrawal.amount.ButtonFace);
  EXPECT_FALSE(model.bank.withdrawal.date.Enabled);
  // A refusal here locks the amount and the date but not the send and cancel buttons, unlike on
  // the transfer page.
  EXPECT_TRUE(model.bank.withdrawal.send.Enabled && model.bank.withdrawal.cancel.Enabled);
  EXPECT_TRUE(model.bank.transfer.send.Enabled);
}

TEST_F(ClientCheckAnswers, FundPasswordChangeBoxes) {
  model.PendingFundPassword = "111111";
  op.FundPassword = "654321";
  Answer(5103, "", '1', " 原资金密码错误 ");
  EXPECT_EQ(host.boxes.back(), "原资金密码错误");
  EXPECT_EQ(op.FundPassword, "654321");
  // The refusal left PendingFundPassword in place, so this answer still has 111111 to take over;
  // only then is it emptied.
  Answer(5103, "");
  EXPECT_EQ(host.boxes.back(), "资金密码修改成功！");
  EXPECT_EQ(op.FundPassword, "111111");
  EXPECT_TRUE(model.bank.transfer.fundPassword.Text.empty());
  EXPECT_TRUE(model.PendingFundPassword.empty());
}

}  // namespace
}  // namespace deltrex
