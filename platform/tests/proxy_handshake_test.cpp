/*
 * Runs the client side of the SOCKS4, SOCKS5 and HTTP CONNECT handshakes against a scripted proxy
 * on loopback. Cases builds a table of requests, each with the exact bytes the proxy must receive,
 * its replies and the expected result. For each case a ScriptedProxy plays its script on its own
 * thread while the test connects and calls ProxyHandshake. After the script the proxy sends T,
 * which shows whether the client read the last reply to its end and no further. The test then
 * shuts its socket down, so that Finish can join the thread and return what differed.
 */
#include "platform/proxy_handshake.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// Taking ints allows zero bytes and values over 127 in the lists without narrowing errors.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// One exchange of the proxy: the bytes it must receive, then the bytes it answers.
struct Step {
  std::string expect, reply;
};

// A proxy on loopback that plays its script once: it checks every request byte for byte and
// answers as told; after the script it sends the target's first byte, 'T' (or closes).
class ScriptedProxy {
 public:
  explicit ScriptedProxy(std::vector<Step> script, bool thenClose = false)
      : script_(std::move(script)), thenClose_(thenClose) {
    // Listening starts before the thread and before the constructor returns, so port() is valid
    // and a client can connect at once. The thread comes last because Run uses the listener and
    // the other members.
    listener_ = ListenLocal(0, 1, &port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedProxy() {
    // After Finish the thread is already joined. The listener is closed after the join, as Run may
    // still be accepting on it.
    if (thread_.joinable()) thread_.join();
    SocketClose(listener_);
  }
  std::uint16_t port() const { return port_; }
  // What differed from the script; read after Finish.
  std::string Finish() {
    // The join makes faults_ safe to read without a lock, since Run has ended. It can be done
    // once, so Finish must not be called twice.
    thread_.join();
    return faults_;
  }

 private:
  void Run() {
    const SOCKET s = SocketAccept(listener_);
    if (s == INVALID_SOCKET) {
      faults_ = "no connection";
      return;
    }
    // Limits how long a client that sends too little can hold up the thread, and with it the join.
    SocketSetTimeouts(s, 20000, 20000);
    for (std::size_t i = 0; i < script_.size() && faults_.empty(); ++i) {
      // Reads as many bytes as the step expects. Extra bytes show up as a wrong start of the next
      // step or in the final read.
      std::string got(script_[i].expect.size(), '\0');
      if (!SocketRecvExact(s, got.data(), got.size()) || got != script_[i].expect) {
        faults_ = "request " + std::to_string(i) + " differs";
      } else if (!SocketSendAll(s, script_[i].reply)) {
        faults_ = "reply " + std::to_string(i) + " not sent";
      }
    }
    if (thenClose_) {
      SocketClose(s);
      return;
    }
    if (faults_.empty()) SocketSendAll(s, "T");
    // Nothing more may come: the client reads on or closes.
    char extra = 0;
    // Blocks until the client sends, shuts down or the time runs out. A result of 0 or less is the
    // good case.
    if (SocketRecv(s, &extra, 1) > 0 && faults_.empty()) faults_ = "more bytes than the script";
    SocketClose(s);
  }

  std::vector<Step> script_;
  bool thenClose_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::string faults_;
};

struct Case {
  const char* name;
  ProxyRequest request;
  std::vector<Step> script;
  ProxyResult want;
};

// High byte first, as the SOCKS messages carry it: 7001 is 0x1B59 and gives 1B 59.
std::string Port(std::uint16_t port) { return Bytes({port >> 8, port & 0xFF}); }

std::vector<Case> Cases() {
  // The requests hold views: the texts outlive them.
  static const std::string user = Utf8ToGbk("代理用户"), password = Utf8ToGbk("口令");
  const std::string ipv4Bound = Bytes({5, 0, 0, 1, 10, 0, 0, 1, 0x1F, 0x90});
  auto socks5 = [](bool credentials, bool both) {
    ProxyRequest r;
    r.kind = ProxyKind::Socks5;
    r.host = "127.0.0.1";
    r.port = 7001;
    r.sendCredentials = credentials;
    r.offerNoAuthentication = both;
    return r;
  };
  // A numeric host is sent as address type 1 with four bytes, not as a name of type 3.
  const std::string toLoopback = Bytes({5, 1, 0, 1, 127, 0, 0, 1}) + Port(7001);
  // Each length counts GBK bytes, not characters: the four characters of the user name make 8.
  const std::string authRequest = Bytes({1, int(user.size())}) + user + Bytes({int(password.size())}) + password;

  std::vector<Case> cases;
  cases.push_back({"socks5 without credentials", socks5(false, false),
                   {{Bytes({5, 1, 0}), Bytes({5, 0})}, {toLoopback, ipv4Bound}}, ProxyResult::Connected});
  // The name goes to the proxy unresolved as type 3 with its length, 14. The reply also carries a
  // name, so the client has to use that length byte to find the reply's end.
  ProxyRequest named = socks5(true, false);
  named.host = "quotes.example";
  named.user = user;
  named.password = password;
  cases.push_back({"socks5 GBK credentials, a name, a name bound", named,
                   {{Bytes({5, 1, 2}), Bytes({5, 2})},
                    {authRequest, Bytes({1, 0})},
                    {Bytes({5, 1, 0, 3, 14}) + "quotes.example" + Port(7001), Bytes({5, 0, 0, 3, 4}) + "abcd" + Port(80)}},
                   ProxyResult::Connected});
  // With both methods offered the proxy picks 0, and the login step is skipped. The 18 filler
  // bytes of the reply are 16 for the IPv6 address and 2 for the port.
  ProxyRequest both = socks5(true, true);
  both.user = user;
  both.password = password;
  cases.push_back({"socks5 offering both methods, none picked, IPv6 bound", both,
                   {{Bytes({5, 2, 0, 2}), Bytes({5, 0})}, {toLoopback, Bytes({5, 0, 0, 4}) + std::string(18, '\1')}},
                   ProxyResult::Connected});
  // The proxy picks method 2 although just 0 was offered, which is reported as a need for
  // credentials.
  cases.push_back({"socks5 asks credentials not given", socks5(false, false), {{Bytes({5, 1, 0}), Bytes({5, 2})}},
                   ProxyResult::NeedsAuthentication});
  cases.push_back({"socks5 refuses the user", both,
                   {{Bytes({5, 2, 0, 2}), Bytes({5, 2})}, {authRequest, Bytes({1, 1})}},
                   ProxyResult::AuthenticationFailed});
  // 0xFF is the proxy's answer that none of the offered methods is acceptable.
  cases.push_back({"socks5 takes no method", socks5(false, false), {{Bytes({5, 1, 0}), Bytes({5, 0xFF})}},
                   ProxyResult::GreetingFailed});
  cases.push_back({"socks5 answers as another version", socks5(false, false), {{Bytes({5, 1, 0}), Bytes({4, 0})}},
                   ProxyResult::GreetingFailed});
  cases.push_back({"socks5 refuses the target", socks5(false, false),
                   {{Bytes({5, 1, 0}), Bytes({5, 0})}, {toLoopback, Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}},
                   ProxyResult::Refused});
  ProxyRequest longName = socks5(false, false);
  // The length of a name is sent in one byte, so 255 is the limit and 256 is one too many. The
  // empty script shows that nothing may be sent. The string is static because the request holds a
  // view of it.
  static const std::string kLongName(256, 'a');
  longName.host = kLongName;
  cases.push_back({"socks5 name over 255 bytes", longName, {}, ProxyResult::TooLong});

  ProxyRequest socks4;
  socks4.kind = ProxyKind::Socks4;
  socks4.host = "10.1.2.3";
  socks4.port = 7001;
  socks4.socks4UserId = "id";
  // SOCKS4 puts the port before the address and ends the user id with a NUL. Status 0x5A means
  // granted, 0x5B below refused.
  cases.push_back({"socks4 with a user id", socks4,
                   {{Bytes({4, 1}) + Port(7001) + Bytes({10, 1, 2, 3}) + "id" + std::string(1, '\0'),
                     Bytes({0, 0x5A, 0, 0, 0, 0, 0, 0})}},
                   ProxyResult::Connected});
  ProxyRequest socks4Refused = socks4;
  // An empty user id still needs its closing NUL, the last 0 of the expected request.
  socks4Refused.socks4UserId = {};
  cases.push_back({"socks4 refused", socks4Refused,
                   {{Bytes({4, 1}) + Port(7001) + Bytes({10, 1, 2, 3, 0}), Bytes({0, 0x5B, 0, 0, 0, 0, 0, 0})}},
                   ProxyResult::Refused});
  // Plain SOCKS4 has room for an IPv4 address and none for a name, so this fails before any byte
  // is sent.
  ProxyRequest socks4Name = socks4;
  socks4Name.host = "quotes.example";
  cases.push_back({"socks4 with a name", socks4Name, {}, ProxyResult::NameNotAllowed});

  ProxyRequest http;
  http.kind = ProxyKind::HttpConnect;
  http.host = "quotes.example";
  http.port = 443;
  ProxyRequest httpUser = http;
  httpUser.sendCredentials = true;
  httpUser.user = user;
  httpUser.password = password;
  const std::string connect = "CONNECT quotes.example:443 HTTP/1.0\r\n";
  // The script compares bytes, so the missing blank after the colon matters. Base64 is made from
  // the GBK bytes of user and password.
  const std::string withAuth =
      connect + "Proxy-Authorization:Basic " + Base64Encode(user + ":" + password) + "\r\n\r\n";
  // The Via line makes the client read on to the blank line. Stopping after the status line would
  // leave header bytes where T is expected.
  cases.push_back({"http with credentials", httpUser,
                   {{withAuth, "HTTP/1.1 200 Connection established\r\nVia: p\r\n\r\n"}}, ProxyResult::Connected});
  cases.push_back({"http 407 with credentials", httpUser, {{withAuth, "HTTP/1.0 407 Who\r\n\r\n"}},
                   ProxyResult::AuthenticationFailed});
  // The same 407 has two meanings: with credentials sent they were rejected, without them they are
  // needed. The lower-case http must be accepted too.
  cases.push_back({"http 407 without", http, {{connect + "\r\n", "http/1.1 407 who\r\n\r\n"}},
                   ProxyResult::NeedsAuthentication});
  cases.push_back({"http 403", http, {{connect + "\r\n", "HTTP/1.1 403 Forbidden\r\n\r\n"}}, ProxyResult::Refused});
  return cases;
}

TEST(ProxyHandshake, EachKindAgainstAScriptedProxy) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScriptedProxy proxy(c.script);
    const SOCKET s = SocketOpen(SocketKind::Stream);
    ASSERT_EQ(SocketConnect(s, kLoopback, proxy.port(), 10000), 0);
    SocketSetTimeouts(s, 20000, 20000);
    SocketProxyChannel channel(s);
    EXPECT_EQ(ProxyHandshake(channel, c.request), c.want);
    if (c.want == ProxyResult::Connected) {
      // The proxy's answer was read whole: the next byte is the target's.
      char next = 0;
      EXPECT_TRUE(channel.Receive(&next, 1));
      EXPECT_EQ(next, 'T');
    }
    // Ends the proxy's last read. Without it Finish would wait for that read to time out.
    SocketShutdown(s);
    const std::string faults = proxy.Finish();
    SocketClose(s);
    EXPECT_EQ(faults, "");
  }
}

TEST(ProxyHandshake, AProxyThatClosesGivesTheSocketsError) {
  // The empty reply sends nothing, so the client is still waiting for the answer to its greeting
  // when the connection ends.
  ScriptedProxy proxy({{Bytes({5, 1, 0}), ""}}, true);  // takes the greeting and closes
  const SOCKET s = SocketOpen(SocketKind::Stream);
  ASSERT_EQ(SocketConnect(s, kLoopback, proxy.port(), 10000), 0);
  SocketSetTimeouts(s, 20000, 20000);
  SocketProxyChannel channel(s);
  // Kind and flags keep their defaults, which must give a SOCKS5 greeting without credentials, as
  // the script expects.
  ProxyRequest r;
  r.host = "127.0.0.1";
  r.port = 1;
  EXPECT_EQ(ProxyHandshake(channel, r), ProxyResult::GreetingFailed);
  // The channel reports the proxy's close as a connection reset, so callers get an error code and
  // not 0.
  EXPECT_EQ(channel.error(), WSAECONNRESET);
  EXPECT_EQ(proxy.Finish(), "");
  SocketClose(s);
}

}  // namespace
}  // namespace plat
