/*
 * Builds the servers and proxies around one model, login registry and log, and starts and stops
 * them as a unit. The proxies start last and stop first.
 */
#include "sim/quote_server.h"

namespace sim {

// Each part gets its own seed: run seed 1 yields 8 to 11 and run seed 2 starts at 15, so they do
// not overlap.
QuoteServer::QuoteServer(QuoteServerOptions opt) : opt_(std::move(opt)), logins_(model_, opt_.seed * 7 + 1) {
  InfoOptions info = opt_.info;
  info.seed = opt_.seed * 7 + 2;
  dispatcher_ = std::make_unique<InfoServer>(InfoRole::Dispatcher, model_, logins_, log_, info);
  info.seed = opt_.seed * 7 + 3;
  info_ = std::make_unique<InfoServer>(InfoRole::Information, model_, logins_, log_, info);
  RealtimeOptions rt = opt_.realtime;
  rt.seed = opt_.seed * 7 + 4;
  realtime_ = std::make_unique<RealtimeServer>(model_, logins_, log_, rt);
  proxies_ = std::make_unique<ProxyServers>(log_, opt_.proxy);
  logins_.SetKickSameName(opt_.kick_same_name);
  // The callbacks use info_ and realtime_, so they are set once both exist.
  logins_.SetKickers([this](uint64_t conn, const std::string& peer) { info_->KickOut(conn, peer); },
                     [this](uint64_t conn, const std::string& peer) {
                       realtime_->KickOut(conn, peer, "您的帐号已在其他地方登录，本连接已断开。");
                     });
}

QuoteServer::~QuoteServer() { Stop(); }

bool QuoteServer::Start() {
  if (dispatcher_->Start(opt_.dispatcher_port) && info_->Start(opt_.info_port) &&
      realtime_->Start(opt_.realtime_port)) {
    ProxyOptions p = proxies_->Options();
    // With port 0 the real port is known only after info_ has started.
    p.relay_target = info_->Port();
    proxies_->SetOptions(p);
    if (proxies_->Start(opt_.socks4_port, opt_.socks5_port, opt_.http_port, opt_.relay_port)) return true;
  }
  Stop();
  return false;
}

void QuoteServer::Stop() {
  proxies_->Stop();
  realtime_->Stop();
  info_->Stop();
  dispatcher_->Stop();
}

}  // namespace sim
