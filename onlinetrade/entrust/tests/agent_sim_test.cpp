// One group order of the agent against the simulated back end: the agent's information, the
// order with every member's password, the agent order list and the member orders it placed.
#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/entrust/tests/back_end_fixture.h"

namespace deltrex::testing {
namespace {

class AgentAgainstTheBackEnd : public TicketAgainstTheBackEnd {
 protected:
  AgentAgainstTheBackEnd() {
    session_ = {};   // the agent logs in afresh
    sim::deltrex::Answer login = Serve(5100, "0||20001|||200001|6.1.3.0042|1|1|0|");
    EXPECT_EQ(login.error, '0') << login.message;
    op.ClientNo = 20001;
    op.TradePassword = "200001";
    op.ClientName = G("王代理");
    op.ClientKindText = "1";
    op.PasswordKind = 1;
    plat::MakeDirs(dir.path() + "/20001/Log");
    state.AgentInfoPending = true;
    Pages(TradeView::Tickets, TradeView::AgentTicket);
  }
  struct NoDialogs : AgentGroupsHost {
    bool ShowGroupDialog(GroupDialog&) override { return false; }
    bool ShowMemberDialog(MemberDialog&) override { return false; }
  } dialogs;
  AgentGroups groups{ctx, dialogs};
  AgentTicket agent{ctx, groups};
  AgentAnswersOnPage answers{reception, ctx, agent};
};

TEST_F(AgentAgainstTheBackEnd, GroupOrderPlacesOneOrderPerMember) {
  groups.RequestAgentInfo();
  Pump();
  ASSERT_EQ(op.AgentInfoNo, 20001);
  ASSERT_EQ(model.AgentClients.size(), 3u);
  ASSERT_EQ(model.AgentGroups.size(), 1u);
  EXPECT_EQ(GetField(model.AgentClients[1], 2), "123456");   // the back end's stored form, unscrambled

  const sim::deltrex::Contract* c = nullptr;
  for (const sim::deltrex::Contract& x : book.Contracts())
    if (!c && x.exchange == '3' && x.last > 0) c = &x;
  ASSERT_NE(c, nullptr);
  const std::size_t before = book.Orders().size();
  model.agent.ticket.accountKind.Text = G("小组编码");
  model.groupIds.ItemIndex = 0;
  model.agent.ticket.code.Text = c->code;
  char price[32];
  std::snprintf(price, sizeof price, "%.2f", c->last);
  model.agent.ticket.price.Text = price;
  model.agent.ticket.amount.Text = "2";
  // The list shows filled orders too.
  model.agent.orders.hideFilled.Checked = model.agent.orders.hideCancelled.Checked = false;
  agent.BtnCombineEntrustClick();
  Pump();

  ASSERT_EQ(book.Orders().size(), before + 2);
  EXPECT_EQ(book.Orders()[before].client, 10001);
  EXPECT_EQ(book.Orders()[before].amount, 2);
  EXPECT_EQ(book.Orders()[before + 1].client, 10002);
  EXPECT_EQ(book.Orders()[before + 1].amount, 4);
  EXPECT_EQ(model.SecondStatus.Text, "委托发送成功！");
  ASSERT_FALSE(model.agentOrderRows.Lines.empty());
  EXPECT_EQ(TrimText(GetField(model.agentOrderRows.Lines[0], agent_row::Amount)), "6");
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("=123456"), std::string::npos) << line;
}

}  // namespace
}  // namespace deltrex::testing
