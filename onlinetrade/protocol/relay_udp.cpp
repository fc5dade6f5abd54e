/*
 * Carries datagrams through a SOCKS5 proxy. SetActive(true) runs ConnectToProxy, which opens the
 * TCP control connection and agrees on a login method, then Associate, which binds the UDP socket
 * and learns the relay's address; the receive thread starts after that. SendBuf puts the relay
 * header in front of the data and ReceiveBuf takes it off, both working with the stored relay
 * address and port. CloseAll undoes all of this for deactivation and for the destructor. Failures
 * surface as TUDPException, through OnMessage, or both.
 */
#include "onlinetrade/protocol/relay_udp.h"

#include <cstring>

#include "platform/secret_wipe.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Control-connection steps never block the GUI thread for long.
constexpr int kProxyTimeoutMs = 10000;

std::string WithCode(const char* text, int code) { return text + std::to_string(code); }

std::string Trimmed(std::string_view s) { return std::string(plat::Trim(s, " \t\r\n")); }

// One reply of the proxy (up to 256 bytes); empty on failure.
std::string ReadReply(plat::SOCKET s) {
  char buf[256];
  int n = plat::SocketRecv(s, buf, sizeof buf);
  return n > 0 ? std::string(buf, n) : std::string();
}

}  // namespace

// Bytes 0 to 2 stay zero and byte 3 is the IPv4 type; address and port follow with the high byte
// first. Address 0x01020304 and port 1080 give 01 02 03 04 04 38.
std::string RelayHeader(std::uint32_t address, std::uint16_t port) {
  std::string h(kRelayHeaderSize, '\0');
  h[3] = 0x01;
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>(address >> (24 - 8 * i));
  h[8] = static_cast<char>(port >> 8);
  h[9] = static_cast<char>(port & 0xFF);
  return h;
}

std::optional<RelayPayload> ParseRelayDatagram(std::string_view d) {
  if (d.size() < 4 || d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 1) return std::nullopt;
  RelayPayload p;
  // With a good start but no data behind the header, the result is an empty payload whose address
  // and port stay 0.
  if (d.size() <= static_cast<std::size_t>(kRelayHeaderSize)) return p;
  // The cast to an unsigned byte keeps a char of 0x80 or more from being sign-extended and
  // spoiling the bits already shifted in.
  for (int i = 0; i < 4; ++i) p.address = p.address << 8 | static_cast<std::uint8_t>(d[4 + i]);
  p.port = static_cast<std::uint16_t>(static_cast<std::uint8_t>(d[8]) << 8 | static_cast<std::uint8_t>(d[9]));
  p.data = std::string(d.substr(kRelayHeaderSize));
  return p;
}

TqxUDPSocket::TqxUDPSocket() = default;

TqxUDPSocket::~TqxUDPSocket() {
  // No exception may leave a destructor. SetActive returns at once for a socket that never became
  // active, so CloseAll follows in either case.
  try {
    SetActive(false);
  } catch (...) {
  }
  CloseAll();
}

void TqxUDPSocket::Message(const std::string& text) {
  if (OnMessage) OnMessage(text);
}

void TqxUDPSocket::CloseAll() {
  // The receive thread ends before its socket is closed. Clearing relayPort_ below makes a later
  // SendBuf report "not connected" rather than send to the old relay.
  udp_.StopReceiveThread();
  udp_.Close();
  if (proxyConnection_ != plat::INVALID_SOCKET) plat::SocketClose(proxyConnection_);
  proxyConnection_ = plat::INVALID_SOCKET;
  relayAddress_ = 0;
  relayPort_ = 0;
}

void TqxUDPSocket::SetActive(bool active) {
  if (active == active_) return;
  if (!active) {
    CloseAll();
    active_ = false;
    return;
  }
  if (Proxy.UseProxy) ConnectToProxy();
  // Set before the thread starts, because SetActive(false) in the failure branch would otherwise
  // see no change of state and close nothing.
  active_ = true;
  SetSendBufferSize(sendBufferSize_);
  SetReceiveBufferSize(receiveBufferSize_);
  // Associate reports a failed open only as a message, so a socket that is not open is turned into
  // the exception here.
  bool started = udp_.IsOpen() && udp_.StartReceiveThread(
                                      Timeout,
                                      [this] {
                                        if (OnDataAvailable) OnDataAvailable(*this);
                                      },
                                      [this] {
                                        if (OnTimeout) OnTimeout(*this);
                                      });
  if (!started) {
    SetActive(false);
    throw TUDPException("建立监听线程发生错误!");
  }
}

