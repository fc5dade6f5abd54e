/*
 * Plays the server side of the SOCKS4, SOCKS5, HTTP CONNECT and relay handshakes. Each connection
 * gets a handler that gathers bytes in buf_ and tries its Step again on every arrival until the
 * request is complete. Step then ends in Refuse, or in Carry, which connects to a loopback port,
 * passes on the bytes behind the request and attaches the upstream; SOCKS5 can also end in a
 * UdpRelay with a thread of its own. A handler copies the options when it is made, so SetOptions
 * reaches later connections only.
 */
#include "sim/proxies.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "sim/bytes.h"

namespace sim {
namespace {

bool LoopbackName(const std::string& host) { return host == "127.0.0.1" || strcasecmp(host.c_str(), "localhost") == 0; }

// Handshake state common to the proxies: bytes gathered until the proxy's
// request is complete, then the upstream attached and what came after the
// request passed on.
class ProxyHandler : public Handler {
 public:
  ProxyHandler(EventLog& log, std::string tag, ProxyOptions opt)
      : log_(log), tag_(std::move(tag)), opt_(std::move(opt)) {}

  void OnStart(Connection& c) override { Log("connected from " + c.Peer()); }
  // Bytes can arrive split anywhere, so each Step must return without side effects while its
  // message is incomplete and find the same bytes again next time.
  void OnBytes(Connection& c, std::span<const uint8_t> bytes) override {
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    Step(c);
  }
  void OnClosed(Connection&) override { Log("closed"); }

 protected:
  virtual void Step(Connection& c) = 0;
  void Log(const std::string& what) { log_.Add(tag_ + " " + what); }
  // The reply is queued before the close is asked for, and done_ keeps later bytes from being
  // parsed as another request.
  void Refuse(Connection& c, Bytes reply, const std::string& why) {
    Log("refused: " + why);
    c.Send(std::move(reply));
    c.CloseAfterSend();
    done_ = true;
  }
  // Connects to 127.0.0.1:port; on success sends the reply, attaches the
  // upstream and hands it the bytes after the first `used` ones.
  bool Carry(Connection& c, uint16_t port, Bytes reply, size_t used) {
    // When Carry returns false, the client has been sent nothing and done_ is still unset, so the
    // caller can answer with the refusal of its own protocol.
    const int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    // Bytes the client sent early go to the server before the upstream is attached, which keeps
    // them ahead of whatever is forwarded later.
    if (used < buf_.size() && !WriteAll(fd, std::span(buf_).subspan(used))) {
      ::close(fd);
      return false;
    }
    // The success reply has to precede the attachment, or server data could reach the client
    // before the handshake answer.
    c.Send(std::move(reply));
    c.AttachUpstream(fd);
    Log("carrying to 127.0.0.1:" + std::to_string(port));
    done_ = true;
    return true;
  }

  EventLog& log_;
  std::string tag_;
  ProxyOptions opt_;
  Bytes buf_;
  bool done_ = false;
};

class Socks4Handler : public ProxyHandler {
 public:
  using ProxyHandler::ProxyHandler;

 private:
  void Step(Connection& c) override {
    // The shortest request is 9 bytes: version, command, two of port, four of address and the zero
    // that ends an empty user id.
    if (done_ || buf_.size() < 9) return;
    auto nul = std::find(buf_.begin() + 8, buf_.end(), 0);
    if (nul == buf_.end()) return;  // the user id is not complete yet
    // In the second byte of a SOCKS4 reply 91 means rejected and 90 granted.
    const Bytes refused{0, 91, 0, 0, 0, 0, 0, 0};
    if (buf_[0] != 4) return Refuse(c, {}, "not SOCKS4");
    if (buf_[1] != 1) return Refuse(c, refused, "command " + std::to_string(buf_[1]));
    // The port is in network order: bytes 0x1F 0x90 give 0x1F90, which is 8080.
    const uint16_t port = uint16_t(buf_[2] << 8 | buf_[3]);
    if (!(buf_[4] == 127 && buf_[5] == 0 && buf_[6] == 0 && buf_[7] == 1))
      return Refuse(c, refused, "target not on this machine");
    // Counts the terminating zero too: with an empty user id nul is at index 8 and used is 9, so
    // anything from index 9 on belongs to the server.
    const size_t used = size_t(nul - buf_.begin()) + 1;
    Bytes ok{0, 90, buf_[2], buf_[3], 127, 0, 0, 1};
    if (!Carry(c, port, ok, used)) Refuse(c, refused, "nothing listens on " + std::to_string(port));
  }
};

// The relay of a SOCKS5 UDP ASSOCIATE (RFC 1928 section 7): datagrams from
// the client carry the 10-byte header naming a loopback target and go there
// without it; datagrams from anyone else go to the client with a header naming
// their source. Fragments other than 0 and targets off this machine are
// dropped. The relay lives as long as its control connection.
class UdpRelay {
 public:
  // `client` names the client's address as its request gave it (port 0: the
  // first datagram with a header tells it).
  UdpRelay(EventLog& log, std::string tag, sockaddr_in client) : log_(log), tag_(std::move(tag)), client_(client) {}
  // The thread must be joined before the socket is closed, since it may still be polling or
  // sending on fd_. The poll timeout bounds the wait for it to about 50 ms when nothing arrives.
  ~UdpRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }

