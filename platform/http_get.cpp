/*
 * Fetches one address over a blocking socket and offers two OpenSSL helpers, a SHA-256 digest and
 * an Ed25519 signature check. A fetch parses the address, connects to the host or the proxy, asks
 * the proxy for a tunnel, starts TLS for https, sends one request and reads until the connection
 * ends. The collected bytes are then split into status and body. The first step to fail ends the
 * fetch with its reason in the error text, while the status code is passed on unjudged, so
 * redirects are left to the caller.
 */
#include "platform/http_get.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

#include "platform/checked_number.h"
#include "platform/proxy_handshake.h"
#include "platform/socket.h"

namespace plat {
namespace {

// Bytes up to the space and from 0x7F upwards become %XX: a space gives %20, and a line break
// cannot end the request line. A '%' passes unchanged, so a path already encoded is not encoded
// twice.
std::string EncodePath(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    if (c <= 0x20 || c >= 0x7F) {
      // Room for '%', two hex digits and the closing NUL.
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Splits the raw answer into status and body.
HttpResponse ParseAnswer(const std::string& raw) {
  HttpResponse r;
  std::size_t end = raw.find("\r\n\r\n");
  // The blank line ending the head must have arrived, or there is no telling where the body
  // starts.
  if (end == std::string::npos || raw.compare(0, 5, "HTTP/") != 0) {
    r.error = "malformed answer";
    return r;
  }
  std::size_t sp = raw.find(' ');
  if (sp == std::string::npos || sp > end) {
    r.error = "malformed status line";
    return r;
  }
  // For "HTTP/1.1 200 OK" the text handed over starts at "200 OK".
  r.status = LeadingInteger<int>(std::string_view(raw).substr(sp + 1, end - sp - 1));
  r.body = raw.substr(end + 4);
  return r;
}

// Owns the context and the session but not the socket, which must stay open as long as this object
// is in use. Start is meant for one call per object, since it overwrites both pointers.
class Tls {
 public:
  ~Tls() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
  }
  bool Start(SOCKET s, const std::string& host, std::string& error) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_ || SSL_CTX_set_default_verify_paths(ctx_) != 1) return Fail(error, "no TLS context");
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // Makes the handshake fail when the server's certificate does not lead to a root in the
    // system's store.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(ctx_);
    if (!ssl_ || SSL_set_fd(ssl_, s) != 1) return Fail(error, "no TLS session");
    // Sends the name in the handshake so that a server with several sites can pick the right
    // certificate.
    SSL_set_tlsext_host_name(ssl_, host.c_str());
    // The chain check alone accepts a certificate issued for another host; this ties it to the
    // name asked for.
    if (SSL_set1_host(ssl_, host.c_str()) != 1) return Fail(error, "bad host name");
    if (SSL_connect(ssl_) != 1) return Fail(error, "TLS handshake failed");
    return true;
  }
  SSL* ssl() const { return ssl_; }

 private:
  static bool Fail(std::string& error, const char* text) {
    error = text;
    // OpenSSL queues errors per thread, and leftovers could be taken for the result of a later
    // call.
    ERR_clear_error();
    return false;
  }
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
};

}  // namespace

namespace {

// SOCKS5 CONNECT by name, with user and password when the proxy picks them. The proxy resolves
// the name, so a host the machine cannot resolve itself is still reached.
bool Socks5Connect(SOCKET s, const HttpProxy& p, const std::string& host, int port, std::string& error) {
  if (host.empty()) {
    error = "host name too long for the proxy";
    return false;
  }
  ProxyRequest request;
  request.kind = ProxyKind::Socks5;
  request.host = host;
  request.port = static_cast<std::uint16_t>(port);
  // Without a user name no credentials are sent. Access without a login is offered in both cases,
  // so the proxy makes the choice.
  request.sendCredentials = !p.user.empty();
  request.offerNoAuthentication = true;
  request.user = p.user;
  request.password = p.password;
  SocketProxyChannel channel(s);
  switch (ProxyHandshake(channel, request)) {
    case ProxyResult::Connected: return true;
    case ProxyResult::SendFailed:
    case ProxyResult::GreetingFailed: error = "proxy greeting failed"; break;
    case ProxyResult::NeedsAuthentication: error = "proxy wants a user"; break;
    case ProxyResult::AuthenticationFailed: error = "proxy refused the user"; break;
    case ProxyResult::TooLong: error = "host name or user too long for the proxy"; break;
    default: error = "host unreachable through the proxy"; break;
  }
  return false;
}

}  // namespace

