// The agent's settings page, ticket and order detail over the ticket fixture: an agent (client
// 10001, agent number 7, rights "1") logged in with the trading password; the dialogs answer as
// the test scripts them.
#pragma once

#include <functional>

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/entrust/order_detail.h"
#include "onlinetrade/entrust/tests/ticket_fixture.h"

namespace deltrex::testing {

struct AgentDialogs : AgentGroupsHost, OrderListHost {
  bool ShowGroupDialog(GroupDialog& d) override { return group && group(d); }
  bool ShowMemberDialog(MemberDialog& d) override { return member && member(d); }
  bool ContractSteps(std::string_view, double& minOpenAmount, double& priceStep) override {
    minOpenAmount = 1, priceStep = 1;
    return true;
  }
  bool ShowModiPrice(ModiPriceDialog& d) override {
    shownModi = d;
    return modi && modi(d);
  }
  std::function<bool(GroupDialog&)> group;
  std::function<bool(MemberDialog&)> member;
  std::function<bool(ModiPriceDialog&)> modi;
  ModiPriceDialog shownModi;
};

class AgentTest : public TicketTest {
 protected:
  AgentTest() {
    op.ClientKindText = "1";
    op.ClientName = G("张三");
    op.AgentInfoNo = 7;
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    state.AgentInfoPending = true;
  }
  // A 5420 answer: clients (number, name, password), groups (id, name, mode) and members
  // (group, client, number).
  void LoadAgent(const std::vector<std::array<std::string, 3>>& clients,
                 const std::vector<std::array<std::string, 3>>& groupRows,
                 const std::vector<std::array<std::string, 3>>& members) {
    std::string body = "1|7|" + G("王代理") + "|\r\n";
    int seed = 100001;
    for (const auto& c : clients) body += "2||" + c[0] + '|' + G(c[1]) + '|' + ScrambleStoredText(c[2], seed++) + "|\r\n";
    for (const auto& g : groupRows) body += "3||" + g[0] + '|' + G(g[1]) + '|' + g[2] + "|\r\n";
    for (const auto& m : members) body += "4||" + m[0] + '|' + m[1] + '|' + m[2] + "|1|\r\n";
    Answer(5420, body);
  }
  // The usual agent: clients 20002 and 20003, group 1 (mode `mode`) with both.
  void UsualAgent(std::string mode = "1", std::string first = "1", std::string second = "2") {
    LoadAgent({{"20002", "李四", "pw2"}, {"20003", "王五", "pw3"}}, {{"1", "一组", mode}},
              {{"1", "20002", first}, {"1", "20003", second}});
  }
  int Count(int fn) const {
    int n = 0;
    for (const auto& [f, body] : Sent()) n += f == fn;
    return n;
  }
  std::string LastBody(int fn) const {
    std::string out;
    for (const auto& [f, body] : Sent())
      if (f == fn) out = body;
    return out;
  }

  AgentDialogs dialogs;
  AgentGroups groups{ctx, dialogs};
  AgentTicket agent{ctx, groups};
  AgentAnswersOnPage agentAnswers{reception, ctx, agent};
};

}  // namespace deltrex::testing