  // Binds 127.0.0.1:0 and starts relaying; the bound port, 0 on failure.
  uint16_t Start() {
    // A failure here leaves fd_ as it is, and the destructor closes it if it was opened.
    // getsockname replaces the requested port 0 with the one the system chose, and the thread
    // starts last, when fd_ no longer changes.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return 0;
    thread_ = std::thread([this] { Run(); });
    return ntohs(a.sin_port);
  }

 private:
  // Both ends are on the loopback address, so the port alone tells the client from the targets.
  bool FromClient(const sockaddr_in& from) const {
    if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) return false;
    return client_.sin_port != 0 && from.sin_port == client_.sin_port;
  }

  void Run() {
    uint8_t buf[65536];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The timeout lets the loop look at stop_ again even when no datagram comes.
      if (::poll(&p, 1, 50) <= 0) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0 || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) continue;
      // Until the client is known, the first datagram that carries a relay header names it.
      if (client_.sin_port == 0 && n >= 10 && buf[0] == 0 && buf[1] == 0) client_ = from;
      // Datagrams from the client lose their header on the way out, and those from other local
      // ports gain one on the way back. Until the client's port is known there is nowhere to send
      // the latter, and they vanish without a log line.
      if (FromClient(from)) {
        ToTarget(buf, size_t(n));
      } else if (client_.sin_port != 0) {
        // The source port is written high byte first: 5000 is 0x1388 and becomes 0x13, 0x88.
        Bytes out{0, 0, 0, 1, 127, 0, 0, 1, uint8_t(ntohs(from.sin_port) >> 8), uint8_t(ntohs(from.sin_port) & 0xFF)};
        out.insert(out.end(), buf, buf + n);
        sockaddr_in to = client_;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
    }
  }

  // Exactly 10 bytes are a valid header with no payload and go out as an empty datagram.
  void ToTarget(const uint8_t* d, size_t n) {
    if (n < 10 || d[0] != 0 || d[1] != 0) return Drop("a datagram without a relay header");
    if (d[2] != 0) return Drop("fragment " + std::to_string(d[2]));
    if (d[3] != 1) return Drop("address type " + std::to_string(d[3]));
    if (!(d[4] == 127 && d[5] == 0 && d[6] == 0 && d[7] == 1)) return Drop("a target off this machine");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(d[8] << 8 | d[9]));
    ::sendto(fd_, d + 10, n - 10, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  void Drop(const std::string& why) { log_.Add(tag_ + " udp relay dropped " + why); }

  EventLog& log_;
  std::string tag_;
  // Once the thread runs, only that thread touches client_, so it needs no lock.
  sockaddr_in client_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class Socks5Handler : public ProxyHandler {
 public:
  using ProxyHandler::ProxyHandler;

 private:
  // The zeros after address type 1 are four bytes of address and two of port; the successful
  // replies fill them in at indexes 4 to 9.
  static Bytes Reply(uint8_t code) { return {5, code, 0, 1, 0, 0, 0, 0, 0, 0}; }

  void Step(Connection& c) override {
    // relay_ doubles as the mark of a running association.
    if (relay_) return buf_.clear();  // the control connection of a relay carries nothing
    // A client may send greeting, credentials and request in one piece, so the loop goes on as
    // long as a stage completes. Request never changes stage_, so the loop ends after it whether
    // it was finished or not.
    while (!done_) {
      const size_t before = stage_;
      if (stage_ == 0)
        Greeting(c);
      else if (stage_ == 1)
        Auth(c);
      else if (stage_ == 2)
        Request(c);
      if (stage_ == before) return;  // waits for more bytes
    }
  }

  void Greeting(Connection& c) {
    // The second byte counts the offered methods, so a greeting with two of them is 4 bytes long.
    if (buf_.size() < 2 || buf_.size() < 2u + buf_[1]) return;
    if (buf_[0] != 5) return Refuse(c, {}, "not SOCKS5");
    const bool offers_none = std::count(buf_.begin() + 2, buf_.begin() + 2 + buf_[1], 0) > 0;
    const bool offers_user = std::count(buf_.begin() + 2, buf_.begin() + 2 + buf_[1], 2) > 0;
    uint8_t method = 0xFF;
    if (opt_.socks5_auth == Socks5Auth::None && offers_none) method = 0;
    if (opt_.socks5_auth == Socks5Auth::UserPassword && offers_user) method = 2;
    if (opt_.socks5_auth == Socks5Auth::ForceUserPassword) method = 2;
    // Each stage removes its message, so the next one parses from index 0 again.
    Take(2u + buf_[1]);
    if (method == 0xFF) return Refuse(c, {5, 0xFF}, "no acceptable method");
    c.Send({5, method});
    stage_ = method == 2 ? 1 : 2;
  }

  void Auth(Connection& c) {
    // The message is version, user length, user, password length, password: 3 + ulen + plen bytes.
    // The tests run left to right, so the password length is read only once it has arrived. With a
    // 5-byte user and an 8-byte password it is at index 7 and the whole is 16 bytes.
    if (buf_.size() < 2 || buf_.size() < 3u + buf_[1] || buf_.size() < 3u + buf_[1] + buf_[2u + buf_[1]]) return;
    const size_t ulen = buf_[1], plen = buf_[2 + ulen];
    const std::string user(buf_.begin() + 2, buf_.begin() + 2 + std::ptrdiff_t(ulen));
    const std::string password(buf_.begin() + 3 + std::ptrdiff_t(ulen), buf_.begin() + 3 + std::ptrdiff_t(ulen + plen));
    // A wrong version byte is answered like wrong credentials.
    const bool ok = buf_[0] == 1 && user == opt_.user && password == opt_.password;
    Take(3 + ulen + plen);
    if (!ok) return Refuse(c, {1, 1}, "credentials of user " + user);
    Log("user " + user + " authenticated");
    c.Send({1, 0});
    stage_ = 2;
  }

  void Request(Connection& c) {
    // Five bytes are needed before the switch because the name form keeps its length at index 4.
    if (buf_.size() < 5) return;
    size_t need = 0;
    std::string host;
    switch (buf_[3]) {
      case 1:
        need = 10;
        if (buf_.size() >= need)
          host = std::to_string(buf_[4]) + "." + std::to_string(buf_[5]) + "." + std::to_string(buf_[6]) + "." +
                 std::to_string(buf_[7]);
        break;
      case 3:
        // Four fixed bytes, the length byte, the name and two bytes of port: "localhost" has 9
        // characters, so need is 16 and the port is at indexes 14 and 15.
        need = 7u + buf_[4];
        if (buf_.size() >= need) host.assign(buf_.begin() + 5, buf_.begin() + 5 + buf_[4]);
        break;
      case 4:
        return Refuse(c, Reply(8), "IPv6 target");
      default:
        return Refuse(c, {}, "address type " + std::to_string(buf_[3]));
    }
    // An incomplete address leaves host empty or need unmet, so nothing below may run before this
    // test.
    if (buf_.size() < need) return;
    // Associate reads the client's port at indexes 8 and 9, which holds for the IPv4 form only;
    // command 3 with a name is refused as an unsupported command.
    if (buf_[0] == 5 && buf_[1] == 3 && buf_[3] == 1) return Associate(c, need);
    if (buf_[0] != 5 || buf_[1] != 1) return Refuse(c, Reply(7), "command " + std::to_string(buf_[1]));
    const uint16_t port = uint16_t(buf_[need - 2] << 8 | buf_[need - 1]);
    if (!LoopbackName(host)) return Refuse(c, Reply(2), "target " + host + " not on this machine");
    Bytes ok = Reply(0);
    ok[4] = 127;
    ok[7] = 1;
    ok[8] = buf_[need - 2];
    ok[9] = buf_[need - 1];
    if (!Carry(c, port, ok, need)) Refuse(c, Reply(5), "nothing listens on " + std::to_string(port));
  }

  // UDP ASSOCIATE: the reply names the relay; the control connection then only keeps it alive.
  void Associate(Connection& c, size_t need) {
    sockaddr_in client{};
    client.sin_family = AF_INET;
    client.sin_port = htons(uint16_t(buf_[8] << 8 | buf_[9]));
    relay_ = std::make_unique<UdpRelay>(log_, tag_, client);
    const uint16_t port = relay_->Start();
    if (port == 0) {
      // Resetting relay_ matters because Step discards all input while it is set.
      relay_.reset();
      return Refuse(c, Reply(1), "no UDP relay");
    }
    Take(need);
    Bytes ok = Reply(0);
    ok[4] = 127;
    ok[7] = 1;
    ok[8] = uint8_t(port >> 8);
    ok[9] = uint8_t(port & 0xFF);
    c.Send(std::move(ok));
    Log("udp relay on 127.0.0.1:" + std::to_string(port));
    done_ = true;
  }

  // The relay is destroyed first, which joins its thread, so none of its log lines can follow
  // "closed".
  void OnClosed(Connection& c) override {
    relay_.reset();
    ProxyHandler::OnClosed(c);
  }

  void Take(size_t n) { buf_.erase(buf_.begin(), buf_.begin() + std::ptrdiff_t(std::min(n, buf_.size()))); }

  size_t stage_ = 0;  // 0 greeting, 1 user and password, 2 request
  std::unique_ptr<UdpRelay> relay_;
};

// The head of an HTTP request: lines up to the empty one.
struct HttpHead {
  std::string request_line;
  std::vector<std::pair<std::string, std::string>> headers;
  size_t length = 0;  // bytes including the empty line

  // The first header of that name wins, whatever its case. The pointer reaches into headers and is
  // valid only as long as this object is unchanged; null means the header is absent.
  const std::string* Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
      if (strcasecmp(k.c_str(), name.c_str()) == 0) return &v;
    return nullptr;
  }
};

