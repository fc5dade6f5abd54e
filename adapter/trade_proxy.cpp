#include "adapter/trade_proxy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "adapter/trade_wire.h"

namespace kobaltrader {
namespace {

const char kProxyFailed[] = "无法通过代理服务器连接";

bool SendAll(plat::SOCKET s, std::string_view bytes) {
  return plat::SocketSend(s, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

// Reads exactly n bytes; a reply split over several packets is waited for.
bool RecvExact(plat::SOCKET s, std::string* out, std::size_t n) {
  std::size_t have = out->size();
  out->resize(have + n);
  while (n > 0) {
    const int got = plat::SocketRecv(s, out->data() + have, static_cast<int>(n));
    if (got <= 0) return false;
    have += got;
    n -= got;
  }
  return true;
}

std::string Socks4(plat::SOCKET s, std::string_view host, std::uint16_t port) {
  const auto ip = plat::ParseDottedAddress(host);
  if (!ip) return "SOCKS4 代理不支持域名";
  std::string req = {4, 1, char(port >> 8), char(port & 0xFF), char(*ip >> 24), char(*ip >> 16), char(*ip >> 8),
                     char(*ip), 0};
  std::string reply;
  if (!SendAll(s, req) || !RecvExact(s, &reply, 8) || static_cast<std::uint8_t>(reply[1]) != 0x5A) return kProxyFailed;
  return {};
}

std::string Socks5(plat::SOCKET s, const ProxySettings& proxy, std::string_view host, std::uint16_t port) {
  const bool withUser = !proxy.user.empty();
  std::string reply;
  if (!SendAll(s, std::string{5, 1, char(withUser ? 2 : 0)}) || !RecvExact(s, &reply, 2) || reply[0] != 5)
    return kProxyFailed;
  const auto method = static_cast<std::uint8_t>(reply[1]);
  if (method == 2) {
    if (!withUser) return "代理服务器需要身份验证";
    if (proxy.user.size() > 255 || proxy.password.size() > 255) return kProxyFailed;
    std::string auth = {1, char(proxy.user.size())};
    auth += proxy.user;
    auth += char(proxy.password.size());
    auth += proxy.password;
    reply.clear();
    if (!SendAll(s, auth) || !RecvExact(s, &reply, 2) || reply[0] != 1 || reply[1] != 0) return kProxyFailed;
  } else if (method != 0) {
    return kProxyFailed;
  }
  std::string req = {5, 1, 0};
  if (const auto ip = plat::ParseDottedAddress(host)) {
    req += {1, char(*ip >> 24), char(*ip >> 16), char(*ip >> 8), char(*ip)};
  } else {
    if (host.size() > 255) return kProxyFailed;
    req += {3, char(host.size())};
    req += host;
  }
  req += {char(port >> 8), char(port & 0xFF)};
  reply.clear();
  if (!SendAll(s, req) || !RecvExact(s, &reply, 4) || reply[1] != 0) return kProxyFailed;
  // The bound address that follows has the size its type gives; all of it is read so that
  // nothing of it is taken for the server's first frame.
  std::size_t rest = 0;
  switch (reply[3]) {
    case 1: rest = 4 + 2; break;
    case 4: rest = 16 + 2; break;
    case 3:
      if (!RecvExact(s, &reply, 1)) return kProxyFailed;
      rest = static_cast<std::uint8_t>(reply.back()) + 2;
      break;
    default: return kProxyFailed;
  }
  if (!RecvExact(s, &reply, rest)) return kProxyFailed;
  return {};
}

std::string Http(plat::SOCKET s, const ProxySettings& proxy, std::string_view host, std::uint16_t port) {
  std::string req = "CONNECT " + std::string(host) + ":" + std::to_string(port) + " HTTP/1.0\r\n";
  const bool withUser = !proxy.user.empty();
  if (withUser) req += "Proxy-Authorization:Basic " + Base64Encode(proxy.user + ":" + proxy.password) + "\r\n";
  req += "\r\n";
  if (!SendAll(s, req)) return kProxyFailed;
  // Up to the blank line that ends the reply's head, at most 511 bytes.
  std::string reply;
  char c;
  while (reply.size() < 511 && reply.find("\r\n\r\n") == std::string::npos) {
    if (plat::SocketRecv(s, &c, 1) != 1) break;
    reply += c;
  }
  if (reply.size() <= 11) return kProxyFailed;
  std::transform(reply.begin(), reply.end(), reply.begin(), [](char ch) { return char(std::toupper(std::uint8_t(ch))); });
  if (reply.find("HTTP/1.0 407") != std::string::npos || reply.find("HTTP/1.1 407") != std::string::npos)
    return withUser ? "代理服务器认证失败。" : "代理服务器需要身份验证。";
  if (reply.find("HTTP/1.0 200") != std::string::npos || reply.find("HTTP/1.1 200") != std::string::npos) return {};
  return kProxyFailed;
}

}  // namespace

std::string ProxyHandshake(plat::SOCKET s, const ProxySettings& proxy, std::string_view host, std::uint16_t port) {
  switch (proxy.useProxy) {
    case 1: return Socks5(s, proxy, host, port);
    case 2: return Socks4(s, host, port);
    default: return Http(s, proxy, host, port);
  }
}

}  // namespace kobaltrader
