#include "analysis/core/link_connect.h"

#include <cstring>

#include "analysis/core/secret_wipe.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kProxyUnreachable[] = "无法连接代理服务器。";
constexpr char kProxyAuthFailed[] = "代理服务器认证失败。";
constexpr char kProxyNeedsAuth[] = "代理服务器需要身份验证。";
constexpr char kSocks4NoNames[] = "SOCKS4 代理不支持域名。";
constexpr char kRelaySendFailed[] = "发送数据失败，无法通过绿色通道中转。";
constexpr char kRelayReceiveFailed[] = "接收数据失败，无法通过绿色通道中转。";
constexpr char kRelayRefused[] = "认证失败，无法通过绿色通道中转。";
constexpr char kRelayRequest[] = "CONNECT 127.0.0.1:80 HTTP/1.0\r\nUser-Agent: Zentrik/1.0\r\n\r\n";
// An answer header longer than this is not a proxy or relay speaking HTTP.
constexpr std::size_t kLongestHttpAnswer = 8201;

std::string Cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

int Fail(ESock& sock, int result, std::string& notice, const char* text) {
  sock.Close();
  if (text) notice = text;
  return result;
}

// Reads an HTTP answer up to the empty line that ends its header, one byte at a time so that
// nothing of the tunnelled stream behind it is taken. False when the link failed first.
bool ReadHttpHeader(ESock& sock, std::string& answer) {
  answer.clear();
  char c = 0;
  while (answer.size() < kLongestHttpAnswer) {
    if (sock.Receive(&c, 1) != 1) return false;
    answer.push_back(c);
    if (answer.size() >= 4 && answer.compare(answer.size() - 4, 4, "\r\n\r\n") == 0) return true;
  }
  return true;
}

int Socks5(ESock& sock, const std::string& host, std::uint16_t port, const ProxySettings& s, std::string& notice) {
  const std::uint8_t hello[3] = {5, 1, static_cast<std::uint8_t>(s.certUser ? 2 : 0)};
  if (!SendAll(sock, hello, 3)) return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
  std::uint8_t reply[2] = {};
  if (!ReceiveExactly(sock, reply, 2) || reply[0] != 5 || (reply[1] != 2 && reply[1] != 0)) {
    return Fail(sock, kLinkAuthFailure, notice, kProxyAuthFailed);
  }
  if (reply[1] == 2) {
    if (!s.certUser) return Fail(sock, kLinkAuthFailure, notice, kProxyNeedsAuth);
    const std::string user = Cut(plat::Utf8ToGbk(s.userName), 255);
    std::string password = Cut(plat::Utf8ToGbk(s.password), 255);
    std::string auth;
    auth.reserve(3 + user.size() + password.size());
    auth.push_back(1);
    auth.push_back(static_cast<char>(user.size()));
    auth += user;
    auth.push_back(static_cast<char>(password.size()));
    auth += password;
    const bool sent = SendAll(sock, auth.data(), static_cast<int>(auth.size()));
    WipeSecret(password);
    WipeSecret(auth);
    if (!sent) return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
    if (!ReceiveExactly(sock, reply, 2) || reply[0] != 1 || reply[1] != 0) {
      return Fail(sock, kLinkAuthFailure, notice, kProxyAuthFailed);
    }
  }

  std::string request = {5, 1, 0};
  if (std::optional<std::uint32_t> address = plat::ParseDottedAddress(host)) {
    request.push_back(1);
    for (int shift = 24; shift >= 0; shift -= 8) request.push_back(static_cast<char>(*address >> shift));
  } else {
    const std::string name = Cut(host, 255);
    request.push_back(3);
    request.push_back(static_cast<char>(name.size()));
    request += name;
  }
  request.push_back(static_cast<char>(port >> 8));
  request.push_back(static_cast<char>(port));
  if (!SendAll(sock, request.data(), static_cast<int>(request.size()))) {
    return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
  }
  // The whole reply is read, bound address included, so none of it is left for the frames.
  std::uint8_t head[4] = {};
  if (!ReceiveExactly(sock, head, 4) || head[1] != 0) return Fail(sock, kLinkRefused, notice, nullptr);
  int rest = 0;
  std::uint8_t nameLength = 0;
  switch (head[3]) {
    case 1:
      rest = 4 + 2;
      break;
    case 4:
      rest = 16 + 2;
      break;
    case 3:
      if (!ReceiveExactly(sock, &nameLength, 1)) return Fail(sock, kLinkRefused, notice, nullptr);
      rest = nameLength + 2;
      break;
    default:
      return Fail(sock, kLinkRefused, notice, nullptr);
  }
  std::uint8_t bound[258];
  if (!ReceiveExactly(sock, bound, rest)) return Fail(sock, kLinkRefused, notice, nullptr);
  return kLinkConnected;
}

