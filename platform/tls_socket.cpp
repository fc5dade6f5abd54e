/*
 * Implements a client socket that carries plain TCP or TLS 1.3 and accepts a server only by the
 * SHA-256 fingerprint of its certificate. Connect opens the socket and, if so configured,
 * completes TLS before it starts a receive thread; StartSecure asks that thread to switch a plain
 * connection to TLS later. The receive thread gathers incoming bytes, offers them to the notify
 * object and finally releases the connection's handles. Send runs on the caller's thread, and a
 * separate thread drives the timer. Close only signals the end and, unless called on the receive
 * thread, waits for it.
 */
#include "platform/tls_socket.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/socket.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Unconsumed bytes beyond this end the connection: no frame of the peers is near it.
constexpr std::size_t kMaxPending = 4u << 20;
constexpr int kReadChunk = 64 * 1024;

// A socket BIO that sends with MSG_NOSIGNAL: a peer that has gone must fail the write, not
// raise SIGPIPE in the whole program.
int BioWrite(BIO* b, const char* data, int len) {
  int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(b)));
  BIO_clear_retry_flags(b);
  ssize_t n;
  do {
    n = ::send(fd, data, static_cast<std::size_t>(len), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // The retry flag makes OpenSSL report SSL_ERROR_WANT_WRITE; without it a full send buffer
    // would look like a fatal error.
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(b);
    return -1;
  }
  return static_cast<int>(n);
}

int BioRead(BIO* b, char* data, int len) {
  int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(b)));
  BIO_clear_retry_flags(b);
  ssize_t n;
  do {
    n = ::recv(fd, data, static_cast<std::size_t>(len), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(b);
    return -1;
  }
  return static_cast<int>(n);
}

// OpenSSL flushes the BIO during the handshake and takes a result of 0 as failure, so flush must
// succeed although nothing is buffered here.
long BioCtrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }
int BioCreate(BIO* b) {
  // OpenSSL refuses to read or write through a BIO that is not marked initialised.
  BIO_set_init(b, 1);
  return 1;
}

BIO_METHOD* SocketBioMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "plat socket");
    BIO_meth_set_write(m, BioWrite);
    BIO_meth_set_read(m, BioRead);
    BIO_meth_set_ctrl(m, BioCtrl);
    BIO_meth_set_create(m, BioCreate);
    return m;
  }();
  return method;
}

// Returns the 32 raw bytes of the certificate's SHA-256 digest, or an empty string when there is
// no certificate or hashing fails.
std::string CertificateDigest(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!cert || X509_digest(cert, EVP_sha256(), md, &n) != 1 || n != 32) return {};
  return std::string(reinterpret_cast<char*>(md), n);
}

// The length checks make two empty strings unequal, so a missing certificate cannot match a
// missing pin.
bool SameDigest(const std::string& a, const std::string& b) {
  return a.size() == 32 && b.size() == 32 && CRYPTO_memcmp(a.data(), b.data(), 32) == 0;
}

int PollFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Whole milliseconds are kept and the rest dropped: 2.7 ms left gives 2, and less than one
// millisecond already counts as expired.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

int g_sslIndex = -1;