// Returns nullopt until the empty line has arrived, so callers simply wait for more bytes. The
// buffer is parsed afresh on each call.
std::optional<HttpHead> ParseHead(const Bytes& buf) {
  const std::string text(buf.begin(), buf.end());
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) return std::nullopt;
  HttpHead h;
  h.length = end + 4;
  size_t pos = text.find("\r\n");
  h.request_line = text.substr(0, pos);
  // pos stands on the line break before the next header. The last header's break is at end, where
  // the loop stops; a request without headers has pos equal to end at once.
  while (pos < end) {
    const size_t next = text.find("\r\n", pos + 2);
    const std::string line = text.substr(pos + 2, next - pos - 2);
    const size_t colon = line.find(':');
    // Lines without a colon are skipped rather than failing the request.
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      h.headers.emplace_back(line.substr(0, colon), value);
    }
    pos = next;
  }
  return h;
}

class HttpHandler : public ProxyHandler {
 public:
  using ProxyHandler::ProxyHandler;

 private:
  // Only the status line follows the configured style: in lower case it reads "http/1.0 200
  // connection established", while extra keeps its case. Each header in extra must bring its own
  // line break, since only the closing empty line is added here.
  Bytes Status(const std::string& code_and_reason, const std::string& extra = {}) {
    std::string line = (opt_.http_style == HttpStatusStyle::Http11 ? "HTTP/1.1 " : "HTTP/1.0 ") + code_and_reason;
    if (opt_.http_style == HttpStatusStyle::LowerCase)
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    const std::string all = line + "\r\n" + extra + "\r\n";
    return Bytes(all.begin(), all.end());
  }

