// The main window's model, a fake link and the reception, for the answer family tests: answers
// go in as packets the back end writes, requests come out as packets on the fake link.
#pragma once

#include <gtest/gtest.h>

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/text.h"

namespace deltrex::testing {

inline std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
inline std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

class AnswersTest : public ::testing::Test {
 protected:
  AnswersTest() {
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
  AnswerContext Context() { return {op, model, timer, host, session}; }

  TROperator op;
  SessionModel model;
  MainTimerState timer;
  FakeHost host;
  FakeLink link;
  TradeSession session{op, model, host, link};
  AnswerReception reception{op, model, host};
};

}  // namespace deltrex::testing
