// The proxy handshakes in front of the trade server: SOCKS4, SOCKS5 (with or without user name
// and password) and HTTP CONNECT (with or without Basic credentials), on a connected blocking
// socket whose time-outs are set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/socket.h"

namespace kobaltrader {

// Section ProxyServer of server.ini. The password is held in memory for the handshake only.
struct ProxySettings {
  int useProxy = 0;  // 0 direct, 1 SOCKS5, 2 SOCKS4, any other HTTP CONNECT
  std::string address;  // dotted IPv4, never resolved
  std::uint16_t port = 0;
  std::string user, password;  // GBK bytes as the file holds them; empty user: no credentials sent
};

// Opens the tunnel to host:port through the proxy on s; empty on success, else the error text.
std::string ProxyHandshake(plat::SOCKET s, const ProxySettings& proxy, std::string_view host, std::uint16_t port);

}  // namespace kobaltrader
