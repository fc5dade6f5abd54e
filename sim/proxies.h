// Simulated proxies in front of the quote servers: SOCKS4, SOCKS5 (with or
// without user name and password), HTTP CONNECT (optionally with Basic
// authentication) and the green-channel relay. They carry connections to
// 127.0.0.1 only: any other target is refused the way each protocol refuses.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sim/net.h"

namespace sim {

enum class Socks5Auth {
  None,               // method 00 when offered, else FF
  UserPassword,       // method 02 when offered, else FF
  ForceUserPassword,  // method 02 even when not offered (a proxy that insists)
};

enum class HttpStatusStyle { Http10, Http11, LowerCase };

struct ProxyOptions {
  // The proxies' credentials (settings of the simulated proxies, not secrets).
  std::string user = "proxy";
  std::string password = "proxy123";
  Socks5Auth socks5_auth = Socks5Auth::None;
  bool http_auth = false;
  HttpStatusStyle http_style = HttpStatusStyle::Http10;
  uint16_t relay_target = 0;  // where the relay carries to: the information server
  bool relay_refuse = false;  // answer every relay request 403
};

class ProxyServers {
 public:
  ProxyServers(EventLog& log, ProxyOptions opt);
  ~ProxyServers();

  // 0 picks any free port.
  bool Start(uint16_t socks4, uint16_t socks5, uint16_t http, uint16_t relay);
  void Stop();
  uint16_t Socks4Port() const { return socks4_.Port(); }
  uint16_t Socks5Port() const { return socks5_.Port(); }
  uint16_t HttpPort() const { return http_.Port(); }
  uint16_t RelayPort() const { return relay_.Port(); }

  void SetOptions(const ProxyOptions& opt);
  ProxyOptions Options() const;

 private:
  EventLog& log_;
  mutable std::mutex mu_;
  ProxyOptions opt_;  // guarded by mu_
  TcpServer socks4_, socks5_, http_, relay_;
};

// Standard Base64 (RFC 4648) decoding; nullopt for anything else.
std::optional<std::string> Base64Decode(const std::string& text);

}  // namespace sim
