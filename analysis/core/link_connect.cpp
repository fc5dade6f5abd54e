/*
 * Opens a quote link over the configured route and moves bytes across it. LinkConnect chooses the
 * target, the relay if the green way is on and the server otherwise, and reaches it directly or
 * through ProxyConnect, which connects to the proxy and has Handshake name the target. With the
 * green way on, Relay must then get its answer over the same link before the link counts as
 * connected. Handshake and Relay use SendAll and ReceiveExactly or single-byte reads, so they take
 * no bytes meant for ReceiveFrames, which feeds the frame assembler once the link is up.
 */
#include "analysis/core/link_connect.h"

#include <cstring>

#include "analysis/core/secret_wipe.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "platform/clock.h"
#include "platform/proxy_handshake.h"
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

// Limits a setting to n bytes, not characters; shorter text passes unchanged.
std::string Cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// The common exit of a failed proxy or relay step: it closes the socket, so no half-finished
// handshake stays open. A null text leaves the caller's notice untouched.
int Fail(ESock& sock, int result, std::string& notice, const char* text) {
  sock.Close();
  if (text) notice = text;
  return result;
}

// The proxy's side of the quote link, with the link's own sends and receives.
class ESockChannel final : public plat::ProxyChannel {
 public:
  explicit ESockChannel(ESock& sock) : sock_(sock) {}
  bool Send(std::string_view bytes) override { return SendAll(sock_, bytes.data(), static_cast<int>(bytes.size())); }
  bool Receive(char* out, std::size_t size) override { return ReceiveExactly(sock_, out, static_cast<int>(size)); }

 private:
  // Borrowed: the socket must outlive the channel, which neither opens nor closes it.
  ESock& sock_;
};

int Handshake(ESock& sock, const std::string& host, std::uint16_t port, int kind, const ProxySettings& s,
              std::string& notice) {
  plat::ProxyRequest request;
  request.kind = kind == 1 ? plat::ProxyKind::Socks5 : kind == 2 ? plat::ProxyKind::Socks4 : plat::ProxyKind::HttpConnect;
  request.host = host;
  request.port = port;
  request.sendCredentials = s.certUser;
  // The proxy checks the bytes the settings file holds: GBK.
  const std::string user = s.certUser ? plat::Utf8ToGbk(s.userName) : std::string();
  std::string password = s.certUser ? plat::Utf8ToGbk(s.password) : std::string();
  request.user = user;
  request.password = password;
  ESockChannel channel(sock);
  const plat::ProxyResult result = plat::ProxyHandshake(channel, request);
  // Wiped right after the handshake and before the switch, so no return path leaves this converted
  // copy behind.
  WipeSecret(password);
  switch (result) {
    case plat::ProxyResult::Connected: return kLinkConnected;
    case plat::ProxyResult::SendFailed:
    case plat::ProxyResult::NoAnswer: return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
    case plat::ProxyResult::GreetingFailed:
    case plat::ProxyResult::AuthenticationFailed: return Fail(sock, kLinkAuthFailure, notice, kProxyAuthFailed);
    case plat::ProxyResult::NeedsAuthentication: return Fail(sock, kLinkAuthFailure, notice, kProxyNeedsAuth);
    case plat::ProxyResult::NameNotAllowed: return Fail(sock, kLinkAuthFailure, notice, kSocks4NoNames);
    case plat::ProxyResult::Refused:
    case plat::ProxyResult::TooLong: break;
  }
  // Reached for Refused and TooLong, which carry no text of their own.
  return Fail(sock, kLinkRefused, notice, nullptr);
}

