#include "analysis/shell/program_links.h"

#include <string>

#include "analysis/core/link_connect.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/main_frame.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/socket.h"

namespace zenterm {
namespace {

constexpr int kProbeTimeoutMs = 5000;
constexpr std::uint16_t kDefaultRealtimePort = 13153;

class RealtimeLink : public IRealtimeLink {
 public:
  bool ConnectAndLogin(const std::string&) override { return client_.ConnectAndLogin() == 1; }

  bool ServerReachable() override {
    // The first hop of the real-time link: the proxy, the relay or the server itself.
    const ProxySettings proxy = ReadProxySettings();
    std::string host;
    std::uint16_t port = 0;
    if (proxy.useProxy != 0) {
      host = proxy.address;
      port = proxy.port;
    } else if (proxy.greenWay) {
      host = proxy.relayHost;
      port = proxy.relayPort;
    } else {
      const std::string serverIni = ProgramFile(".\\server.ini");
      host = plat::IniGetString(serverIni, "Server", "dsAddr", "");
      port = static_cast<std::uint16_t>(plat::IniGetInt(serverIni, "Server", "Port2", kDefaultRealtimePort));
    }
    if (host.empty()) return false;
    const plat::SOCKET s = plat::SocketOpen(plat::SocketKind::Stream);
    if (s == plat::INVALID_SOCKET) return false;
    const bool reached = plat::SocketConnectHost(s, host, port, kProbeTimeoutMs) == 0;
    plat::SocketClose(s);
    return reached;
  }

  int SendHeartbeat() override { return client_.SendHeartbeat(); }
  int Subscribe(std::unique_ptr<EArray<STKMS>> list, int newCount, int flag) override {
    return client_.Subscribe(std::move(list), newCount, flag);
  }
  const EArray<STKMS>* Subscription() const override { return client_.Subscription(); }
  std::uint32_t LastActivity() const override { return client_.LastActivity; }
  bool SlowNetwork() const override { return client_.SlowNetwork != 0; }
  bool SocketOpen() const override { return client_.IsOpen(); }

 private:
  TRealDataClnt client_;
};

class ProgramLinks : public IQuoteLinkFactory {
 public:
  std::unique_ptr<IInfoLink> NewInfoClient() override { return nullptr; }
  std::unique_ptr<IRealtimeLink> NewRealtimeClient() override { return std::make_unique<RealtimeLink>(); }
};

}  // namespace

std::unique_ptr<IQuoteLinkFactory> MakeProgramLinks() { return std::make_unique<ProgramLinks>(); }

int DirectConnect::Run(bool reconnecting) {
  const int result = frame_.ConnectInfoServer(frame_.Handle(), 0, reconnecting, !reconnecting, false);
  if (result == 0) {
    frame_.StartRealtimeClient(0, reconnecting);
    return 1;
  }
  return reconnecting ? 2 : 3;
}

}  // namespace zenterm
