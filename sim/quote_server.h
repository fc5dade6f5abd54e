// All simulated quote servers of one run over one model: the dispatcher, the
// information server and the real-time server (proxies and relay: proxies.h),
// sharing the quote accounts and the same-name rule.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/info_server.h"
#include "sim/login_registry.h"
#include "sim/market_model.h"
#include "sim/net.h"
#include "sim/realtime_server.h"

namespace sim {

struct QuoteServerOptions {
  uint16_t dispatcher_port = 0, info_port = 0, realtime_port = 0;  // 0: any free port
  uint64_t seed = 1;
  InfoOptions info;  // the dispatcher takes the same
  RealtimeOptions realtime;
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

 private:
  QuoteServerOptions opt_;
  EventLog log_;
  MarketModel model_;
  LoginRegistry logins_;
  std::unique_ptr<InfoServer> dispatcher_, info_;
  std::unique_ptr<RealtimeServer> realtime_;
};

}  // namespace sim
