// The wrapper around the secure client socket every link runs over: TClientNotifyProxy turns the
// socket's callbacks into settable functions, TCommTCPClient owns one socket, connects it to its
// link's host and port and forwards send, close and the key-index ciphers.
//
// Threads: the receive and timer callbacks come on the socket's own threads; the setters may be
// called from any thread (a link through a proxy swaps its receive function while data arrives).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/sync.h"
#include "platform/tls_socket.h"

namespace corvord {

class TClientNotifyProxy;

// (bytes, length) -> bytes consumed.
using ReceiveFn = std::function<int(const std::uint8_t*, int)>;
using SocketEventFn = std::function<void(TClientNotifyProxy* sender)>;

class TClientNotifyProxy : public plat::SecureSocketNotify {
 public:
  void SetOnReceive(ReceiveFn fn);
  void SetOnConnected(SocketEventFn fn);
  void SetOnDisconnected(SocketEventFn fn);
  void SetOnTimer(SocketEventFn fn);

  void OnConnected() override;
  // Without a receive function the bytes are dropped (and logged); so are they when it raises.
  int OnReceive(const std::uint8_t* bytes, int length) override;
  void OnDisconnected() override;
  void OnTimer() override;
  void OnLog(std::string_view text) override;

 private:
  template <class T>
  T Get(const T& fn) {
    std::lock_guard<std::mutex> hold(mu_);
    return fn;
  }

  std::mutex mu_;
  ReceiveFn receive_;
  SocketEventFn connected_, disconnected_, timer_;
};

class TCommTCPClient : public TClientNotifyProxy {
 public:
  // Connect time-out when Comm.ini names none.
  static constexpr int kDefaultConnectTimeoutMs = 10000;

  // An empty host or port 0 take [ClientSocket] HostIP / Port of the ini file at Connect.
  TCommTCPClient(std::string host, int port,
                 std::unique_ptr<plat::SecureClientSocket> socket = plat::CreateSecureClient());
  ~TCommTCPClient() override;
  TCommTCPClient(const TCommTCPClient&) = delete;
  TCommTCPClient& operator=(const TCommTCPClient&) = delete;

  void SetIniFile(std::string path);
  const std::string& IniFile() const { return ini_; }
  const std::string& Host() const { return host_; }
  int Port() const { return port_; }

  // Connects (closing a connection that is up first) with the server certificate's fingerprint
  // and the time-out of the ini file. A call while another Connect runs returns false at once.
  bool Connect();
  void Close();
  bool IsConnected() const;
  // The last Connect or StartSecure met a server certificate other than the pinned one.
  bool PinRefused() const { return socket_->PinRefused(); }
  // Not connected -> false; a short send closes the connection and gives false.
  bool Send(const std::uint8_t* bytes, int length);
  void SetTimerInterval(int ms);
  void SetKey(int index, std::string_view key);
  std::string AddressText() const;
  bool Transform(const std::uint8_t* in, std::uint8_t* out, int& length, int outSize);
  bool Encrypt(int index, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize);
  bool Decrypt(int index, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize);

  // A link through a proxy connects plainly and turns secure once the proxy has connected it.
  void SetSecureOnConnect(bool on);
  bool StartSecure();

 private:
  std::unique_ptr<plat::SecureClientSocket> socket_;
  std::string ini_;
  std::string host_;
  int port_ = 0;
  plat::CriticalSection lock_;
  std::atomic<bool> connecting_{false};
};

}  // namespace corvord
