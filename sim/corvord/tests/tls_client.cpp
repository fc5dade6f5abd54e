/*
 * Implements the client end of a link for the tests: it connects over loopback, checks the
 * certificate's fingerprint, sends packages and sorts what comes back. After the handshake,
 * ReadSome does the reading: it feeds cutter_, updates the counters and queues decoded packages.
 * Next and Expect take from that queue and read more when it lacks what they want, and Reply is
 * built on Expect. Nothing is read between calls, so the counters and closed_ are only as fresh as
 * the last call that read.
 */
#include "tls_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "sim/corvord/tls_server.h"

namespace corvord_test {

namespace {

using Clock = std::chrono::steady_clock;

// A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error instead of a SIGPIPE that would end the test process.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n) {
    ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

bool ReadExactly(int fd, uint8_t* p, size_t n) {
  while (n) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

}  // namespace

// The socket is closed last because SSL_shutdown still writes to it. The checks cover a Connect
// that stopped halfway.
TlsClient::~TlsClient() {
  if (ssl_) {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  if (ctx_) SSL_CTX_free(ctx_);
  if (fd_ >= 0) ::close(fd_);
}

bool TlsClient::Connect(uint16_t port, const std::string& fingerprint, uint16_t socks5_port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(socks5_port ? socks5_port : port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval two{2, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &two, sizeof two);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    error_ = "connect";
    return false;
  }
  if (socks5_port) {
    const uint8_t hello[] = {5, 1, 0};
    uint8_t answer[10];
    const uint8_t request[] = {5, 1, 0, 1, 127, 0, 0, 1, uint8_t(port >> 8), uint8_t(port & 0xFF)};
    if (!WriteAll(fd_, hello, 3) || !ReadExactly(fd_, answer, 2) || answer[1] != 0 ||
        !WriteAll(fd_, request, sizeof request) || !ReadExactly(fd_, answer, 10) || answer[1] != 0) {
      error_ = "socks5";
      return false;
    }
  }
  ctx_ = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(ctx_, TLS1_3_VERSION);
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);  // the pin below is the check
  ssl_ = SSL_new(ctx_);
  SSL_set_fd(ssl_, fd_);
  if (SSL_connect(ssl_) != 1) {
    error_ = "handshake";
    return false;
  }
  X509* peer = SSL_get1_peer_certificate(ssl_);
  std::string seen;
  if (peer) {
    int n = i2d_X509(peer, nullptr);
    Bytes der(size_t(n > 0 ? n : 0));
    // i2d_X509 moves the pointer it is given past the written bytes, so it gets a copy.
    unsigned char* p = der.data();
    i2d_X509(peer, &p);
    seen = sim::corvord::Sha256Fingerprint(der);
    X509_free(peer);
  }
  if (seen != fingerprint) {
    error_ = "pin";
    return false;
  }
  return true;
}

void TlsClient::SendRaw(const Bytes& b) {
  if (ssl_ && !b.empty()) SSL_write(ssl_, b.data(), int(b.size()));
}

void TlsClient::Send(const Package& p) {
  auto image = sim::corvord::EncodePackage(p);
  if (image) SendRaw(sim::corvord::MakeFrame(2, *image));
}

bool TlsClient::ReadSome(int timeout_ms) {
  if (!ssl_ || closed_) return false;
  // Bytes already decrypted inside the SSL object do not make the socket readable, so polling for
  // them would wait in vain.
  if (SSL_pending(ssl_) == 0) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
  }
  uint8_t buf[16384];
  int r = SSL_read(ssl_, buf, sizeof buf);
  if (r <= 0) {
    const int e = SSL_get_error(ssl_, r);
    // WANT_READ means the socket's two-second timeout passed without a full record; the link is
    // still open. A call can therefore outlast timeout_ms.
    if (e != SSL_ERROR_WANT_READ) closed_ = true;
    return false;
  }
  cutter_.Feed(std::span<const uint8_t>(buf, size_t(r)));
  while (auto f = cutter_.Next()) {
    if (f->whole.size() <= 12) {
      ++heartbeats_;
      continue;
    }
    int bad = 0;
    for (auto& pkg : sim::corvord::PackagesOfFrame(*f, bad)) queue_.push_back(std::move(pkg));
    if (f->kind > 3) ++bad;
    bad_ += bad;
  }
  // Bytes left over after cutting mean that this read ended in the middle of a frame.
  if (cutter_.Buffered()) ++split_reads_;
  return true;
}

std::optional<Package> TlsClient::Next(int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (queue_.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || closed_) return std::nullopt;
    ReadSome(int(left));
  }
  Package p = std::move(queue_.front());
  queue_.pop_front();
  return p;
}

// Packages with other commands stay queued for later calls, so tests may ask for them out of
// order. The queue is searched before the deadline is checked, so a package already queued is
// found even with a timeout of 0.
std::optional<Package> TlsClient::Expect(uint32_t command, int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
      if (it->Command() == command) {
        Package p = std::move(*it);
        queue_.erase(it);
        return p;
      }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || closed_) return std::nullopt;
    ReadSome(int(left));
  }
}

// The timeout applies to each package, not to the whole reply. Field 4 of 0 or 2 ends the reply,
// and that row is included; on a timeout the rows so far are returned.
std::vector<Package> TlsClient::Reply(uint32_t command, int timeout_ms) {
  std::vector<Package> out;
  while (auto p = Expect(command, timeout_ms)) {
    out.push_back(*p);
    if (p->Chr(4) == '0' || p->Chr(4) == '2') break;
  }
  return out;
}

bool TlsClient::WaitClosed(int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!closed_ && Clock::now() < end) ReadSome(50);
  return closed_;
}

void TlsClient::Drain(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!closed_ && Clock::now() < end) ReadSome(20);
}

Package Request(uint16_t group, uint16_t protocol, const std::string& account) {
  Package p;
  p.group = group;
  p.protocol = protocol;
  p.Text(1, account).Int(2, 0).Text(3, "OK").Char(4, '0');
  return p;
}

Package LoginRequest(const std::string& account, const std::string& password) {
  Package p = Request(1, 0x2001, account);
  p.Text(7, "2026-12-16 09:30:00").Text(8, account).Text(13, password).Int(122, 0);
  p.Text(15, "127.0.0.1 001122334455").Char(11, '8').Text(9, "2.2");
  return p;
}

}  // namespace corvord_test
