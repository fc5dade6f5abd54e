// For tests that answer the requests a fake link captured with the simulated back end, in the
// test's own thread: the back end's book and session, and the pump that serves what was sent.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/text.h"
#include "sim/deltrex/functions.h"

namespace deltrex::testing {

class SimServing {
 public:
  sim::deltrex::Answer Serve(int fn, const std::string& bodyUtf8) {
    sim::deltrex::ServeContext c{book, upgrades, simSession, {}};
    return sim::deltrex::Serve(c, fn, bodyUtf8);
  }
  // Serves every request sent since the last call, in order; answer(fn, bodyGbk, error, message)
  // hands each answer back to the terminal.
  template <class AnswerFn>
  void ServeSent(const std::vector<std::string>& sent, AnswerFn answer) {
    while (served_ < sent.size()) {
      const std::string& p = sent[served_++];
      int fn = FakeLink::FunctionOf(p);
      sim::deltrex::Answer a = Serve(fn, plat::GbkToUtf8(FakeLink::BodyOf(p)));
      answer(fn, plat::Utf8ToGbk(a.body), a.error, a.message);
    }
  }

  sim::deltrex::Book book;
  sim::deltrex::UpgradeStore upgrades;
  sim::deltrex::Session simSession;

 private:
  std::size_t served_ = 0;
};

}  // namespace deltrex::testing