// Sends the relay its request and reads the answer byte by byte up to the blank line. A larger
// read could swallow the first bytes of the quote stream that follows.
int Relay(ESock& sock, std::string& notice) {
  const int length = static_cast<int>(std::strlen(kRelayRequest));
  if (!SendAll(sock, kRelayRequest, length)) return Fail(sock, kLinkNetworkFailure, notice, kRelaySendFailed);
  std::string answer;
  char c = 0;
  for (;;) {
    // Covers a closed link and a time-out as well as an answer that never ends.
    if (answer.size() >= kLongestHttpAnswer || sock.Receive(&c, 1) != 1) {
      return Fail(sock, kLinkNetworkFailure, notice, kRelayReceiveFailed);
    }
    answer.push_back(c);
    // Thirteen is the length of the expected status text, so the test runs once, at the first
    // moment it can. An answer starting "HTTP/1.0 403 " is refused there without waiting for the
    // rest.
    if (answer.size() == 13 && answer != "HTTP/1.0 200 ") return Fail(sock, kLinkAuthFailure, notice, kRelayRefused);
    if (answer.size() >= 4 && answer.compare(answer.size() - 4, 4, "\r\n\r\n") == 0) return kLinkConnected;
  }
}

}  // namespace

// The proxy settings come from the user's file, the relay's address from the program's. The text
// lengths are cut to the limits ProxySettings states.
ProxySettings ReadProxySettings(const UtilSettings& settings) {
  const std::string userIni = UserFile(settings, "SERVER.INI");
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

int LinkConnect(ESock& sock, const UtilSettings& settings, const std::string& host, std::uint16_t port,
                std::string& notice) {
  return LinkConnect(sock, host, port, ReadProxySettings(settings), notice);
}

int LinkConnect(ESock& sock, const std::string& host, std::uint16_t port, const ProxySettings& s,
                std::string& notice) {
  // With the green way on, the relay takes the server's place as target, also for the proxy, and
  // host and port are not used.
  const std::string& targetHost = s.greenWay ? s.relayHost : host;
  const std::uint16_t targetPort = s.greenWay ? s.relayPort : port;
  int result = kLinkConnected;
  if (s.useProxy == 0) {
    // A failed direct connection returns kLinkRefused and sets no notice.
    result = sock.Connect(targetHost.c_str(), targetPort) ? kLinkConnected : kLinkRefused;
  } else {
    result = ProxyConnect(sock, targetHost, targetPort, s.useProxy, s, notice);
  }
  // The relay is spoken to only over a link that stands; every other result goes back unchanged.
  if (!s.greenWay || result != kLinkConnected) return result;
  return Relay(sock, notice);
}

int ProxyConnect(ESock& sock, const std::string& host, std::uint16_t port, int kind, const ProxySettings& s,
                 std::string& notice) {
  // A SOCKS4 proxy cannot take a name: fail before the proxy sees anything.
  if (kind == 2 && !plat::ParseDottedAddress(host)) return Fail(sock, kLinkAuthFailure, notice, kSocks4NoNames);
  // Connects to the proxy's own address; host and port travel only inside the handshake.
  if (!sock.Connect(s.address.c_str(), s.port)) return Fail(sock, kLinkNetworkFailure, notice, kProxyUnreachable);
  return Handshake(sock, host, port, kind, s, notice);
}

bool ReceiveFrames(ESock& sock, FrameAssembler& framer, std::uint32_t* activity) {
  for (;;) {
    if (!sock.IsOpen() || framer.FreeBytes() == 0) return false;   // a full buffer holds no frame
    const int n = sock.Receive(framer.FreeSpace(), framer.FreeBytes());
    // Noted before the result is examined, so a receive that failed or found nothing counts too.
    if (activity) *activity = plat::TickCount();
    if (n > 0) {
      // Frames are run after each receive, before the next one asks for free space; the loop goes
      // on until the socket has nothing more.
      framer.Commit(n);
      if (!framer.Run()) return false;
      continue;
    }
    // 0 means the peer closed the link and gives false. Only a negative result with the
    // would-block error leaves the link usable.
    return n < 0 && ESock::GetLastError() == plat::WSAEWOULDBLOCK;
  }
}

bool SendAll(ESock& sock, const void* data, int length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    // A send may take only part of the data: if 600 of 1000 bytes go out, the next round sends 400
    // from p + 600.
    const int n = sock.Send(p, length);
    if (n <= 0) return false;
    p += n;
    length -= n;
  }
  return true;
}

// Repeats short reads until n bytes are there. On failure the buffer may be partly filled, and the
// bytes already taken cannot be read again.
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
