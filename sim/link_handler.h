// What the quote servers' connections share: cutting the client's bytes into
// requests, closing the link on a broken frame, a refused request or silence,
// and the event-log tag of the connection.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/frame.h"
#include "sim/net.h"

namespace sim {

class LinkHandler : public Handler {
 public:
  // idle_ms is asked at every check, so option changes apply at once.
  LinkHandler(EventLog& log, std::string tag, std::function<int()> idle_ms)
      : log_(log), tag_(std::move(tag)), idle_ms_(std::move(idle_ms)) {}

  void OnStart(Connection& c) override { Log("connected from " + c.Peer()); }
  void OnBytes(Connection& c, std::span<const uint8_t> bytes) final;
  void OnTick(Connection& c) final;

 protected:
  // False closes the link.
  virtual bool OnRequest(Connection& c, const RequestReader::Request& r) = 0;
  void Log(const std::string& what) { log_.Add(tag_ + " " + what); }

 private:
  using Steady = std::chrono::steady_clock;
  EventLog& log_;
  std::string tag_;
  std::function<int()> idle_ms_;
  RequestReader reader_;
  std::atomic<Steady::rep> last_activity_{Steady::now().time_since_epoch().count()};
};

// What every quote-link session holds; the servers derive their own. The
// fields below conn and id are guarded by mu.
struct LinkSession {
  LinkSession(std::weak_ptr<Connection> c, uint64_t id, std::vector<Codec> allowed, uint64_t seed)
      : conn(std::move(c)), id(id), codecs(std::move(allowed), seed) {}
  std::mutex mu;
  const std::weak_ptr<Connection> conn;
  const uint64_t id;
  CodecPicker codecs;
  bool logged_in = false;
  std::string user;
  int heartbeats = 0;
};

// The live sessions of one server.
template <class S>
class SessionTable {
 public:
  void Add(std::shared_ptr<S> s) {
    std::lock_guard lock(mu_);
    sessions_[s->id] = std::move(s);
  }
  void Remove(uint64_t id) {
    std::lock_guard lock(mu_);
    sessions_.erase(id);
  }
  std::vector<std::shared_ptr<S>> Live() const {
    std::lock_guard lock(mu_);
    std::vector<std::shared_ptr<S>> out;
    for (const auto& [id, s] : sessions_) out.push_back(s);
    return out;
  }
  // Bytes as they are to every logged-in session, optionally closing after them.
  void PushRaw(const Bytes& bytes, bool close_after) const {
    for (const auto& s : Live()) {
      std::lock_guard lock(s->mu);
      auto conn = s->conn.lock();
      if (!s->logged_in || !conn) continue;
      conn->Send(bytes);
      if (close_after) conn->CloseAfterSend();
    }
  }

 private:
  mutable std::mutex mu_;
  std::map<uint64_t, std::shared_ptr<S>> sessions_;
};

}  // namespace sim
