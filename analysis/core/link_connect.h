// How both quote clients reach their server: directly, through a SOCKS5, SOCKS4 or HTTP
// CONNECT proxy (settings in the user folder's SERVER.INI [ProxyServer]), and optionally
// through the green-channel relay (the program folder's SERVER.INI [Server] GC, GCPort).
// All of it runs on a blocking socket whose reads time out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/core/esock.h"
#include "analysis/core/quote_frame.h"
#include "analysis/core/secret_wipe.h"

namespace zenterm {

// Results of LinkConnect and ProxyConnect.
enum : int {
  kLinkConnected = 0,
  kLinkRefused = 1,         // the server or the proxy said no
  kLinkNetworkFailure = 2,  // proxy unreachable, a send or receive failed
  kLinkAuthFailure = 3,
};

struct ProxySettings {
  ProxySettings() = default;
  ProxySettings(const ProxySettings&) = default;
  ProxySettings& operator=(const ProxySettings&) = default;
  ~ProxySettings() { WipeSecret(password); }

  int useProxy = 0;          // 0 none, 1 SOCKS5, 2 SOCKS4, anything else HTTP CONNECT
  bool greenWay = false;
  std::string address;       // at most 63 characters
  std::uint16_t port = 0;
  std::string userName;      // at most 31 characters
  std::string password;      // unprotected; never logged
  bool certUser = false;     // send the credentials
  std::string relayHost;     // GC
  std::uint16_t relayPort = 443;
};

struct UtilSettings;

ProxySettings ReadProxySettings(const UtilSettings& settings);

// Connects sock (created, not connected) to host:port the configured way. notice gets the
// reason of results 2 and 3 (UTF-8).
int LinkConnect(ESock& sock, const UtilSettings& settings, const std::string& host, std::uint16_t port,
                std::string& notice);
int LinkConnect(ESock& sock, const std::string& host, std::uint16_t port, const ProxySettings& settings,
                std::string& notice);
// The proxy handshake of kind (1 SOCKS5, 2 SOCKS4, else HTTP) to reach host:port.
int ProxyConnect(ESock& sock, const std::string& host, std::uint16_t port, int kind, const ProxySettings& settings,
                 std::string& notice);

// The receive loop of both clients' notices: receives into the assembler and runs it until the
// socket would block (true: re-arm the notices) or the link must close (false: the peer closed,
// an error, a full buffer or a bad frame). activity, when given, gets the tick of every receive.
bool ReceiveFrames(ESock& sock, FrameAssembler& framer, std::uint32_t* activity = nullptr);

// Sends all bytes or fails; reads exactly n bytes or fails (a time-out or a closed link).
bool SendAll(ESock& sock, const void* data, int length);
bool ReceiveExactly(ESock& sock, void* buffer, int n);

}  // namespace zenterm
