#include "sim/quote_server.h"

namespace sim {

QuoteServer::QuoteServer(QuoteServerOptions opt) : opt_(std::move(opt)), logins_(model_, opt_.seed * 7 + 1) {
  InfoOptions info = opt_.info;
  info.seed = opt_.seed * 7 + 2;
  dispatcher_ = std::make_unique<InfoServer>(InfoRole::Dispatcher, model_, logins_, log_, info);
  info.seed = opt_.seed * 7 + 3;
  info_ = std::make_unique<InfoServer>(InfoRole::Information, model_, logins_, log_, info);
  RealtimeOptions rt = opt_.realtime;
  rt.seed = opt_.seed * 7 + 4;
  realtime_ = std::make_unique<RealtimeServer>(model_, logins_, log_, rt);
  logins_.SetKickSameName(opt_.kick_same_name);
  logins_.SetKickers([this](uint64_t conn, const std::string& peer) { info_->KickOut(conn, peer); },
                     [this](uint64_t conn, const std::string& peer) {
                       realtime_->KickOut(conn, peer, "您的帐号已在其他地方登录，本连接已断开。");
                     });
}

QuoteServer::~QuoteServer() { Stop(); }

bool QuoteServer::Start() {
  if (dispatcher_->Start(opt_.dispatcher_port) && info_->Start(opt_.info_port) && realtime_->Start(opt_.realtime_port))
    return true;
  Stop();
  return false;
}

void QuoteServer::Stop() {
  realtime_->Stop();
  info_->Stop();
  dispatcher_->Stop();
}

}  // namespace sim
