// The trade back end's TCP side: cuts requests into packets, deciphers them,
// answers each through the function table and sends the answer in packets of
// a bounded size, the last one marked and, when asked, the joined body one
// zlib stream. Faults for tests: split writes, a bad start byte, a negative
// length, silence (a dropped answer), a close instead of the answer or right after it,
// scripted answers, and a port that refuses or drops connects.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/deltrex/book.h"
#include "sim/deltrex/functions.h"
#include "sim/deltrex/packet.h"
#include "sim/deltrex/upgrade.h"
#include "sim/net.h"

namespace sim::deltrex {

enum class Compression { Never, Large, Always };

struct TradeBackendOptions {
  CipherSettings cipher;
  char answer_cipher = '2';
  size_t packet_body = 4000;  // body bytes per packet before ciphering; a multiple of 8
  Compression compression = Compression::Large;
  size_t compress_above = 2048;
  int connection_limit = 200;  // the speed test's "accepts"; 0 leaves it out
  size_t max_request_body = 8192 - kHeaderSize;
  WriteOptions writes;
  bool door_faults = false;  // SetDoor works (the port is then shared with the door's sockets)
};

enum class Fault { None, BadStartByte, NegativeLength, Silence, Close, CloseAfterAnswer };

class TradeBackend {
 public:
  TradeBackend(Book& book, UpgradeStore& upgrades, EventLog& log, TradeBackendOptions opt = {});
  ~TradeBackend();

  bool Start(uint16_t port);
  void Stop();
  uint16_t Port() const { return server_.Port(); }

  TradeBackendOptions Options() const;
  void SetOptions(const TradeBackendOptions& opt);
  // The next answer (of `function`, or of any when 0) goes wrong this way.
  void InjectFault(Fault f, int function = 0);
  // New connects are accepted, refused or left unanswered; open links stay. Needs door_faults.
  void SetDoor(TcpServer::Door d) { server_.SetDoor(d); }
  // Every open link is cut at once, as a broken line would.
  void DropLinks() {
    server_.ForEach([](Connection& c) { c.Abort(); });
  }
  // The next answer of `function` is this one instead of the table's.
  void ScriptAnswer(int function, Answer a);
  // The back end's time of day for answers; the system's local clock (UTC+8) when unset.
  void SetClock(std::function<Clock()> clock);
  void SetSystemInfo(std::string text);

  // What came in: function numbers in order, and the raw "Test" line checks.
  std::vector<int> Requests() const;
  int LineTests() const { return line_tests_; }
  int OpenConnections() { return server_.OpenCount(); }

 private:
  class Link;
  friend class Link;
  std::string AnswerPackets(int function, const std::string& sequence, const Answer& a, Fault fault) const;
  Fault TakeFault(int function);
  std::optional<Answer> TakeScript(int function);
  Clock Now() const;

  Book& book_;
  UpgradeStore& upgrades_;
  EventLog& log_;
  mutable std::mutex mu_;
  TradeBackendOptions opt_;                   // guarded by mu_
  std::vector<std::pair<Fault, int>> faults_;  // guarded by mu_
  std::map<int, std::vector<Answer>> scripts_;  // guarded by mu_
  std::function<Clock()> clock_;              // guarded by mu_
  std::string system_info_ = "欢迎使用网上交易系统。";
  std::vector<int> requests_;  // guarded by mu_
  std::atomic<int> line_tests_{0};
  TcpServer server_;

  // --- held speed answers (tests of the site speed test) ---
 public:
  // While held, every 5999 answer waits on its own link until the hold is lifted (Stop lifts
  // it too), so that a test decides when each site answers.
  void HoldSpeedAnswers(bool hold);
  // 5999 answers waiting now.
  int HeldSpeedAnswers();

 private:
  void WaitSpeedRelease();
  std::mutex hold_mu_;
  std::condition_variable hold_cv_;
  bool hold_ = false;  // guarded by hold_mu_
  int held_ = 0;       // guarded by hold_mu_
};

}  // namespace sim::deltrex
