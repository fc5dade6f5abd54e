// The main window's model, a fake link and the reception, for the answer family tests: answers
// go in as packets the back end writes, requests come out as packets on the fake link.
#pragma once

#include <gtest/gtest.h>

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/protocol/trade_link.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"

namespace deltrex::testing {

inline std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
inline std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

class FamilyAnswersTest : public ::testing::Test {
 protected:
  FamilyAnswersTest() {
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.ServerVersion = "2006";
    op.ReadyToSend = true;
  }
  // One answer as the back end sends it (body GBK; message UTF-8).
  void Answer(int fn, std::string_view body, bool failed = false, std::string_view message = {}) {
    reception.HandleAnswerData(AnswerPacket(fn, body, '2', ' ', '0', failed ? '1' : '0', message), 0);
  }
  // Function numbers and bodies of the requests sent so far, then forgotten.
  std::vector<std::pair<int, std::string>> TakeSent() {
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& p : link.sent) out.emplace_back(FakeLink::FunctionOf(p), FakeLink::BodyOf(p));
    link.sent.clear();
    return out;
  }
  AnswerContext Context() { return {op, model, host, timer, session}; }

  TROperator op;
  SessionModel model;
  MainTimerState timer;
  FakeHost host;
  FakeLink link;
  TradeSession session{op, model, host, link};
  AnswerReception reception{op, model, host};
};

// The real trade socket against the simulated back end, logged in as the given client.
class SimAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::deltrex::DeltrexSimOptions opt;
    opt.feed_step_ms = 0;
    sim_ = std::make_unique<sim::deltrex::DeltrexSim>(opt);
    sim::deltrex::BuildDemoBook(sim_->GetBook(), "20261218", 7);
    sim::deltrex::AddDemoUpgrades(sim_->Upgrades(), "20261218");
    ASSERT_TRUE(sim_->Start(0, 0, 0));
    op.ServerVersion = "2006";
    op.ServerAddress = "127.0.0.1";
    op.ServerPort = sim_->Trade().Port();
    op.ReadyToSend = op.TimeoutArmed = true;
    link.OnDataAvailable = [this](std::string_view b, int e) { reception.HandleAnswerData(b, e); };
  }
  // Logs the client in; the family's handler must be registered afterwards.
  bool LogIn(int client, std::string password) {
    op.ClientNo = client;
    op.TradePassword = std::move(password);
    bool checked = false;
    reception.SetHandler(AnswerFamily::ClientCheck, [&](TFunctionNumber) { checked = true; });
    if (link.Connect(session.ConnectSettings()) != 0) return false;
    session.TradeSocketSessionConnected(0);
    bool ok = plat::testing::PumpUntil([&] { return checked; });
    reception.SetHandler(AnswerFamily::ClientCheck, nullptr);
    return ok;
  }
  // Sends a request (standard prefix + rest) and waits until `done` holds.
  bool Ask(int fn, const std::string& rest, const std::function<bool()>& done) {
    SetRequestFunction(op, fn);
    op.RequestBody = RequestPrefix(op) + rest;
    op.ReadyToSend = true;
    return session.SendRequest() && plat::testing::PumpUntil(done);
  }
  AnswerContext Context() { return {op, model, host, timer, session}; }

  std::unique_ptr<sim::deltrex::DeltrexSim> sim_;
  TROperator op;
  SessionModel model;
  MainTimerState timer;
  FakeHost host;
  TradeSocket link;
  TradeSession session{op, model, host, link};
  AnswerReception reception{op, model, host};
};

}  // namespace deltrex::testing
