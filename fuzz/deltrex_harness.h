// Deltrex's reception with every answer family registered as the main window registers them,
// over quiet pages, a link that takes every request and a program folder of the fuzz run's own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/answers_agent.h"
#include "onlinetrade/protocol/answers_bank.h"
#include "onlinetrade/protocol/answers_bill.h"
#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/answers_code.h"
#include "onlinetrade/protocol/answers_conditional.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/answers_system.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/testing/quiet_hosts.h"
#include "platform/files.h"

namespace fuzz {

// One object implements all four page interfaces, so the agent, conditional, system and bill
// handlers of a Terminal share it. Queries and display requests end here without effect, which
// keeps an answer from setting off further work through the pages.
struct QuietPages : deltrex::AgentPages, deltrex::ConditionalPages, deltrex::SystemPages, deltrex::BillPages {
  int Today() override { return 20261218; }
  void ShowGroupMembers() override {}
  void QueryAgentOrders() override {}
  void CheckAgentOrderPrice() override {}
  void AgentOrderPriceChanged() override {}
  void QueryBatchEntrust() override {}
  void MarkFieldChanged(const deltrex::ControlState&) override {}
  void Focus(const deltrex::ControlState&) override {}
  std::string TakeBankResultText() override { return {}; }
  bool AddToOpenEntrustDetail(const deltrex::StringList&, bool) override { return true; }
  void QueryStopOrders() override {}
  void QueryPriceTriggerOrders() override {}
  void QueryFillTriggerOrders() override {}
  void QueryArbitrageOrders() override {}
  void ShowStopDefaults() override {}
  void ShowStopOrderDetail() override {}
  // Points at the member below, so what one answer writes into the form state is still there for
  // the next answer to the same Terminal.
  deltrex::GeneralFormAnswerState* GeneralOrderForm() override { return &dialog; }
  void QueryEntrust() override {}
  void QueryTodayEntrust() override {}
  void QueryHold() override {}
  bool HoldTabShown() override { return true; }
  void ScrollEntrustListToTop() override {}
  void ShowSettingsPage() override {}
  // Reports failure with a text, so an answer that asks for an upgrade takes the handler's error
  // path and no process is started.
  bool StartUpgradeProgram(const std::string&, std::string& error) override {
    error = "no upgrade in a fuzz run";
    return false;
  }
  void CloseMainWindow() override {}
  deltrex::GeneralFormAnswerState dialog;
};

// Holds a whole session's objects for one input. Packets given to the same Terminal share its
// operator, model and page state, so a later answer can meet what an earlier one left; a new
// Terminal starts from fresh objects and an emptied folder.
class Terminal {
 public:
  Terminal() {
    // Has to come before the Log folder is made below, since it removes everything in the private
    // folder.
    ClearPrivateFolder();
    op.OperatorNo = 0;
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.ReadyToSend = true;
    op.ExchangeAccount = {"A1", "A2", "A3", "A4"};
    state.ProgramDir = PrivateFolder();
    // The folder name repeats the ClientNo set above; change the two together.
    plat::MakeDirs(state.ProgramDir + "10001/Log");
    // Registration runs in the constructor body, when every member already exists, so the
    // reception gets handlers whose context and pages are fully built.
    deltrex::RegisterClientCheckAnswers(reception, ctx);
    deltrex::RegisterCodeCheckAnswers(reception, ctx);
    deltrex::RegisterOrderAnswers(reception, ctx);
    deltrex::RegisterAccountAnswers(reception, ctx);
    deltrex::RegisterBankAnswers(reception, ctx);
    agent.Register(reception);
    conditional.Register(reception);
    system.Register(reception);
    bill.Register(reception);
  }

  // The bytes as one data-available event each.
  void Receive(std::string_view bytes) { reception.HandleAnswerData(bytes, 0); }

  // The order of these members matters, as each is built from ones above it: session takes op,
  // model, host and link, ctx takes session, and the four answer objects take ctx and pages.
  // Destruction runs the other way, so the answer objects go before what they were given.
  deltrex::TROperator op;
  deltrex::SessionModel model;
  deltrex::testing::QuietSessionHost host;
  deltrex::MainTimerState state;
  deltrex::testing::QuietLink link{true};
  deltrex::TradeSession session{op, model, host, link};
  deltrex::AnswerReception reception{op, model, host};
  deltrex::AnswerContext ctx{op, model, host, state, session};
  QuietPages pages;
  deltrex::AgentAnswers agent{ctx, pages};
  deltrex::ConditionalAnswers conditional{ctx, pages};
  deltrex::SystemAnswers system{ctx, pages};
  deltrex::BillAnswers bill{ctx, pages};
};

// An answer packet as the back end sends it, with a plain body of at most 99999 bytes.
inline std::string AnswerPacket(int function, std::string_view body, char more, char compress, char error) {
  // The length field has five digits. A longer body would give a six-digit length, and the padding
  // count 5 - length.size() below would wrap round to a huge unsigned value.
  body = body.substr(0, 99999);
  // The header is 80 bytes of spaces with fields written over it at fixed offsets. Each
  // replacement is as long as what it replaces, so later offsets and the total size stay put.
  std::string h(80, ' ');
  h[0] = '\x01';
  h.replace(1, 4, "0001");
  h[5] = compress;
  h[16] = more;
  h[19] = '0';
  std::string number = std::to_string(function % 10000);
  // Pads on the right to four characters: 5100 fills the field, while 42 would become "42" and two
  // spaces.
  number.resize(4, ' ');
  h.replace(21, 4, number);
  h[25] = error;
  std::string length = std::to_string(body.size());
  // Pads on the left with zeros, so a body of 123 bytes is announced as 00123. The header's own 80
  // bytes are not counted.
  h.replace(26, 5, std::string(5 - length.size(), '0') + length);
  return h + std::string(body);
}

}  // namespace fuzz
