// The trade connection: TCP to the trade server, directly or through a SOCKS4 or SOCKS5 proxy,
// each step with a time-out; afterwards its data and close events arrive on the GUI thread's
// event loop. The session works on the `TradeLink` interface; `TradeSocket` is the real one. A
// reconnect connects on a worker thread, so the window goes on painting and ticking meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/socket.h"

namespace deltrex {

struct TradeConnectSettings {
  std::string address;
  int port = 0;
  bool useProxy = false;
  std::string socksLevel;   // "4" or "5"
  std::string proxyHost;
  int proxyPort = 0;
  bool proxyAuth = false;
  std::string proxyUser;
  std::string proxyPassword;
  int timeoutMs = 10000;
};

class TradeLink {
 public:
  virtual ~TradeLink() = default;
  virtual bool Connected() const = 0;
  // Bytes accepted; fewer than given is a failed send.
  virtual int Send(std::string_view packet) = 0;
  // 0 when connected, else a WinSock error number.
  virtual int Connect(const TradeConnectSettings& settings) = 0;
  // Connects without blocking the caller: done(0 or a WinSock error number) comes later through
  // the GUI thread's event loop, never when Close came first.
  virtual void BeginConnect(const TradeConnectSettings& settings, std::function<void(int error)> done) = 0;
  virtual bool Connecting() const = 0;
  // Also ends a connect under way.
  virtual void Close() = 0;
};

class TradeSocket final : public TradeLink {
 public:
  using DataFn = std::function<void(std::string_view bytes, int error)>;
  using ClosedFn = std::function<void(int error)>;

  TradeSocket() = default;
  ~TradeSocket() override;
  TradeSocket(const TradeSocket&) = delete;
  TradeSocket& operator=(const TradeSocket&) = delete;

  DataFn OnDataAvailable;
  ClosedFn OnSessionClosed;

  bool Connected() const override { return socket_ != plat::INVALID_SOCKET; }
  int Send(std::string_view packet) override;
  int Connect(const TradeConnectSettings& settings) override;
  void BeginConnect(const TradeConnectSettings& settings, std::function<void(int error)> done) override;
  bool Connecting() const override { return attempt_ != nullptr; }
  void Close() override;

 private:
  struct Attempt;
  void Adopt(plat::SOCKET s);
  void EndAttempt();
  void Notice(std::uint16_t event, std::uint16_t error);

  plat::SOCKET socket_ = plat::INVALID_SOCKET;
  std::shared_ptr<Attempt> attempt_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);   // for notices posted to later
  int generation_ = 0;   // counts the links adopted, so a late notice finds its own link gone
  std::thread worker_;
};

// The proxy handshakes on a connected blocking socket; 0 or a WinSock error number.
int Socks4Connect(plat::SOCKET s, std::uint32_t address, std::uint16_t port, std::string_view user, int timeoutMs);
int Socks5Connect(plat::SOCKET s, std::string_view host, std::uint16_t port, bool auth, std::string_view user,
                  std::string_view password, int timeoutMs);

}  // namespace deltrex
