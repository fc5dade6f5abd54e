/*
 * Turns the ini file's proxy settings into a platform request, runs the handshake on the caller's
 * connected socket and translates its result into a text for the user. An empty return means the
 * tunnel stands; results without a text of their own share the general failure text.
 */
#include "adapter/trade_proxy.h"

#include "platform/proxy_handshake.h"

namespace kobaltrader {
namespace {

const char kProxyFailed[] = "无法通过代理服务器连接";

}  // namespace

std::string ProxyHandshake(plat::SOCKET s, const ProxySettings& proxy, std::string_view host, std::uint16_t port) {
  plat::ProxyRequest request;
  request.kind = proxy.useProxy == 1   ? plat::ProxyKind::Socks5
                 : proxy.useProxy == 2 ? plat::ProxyKind::Socks4
                                       : plat::ProxyKind::HttpConnect;
  request.host = host;
  request.port = port;
  request.sendCredentials = !proxy.user.empty();
  request.user = proxy.user;
  request.password = proxy.password;
  plat::SocketProxyChannel channel(s);
  // HTTP failures differ in wording: their two authentication texts end in a full stop.
  const bool http = request.kind == plat::ProxyKind::HttpConnect;
  switch (plat::ProxyHandshake(channel, request)) {
    case plat::ProxyResult::Connected: return {};
    case plat::ProxyResult::NameNotAllowed: return "SOCKS4 代理不支持域名";
    case plat::ProxyResult::NeedsAuthentication: return http ? "代理服务器需要身份验证。" : "代理服务器需要身份验证";
    case plat::ProxyResult::AuthenticationFailed: return http ? "代理服务器认证失败。" : kProxyFailed;
    default: return kProxyFailed;
  }
}

}  // namespace kobaltrader
