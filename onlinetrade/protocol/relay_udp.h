// The terminal's own UDP socket for users behind a SOCKS5 proxy: a TCP control connection to
// the proxy, method negotiation (none, or user and password), UDP ASSOCIATE, then datagrams
// through the relay, each behind the 10-byte relay header. Without a proxy it does no network
// work (the main window uses plain UDP sockets then). A receive thread waits for datagrams and
// runs OnDataAvailable on the thread that opened the socket (the GUI thread); everything else
// runs there too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/socket.h"
#include "platform/udp.h"

namespace deltrex {

// Raised by the socket; the message is UTF-8.
class TUDPException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TProxySettings {
  bool UseProxy = false;
  std::string Host;   // IPv4 text
  int Port = 0;
  std::string User;
  std::string Password;
};

// The relay header plus data must fit this many bytes.
inline constexpr int kRelayDatagramSize = 1024;
inline constexpr int kRelayHeaderSize = 10;

// The relay header for an IPv4 destination (host-order address).
std::string RelayHeader(std::uint32_t address, std::uint16_t port);
// A datagram from the relay: the data behind the header and the source the header names;
// nothing for a header that is not 0x00 0x00 0x00 0x01 (fragments and other address types).
struct RelayPayload {
  std::string data;
  std::uint32_t address = 0;
  std::uint16_t port = 0;
};
std::optional<RelayPayload> ParseRelayDatagram(std::string_view datagram);

class TqxUDPSocket {
 public:
  // Kind 0 opening, 1 sending, 2 receiving; the handler may set errorCode to 0 to suppress the
  // exception that follows.
  using ErrorFn = std::function<void(TqxUDPSocket& sender, int kind, int& errorCode)>;

  TqxUDPSocket();
  ~TqxUDPSocket();   // stops the receive thread before the sockets close
  TqxUDPSocket(const TqxUDPSocket&) = delete;
  TqxUDPSocket& operator=(const TqxUDPSocket&) = delete;

  ErrorFn OnError;
  std::function<void(TqxUDPSocket&)> OnDataAvailable;
  std::function<void(TqxUDPSocket&)> OnTimeout;
  // Messages for the user (association refused, send errors): the owner shows or logs them; the
  // socket itself shows nothing.
  std::function<void(const std::string&)> OnMessage;

  TProxySettings Proxy;
  int Timeout = -1;   // receive thread wait in ms; -1 for ever
  bool Broadcast = false;
  // The local address the UDP socket binds to (the configured one; any address by default).
  std::uint32_t LocalAddress = plat::kAnyAddress;

  bool Active() const { return active_; }
  // Opens (proxy connection, association, receive thread) or closes. Throws TUDPException.
  void SetActive(bool active);

  int SendBufferSize() const { return sendBufferSize_; }
  int ReceiveBufferSize() const { return receiveBufferSize_; }
  void SetSendBufferSize(int bytes);
  void SetReceiveBufferSize(int bytes);

  bool SendText(std::string_view text, std::string_view host, int port);
  bool SendBuf(const void* data, int length, int port, std::string_view host);
  // One datagram's data into buffer (at most size bytes, size at most 1,024); length gets the
  // bytes stored, host and port the source the relay names. Datagrams that do not come from
  // the relay are dropped (false, nothing stored). Throws TUDPException on a receive error or a
  // refused header.
  bool ReceiveBuf(void* buffer, int size, int& length, std::uint32_t& host, std::uint16_t& port);

  // The relay's address from the association (0 when none).
  std::uint32_t RelayAddress() const { return relayAddress_; }
  std::uint16_t RelayPort() const { return relayPort_; }
  std::uint16_t LocalPort() const { return udp_.Port(); }
  bool ReceiveThreadRunning() const { return udp_.ReceiveThreadRunning(); }

 private:
  void ConnectToProxy();
  void Associate();
  void Message(const std::string& text);
  void CloseAll();

  plat::UdpSocket udp_;
  plat::SOCKET proxyConnection_ = plat::INVALID_SOCKET;
  std::uint32_t relayAddress_ = 0;
  std::uint16_t relayPort_ = 0;
  int sendBufferSize_ = 8192;
  int receiveBufferSize_ = 8192;
  bool active_ = false;
};

}  // namespace deltrex
