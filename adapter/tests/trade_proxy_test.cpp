// Proxy replies that come in pieces, or with bound addresses of every form, are read to their
// end and no further: the byte after the reply belongs to the trade server.
#include "adapter/trade_proxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/socket.h"

namespace kobaltrader {
namespace {

// A one-shot proxy on loopback: reads each expected request size, then writes its reply pieces
// with a pause between them, then the marker "NEXT".
class ScriptedProxy {
 public:
  ScriptedProxy(std::vector<std::size_t> requestSizes, std::vector<std::vector<std::string>> replies)
      : listener_(plat::ListenLocal(20000, 1, &port_)) {
    thread_ = std::thread([this, requestSizes, replies] {
      const plat::SOCKET s = plat::SocketAccept(listener_);
      plat::SocketSetTimeouts(s, 3000, 3000);
      for (std::size_t i = 0; i < requestSizes.size(); ++i) {
        std::string req(requestSizes[i], '\0');
        std::size_t have = 0;
        while (have < req.size()) {
          const int n = plat::SocketRecv(s, req.data() + have, int(req.size() - have));
          if (n <= 0) break;
          have += n;
        }
        for (const std::string& piece : replies[i]) {
          plat::SocketSend(s, piece.data(), int(piece.size()));
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      plat::SocketSend(s, "NEXT", 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      plat::SocketClose(s);
    });
  }
  ~ScriptedProxy() {
    thread_.join();
    plat::SocketClose(listener_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  std::uint16_t port_ = 0;
  plat::SOCKET listener_;
  std::thread thread_;
};

TEST(TradeProxyReplies, AreReadWholeAndNoFurther) {
  using S = std::string;
  const S ok5 = S("\x05\x00\x00", 3);
  struct Case {
    const char* name;
    int kind;
    std::vector<std::size_t> requests;
    std::vector<std::vector<S>> replies;
  } cases[] = {
      {"socks4 split", 2, {9}, {{S("\x00", 1), S("\x5A\x00\x00\x7F\x00\x00\x01", 7)}}},
      {"socks5 ipv4 split", 1, {3, 10}, {{S("\x05", 1), S("\x00", 1)}, {ok5, S("\x01\x7F\x00", 3), S("\x00\x01\x10\x00", 4)}}},
      {"socks5 ipv6", 1, {3, 10}, {{S("\x05\x00", 2)}, {ok5 + S("\x04") + S(16, '\x01'), S("\x10\x00", 2)}}},
      {"socks5 domain", 1, {3, 10}, {{S("\x05\x00", 2)}, {ok5 + S("\x03\x09") + "localhost", S("\x10\x00", 2)}}},
      {"http split", 3, {35}, {{"HTTP/1.1 200 Connection", " established\r\n", "Via: x\r\n\r\n"}}},
  };
  for (const Case& k : cases) {
    ScriptedProxy proxy(k.requests, k.replies);
    const plat::SOCKET s = plat::SocketOpen(plat::SocketKind::Stream);
    plat::SocketSetTimeouts(s, 3000, 3000);
    ASSERT_EQ(plat::SocketConnect(s, plat::kLoopbackAddress, proxy.Port(), 3000), 0) << k.name;
    ProxySettings settings;
    settings.useProxy = k.kind;
    EXPECT_EQ(ProxyHandshake(s, settings, "127.0.0.1", 4096), "") << k.name;
    char next[4] = {};
    int have = 0;
    while (have < 4) {
      const int n = plat::SocketRecv(s, next + have, 4 - have);
      if (n <= 0) break;
      have += n;
    }
    EXPECT_EQ(std::string(next, have), "NEXT") << k.name;
    plat::SocketClose(s);
  }
}

}  // namespace
}  // namespace kobaltrader