  void Step(Connection& c) override {
    if (done_) return;
    auto head = ParseHead(buf_);
    if (!head) {
      // The limit applies only while the head is incomplete, so early payload behind a finished
      // head does not count against it.
      if (buf_.size() > 8192) Refuse(c, Status("400 Bad Request"), "request head too long");
      return;
    }
    char host[256] = {};
    unsigned port = 0, minor = 0;
    // The width of 255 leaves room for the terminating zero in host. All three conversions must
    // succeed: "CONNECT localhost:7000 HTTP/1.1" gives localhost, 7000 and 1, while another method
    // or a missing port ends in the 405.
    if (std::sscanf(head->request_line.c_str(), "CONNECT %255[^:]:%u HTTP/1.%u", host, &port, &minor) != 3 ||
        port > 65535)
      return Refuse(c, Status("405 Method Not Allowed"), "request " + head->request_line);
    // Credentials are checked before the target, so a client without them gets 407 even for a host
    // that would be refused anyway.
    if (opt_.http_auth) {
      const std::string* auth = head->Header("Proxy-Authorization");
      std::optional<std::string> pair;
      if (auth && strncasecmp(auth->c_str(), "Basic ", 6) == 0) pair = Base64Decode(auth->substr(6));
      // Text that does not decode leaves pair empty and is refused like a wrong password.
      if (!pair || *pair != opt_.user + ":" + opt_.password)
        return Refuse(c, Status("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"quote\"\r\n"),
                      auth ? "wrong credentials" : "no credentials");
    }
    if (!LoopbackName(host)) return Refuse(c, Status("403 Forbidden"), std::string("target ") + host);
    if (!Carry(c, uint16_t(port), Status("200 Connection established"), head->length))
      Refuse(c, Status("502 Bad Gateway"), "nothing listens on " + std::to_string(port));
  }
};

