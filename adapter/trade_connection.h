// One connection to the trade server: the connect (directly or through a proxy), the hello with
// the RSA-wrapped session key, the login, and, once up, the frames in both directions with the
// keep-alive.
//
// Threads: Connect, Poll and Close belong to the network thread, the only one that closes the
// socket; SendText may be called from any thread (sends are serialised so that frames never
// interleave). A failed send only marks the connection broken; the network thread closes it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/trade_proxy.h"
#include "adapter/trade_wire.h"
#include "platform/socket.h"

namespace kobaltrader {

struct ServerSettings {
  std::string address;  // dotted IPv4 or host name
  std::uint16_t port = 0;
  ProxySettings proxy;
  std::vector<std::uint8_t> publicKey;  // DER RSAPublicKey of the server (PKCS#1)
  std::array<std::uint8_t, kServerTagSize> serverTag{};
};

// Where the messages of received frames go, by kind. Called on the network thread.
class TradeWireSink {
 public:
  virtual ~TradeWireSink() = default;
  // A frame of kind 'A' or 'P': every message of it; final when one of them begins with 'A'.
  virtual void OnAnswer(const std::vector<std::string_view>& messages, bool final) = 0;
  // Each 'N' message of a push frame.
  virtual void OnPush(std::string_view message) = 0;
  // Each 'I' message of an information frame.
  virtual void OnInformation(std::string_view message) = 0;
};

enum class PollResult {
  Idle,    // nothing arrived before the wait ended
  Read,    // frames were handled
  Kicked,  // the server closed the session for good ('K'); the socket is closed
  Broken,  // the connection failed; the socket is closed and ErrorText says why
};

class TradeConnection {
 public:
  TradeConnection() = default;
  ~TradeConnection();
  TradeConnection(const TradeConnection&) = delete;
  TradeConnection& operator=(const TradeConnection&) = delete;

  // One attempt. Empty on success (the connection is up), else the error text. *loginAnswer gets
  // the text of the login answer frame, when one came. stop (may be null) is tested before each
  // name lookup.
  std::string Connect(const ServerSettings& settings, std::string_view loginText, const std::atomic<bool>* stop,
                      std::string* loginAnswer);

  // Up and not given up: a link given up takes no further request even before it is closed.
  bool Connected() const { return socket_.load() != plat::INVALID_SOCKET && !abandoned_; }
  // The socket is open (given up or not): the network thread's Poll still has to close it.
  bool Open() const { return socket_.load() != plat::INVALID_SOCKET; }

  // Sends one text as one frame; false when not connected ("未连通服务器") or the send failed.
  bool SendText(std::string_view text);

  // Sends a keep-alive when it is due, then waits for data at most waitMs and never past the
  // next keep-alive, then handles every complete frame.
  PollResult Poll(int waitMs, TradeWireSink& sink);

  void Close();
  std::string ErrorText() const;

  // Asks the network thread to treat the link as broken with this text (from any thread); from
  // then on the link sends nothing.
  void GiveUp(const char* reason);
  // Wakes a Connect blocked on the network from another thread (the session is ending): its
  // socket is shut down, so that the attempt fails at once instead of at its time-out.
  void Interrupt();
  // Lets Connect work again after Interrupt (a new session).
  void Resume();

 private:
  std::string Fail(plat::SOCKET s, const char* text);
  // Closes a socket of a Connect under way that failed.
  void Release(plat::SOCKET s);
  bool SendFrame(std::string_view text);
  bool KeepAliveIfDue();
  PollResult Broken(const char* text);
  PollResult HandleFrame(const std::string& text, TradeWireSink& sink);

  std::atomic<plat::SOCKET> socket_{plat::INVALID_SOCKET};
  std::atomic<bool> sendFailed_{false};
  std::atomic<const char*> givenUp_{nullptr};  // a static text: why the link counts as dead
  std::atomic<bool> abandoned_{false};         // given up: nothing more is sent on it
  std::mutex connectMu_;  // guards connecting_ and interrupted_ against Interrupt
  plat::SOCKET connecting_ = plat::INVALID_SOCKET;
  bool interrupted_ = false;
  WireCipher cipher_;
  std::mutex sendMu_;
  mutable std::mutex errorMu_;
  std::string error_;  // guarded by errorMu_
  std::uint32_t lastKeepAlive_ = 0;
  std::vector<std::uint8_t> buffer_;  // an incomplete frame kept from the last read
};

}  // namespace kobaltrader
