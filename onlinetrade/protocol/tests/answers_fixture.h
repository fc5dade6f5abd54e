// The main window's answer families over a fake host and link, fed with answer packets.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/answers_bank.h"
#include "onlinetrade/protocol/answers_code.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex::testing {

// Records the main window's routines the answers call, by name.
struct AnswersHost : FakeHost {
  // LogLines opens the log of the same fixed date, so both must change together or the tests find
  // no records.
  int Today() override { return 20261218; }
  void CheckAgentClient() override { Call("check"); }
  void ResetAgentTicket() override { Call("resetAgentTicket"); }
  void CheckNormalEntrustCode() override { Call("checkCode"); }
  void CheckNormalEntrustPrice() override { Call("checkPrice"); }
  void QueryTodayEntrust() override { Call("queryTodayEntrust"); }
  void QueryEntrust() override { Call("queryEntrust"); }
  void QueryHold() override { Call("queryHold"); }
  void QueryFund() override { Call("queryFund"); }
  void QueryBankCurrents() override { Call("queryBankCurrents"); }
  void QueryGuaranteeFund() override { Call("queryGuaranteeFund"); }
  void QueryReservations() override { Call("queryReservations"); }
  void QueryBatchEntrust() override { Call("queryBatch"); }
  // Number and status are joined without a separator: number 1 with status '2' is recorded as
  // "preStatus 12".
  void SetPreEntrustStatus(int number, char status) override {
    Call("preStatus " + std::to_string(number) + status);
  }
  void LoadPreEntrustList() override { Call("loadPre"); }
  void Wait(int ms) override { Call("wait " + std::to_string(ms)); }
  void BankChosen() override { Call("bankChanged"); }
  // The recorded name does not hold the result; a test that needs it sets onFundChecked.
  void FundPasswordChecked(bool ok) override {
    Call("fundChecked");
    if (onFundChecked) onFundChecked(ok);
  }
  std::function<void(bool)> onFundChecked;
  void ShowQueriedOrder() override { Call("queryListClick"); }
  // The name is stored before the hook runs, so calls made from inside the hook are listed after
  // the one that caused them.
  void Call(std::string name) {
    calls.push_back(name);
    if (onCall) onCall(name);
  }
  // Compares the whole recorded text, arguments included: "wait 100" is found, "wait" alone is
  // not.
  bool Called(std::string_view name) const {
    for (const std::string& c : calls)
      if (c == name) return true;
    return false;
  }
  std::vector<std::string> calls;
  std::function<void(const std::string&)> onCall;
};

inline std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class AnswersTest : public ::testing::Test {
 protected:
  // Runs after all members are built, so the five families can be registered with a complete ctx.
  // A test can still change op, model or state before it feeds its first answer.
  AnswersTest() {
    op.OperatorNo = 0;
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.ReadyToSend = true;
    op.ExchangeAccount = {"A1", "A2", "A3", "A4"};
    state.ProgramDir = dir.path();
    // The order log goes below the client's own folder, so a test that changes ClientNo has to
    // make the matching Log folder too.
    plat::MakeDirs(dir.path() + "/10001/Log");
    RegisterClientCheckAnswers(reception, ctx);
    RegisterCodeCheckAnswers(reception, ctx);
    RegisterOrderAnswers(reception, ctx);
    RegisterAccountAnswers(reception, ctx);
    RegisterBankAnswers(reception, ctx);
  }

  // An answer as the back end sends it; the body is GBK, the message UTF-8.
  void Answer(int fn, std::string_view body, char error = '0', std::string_view message = {}) {
    // The default error '0' stands for success; tests pass '1' with a message for a refusal.
    reception.HandleAnswerData(AnswerPacket(fn, body, '2', ' ', '0', error, message), 0);
  }
  void Pages(TradeView page, TradeView sub, std::optional<TradeView> requestPage = {},
             std::optional<TradeView> requestSub = {}) {
    // The active pages are those showing when the answer arrives, the request pages those the
    // request came from. Without the optional arguments both are the same, as if the user had not
    // moved on.
    model.ActivePage = page;
    if (page == TradeView::Services) model.ActiveServersPage = sub;
    else model.ActiveEntrustPage = sub;
    model.RequestPage = requestPage.value_or(page);
    model.RequestSubPage = requestSub.value_or(sub);
  }
  // The order log's records of the day, unscrambled.
  std::vector<std::string> LogLines() {
    // Follows the current ProgramDir argument of the fixture, not state.ProgramDir, so redirecting
    // the latter does not redirect this reader.
    std::ifstream in(OrderLogPath(dir.path(), op.ClientNo, 20261218), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> lines;
    for (const std::string& hex : AnswerRows(ss.str())) lines.push_back(HexToUnscramble(hex));
    return lines;
  }
  // Function number and deciphered body of the packets sent so far.
  std::vector<std::pair<int, std::string>> Sent() const {
    // Leaves link.sent as it is, so a second call returns the earlier packets again.
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& p : link.sent) out.emplace_back(FakeLink::FunctionOf(p), FakeLink::BodyOf(p));
    return out;
  }

  // Members are built in this order and destroyed in reverse: session, reception and ctx must stay
  // below the objects they are built from.
  plat::testing::TempDir dir;
  TROperator op;
  SessionModel model;
  AnswersHost host;
  MainTimerState state;
  FakeLink link;
  TradeSession session{op, model, host, link};
  AnswerReception reception{op, model, host};
  AnswerContext ctx{op, model, host, state, session};
};

}  // namespace deltrex::testing
