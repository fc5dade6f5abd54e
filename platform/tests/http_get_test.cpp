// Downloads over plain HTTP from a loopback server, address parsing, and the file checks.
#include "platform/http_get.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <thread>

#include "platform/socket.h"

namespace {

using namespace plat;

TEST(HttpUrl, ParsesWhatTheUpdateSettingsHold) {
  // For a refused address only url and ok count; the loop reads none of the other fields.
  struct Case {
    const char* url;
    bool ok;
    bool https;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://127.0.0.1:8080/CvTrade7.5 Update/Default/TELE.inf", true, false, "127.0.0.1", 8080,
       "/CvTrade7.5 Update/Default/TELE.inf"},
      {"https://update.example.com/a.inf", true, true, "update.example.com", 443, "/a.inf"},
      {"http://host", true, false, "host", 80, "/"},
      {"ftp://host/a", false, false, "", 0, ""},
      {"http://user:pw@host/a", false, false, "", 0, ""},
      {"http://host:99999/a", false, false, "", 0, ""},
      {"http://host:/a", false, false, "", 0, ""},
      {"http:///a", false, false, "", 0, ""},
      {"file:///etc/passwd", false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    auto u = ParseHttpUrl(c.url);
    ASSERT_EQ(u.has_value(), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(u->https, c.https) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->path, c.path) << c.url;
  }
}

// Serves one connection: records the request, answers with the given bytes and closes.
class OneShotServer {
 public:
  explicit OneShotServer(std::string answer) {
    // Listening starts before the thread does, so port_ is already set when Url is called, and a
    // client may connect before the thread reaches accept.
    listener_ = ListenLocal(0, 1, &port_);
    thread_ = std::thread([this, answer] {
      SOCKET c = SocketAccept(listener_);
      if (c == INVALID_SOCKET) return;
      char buf[4096];
      // The request may come in several pieces, so reading goes on until the blank line that ends
      // the headers. A close or an error ends it too, and the answer is still sent.
      while (request_.find("\r\n\r\n") == std::string::npos) {
        int n = SocketRecv(c, buf, sizeof buf);
        if (n <= 0) break;
        request_.append(buf, static_cast<std::size_t>(n));
      }
      SocketSend(c, answer.data(), static_cast<int>(answer.size()));
      SocketClose(c);
    });
  }
  ~OneShotServer() {
    // The thread still uses listener_ and request_, so it has to end before the socket is closed
    // and the members go.
    if (thread_.joinable()) thread_.join();
    SocketClose(listener_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Joining first makes request_ complete and readable without a lock. Call it after HttpGet,
  // since the thread ends only once a client has connected or accept has failed. A second call
  // finds the thread already joined and just returns the text.
  const std::string& Request() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::string request_;
  std::thread thread_;
};

TEST(HttpGet, FetchesABodyAndEncodesThePath) {
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  HttpResponse r = HttpGet(server.Url("/Cv Update/TELE.inf"), 3000, 100);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");
  // rfind with start 0 can match only at the beginning, so this compares the request line as a
  // prefix; the space in the path must go out as %20.
  EXPECT_EQ(server.Request().rfind("GET /Cv%20Update/TELE.inf HTTP/1.0\r\n", 0), 0u) << server.Request();
}

TEST(HttpGet, RefusesOversizedAndMalformedAnswers) {
  {
    // The body of 200 bytes is over the limit of 100 and no Content-Length announces it, so the
    // excess shows only as the bytes arrive.
    OneShotServer server("HTTP/1.1 200 OK\r\n\r\n" + std::string(200, 'x'));
    HttpResponse r = HttpGet(server.Url("/a"), 3000, 100);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "answer too large");
    EXPECT_TRUE(r.body.empty());
  }
  {
    OneShotServer server("garbage");
    EXPECT_EQ(HttpGet(server.Url("/a"), 3000, 100).status, 0);
  }
  {
    OneShotServer server("HTTP/1.1 404 Not Found\r\n\r\n");
    EXPECT_EQ(HttpGet(server.Url("/a"), 3000, 100).status, 404);
  }
}

TEST(HttpGet, AClosedPortIsUnreachable) {
  std::uint16_t port = 0;
  SOCKET s = ListenLocal(0, 1, &port);
  // Opening and closing a listener yields a port number that was free a moment ago, where a
  // connection should be refused.
  SocketClose(s);
  HttpResponse r = HttpGet("http://127.0.0.1:" + std::to_string(port) + "/a", 2000, 100);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.error, "host unreachable");
}

TEST(FileChecks, Sha256AndEd25519) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  ASSERT_NE(key, nullptr);
  unsigned char pub[32];
  std::size_t pubLen = sizeof pub;
  ASSERT_EQ(EVP_PKEY_get_raw_public_key(key, pub, &pubLen), 1);
  const std::string data = "update bytes";
  unsigned char sig[64];
  std::size_t sigLen = sizeof sig;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 does its own hashing, so no digest is named and the message is signed in one call.
  ASSERT_EQ(EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key), 1);
  ASSERT_EQ(EVP_DigestSign(ctx, sig, &sigLen, reinterpret_cast<const unsigned char*>(data.data()), data.size()), 1);
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);

  std::string p(reinterpret_cast<char*>(pub), 32), s(reinterpret_cast<char*>(sig), 64);
  EXPECT_TRUE(VerifyEd25519(p, data, s));
  EXPECT_FALSE(VerifyEd25519(p, data + "x", s));
  std::string bad = s;
  bad[10] ^= 1;
  EXPECT_FALSE(VerifyEd25519(p, data, bad));
  // A key of 31 bytes and a signature of 63 must be refused.
  EXPECT_FALSE(VerifyEd25519(p.substr(1), data, s));
  EXPECT_FALSE(VerifyEd25519(p, data, s.substr(0, 63)));
}

}  // namespace