// The green channel: one fixed request line, then the information protocol.
class RelayHandler : public ProxyHandler {
 public:
  using ProxyHandler::ProxyHandler;

 private:
  static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

  void Step(Connection& c) override {
    if (done_) return;
    auto head = ParseHead(buf_);
    if (!head) {
      if (buf_.size() > 8192) Refuse(c, Text("HTTP/1.0 400 Bad Request\r\n\r\n"), "request head too long");
      return;
    }
    // The address in the request line is only matched as fixed text; the connection goes to the
    // relay_target of the options instead.
    const bool known =
        head->request_line == "CONNECT 127.0.0.1:80 HTTP/1.0" || head->request_line == "CONNECT 127.0.0.1:80 HTTP/1.1";
    if (!known || opt_.relay_refuse)
      return Refuse(c, Text("HTTP/1.0 403 Forbidden\r\n\r\n"), "request " + head->request_line);
    const std::string* agent = head->Header("User-Agent");
    Log("relay request from " + (agent ? *agent : std::string("no agent")));
    if (!Carry(c, opt_.relay_target, Text("HTTP/1.0 200 OK\r\n\r\n"), head->length))
      Refuse(c, Text("HTTP/1.0 502 Bad Gateway\r\n\r\n"), "the information server does not answer");
  }
};

// The factory keeps references to servers and log, so both must outlive the TcpServer that calls
// it. The options are read at each call, and the connection's id makes the log tag distinct, such
// as "socks5#3".
template <class H>
TcpServer::Factory MakeFactory(ProxyServers& servers, EventLog& log, const std::string& name) {
  return [&servers, &log, name](const std::shared_ptr<Connection>& c) -> std::unique_ptr<Handler> {
    return std::make_unique<H>(log, name + "#" + std::to_string(c->Id()), servers.Options());
  };
}

}  // namespace

// Each character adds 6 bits to acc, and a byte is taken off the top whenever 8 or more are
// waiting. "TWFu" leaves 4, 2 and 0 bits behind after its three bytes and gives "Man". Bits
// shifted out of acc were already used.
std::optional<std::string> Base64Decode(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string t = text;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\n')) t.pop_back();
  // One character over a multiple of four carries 6 bits, too few for a byte. Two or three over
  // are let through, so text without its padding decodes as well.
  if (t.size() % 4 == 1) return std::nullopt;
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  size_t i = 0;
  for (; i < t.size() && t[i] != '='; ++i) {
    const size_t v = kAlphabet.find(t[i]);
    if (v == std::string::npos) return std::nullopt;
    acc = acc << 6 | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xFF));
    }
  }
  // After the first "=" nothing but more of them may follow.
  for (; i < t.size(); ++i)
    if (t[i] != '=') return std::nullopt;
  return out;
}

// The factories read opt_ under mu_ through this object, so both members must stay declared before
// the four servers: they are then built earlier and destroyed later.
ProxyServers::ProxyServers(EventLog& log, ProxyOptions opt)
    : log_(log),
      opt_(std::move(opt)),
      socks4_("socks4", MakeFactory<Socks4Handler>(*this, log, "socks4"), log),
      socks5_("socks5", MakeFactory<Socks5Handler>(*this, log, "socks5"), log),
      http_("http", MakeFactory<HttpHandler>(*this, log, "http"), log),
      relay_("relay", MakeFactory<RelayHandler>(*this, log, "relay"), log) {}

ProxyServers::~ProxyServers() { Stop(); }

// The first server that fails ends the chain, and Stop is then called on all four, including those
// that were not started.
bool ProxyServers::Start(uint16_t socks4, uint16_t socks5, uint16_t http, uint16_t relay) {
  if (socks4_.Start(socks4) && socks5_.Start(socks5) && http_.Start(http) && relay_.Start(relay)) return true;
  Stop();
  return false;
}

void ProxyServers::Stop() {
  relay_.Stop();
  http_.Stop();
  socks5_.Stop();
  socks4_.Stop();
}

void ProxyServers::SetOptions(const ProxyOptions& opt) {
  std::lock_guard lock(mu_);
  opt_ = opt;
}

// Returns a copy, so a handler's options cannot change under it while it runs.
ProxyOptions ProxyServers::Options() const {
  std::lock_guard lock(mu_);
  return opt_;
}

}  // namespace sim
