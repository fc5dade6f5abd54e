// TLS 1.3 over the sims' loopback TCP server for the order terminal's links: a
// server certificate made per run (or loaded), whose SHA-256 fingerprint the
// client pins, and a TLS session per accepted connection kept in memory
// buffers, so the connection's own thread still does every socket call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "sim/corvord/package.h"
#include "sim/net.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct bio_st BIO;

namespace sim::corvord {

// A server certificate with its private key.
class TlsIdentity {
 public:
  // A fresh EC P-256 key and a self-signed certificate for 127.0.0.1.
  static std::shared_ptr<TlsIdentity> Generate();
  // PEM files; nullptr when either cannot be read or they do not match.
  static std::shared_ptr<TlsIdentity> Load(const std::string& cert_pem, const std::string& key_pem);
  ~TlsIdentity();

  // SHA-256 of the certificate's DER bytes as upper-case hex pairs joined by ':'.
  const std::string& Fingerprint() const { return fingerprint_; }
  const Bytes& CertificateDer() const { return der_; }
  SSL_CTX* Context() const { return ctx_; }

 private:
  TlsIdentity() = default;
  bool Finish();
  SSL_CTX* ctx_ = nullptr;
  Bytes der_;
  std::string fingerprint_;
};

// Hex text of SHA-256 over bytes, pairs joined by ':'.
std::string Sha256Fingerprint(std::span<const uint8_t> bytes);

class TlsLink;

// Protocol logic of one link; called on the connection's thread only.
class LinkHandler {
 public:
  virtual ~LinkHandler() = default;
  virtual void OnStart(TlsLink&) {}
  virtual void OnBytes(TlsLink&, std::span<const uint8_t> bytes) = 0;
  // About every 50 ms once the handshake is done.
  virtual void OnTick(TlsLink&) {}
  virtual void OnClosed(TlsLink&) {}
};

// One TLS session. Send, CloseAfterSend and Abort are thread-safe: the session
// is behind its lock, and the connection below queues the enciphered bytes.
class TlsLink {
 public:
  TlsLink(std::shared_ptr<Connection> conn, SSL_CTX* ctx, bool split, uint64_t seed);
  ~TlsLink();

  uint64_t Id() const { return conn_->Id(); }
  void Send(Bytes plain);
  void CloseAfterSend();
  // Drops the TCP connection without a TLS close, as a lost line would.
  void Abort() { conn_->Abort(); }
  bool Closed() const { return conn_->Closed(); }
  // Sends cut into separate TLS records, so the client's reads end inside frames.
  void SetSplit(bool on) { split_ = on; }

  // The connection's thread: ciphertext in; gives the plaintext it carried.
  // False once the session failed (the connection is then aborted).
  bool Receive(std::span<const uint8_t> cipher, Bytes& plain);
  bool HandshakeDone() const { return done_; }

 private:
  void FlushLocked();
  void WriteLocked(const Bytes& plain);

  std::shared_ptr<Connection> conn_;
  std::mutex mu_;
  SSL* ssl_ = nullptr;       // guarded by mu_
  BIO* in_ = nullptr;        // guarded by mu_; owned by ssl_
  BIO* out_ = nullptr;       // guarded by mu_; owned by ssl_
  std::vector<Bytes> early_;  // guarded by mu_: sends before the handshake ended
  std::mt19937_64 rng_;       // guarded by mu_
  std::atomic<bool> done_{false}, split_{false};
};

// Listens on 127.0.0.1 and runs a handler per TLS link.
class TlsServer {
 public:
  using Factory = std::function<std::unique_ptr<LinkHandler>(const std::shared_ptr<TlsLink>&)>;

  TlsServer(std::string name, Factory factory, EventLog& log);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // 0 picks a free port.
  bool Start(uint16_t port, std::shared_ptr<TlsIdentity> id);
  void Stop() { tcp_.Stop(); }
  uint16_t Port() const { return tcp_.Port(); }
  // Links accepted from now on present this certificate.
  void SetIdentity(std::shared_ptr<TlsIdentity> id);
  void SetWriteOptions(const WriteOptions& w);
  void ForEach(const std::function<void(TlsLink&)>& f);

 private:
  class Bridge;

  Factory factory_;
  EventLog& log_;
  std::mutex mu_;
  std::shared_ptr<TlsIdentity> ident_;         // guarded by mu_
  WriteOptions wopt_;                          // guarded by mu_
  std::vector<std::weak_ptr<TlsLink>> links_;  // guarded by mu_
  TcpServer tcp_;
};

}  // namespace sim::corvord
