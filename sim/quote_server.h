// All simulated quote servers of one run over one model: the dispatcher, the
// information server and the real-time server sharing the quote accounts and
// the same-name rule, and the proxies and relay in front of them.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/info_server.h"
#include "sim/login_registry.h"
#include "sim/market_model.h"
#include "sim/net.h"
#include "sim/proxies.h"
#include "sim/realtime_server.h"

namespace sim {

struct QuoteServerOptions {
  uint16_t dispatcher_port = 0, info_port = 0, realtime_port = 0;  // 0: any free port
  uint16_t socks4_port = 0, socks5_port = 0, http_port = 0, relay_port = 0;
  uint64_t seed = 1;
  InfoOptions info;  // the dispatcher takes the same
  RealtimeOptions realtime;
  ProxyOptions proxy;  // the relay always carries to the information server
  bool kick_same_name = true;
};

class QuoteServer {
 public:
  explicit QuoteServer(QuoteServerOptions opt = {});
  ~QuoteServer();
  QuoteServer(const QuoteServer&) = delete;
  QuoteServer& operator=(const QuoteServer&) = delete;

  // False when a port cannot be had; then nothing runs.
  bool Start();
  void Stop();

  MarketModel& Model() { return model_; }
  EventLog& Log() { return log_; }
  LoginRegistry& Logins() { return logins_; }
  InfoServer& Dispatcher() { return *dispatcher_; }
  InfoServer& Info() { return *info_; }
  RealtimeServer& Realtime() { return *realtime_; }
  ProxyServers& Proxies() { return *proxies_; }

 private:
  QuoteServerOptions opt_;
  EventLog log_;
  MarketModel model_;
  LoginRegistry logins_;
  std::unique_ptr<InfoServer> dispatcher_, info_;
  std::unique_ptr<RealtimeServer> realtime_;
  std::unique_ptr<ProxyServers> proxies_;
};

}  // namespace sim
