// The real-time quote server: takes the login, heartbeats and subscriptions of
// up to 256 instruments, and pushes clock records and the quotes of the
// subscribed instruments as they change (scripted through the model, or from
// the random-walk feed), plus news flashes, instant-message notices, advice,
// and the same-name push-out (code 52).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim/feed.h"
#include "sim/frame.h"
#include "sim/link_handler.h"
#include "sim/login_registry.h"
#include "sim/market_model.h"
#include "sim/net.h"

namespace sim {

struct RealtimeOptions {
  std::vector<Codec> codecs{Codec::Zlib};  // chosen per pushed frame
  WriteOptions writes;
  int idle_timeout_ms = 180000;  // no frame from the client for this long closes the link
  int step_ms = 1000;            // feed step and clock check
  bool random_walk = false;
  // Once a client is logged in, the model's clock passes over the time no
  // group trades (demo_clock.h); the model's clock should be a running one.
  bool demo_clock = false;
  // With demo_clock: the Unix time of the clients' machine, whose date a client
  // takes when it starts or connects anew (null: this machine's clock).
  std::function<int64_t()> client_clock;
  size_t slow_threshold = 65536;  // bytes waiting to go out above which pushes are tagged '#'
  bool force_slow = false;        // tag every push '#'
  bool silent = false;            // accept and read, never send
  uint64_t seed = 1;
};

class RealtimeServer {
 public:
  RealtimeServer(MarketModel& model, LoginRegistry& logins, EventLog& log, RealtimeOptions opt);
  ~RealtimeServer();

  bool Start(uint16_t port);
  void Stop();
  uint16_t Port() const { return tcp_.Port(); }

  // Options changed while running apply to what is sent from then on; codecs
  // and write options to connections accepted afterwards.
  void SetOptions(const RealtimeOptions& opt);
  RealtimeOptions Options() const;

  struct SessionInfo {
    uint64_t id = 0;
    bool logged_in = false;
    std::string user;
    std::vector<std::pair<int, int>> subscription;  // (market, index)
    uint16_t new_count = 0, flag = 0;
    int subscriptions = 0, heartbeats = 0;
    size_t short_sends = 0;
  };
  std::vector<SessionInfo> Sessions() const;

  // Pushes to every logged-in session.
  void PushClock();
  void PushNewsFlash(const NewsItem& n);
  void PushInstantNotice();
  void PushAdvice(int market, int index, std::span<const uint8_t> advice);
  // Raw bytes as they are (broken frames included); optionally closes after them.
  void PushRaw(const Bytes& bytes, bool close_after = false);
  // Code 52 with the 148-byte notice, then the link closes. conn 0: every session.
  void KickOut(uint64_t conn, const std::string& new_peer, const std::string& text);

 private:
  struct Session;
  class Handler;
  void PushLoop();
  void SendQuotes(Session& s, const std::vector<std::pair<int, int>>& which);
  void SendRecords(Session& s, Bytes records);
  void PushRecord(const std::function<void(ByteWriter&)>& put);
  bool AnyLoggedIn() const;
  // One step of the demo clock; true when it moved.
  bool StepDemoClock();

  MarketModel& model_;
  LoginRegistry& logins_;
  EventLog& log_;
  mutable std::mutex mu_;
  RealtimeOptions opt_;  // guarded by mu_
  SessionTable<Session> sessions_;
  TcpServer tcp_;
  RandomWalkFeed feed_;
  std::vector<CivilTime> demo_steps_;  // the pusher thread's
  std::thread pusher_;
  int first_minute_ = 0;
  std::atomic<bool> stop_{false};
};

}  // namespace sim