int Socks4(ESock& sock, const std::string& host, std::uint16_t port, std::string& notice) {
  std::optional<std::uint32_t> address = plat::ParseDottedAddress(host);
  if (!address) return Fail(sock, kLinkAuthFailure, notice, kSocks4NoNames);
  const std::uint8_t request[9] = {4,
                                   1,
                                   static_cast<std::uint8_t>(port >> 8),
                                   static_cast<std::uint8_t>(port),
                                   static_cast<std::uint8_t>(*address >> 24),
                                   static_cast<std::uint8_t>(*address >> 16),
                                   static_cast<std::uint8_t>(*address >> 8),
                                   static_cast<std::uint8_t>(*address),
                                   0};
  if (!SendAll(sock, request, 9)) return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
  std::uint8_t reply[8] = {};
  if (!ReceiveExactly(sock, reply, 8) || reply[1] != 90) return Fail(sock, kLinkRefused, notice, nullptr);
  return kLinkConnected;
}

int HttpConnect(ESock& sock, const std::string& host, std::uint16_t port, const ProxySettings& s,
                std::string& notice) {
  std::string request = "CONNECT " + host + ":" + std::to_string(port) + " HTTP/1.0\r\n";
  if (s.certUser) {
    std::string credentials = plat::Utf8ToGbk(s.userName) + ":" + plat::Utf8ToGbk(s.password);
    std::string encoded = Base64Encode(credentials);
    request.reserve(request.size() + 32 + encoded.size());
    request += "Proxy-Authorization:Basic ";
    request += encoded;
    request += "\r\n";
    WipeSecret(credentials);
    WipeSecret(encoded);
  }
  request += "\r\n";
  const bool sent = SendAll(sock, request.data(), static_cast<int>(request.size()));
  WipeSecret(request);
  if (!sent) return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
  std::string answer;
  ReadHttpHeader(sock, answer);
  if (answer.size() <= 11) return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
  answer = plat::AsciiUpper(answer);
  if (answer.find("HTTP/1.0 407") != std::string::npos || answer.find("HTTP/1.1 407") != std::string::npos) {
    return Fail(sock, kLinkAuthFailure, notice, s.certUser ? kProxyAuthFailed : kProxyNeedsAuth);
  }
  if (answer.find("HTTP/1.0 200") != std::string::npos || answer.find("HTTP/1.1 200") != std::string::npos) {
    return kLinkConnected;
  }
  return Fail(sock, kLinkRefused, notice, nullptr);
}

int Relay(ESock& sock, std::string& notice) {
  const int length = static_cast<int>(std::strlen(kRelayRequest));
  if (!SendAll(sock, kRelayRequest, length)) return Fail(sock, kLinkNetworkFailure, notice, kRelaySendFailed);
  std::string answer;
  char c = 0;
  for (;;) {
    if (answer.size() >= kLongestHttpAnswer || sock.Receive(&c, 1) != 1) {
      return Fail(sock, kLinkNetworkFailure, notice, kRelayReceiveFailed);
    }
    answer.push_back(c);
    if (answer.size() == 13 && answer != "HTTP/1.0 200 ") return Fail(sock, kLinkAuthFailure, notice, kRelayRefused);
    if (answer.size() >= 4 && answer.compare(answer.size() - 4, 4, "\r\n\r\n") == 0) return kLinkConnected;
  }
}

}  // namespace