void TqxUDPSocket::SetSendBufferSize(int bytes) {
  if (bytes == sendBufferSize_) return;
  // A size the open socket refuses throws before it is stored, so SendBufferSize() keeps the
  // former value.
  if (udp_.IsOpen() && plat::SocketSetBufferSize(udp_.Handle(), true, bytes) != 0)
    throw TUDPException(WithCode("设置发送缓冲区错误。错误码是", plat::WSAGetLastError()));
  sendBufferSize_ = bytes;
}

void TqxUDPSocket::SetReceiveBufferSize(int bytes) {
  if (bytes == receiveBufferSize_) return;
  if (udp_.IsOpen() && plat::SocketSetBufferSize(udp_.Handle(), false, bytes) != 0)
    throw TUDPException(WithCode("设置接收缓冲区出错。错误码是", plat::WSAGetLastError()));
  receiveBufferSize_ = bytes;
}

void TqxUDPSocket::ConnectToProxy() {
  if (proxyConnection_ == plat::INVALID_SOCKET) {
    proxyConnection_ = plat::SocketOpen(plat::SocketKind::Stream);
    int error = proxyConnection_ == plat::INVALID_SOCKET
                    ? plat::WSAGetLastError()
                    : plat::SocketConnectHost(proxyConnection_, Proxy.Host, static_cast<std::uint16_t>(Proxy.Port),
                                              kProxyTimeoutMs);
    // A failed open or connect leaves proxyConnection_ invalid, so the next activation starts with
    // a fresh socket.
    if (error != 0) {
      if (proxyConnection_ != plat::INVALID_SOCKET) plat::SocketClose(proxyConnection_);
      proxyConnection_ = plat::INVALID_SOCKET;
      throw TUDPException(WithCode("无法连接到代理服务器，错误码是", error));
    }
    plat::SocketSetTimeouts(proxyConnection_, kProxyTimeoutMs, kProxyTimeoutMs);
  }
  bool ok = false;
  if (Trimmed(Proxy.User).empty()) {
    std::string reply;
    // Offers a single method, 0 (no authentication), and the proxy must pick it. The explicit
    // length 3 is needed because the literal contains a zero byte.
    ok = plat::SocketSendAll(proxyConnection_, std::string("\x05\x01\x00", 3)) && (reply = ReadReply(proxyConnection_)).size() >= 2 &&
         reply[1] == 0x00;
  } else if (Proxy.User.size() <= 255 && Proxy.Password.size() <= 255) {
    std::string reply;
    // A proxy that picks "no authentication" after the user offered a password is refused.
    if (plat::SocketSendAll(proxyConnection_, std::string("\x05\x02\x00\x02", 4)) &&
        (reply = ReadReply(proxyConnection_)).size() >= 2 && reply[1] == 0x02) {
      std::string req(1, '\x01');
      // Each length travels as one byte, hence the 255-byte limit above; a longer name or password
      // leaves ok false and ends in the exception below.
      req += static_cast<char>(Proxy.User.size());
      req += Proxy.User;
      req += static_cast<char>(Proxy.Password.size());
      req += Proxy.Password;
      const bool sent = plat::SocketSendAll(proxyConnection_, req);
      // The request holds the password, so it is wiped before the reply is awaited, whether or not
      // the send worked.
      plat::WipeSecret(req);
      ok = sent && (reply = ReadReply(proxyConnection_)).size() >= 2 && reply[1] == 0x00;
    }
  }
  if (!ok) {
    // Read before the close, which could replace the last error. Associate keeps the same order.
    int error = plat::WSAGetLastError();
    plat::SocketClose(proxyConnection_);
    proxyConnection_ = plat::INVALID_SOCKET;
    throw TUDPException(WithCode("代理服务器身份验证失败!错误码是", error));
  }
  Associate();
}

