// The proxy handshakes the programs' links go through before their own protocol: SOCKS4,
// SOCKS5 (RFC 1928, user name and password by RFC 1929) and HTTP CONNECT (Basic credentials).
// They run over a ProxyChannel, so that a link whose bytes arrive by callback shares them with
// the blocking sockets (SocketProxyChannel). Every buffer that held the password is wiped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/socket.h"

namespace plat {

// The bytes of the connection to the proxy. Receive delivers exactly size bytes or fails.
class ProxyChannel {
 public:
  virtual ~ProxyChannel() = default;
  virtual bool Send(std::string_view bytes) = 0;
  virtual bool Receive(char* out, std::size_t size) = 0;
};

// A connected socket in blocking mode whose time-outs are set. error() is the WinSock number of
// the failed send or receive (WSAECONNRESET when the proxy closed), 0 while none failed.
class SocketProxyChannel final : public ProxyChannel {
 public:
  explicit SocketProxyChannel(SOCKET s) : s_(s) {}
  bool Send(std::string_view bytes) override;
  bool Receive(char* out, std::size_t size) override;
  int error() const { return error_; }

 private:
  SOCKET s_;
  int error_ = 0;
};

enum class ProxyKind { Socks4, Socks5, HttpConnect };

struct ProxyRequest {
  ProxyKind kind = ProxyKind::Socks5;
  // The target: a dotted IPv4 address or (SOCKS5 and HTTP only) a name the proxy resolves.
  std::string_view host;
  std::uint16_t port = 0;
  // Credentials as the settings file holds them (GBK bytes), sent by SOCKS5 when the proxy asks
  // and by HTTP always, when sendCredentials is set.
  bool sendCredentials = false;
  std::string_view user, password;
  // SOCKS5 with credentials offers "none" beside "user name and password"; else only the latter.
  bool offerNoAuthentication = false;
  // SOCKS4's user id (empty for most proxies).
  std::string_view socks4UserId;
};

enum class ProxyResult {
  Connected,
  SendFailed,      // a request did not go out whole
  GreetingFailed,  // SOCKS5: no answer to the greeting, another version, or no method it takes
  NeedsAuthentication,  // the proxy wants credentials that are not to be sent
  AuthenticationFailed,  // SOCKS5 or HTTP 407 with credentials
  Refused,         // the proxy did not open the tunnel (or its answer broke off)
  NoAnswer,        // HTTP: the proxy's answer was too short to be one
  NameNotAllowed,  // SOCKS4 with a target that is not a dotted address
  TooLong,         // a name, user or password over the 255 bytes its length byte holds
};

// Opens the tunnel to request.host:request.port; on Connected the next byte of the channel is
// the target's.
[[nodiscard]] ProxyResult ProxyHandshake(ProxyChannel& channel, const ProxyRequest& request);

}  // namespace plat
