/*
 * Runs a TLS 1.3 server on the loopback address with a self-signed certificate made at
 * construction, so a test client can check it by fingerprint. A background thread accepts one
 * client at a time, completes the handshake and collects what it receives, while the test's thread
 * waits, sends or drops the client. One mutex guards the current session and its socket; another,
 * with the condition variable, guards the handshake count and received bytes, which accumulate
 * across clients.
 */
#include "platform/testing/tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace plat::testing {

struct TlsTestServer::Impl {
  SSL_CTX* ctx = nullptr;
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  int listener = -1;
  std::mutex io;        // the current client's session
  SSL* ssl = nullptr;
  int client = -1;
  std::atomic<bool> stop{false};
};

namespace {

void SetTimeout(int fd, int ms) {
  // Splits milliseconds into seconds and microseconds: 5000 becomes 5 s and 0, 20 becomes 0 s and
  // 20000.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// OpenSSL writes with write(): a client that has gone would raise SIGPIPE. The signal is held
// back on the server's threads and dropped there, so that it cannot hide the client's own.
class NoSigPipe {
 public:
  NoSigPipe() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~NoSigPipe() {
    timespec zero{0, 0};
    // With a zero timeout this only collects signals already pending. It must finish before the
    // old mask returns, or a pending SIGPIPE would be delivered then.
    while (sigtimedwait(&set_, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t set_, old_;
};

}  // namespace

TlsTestServer::TlsTestServer() : impl_(std::make_unique<Impl>()) {
  impl_->key = EVP_EC_gen("P-256");
  impl_->cert = X509_new();
  // The field counts from zero, so 2 means X.509 version 3.
  X509_set_version(impl_->cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(impl_->cert), 1);
  // Valid from a minute ago, which tolerates slight clock differences, until a day ahead.
  X509_gmtime_adj(X509_getm_notBefore(impl_->cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(impl_->cert), 86400);
  X509_set_pubkey(impl_->cert, impl_->key);
  X509_NAME* name = X509_get_subject_name(impl_->cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(impl_->cert, name);
  // Signing comes last because the signature covers all the fields set above.
  X509_sign(impl_->cert, impl_->key, EVP_sha256());

  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  X509_digest(impl_->cert, EVP_sha256(), md, &n);
  for (unsigned i = 0; i < n; ++i) {
    char hex[4];
    // Every byte but the first gets a leading colon, as in "0A:FF"; the 32 bytes of SHA-256 make
    // 95 characters. The buffer just fits a colon, two digits and the terminator.
    std::snprintf(hex, sizeof hex, i ? ":%02X" : "%02X", md[i]);
    fingerprint_ += hex;
  }

  impl_->ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_set_min_proto_version(impl_->ctx, TLS1_3_VERSION);
  SSL_CTX_use_certificate(impl_->ctx, impl_->cert);
  SSL_CTX_use_PrivateKey(impl_->ctx, impl_->key);

  impl_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(impl_->listener, 8);
  // The port was left at 0, so the system picked a free one at bind; it is read back here for
  // clients to use.
  socklen_t len = sizeof a;
  ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Started last, since Run uses the context and listener prepared above.
  thread_ = std::thread([this] { Run(); });
}

TlsTestServer::~TlsTestServer() {
  // The flag is set before the client is dropped, so the thread leaves its loops once the read
  // ends. The join must precede the frees, because Run still uses these objects.
  impl_->stop = true;
  DropClient();
  thread_.join();
  ::close(impl_->listener);
  SSL_CTX_free(impl_->ctx);
  X509_free(impl_->cert);
  EVP_PKEY_free(impl_->key);
}

void TlsTestServer::Run() {
  NoSigPipe quiet;
  while (!impl_->stop) {
    pollfd p{impl_->listener, POLLIN, 0};
    // The 50 ms limit lets the loop notice stop when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(impl_->listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Keeps a silent client from holding the handshake's reads for ever.
    SetTimeout(fd, 5000);
    SSL* ssl = SSL_new(impl_->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {   // a client that refuses our certificate ends here
      SSL_free(ssl);
      ::close(fd);
      continue;
    }
    // Reads hold the session lock, so a short timeout gives Send and DropClient regular chances to
    // take it.
    SetTimeout(fd, 20);
    {
      // The session is published before the handshake is counted, so a test woken by
      // WaitHandshakes can already send.
      std::lock_guard<std::mutex> hold(impl_->io);
      impl_->ssl = ssl;
      impl_->client = fd;
    }
    {
      std::lock_guard<std::mutex> hold(mu_);
      ++handshakes_;
    }
    cv_.notify_all();
    char buf[16384];
    while (!impl_->stop) {
      int n;
      int err = SSL_ERROR_NONE;
      {
        std::lock_guard<std::mutex> hold(impl_->io);
        n = SSL_read(ssl, buf, sizeof buf);
        // Read under the same lock as SSL_read, so that a Send cannot use the session in between.
        if (n <= 0) err = SSL_get_error(ssl, n);
      }
      if (n > 0) {
        std::lock_guard<std::mutex> hold(mu_);
        received_.append(buf, static_cast<std::size_t>(n));
        cv_.notify_all();
      } else if (err != SSL_ERROR_WANT_READ) {
        // WANT_READ means only that the 20 ms ran out; anything else, such as a closed connection,
        // ends this client.
        break;
      }
    }
    // Freeing and clearing happen under one lock, so Send and DropClient never see a freed session
    // or a closed descriptor.
    std::lock_guard<std::mutex> hold(impl_->io);
    SSL_free(ssl);
    ::close(fd);
    impl_->ssl = nullptr;
    impl_->client = -1;
  }
}

bool TlsTestServer::WaitHandshakes(int n, int timeoutMs) {
  std::unique_lock<std::mutex> hold(mu_);
  // The count runs from the server's start, so a second connection is awaited with n = 2.
  return cv_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return handshakes_ >= n; });
}

int TlsTestServer::handshakes() {
  std::lock_guard<std::mutex> hold(mu_);
  return handshakes_;
}

bool TlsTestServer::WaitReceived(std::size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> hold(mu_);
  return cv_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= n; });
}

std::string TlsTestServer::received() {
  std::lock_guard<std::mutex> hold(mu_);
  return received_;
}

bool TlsTestServer::Send(const std::string& bytes) {
  NoSigPipe quiet;
  std::lock_guard<std::mutex> hold(impl_->io);
  if (!impl_->ssl) return false;
  return SSL_write(impl_->ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

void TlsTestServer::DropClient() {
  std::lock_guard<std::mutex> hold(impl_->io);
  // Shuts the connection down without closing it: Run still owns the descriptor, and its read ends
  // and does the cleanup.
  if (impl_->client >= 0) ::shutdown(impl_->client, SHUT_RDWR);
}

}  // namespace plat::testing