ProxySettings ReadProxySettings() {
  const std::string userIni = UserFile("SERVER.INI");
  const std::string programIni = ProgramFile(".\\SERVER.INI");
  ProxySettings s;
  s.useProxy = plat::IniGetInt(userIni, "ProxyServer", "UseProxy", 0);
  s.greenWay = plat::IniGetInt(userIni, "ProxyServer", "GreenWay", 0) != 0;
  s.address = Cut(plat::IniGetString(userIni, "ProxyServer", "Address", ""), 63);
  s.port = static_cast<std::uint16_t>(plat::IniGetInt(userIni, "ProxyServer", "Port", 0));
  s.userName = Cut(plat::IniGetString(userIni, "ProxyServer", "UserName", ""), 31);
  s.password = Cut(ReadStoredPassword(userIni, "ProxyServer", "Password"), 31);
  s.certUser = plat::IniGetInt(userIni, "ProxyServer", "CertUser", 0) != 0;
  s.relayHost = Cut(plat::IniGetString(programIni, "Server", "GC", ""), 63);
  s.relayPort = static_cast<std::uint16_t>(plat::IniGetInt(programIni, "Server", "GCPort", 443));
  return s;
}

int LinkConnect(ESock& sock, const std::string& host, std::uint16_t port, std::string& notice) {
  return LinkConnect(sock, host, port, ReadProxySettings(), notice);
}

int LinkConnect(ESock& sock, const std::string& host, std::uint16_t port, const ProxySettings& s,
                std::string& notice) {
  const std::string& targetHost = s.greenWay ? s.relayHost : host;
  const std::uint16_t targetPort = s.greenWay ? s.relayPort : port;
  int result = kLinkConnected;
  if (s.useProxy == 0) {
    result = sock.Connect(targetHost.c_str(), targetPort) ? kLinkConnected : kLinkRefused;
  } else {
    result = ProxyConnect(sock, targetHost, targetPort, s.useProxy, s, notice);
  }
  if (!s.greenWay || result != kLinkConnected) return result;
  return Relay(sock, notice);
}

int ProxyConnect(ESock& sock, const std::string& host, std::uint16_t port, int kind, const ProxySettings& s,
                 std::string& notice) {
  // A SOCKS4 proxy cannot take a name: fail before the proxy sees anything.
  if (kind == 2 && !plat::ParseDottedAddress(host)) return Fail(sock, kLinkAuthFailure, notice, kSocks4NoNames);
  if (!sock.Connect(s.address.c_str(), s.port)) return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
  if (kind == 1) return Socks5(sock, host, port, s, notice);
  if (kind == 2) return Socks4(sock, host, port, notice);
  return HttpConnect(sock, host, port, s, notice);
}

bool ReceiveFrames(ESock& sock, FrameAssembler& framer, std::uint32_t* activity) {
  for (;;) {
    if (!sock.IsOpen() || framer.FreeBytes() == 0) return false;   // a full buffer holds no frame
    const int n = sock.Receive(framer.FreeSpace(), framer.FreeBytes());
    if (activity) *activity = plat::TickCount();
    if (n > 0) {
      framer.Commit(n);
      if (!framer.Run()) return false;
      continue;
    }
    return n < 0 && ESock::GetLastError() == plat::WSAEWOULDBLOCK;
  }
}

std::string Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

bool SendAll(ESock& sock, const void* data, int length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    const int n = sock.Send(p, length);
    if (n <= 0) return false;
    p += n;
    length -= n;
  }
  return true;
}

bool ReceiveExactly(ESock& sock, void* buffer, int n) {
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    const int got = sock.Receive(p, n);
    if (got <= 0) return false;
    p += got;
    n -= got;
  }
  return true;
}

}  // namespace zenterm