class TlsClientSocket final : public SecureClientSocket {
 public:
  TlsClientSocket() {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (ctx_) {
      SSL_CTX_set_min_proto_version(ctx_, TLS1_3_VERSION);
      SSL_CTX_set_max_proto_version(ctx_, TLS1_3_VERSION);
    }
    static std::once_flag once;
    std::call_once(once, [] { g_sslIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr); });
  }

  ~TlsClientSocket() override {
    // The order matters: stopping the timer waits for a running OnTimer, then the timer thread is
    // told to quit and joined, and only then are the connection and the context it used released.
    SetTimer(0);
    {
      std::lock_guard<std::mutex> hold(timerMu_);
      timerQuit_ = true;
    }
    timerCv_.notify_all();
    if (timerThread_.joinable()) timerThread_.join();
    Close();
    if (ctx_) SSL_CTX_free(ctx_);
  }

  void SetNotify(SecureSocketNotify* notify) override { notify_.store(notify); }
  // Text that ParseFingerprint rejects leaves the pin empty, and Handshake then refuses every
  // server. A new pin affects later handshakes, not a session already established.
  void SetServerFingerprint(std::string_view hex) override {
    std::lock_guard<std::mutex> hold(stateMu_);
    pin_ = ParseFingerprint(hex);
  }
  void SetConnectTimeout(int ms) override { timeoutMs_ = ms > 0 ? ms : 1; }
  void SetSecureOnConnect(bool on) override { secureOnConnect_ = on; }

  bool Connect(std::string_view host, std::uint16_t port) override {
    // Close cannot join the receive thread from within itself, and assigning a new thread to the
    // still joinable recvThread_ would terminate the program.
    if (std::this_thread::get_id() == recvId_.load()) {
      Log("connect refused: called from the socket's own receive thread");
      return false;
    }
    Close();
    pinRefused_ = false;
    SOCKET fd = SocketOpen(SocketKind::Stream);
    if (fd == INVALID_SOCKET) return false;
    if (SocketConnectHost(fd, host, port, timeoutMs_) != 0) {
      Log("connect to " + std::string(host) + ":" + std::to_string(port) + " failed, error " +
          std::to_string(WSAGetLastError()));
      SocketClose(fd);
      return false;
    }
    SocketSetBlocking(fd, false);
    SSL* ssl = nullptr;
    if (secureOnConnect_) {
      // The handshake gets its own deadline, counted from here rather than from the start of
      // Connect. It runs on the caller's thread, and no state is published until it succeeds.
      ssl = Handshake(fd, Clock::now() + std::chrono::milliseconds(timeoutMs_));
      if (!ssl) {
        SocketClose(fd);
        return false;
      }
    }
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
      std::lock_guard<std::mutex> hold(stateMu_);
      fd_ = fd;
      ssl_ = ssl;
      wakeFd_ = wake;
      closing_ = false;
      tlsWanted_ = false;
      connected_ = true;
    }
    // The state is already published, so the callback may call Send. The receive thread starts
    // after the callback returns, so OnReceive cannot overlap OnConnected.
    if (auto* n = notify_.load()) Guard([&] { n->OnConnected(); });
    std::lock_guard<std::mutex> joiner(joinMu_);
    recvThread_ = std::thread([this] { ReceiveLoop(); });
    return true;
  }

  // Hands the handshake to ReceiveLoop and waits for tlsResult_. Call it from a thread other than
  // the receive thread, and after Connect has returned, because only the running loop can answer.
  // A connection that ends first is answered by Teardown with -1, so the waiter is released.
  bool StartSecure() override {
    std::unique_lock<std::mutex> hold(stateMu_);
    if (!connected_ || ssl_ || closing_) return connected_ && ssl_;
    tlsWanted_ = true;
    tlsResult_ = 0;
    // The loop sits in poll without a timeout and would not notice tlsWanted_ until data arrived.
    Wake();
    tlsCv_.wait(hold, [&] { return tlsResult_ != 0; });
    return tlsResult_ > 0;
  }

  // Returns the number of bytes accepted, which is less than length after an error, a close or the
  // timeout. The deadline covers the whole call, not each piece. writeMu_ stays held throughout,
  // which keeps messages from mixing and also stops Teardown from closing fd while this thread
  // polls it.
  int Send(const std::uint8_t* data, int length) override {
    if (length <= 0) return 0;
    std::lock_guard<std::mutex> writer(writeMu_);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    int sent = 0;
    while (sent < length) {
      int fd;
      int r;
      bool wantWrite = true;
      {
        std::lock_guard<std::mutex> hold(stateMu_);
        // While a switch to TLS is pending nothing more is sent, so no plain bytes can land in the
        // middle of the handshake.
        if (!connected_ || closing_ || tlsWanted_) break;
        fd = fd_;
        if (ssl_) {
          std::lock_guard<std::mutex> io(ioMu_);
          // SSL_get_error also looks at this thread's error queue, so an old entry there could
          // turn a mere retry into a failure.
          ERR_clear_error();
          r = SSL_write(ssl_, data + sent, length - sent);
          if (r <= 0) {
            int e = SSL_get_error(ssl_, r);
            // TLS may need to read before it can go on writing, and then waiting for POLLOUT would
            // return at once without helping. As sent does not change, the retry passes the same
            // data and length, as SSL_write requires.
            if (e == SSL_ERROR_WANT_READ) wantWrite = false;
            else if (e != SSL_ERROR_WANT_WRITE) break;
          }
        } else {
          do {
            r = static_cast<int>(::send(fd, data + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL));
          } while (r < 0 && errno == EINTR);
          if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
        }
      }
      if (r > 0) {
        sent += r;
        continue;
      }
      // Blocked: wait for room (or, in TLS, for the bytes the record layer needs) outside the locks.
      int left = MsLeft(deadline);
      if (left == 0 || PollFor(fd, wantWrite ? POLLOUT : POLLIN, left) <= 0) break;
    }
    return sent;
  }

  // Shuts the socket down but leaves closing the descriptor to Teardown on the receive thread, so
  // its number cannot be reused while the loop still polls it. The shutdown also wakes a Send
  // waiting for room. Repeated calls signal once but still join.
  void Close() override {
    {
      std::lock_guard<std::mutex> hold(stateMu_);
      if (fd_ != INVALID_SOCKET && !closing_) {
        closing_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        Wake();
      }
    }
    if (std::this_thread::get_id() == recvId_.load()) return;   // the loop ends after this callback
    std::lock_guard<std::mutex> joiner(joinMu_);
    if (recvThread_.joinable()) recvThread_.join();
  }

  bool Connected() const override {
    std::lock_guard<std::mutex> hold(stateMu_);
    return connected_ && !closing_;
  }

  // Any call restarts the interval, and zero or a negative value stops the timer. The thread is
  // created at the first positive interval and then kept until destruction. Stopping from inside
  // OnTimer skips the wait, which would otherwise wait for itself.
  void SetTimer(int ms) override {
    std::unique_lock<std::mutex> hold(timerMu_);
    timerMs_ = ms > 0 ? ms : 0;
    ++timerGeneration_;
    if (timerMs_ > 0 && !timerThread_.joinable()) timerThread_ = std::thread([this] { TimerLoop(); });
    timerCv_.notify_all();
    // Stopped means no call is under way either: the caller may go on to free what it uses.
    if (timerMs_ == 0 && std::this_thread::get_id() != timerId_)
      timerCv_.wait(hold, [&] { return !inTimerCall_; });
  }

  std::string AddressText() const override {
    std::lock_guard<std::mutex> hold(stateMu_);
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (fd_ == INVALID_SOCKET || SocketLocalAddress(fd_, &address, &port) != 0) return {};
    return FormatAddress(address);
  }

  bool PinRefused() const override { return pinRefused_; }

  void SetKey(int, std::string_view) override {}
  bool Transform(const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) override {
    return Copy(in, out, length, outSize);
  }
  bool Encrypt(int, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) override {
    return Copy(in, out, length, outSize);
  }
  bool Decrypt(int, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) override {
    return Copy(in, out, length, outSize);
  }

 private:
  // The cipher calls above all end here and pass the bytes through unchanged; only a negative
  // length or one above outSize fails. memmove allows in and out to be the same buffer.
  static bool Copy(const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) {
    if (length < 0 || length > outSize) return false;
    if (length > 0) std::memmove(out, in, static_cast<std::size_t>(length));
    return true;
  }

  // Keeps exceptions from the notify object inside: one that left a thread function would
  // terminate the program.
  template <class F>
  void Guard(F&& f) {
    try {
      f();
    } catch (...) {
    }
  }

  void Log(const std::string& text) {
    if (auto* n = notify_.load()) Guard([&] { n->OnLog(text); });
  }

  void Wake() {
    if (wakeFd_ >= 0) {
      std::uint64_t one = 1;
      [[maybe_unused]] auto r = ::write(wakeFd_, &one, sizeof one);
    }
  }

  // Only the certificate at the end of the chain counts, and only by its fingerprint: the
  // server's certificate is self-made, no authority vouches for it.
  static int VerifyPeer(int, X509_STORE_CTX* store) {
    // Depth 0 is the server's own certificate. Errors reported for certificates above it are
    // passed over, because the decision falls on the leaf alone.
    if (X509_STORE_CTX_get_error_depth(store) != 0) return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = ssl ? static_cast<TlsClientSocket*>(SSL_get_ex_data(ssl, g_sslIndex)) : nullptr;
    if (!self) return 0;
    if (SameDigest(CertificateDigest(X509_STORE_CTX_get_current_cert(store)), self->PinCopy())) return 1;
    self->pinRefused_ = true;
    return 0;
  }

  // Takes stateMu_, and the verify callback gets here from inside SSL_connect, so Handshake must
  // be called without that lock.
  std::string PinCopy() const {
    std::lock_guard<std::mutex> hold(stateMu_);
    return pin_;
  }

  // The TLS handshake on a non-blocking socket; nullptr when it failed or took too long.
  SSL* Handshake(int fd, Clock::time_point deadline) {
    pinRefused_ = false;
    if (!ctx_) return nullptr;
    if (PinCopy().empty()) {
      Log("TLS refused: no server certificate fingerprint is configured");
      return nullptr;
    }
    SSL* ssl = SSL_new(ctx_);
    BIO* bio = ssl ? BIO_new(SocketBioMethod()) : nullptr;
    if (!bio) {
      if (ssl) SSL_free(ssl);
      return nullptr;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    // The session now owns the BIO, and SSL_free releases both. The descriptor is not closed with
    // them and stays with the caller.
    SSL_set_bio(ssl, bio, bio);
    SSL_set_ex_data(ssl, g_sslIndex, this);
    SSL_set_verify(ssl, SSL_VERIFY_PEER, VerifyPeer);
    for (;;) {
      ERR_clear_error();
      int r = SSL_connect(ssl);
      if (r == 1) break;
      int e = SSL_get_error(ssl, r);
      int left = MsLeft(deadline);
      if ((e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) && left > 0 &&
          PollFor(fd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, left) > 0)
        continue;
      long verify = SSL_get_verify_result(ssl);
      Log(verify != X509_V_OK || e == SSL_ERROR_SSL ? "TLS refused: the server certificate does not match the pinned fingerprint or the handshake failed"
                                                     : "TLS handshake failed or timed out");
      SSL_free(ssl);
      return nullptr;
    }
    // Compares once more on the finished session. The certificate pointer is borrowed and must not
    // be freed.
    X509* peer = SSL_get0_peer_certificate(ssl);
    if (!SameDigest(CertificateDigest(peer), PinCopy())) {
      pinRefused_ = true;
      Log("TLS refused: the server certificate does not match the pinned fingerprint");
      SSL_free(ssl);
      return nullptr;
    }
    return ssl;
  }

  void ReceiveLoop() {
    pthread_setname_np(pthread_self(), "zen-tls-receive");
    recvId_.store(std::this_thread::get_id());
    std::vector<std::uint8_t> pending;
    std::vector<std::uint8_t> chunk(kReadChunk);
    for (;;) {
      int fd, wake;
      SSL* ssl;
      bool wantTls;
      {
        std::lock_guard<std::mutex> hold(stateMu_);
        if (closing_) break;
        fd = fd_;
        wake = wakeFd_;
        ssl = ssl_;
        wantTls = tlsWanted_;
      }
      if (wantTls) {
        // Whatever the proxy left unread belongs to the plain phase.
        pending.clear();
        // Runs without stateMu_, so Connected and Close stay usable meanwhile. The new session is
        // visible to Send only once it is stored in ssl_.
        SSL* made = Handshake(fd, Clock::now() + std::chrono::milliseconds(timeoutMs_));
        {
          std::lock_guard<std::mutex> hold(stateMu_);
          ssl_ = made;
          tlsWanted_ = false;
          tlsResult_ = made ? 1 : -1;
          // Failure does not fall back to plain traffic: the next round sees closing_ and leaves
          // for Teardown.
          if (!made) closing_ = true;
        }
        tlsCv_.notify_all();
        continue;
      }
      pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
      int r = ::poll(p, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) break;
      if (p[1].revents) {
        std::uint64_t v;
        // Reading resets the eventfd counter; left set, it would make each later poll return at
        // once.
        [[maybe_unused]] auto n = ::read(wake, &v, sizeof v);
      }
      if (!p[0].revents) continue;
      bool ended = false;
      std::size_t before = pending.size();
      // Reads until nothing is left, because TLS can hold decrypted bytes inside the session where
      // poll on the socket does not see them.
      for (;;) {
        int n;
        if (ssl) {
          std::lock_guard<std::mutex> io(ioMu_);
          ERR_clear_error();
          n = SSL_read(ssl, chunk.data(), kReadChunk);
          if (n <= 0) {
            int e = SSL_get_error(ssl, n);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) ended = true;
          }
        } else {
          do {
            n = static_cast<int>(::recv(fd, chunk.data(), kReadChunk, 0));
          } while (n < 0 && errno == EINTR);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ended = true;
        }
        if (n <= 0) break;
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + n);
        // Checked after each chunk, so pending can exceed the limit by at most one chunk: 4194304
        // + 65536 = 4259840 bytes.
        if (pending.size() > kMaxPending) break;
      }
      // Bytes left unconsumed are not offered again until new ones arrive, so OnReceive should
      // take every complete frame it finds in one call.
      if (pending.size() > before) Deliver(pending);
      if (pending.size() > kMaxPending) {
        Log("connection closed: more than 4 MiB received and not consumed");
        ended = true;
      }
      if (ended) break;
    }
    Teardown();
  }

  // Unused bytes move to the front and stay: with 10 offered and 6 used, 4 remain for the next
  // call. If the callback throws, used is still 0 and nothing is lost. The clamp keeps a count
  // outside the buffer from reaching erase.
  void Deliver(std::vector<std::uint8_t>& pending) {
    auto* n = notify_.load();
    if (!n) return;
    int offered = static_cast<int>(std::min<std::size_t>(pending.size(), 0x7FFFFFFF));
    int used = 0;
    Guard([&] { used = n->OnReceive(pending.data(), offered); });
    used = std::clamp(used, 0, offered);
    pending.erase(pending.begin(), pending.begin() + used);
  }

  void Teardown() {
    // Waits for a running Send before fd and session go away. The locks are taken in the order
    // writeMu_, stateMu_, ioMu_, as in Send; another order could deadlock.
    std::lock_guard<std::mutex> writer(writeMu_);
    bool wasUp;
    {
      std::lock_guard<std::mutex> hold(stateMu_);
      std::lock_guard<std::mutex> io(ioMu_);
      wasUp = connected_;
      connected_ = false;
      closing_ = true;
      if (ssl_) {
        SSL_free(ssl_);
        ssl_ = nullptr;
      }
      if (fd_ != INVALID_SOCKET) SocketClose(fd_);
      fd_ = INVALID_SOCKET;
      if (wakeFd_ >= 0) ::close(wakeFd_);
      wakeFd_ = -1;
      if (tlsWanted_) {
        tlsWanted_ = false;
        tlsResult_ = -1;
      }
    }
    tlsCv_.notify_all();
    if (wasUp)
      if (auto* n = notify_.load()) Guard([&] { n->OnDisconnected(); });
    // The default id belongs to no running thread, so later calls are no longer taken for calls
    // from the receive thread.
    recvId_.store(std::thread::id());
  }

  void TimerLoop() {
    pthread_setname_np(pthread_self(), "zen-tls-timer");
    std::unique_lock<std::mutex> hold(timerMu_);
    timerId_ = std::this_thread::get_id();
    while (!timerQuit_) {
      if (timerMs_ == 0) {
        timerCv_.wait(hold);
        continue;
      }
      unsigned generation = timerGeneration_;
      // True means the timer was set again or is to quit, so nothing fires and the settings are
      // read anew. On a plain timeout OnTimer runs, and the next interval starts only after it has
      // returned.
      if (timerCv_.wait_for(hold, std::chrono::milliseconds(timerMs_),
                            [&] { return timerQuit_ || timerGeneration_ != generation; }))
        continue;
      inTimerCall_ = true;
      // The callback runs unlocked so that it can call SetTimer itself; inTimerCall_ tells other
      // threads that a call is still under way.
      hold.unlock();
      if (auto* n = notify_.load()) Guard([&] { n->OnTimer(); });
      hold.lock();
      inTimerCall_ = false;
      timerCv_.notify_all();
    }
  }

  SSL_CTX* ctx_ = nullptr;
  std::atomic<SecureSocketNotify*> notify_{nullptr};
  std::atomic<int> timeoutMs_{10000};
  std::atomic<bool> secureOnConnect_{true};
  std::atomic<bool> pinRefused_{false};

  // stateMu_ guards the connection's handles and flags; ioMu_ is held for each call into the
  // TLS session (reads and writes come from different threads); writeMu_ keeps sends whole.
  mutable std::mutex stateMu_;
  std::mutex ioMu_;
  std::mutex writeMu_;
  // Guards recvThread_, so two closing threads cannot both join it.
  std::mutex joinMu_;
  std::condition_variable tlsCv_;
  // Raw digest bytes rather than hex text; empty means that no server is accepted.
  std::string pin_;
  SOCKET fd_ = INVALID_SOCKET;
  SSL* ssl_ = nullptr;
  int wakeFd_ = -1;
  bool connected_ = false;
  bool closing_ = false;
  bool tlsWanted_ = false;
  // 0 while a requested handshake is undecided, 1 after success, -1 after failure.
  int tlsResult_ = 0;
  std::thread recvThread_;
  std::atomic<std::thread::id> recvId_{};

  std::mutex timerMu_;
  std::condition_variable timerCv_;
  int timerMs_ = 0;
  // Raised by every SetTimer, so even setting the same interval again restarts the wait.
  unsigned timerGeneration_ = 0;
  bool timerQuit_ = false;
  bool inTimerCall_ = false;
  std::thread::id timerId_;
  std::thread timerThread_;
};

}  // namespace

std::unique_ptr<SecureClientSocket> CreateSecureClient() { return std::make_unique<TlsClientSocket>(); }

// Turns 64 hex digits of either case into 32 bytes, skipping colons, blanks and tabs: "aB" becomes
// 10 * 16 + 11 = 171. Any other character, an odd number of digits or another length gives an
// empty string.
std::string ParseFingerprint(std::string_view text) {
  std::string out;
  int high = -1;
  for (char c : text) {
    if (c == ':' || c == ' ' || c == '\t') continue;
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) return {};
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return high < 0 && out.size() == 32 ? out : std::string();
}

}  // namespace plat
