// The answer families against the simulated back end: requests the terminal sends are served
// by the back end's function table and its answers come back through the reception.
#include "onlinetrade/protocol/tests/answers_fixture.h"
#include "onlinetrade/protocol/tests/sim_serving.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace deltrex {
namespace {

using testing::G;

class AnswersAgainstTheBackEnd : public testing::AnswersTest, public testing::SimServing {
 protected:
  AnswersAgainstTheBackEnd() {
    sim::deltrex::BuildDemoBook(book, "20261218", 1);
    // The agent logs in; the terminal then works for it.
    sim::deltrex::Answer login = Serve(5100, "0||20001|||200001|6.1.3.0042|1|1|0|");
    EXPECT_EQ(login.error, '0') << login.message;
    op.ClientNo = 20001;
    op.TradePassword = "200001";
    op.ServerVersion = "2006";
    state.ExchangeTimeOffsets = {1, 1, 1, 1};
    plat::MakeDirs(dir.path() + "/20001/Log");
  }
  // Serves every request sent since the last call, in order, and hands the answers back.
  void Pump() {
    ServeSent(link.sent, [this](int fn, const std::string& body, char error, const std::string& message) {
      Answer(fn, body, error, message);
    });
  }
  void Send(int fn, std::string body) {
    ASSERT_TRUE(SendNow(ctx, fn, std::move(body)));
    Pump();
  }
  const sim::deltrex::Contract& ContractOf(char exchange) {
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == exchange) return c;
    throw std::runtime_error("no contract");
  }
  std::string Prefix() const { return RequestPrefix(op); }

};

TEST_F(AnswersAgainstTheBackEnd, AgentClientChecksInTheTerminalsForm) {
  Pages(TradeView::Tickets, TradeView::AgentTicket);
  model.AgentClients = {"20001|A|200001|", "10001|B|123456|", "10002|C|222222|"};
  model.agent.clientCheck.client.Items = {"10001 B", "10002 C"};
  model.AgentCheckCountdown = 1;
  auto check = [&](const std::string& client, const std::string& password) {
    return "0||" + client + "|||" + password + "|6.1.3.0042|1|1|0|";
  };
  // The check button sends the selected client's check with the password in the edit.
  host.onCall = [&](const std::string& name) {
    if (name != "check") return;
    const auto& combo = model.agent.clientCheck.client;
    SendNow(ctx, 5100, check(FirstWord(combo.Items[combo.ItemIndex]), model.agent.clientCheck.password.Text));
  };

  // The other layout (password in field 4, kind "2") is refused by the back end.
  model.agent.clientCheck.password.Text = "123456";
  Send(5100, "0||10001||123456||6.1.3.0042|2|1|0|");
  EXPECT_EQ(model.statusHint.Text, "『客户校验』失败：客户校验格式错误");
  EXPECT_TRUE(model.CheckedAgentClients.empty());

  Send(5100, check("10001", "123456"));
  Pump();
  EXPECT_EQ(model.CheckedAgentClients, (std::vector<std::string>{"10001", "10002"}));
  EXPECT_FALSE(model.agent.clientCheck.panel.Visible);
  EXPECT_EQ(model.statusHint.Text, "恭喜，所有代理客户验证成功！");
}