std::optional<HttpUrl> ParseHttpUrl(std::string_view url) {
  HttpUrl u;
  if (url.substr(0, 7) == "http://") {
    url.remove_prefix(7);
  } else if (url.substr(0, 8) == "https://") {
    u.https = true;
    url.remove_prefix(8);
  } else {
    return std::nullopt;
  }
  std::size_t slash = url.find('/');
  // Without a slash the count is npos and the whole rest is the authority. "host:8080/a?x=1"
  // splits into host "host", port 8080 and path "/a?x=1".
  std::string_view authority = url.substr(0, slash);
  u.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  // An address carrying user information is refused rather than having that part taken for the
  // host.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  std::size_t colon = authority.rfind(':');
  u.port = u.https ? 443 : 80;
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    // Five digits at most keep the number below 100000, so it fits an int before the range check.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    u.port = LeadingInteger<int>(port);
    if (u.port <= 0 || u.port > 65535) return std::nullopt;
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  u.host = std::string(authority);
  return u;
}

HttpResponse HttpGet(std::string_view url, int timeoutMs, std::size_t maxBytes, const HttpProxy* proxy) {
  HttpResponse r;
  auto u = ParseHttpUrl(url);
  if (!u) {
    r.error = "not an http or https address";
    return r;
  }
  SOCKET s = SocketOpen(SocketKind::Stream);
  if (s == INVALID_SOCKET) {
    r.error = "no socket";
    return r;
  }
  // Closes the socket on each return below. Declared before the TLS object, it is destroyed after
  // it, so the session is freed while the socket is still open.
  std::unique_ptr<int, void (*)(int*)> closer(&s, [](int* p) { SocketClose(*p); });
  const std::string& to = proxy ? proxy->host : u->host;
  if (SocketConnectHost(s, to, static_cast<std::uint16_t>(proxy ? proxy->port : u->port), timeoutMs) != 0) {
    r.error = proxy ? "proxy unreachable" : "host unreachable";
    return r;
  }
  SocketSetTimeouts(s, timeoutMs, timeoutMs);
  // The tunnel must stand before TLS starts: the handshake then runs with the target itself, and
  // its certificate is checked against the target's name, not the proxy's.
  if (proxy && !Socks5Connect(s, *proxy, u->host, u->port, r.error)) return r;
  Tls tls;
  if (u->https && !tls.Start(s, u->host, r.error)) return r;
  // HTTP/1.0 keeps the server from sending a chunked body, which ParseAnswer would not decode.
  const std::string request = "GET " + EncodePath(u->path) + " HTTP/1.0\r\nHost: " + u->host +
                              "\r\nUser-Agent: Corvord\r\nConnection: close\r\n\r\n";
  int sent = u->https ? SSL_write(tls.ssl(), request.data(), static_cast<int>(request.size()))
                      : SocketSend(s, request.data(), static_cast<int>(request.size()));
  if (sent != static_cast<int>(request.size())) {
    r.error = "send failed";
    return r;
  }
  std::string raw;
  const std::size_t limit = maxBytes + 16384;   // the body and a generous head
  char buf[16384];
  for (;;) {
    int n = u->https ? SSL_read(tls.ssl(), buf, sizeof buf) : SocketRecv(s, buf, sizeof buf);
    if (n <= 0) break;
    raw.append(buf, static_cast<std::size_t>(n));
    // Bounds memory while reading; the exact limit is checked once head and body are apart. With
    // maxBytes 1000, reading gives up beyond 17384 bytes.
    if (raw.size() > limit) {
      r.error = "answer too large";
      return r;
    }
  }
  if (raw.empty()) {
    r.error = "no answer";
    return r;
  }
  r = ParseAnswer(raw);
  if (r.error.empty() && r.body.size() > maxBytes) {
    // Starts afresh so that neither the status nor the oversized body is returned with the error.
    r = HttpResponse{};
    r.error = "answer too large";
  }
  return r;
}

// The 32 digest bytes become 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  std::string out;
  char b[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", md[i]);
    out += b;
  }
  return out;
}

bool VerifyEd25519(std::string_view publicKey, std::string_view data, std::string_view signature) {
  // Ed25519 fixes both sizes, and the calls below pass them as constants, so shorter input would
  // be read past its end.
  if (publicKey.size() != 32 || signature.size() != 64) return false;
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char*>(publicKey.data()), 32);
  if (!key) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // No digest is named because Ed25519 does its own hashing; OpenSSL therefore takes the data in
  // one call, not piecemeal.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), 64,
                             reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  // Accepts null, so a failed allocation needs no branch of its own.
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  ERR_clear_error();
  return ok;
}

}  // namespace plat