void TqxUDPSocket::Associate() {
  // Port 0 lets the system choose one; the port it chose is read back below, since the proxy is
  // told where the datagrams will come from.
  if (!udp_.Open(LocalAddress, 0)) {
    Message(WithCode("代理服务器不支持UDP!错误码是", plat::WSAGetLastError()));
    plat::SocketClose(proxyConnection_);
    proxyConnection_ = plat::INVALID_SOCKET;
    return;
  }
  plat::SocketSetReuseAddress(udp_.Handle(), true);
  plat::SocketSetBroadcast(udp_.Handle(), Broadcast);
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  if (plat::SocketLocalAddress(udp_.Handle(), &address, &port) != 0) {
    Message(WithCode("获取套接字错误！错误号是", plat::WSAGetLastError()));
    return;
  }
  std::string request("\x05\x03\x00\x01", 4);
  // The first four header bytes are dropped, which leaves address and port in the layout the
  // request needs: 4 + 6 = 10 bytes.
  request += RelayHeader(address, port).substr(4);
  std::string reply;
  if (plat::SocketSendAll(proxyConnection_, request) && (reply = ReadReply(proxyConnection_)).size() >= 10 && reply[1] == 0x00) {
    // Reuses the datagram parser for the six address and port bytes of the reply. The added "x"
    // matters: without a byte behind the header the parser would return address and port 0. The
    // fixed prefix always passes its check, so parsed holds a value.
    auto parsed = ParseRelayDatagram(std::string("\0\0\0\x01", 4) + reply.substr(4, 6) + "x");
    relayAddress_ = parsed->address;
    relayPort_ = parsed->port;
    return;
  }
  int error = plat::WSAGetLastError();
  plat::SocketClose(proxyConnection_);
  proxyConnection_ = plat::INVALID_SOCKET;
  Message(WithCode("代理服务器不支持UDP!错误码是", error));
}

bool TqxUDPSocket::SendText(std::string_view text, std::string_view host, int port) {
  return SendBuf(text.data(), static_cast<int>(text.size()), port, host);
}

bool TqxUDPSocket::SendBuf(const void* data, int length, int port, std::string_view host) {
  // The host must be dotted text; it and the port are checked even when no proxy is in use.
  auto address = plat::ParseDottedAddress(host);
  if (!address || port < 0 || port > 65535) throw TUDPException("无效的远程主机地址!");
  if (!Proxy.UseProxy) return true;
  int error = 0;
  // At most 1024 - 10 = 1014 data bytes pass; 1015 sets the error without touching the socket.
  if (length < 0 || length > kRelayDatagramSize - kRelayHeaderSize) {
    error = plat::WSAEMSGSIZE;   // header and data must fit the relay's 1,024 bytes
  } else if (!udp_.IsOpen() || relayPort_ == 0) {
    error = plat::WSAENOTCONN;
  } else {
    std::string datagram = RelayHeader(*address, static_cast<std::uint16_t>(port));
    datagram.append(static_cast<const char*>(data), length);
    if (udp_.SendTo(datagram.data(), static_cast<int>(datagram.size()), relayAddress_, relayPort_) ==
        plat::SOCKET_ERROR)
      error = plat::WSAGetLastError();
  }
  if (error == 0) return true;
  Message(WithCode("发送数据错误!错误号是", error));
  // A full send buffer only returns false, and the caller may try again. Other errors go to
  // OnError first; if it sets the code to 0, the call returns false instead of throwing.
  if (error != plat::WSAEWOULDBLOCK) {
    int code = error;
    if (OnError) OnError(*this, 1, code);
    if (code != 0) throw TUDPException(WithCode("发送数据时出错。错误码是", code));
  }
  return false;
}

bool TqxUDPSocket::ReceiveBuf(void* buffer, int size, int& length, std::uint32_t& host, std::uint16_t& port) {
  length = 0;
  host = 0;
  port = 0;
  if (!Proxy.UseProxy) return true;
  char work[kRelayDatagramSize];
  plat::Datagram info;
  if (!udp_.ReceiveFrom(work, sizeof work, &info))
    throw TUDPException(WithCode("接收数据错误!错误号是", plat::WSAGetLastError()));
  // Only the relay speaks to this socket; anything else is dropped unread.
  if (info.address != relayAddress_ || info.port != relayPort_) return false;
  auto payload = ParseRelayDatagram(std::string_view(work, info.length));
  if (!payload) throw TUDPException("接收数据错误!错误号是" + std::to_string(plat::WSAEINVAL));
  // Data beyond the caller's size is cut off, and a negative size counts as 0.
  length = static_cast<int>(std::min<std::size_t>(payload->data.size(), std::max(size, 0)));
  std::memcpy(buffer, payload->data.data(), length);
  host = payload->address;
  port = payload->port;
  return true;
}

}  // namespace deltrex