TEST_F(AnswersAgainstTheBackEnd, ContractPriceAndOrder) {
  const sim::deltrex::Contract& fin = ContractOf('4');
  const sim::deltrex::Contract& dalian = ContractOf('2');
  model.ticket.normal.quoteBoard.Visible = false;

  // The agent ticket keeps the back end's lot limits; the opening maximum is no closing unit.
  Pages(TradeView::Tickets, TradeView::AgentTicket);
  model.agent.ticket.accountKind.Text = G("小组");
  model.agent.ticket.group.Tag = 1;
  model.agent.ticket.openClose.Text = G("2 平仓");
  Send(5200, Prefix() + fin.code + "|");
  EXPECT_EQ(model.agent.ticket.unit.Text, "");
  EXPECT_EQ(model.agent.ticket.maxOpenHands.Text, std::to_string(fin.max_lots));
  EXPECT_EQ(model.agent.ticket.minOpenHands.Text, std::to_string(fin.min_lots));

  Pages(TradeView::Tickets, TradeView::NormalTicket);
  model.ticket.normal.hedge.Checked = true;
  model.ticket.normal.code.Text = fin.code;
  Send(5200, Prefix() + fin.code + "|");
  EXPECT_FALSE(model.ticket.normal.hedge.Enabled);
  EXPECT_FALSE(model.ticket.normal.hedge.Checked);
  EXPECT_TRUE(model.ticket.normal.price.ShowHint);
  EXPECT_EQ(op.CurrentExchType, "4");
  const TicketModel& t = model.ticket;
  EXPECT_EQ(t.normal.bar.limits.Text, TrimText(t.normal.downLimit.Text) + "~" + TrimText(t.normal.upLimit.Text));
  EXPECT_FALSE(model.ticket.normal.upLimit.Text.empty());

  model.ticket.normal.code.Text = dalian.code;
  for (char& ch : model.ticket.normal.code.Text)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Send(5200, Prefix() + dalian.code + "|");
  EXPECT_EQ(model.ticket.normal.code.Text, dalian.code);
  EXPECT_FALSE(model.ticket.normal.price.ShowHint);

  // The price check's maximum against an amount past it.
  model.ticket.normal.amount.TabOrder = 1;
  model.ticket.normal.price.TabOrder = 2;
  model.ticket.normal.amount.Text = "999999";
  Send(5201, Prefix() + "2|" + dalian.code + "|1|1|0|");
  std::string max = model.ticket.normal.maxAmount.Text;
  ASSERT_FALSE(max.empty());
  EXPECT_EQ(model.statusHint.Text, "超出最大可委托量[" + max + "手]");

  // An order, its log line and the new code check.
  Send(5202, Prefix() + "2||" + dalian.code + "|1|1|" + model.ticket.normal.price.Text + "|1||1|");
  ASSERT_EQ(LogLines().size(), 1u) << model.statusHint.Text;
  EXPECT_NE(LogLines()[0].find(G("|委托发送成功,委托号：")), std::string::npos);
  EXPECT_EQ(model.CheckedCode, dalian.code);
  EXPECT_TRUE(host.Called("queryTodayEntrust"));

  // The order shows on the query page.
  Pages(TradeView::OrderQuery, TradeView::None);
  Send(5301, Prefix() + "||||||||");
  ASSERT_FALSE(model.bank.query.orders.Rows.empty()) << model.statusHint.Text;
  const std::string& row = model.bank.query.orders.Rows[0];
  EXPECT_EQ(GetField(row, 3), dalian.code);
  EXPECT_EQ(GetField(row, 4), G("买入"));
  EXPECT_EQ(GetField(row, 5), G("开仓"));
}

TEST_F(AnswersAgainstTheBackEnd, BankListTransferAndJournal) {
  // The agent's own client 10001 holds the bank accounts.
  op.ClientNo = 10001;
  op.TradePassword = "123456";
  Pages(TradeView::BankTransfer, TradeView::None);
  Send(5401, Prefix());
  const auto& banks = model.bank.transfer.accounts.Rows;
  ASSERT_FALSE(banks.empty()) << model.statusHint.Text;
  const std::string& bank = book.FindAccount(10001)->banks[0].id;
  EXPECT_EQ(GetField(banks[0], 0), bank);
  EXPECT_EQ(GetField(banks[0], 2), book.FindAccount(10001)->banks[0].account);
  EXPECT_EQ(GetField(banks[0], 3), "110101198001010011");
  EXPECT_EQ(GetField(banks[0], 4), "1");   // the password flag in its own column
  EXPECT_TRUE(host.Called("queryGuaranteeFund"));

  model.bank.transfer.fundPassword.Text = "654321";
  Send(5102, Prefix() + "654321|");
  EXPECT_TRUE(model.bank.transfer.send.Enabled);
  EXPECT_EQ(op.FundPassword, "654321");

  model.bank.transfer.direction.Text = "04 " + G("查询银行余额");
  Send(5402, Prefix() + "654321||04|0|" + bank + "|");
  ASSERT_EQ(state.PendingList.size(), 1u) << model.statusHint.Text;
  EXPECT_EQ(GetField(state.PendingList[0], 0), "4");
  EXPECT_EQ(model.bank.transfer.totalLimit.Text, "200000.00");   // the account information asked at once
  Send(5403, Prefix());
  EXPECT_TRUE(state.PendingList.empty());
  EXPECT_EQ(model.statusHint.Text, "转帐请求发送成功！");
  EXPECT_EQ(model.statusHint.Color, TextColor::Green);
  EXPECT_EQ(GetField(model.bank.transfer.journal.Rows.back(), 3), G("查询银行余额"));
}

}  // namespace
}  // namespace deltrex
