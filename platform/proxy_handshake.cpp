/*
 * Opens a tunnel through a SOCKS4, SOCKS5 or HTTP proxy by exchanging the handshake's bytes over a
 * ProxyChannel. ProxyHandshake picks the function for request.kind; it builds its messages in
 * strings, sends them and reads answers in exact sizes, so that after Connected the channel stands
 * at the target's first byte. Sends and receives strictly alternate by stage, and the first
 * failure ends the handshake with a result that names the stage. Nothing here closes the
 * connection.
 */
#include "platform/proxy_handshake.h"

#include <string>

#include "platform/secret_wipe.h"
#include "platform/text.h"

namespace plat {

bool SocketProxyChannel::Send(std::string_view bytes) {
  if (SocketSendAll(s_, bytes)) return true;
  // A send can fail without leaving an error number; the substitute keeps error() from reading 0
  // after a failure.
  error_ = WSAGetLastError() ? WSAGetLastError() : WSAECONNABORTED;
  return false;
}

bool SocketProxyChannel::Receive(char* out, std::size_t size) {
  if (SocketRecvExact(s_, out, size)) return true;
  // SocketRecvExact sets the last error to 0 when the proxy closed the connection, and that case
  // becomes WSAECONNRESET here.
  error_ = WSAGetLastError() ? WSAGetLastError() : WSAECONNRESET;
  return false;
}

namespace {

// Checked before a size is cast to its length byte: 256 would go out as 0 and the proxy would
// misread all that follows.
constexpr std::size_t kLongestField = 255;
// An answer head longer than this is not a proxy speaking HTTP.
constexpr std::size_t kLongestHttpAnswer = 8201;

// High byte first: port 1080 (0x0438) goes out as 04 38.
void AppendPort(std::string& out, std::uint16_t port) {
  out.push_back(static_cast<char>(port >> 8));
  out.push_back(static_cast<char>(port & 0xFF));
}

void AppendAddress(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(address >> shift));
}

// Sends a request that holds the password and wipes it, whatever the send did.
bool SendSecret(ProxyChannel& channel, std::string& bytes) {
  const bool sent = channel.Send(bytes);
  WipeSecret(bytes);
  return sent;
}

ProxyResult Socks4(ProxyChannel& channel, const ProxyRequest& r) {
  const auto address = ParseDottedAddress(r.host);
  if (!address) return ProxyResult::NameNotAllowed;
  // Version 4, command 1 (connect). The braces select the list of characters, so this is two
  // bytes.
  std::string request = {4, 1};
  AppendPort(request, r.port);
  AppendAddress(request, *address);
  // The zero byte marks the end of the user id and is needed even when the id is empty.
  request.append(r.socks4UserId).push_back('\0');
  if (!channel.Send(request)) return ProxyResult::SendFailed;
  char reply[8];
  // All eight bytes are read although only the second, 90 for granted, is looked at; the rest
  // would otherwise pass for the target's data.
  if (!channel.Receive(reply, sizeof reply) || static_cast<std::uint8_t>(reply[1]) != 90) return ProxyResult::Refused;
  return ProxyResult::Connected;
}

ProxyResult Socks5Authenticate(ProxyChannel& channel, const ProxyRequest& r) {
  // A proxy may pick method 2 even though the greeting did not offer it.
  if (!r.sendCredentials) return ProxyResult::NeedsAuthentication;
  if (r.user.size() > kLongestField || r.password.size() > kLongestField) return ProxyResult::TooLong;
  std::string request;
  // The 3 stands for the version and the two length bytes: a user of 4 and a password of 6 take
  // 13. A reallocation would free a block the wipe no longer reaches.
  request.reserve(3 + r.user.size() + r.password.size());  // no copy of the password left behind
  request.push_back(1);
  request.push_back(static_cast<char>(r.user.size()));
  request += r.user;
  request.push_back(static_cast<char>(r.password.size()));
  request += r.password;
  if (!SendSecret(channel, request)) return ProxyResult::SendFailed;
  char status[2];
  if (!channel.Receive(status, 2) || status[1] != 0) return ProxyResult::AuthenticationFailed;
  return ProxyResult::Connected;
}

ProxyResult Socks5(ProxyChannel& channel, const ProxyRequest& r) {
  const auto address = ParseDottedAddress(r.host);
  if (!address && r.host.size() > kLongestField) return ProxyResult::TooLong;
  // The lengths are given because of the zero bytes: taken as a C string, the first literal would
  // end after two characters and lose its method. The bytes are version, number of methods, then
  // the methods, 0 for none and 2 for user name and password.
  std::string greeting = !r.sendCredentials          ? std::string("\x05\x01\x00", 3)
                         : r.offerNoAuthentication ? std::string("\x05\x02\x00\x02", 4)
                                                   : std::string("\x05\x01\x02", 3);
  if (!channel.Send(greeting)) return ProxyResult::SendFailed;
  char choice[2];
  if (!channel.Receive(choice, 2) || choice[0] != 5) return ProxyResult::GreetingFailed;
  if (choice[1] == 2) {
    if (const ProxyResult result = Socks5Authenticate(channel, r); result != ProxyResult::Connected) return result;
  } else if (choice[1] != 0) {
    return ProxyResult::GreetingFailed;
  }

  std::string request = {5, 1, 0};
  if (address) {
    request.push_back(1);
    AppendAddress(request, *address);
  } else {
    // Type 3 is a name behind its length byte; the check at the top made sure that the size fits.
    request.push_back(3);
    request.push_back(static_cast<char>(r.host.size()));
    request += r.host;
  }
  AppendPort(request, r.port);
  if (!channel.Send(request)) return ProxyResult::SendFailed;
  // The whole answer is read, bound address included, so that none of it is taken for the
  // target's first bytes.
  char head[4];
  if (!channel.Receive(head, 4) || head[1] != 0) return ProxyResult::Refused;
  std::size_t rest = 0;
  switch (head[3]) {
    case 1: rest = 4 + 2; break;
    case 4: rest = 16 + 2; break;
    case 3: {
      char length = 0;
      if (!channel.Receive(&length, 1)) return ProxyResult::Refused;
      // Where char is signed, a length of 200 would be negative and turn into a huge size; through
      // uint8_t it gives 202 bytes, the name and the port.
      rest = static_cast<std::uint8_t>(length) + 2u;
      break;
    }
    default: return ProxyResult::Refused;
  }
  char bound[257 + 2];
  return channel.Receive(bound, rest) ? ProxyResult::Connected : ProxyResult::Refused;
}

ProxyResult HttpConnect(ProxyChannel& channel, const ProxyRequest& r) {
  std::string request = "CONNECT " + std::string(r.host) + ":" + std::to_string(r.port) + " HTTP/1.0\r\n";
  if (r.sendCredentials) {
    std::string credentials;
    credentials.reserve(r.user.size() + 1 + r.password.size());
    credentials.append(r.user).append(":").append(r.password);
    std::string encoded = Base64Encode(credentials);
    // Header name and scheme take 26 bytes and the two line ends 4, so 32 is enough for the
    // appends below to stay in one block.
    request.reserve(request.size() + 32 + encoded.size());
    request += "Proxy-Authorization:Basic ";
    request += encoded;
    request += "\r\n";
    WipeSecret(credentials);
    WipeSecret(encoded);
  }
  request += "\r\n";
  if (!SendSecret(channel, request)) return ProxyResult::SendFailed;
  // Up to the empty line that ends the head, a byte at a time so that nothing of the tunnelled
  // stream behind it is taken.
  std::string answer;
  char c = 0;
  while (answer.size() < kLongestHttpAnswer && channel.Receive(&c, 1)) {
    answer.push_back(c);
    if (answer.size() >= 4 && answer.compare(answer.size() - 4, 4, "\r\n\r\n") == 0) break;
  }
  // "HTTP/1.0 200" alone has 12 characters, so 11 or fewer cannot hold a version and a status
  // code.
  if (answer.size() <= 11) return ProxyResult::NoAnswer;
  answer = AsciiUpper(answer);
  if (answer.find("HTTP/1.0 407") != std::string::npos || answer.find("HTTP/1.1 407") != std::string::npos)
    return r.sendCredentials ? ProxyResult::AuthenticationFailed : ProxyResult::NeedsAuthentication;
  if (answer.find("HTTP/1.0 200") != std::string::npos || answer.find("HTTP/1.1 200") != std::string::npos)
    return ProxyResult::Connected;
  return ProxyResult::Refused;
}

}  // namespace

ProxyResult ProxyHandshake(ProxyChannel& channel, const ProxyRequest& request) {
  switch (request.kind) {
    case ProxyKind::Socks4: return Socks4(channel, request);
    case ProxyKind::Socks5: return Socks5(channel, request);
    case ProxyKind::HttpConnect: return HttpConnect(channel, request);
  }
  return ProxyResult::Refused;
}

}  // namespace plat
