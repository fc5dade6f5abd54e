/*
 * Runs TLS 1.3 in memory on top of the TCP server. Ciphertext from a connection passes through its
 * Bridge into TlsLink::Receive, and the plaintext goes on to the link's handler; answers go
 * through Send, which encrypts into a memory BIO and flushes that to the connection. A TlsIdentity
 * holds the certificate, key and context that links are created from. Each link guards its TLS
 * state with its own lock, while the server's lock covers the identity, the write options and the
 * list of links. An identity must be set before the first connection arrives.
 */
#include "sim/corvord/tls_server.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sim::corvord {
namespace {

using Clock = std::chrono::steady_clock;

SSL_CTX* NewServerContext() {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return nullptr;
  // A client that offers nothing newer than TLS 1.2 fails its handshake.
  SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // One link per session: nothing to resume, and no tickets sent after the handshake.
  SSL_CTX_set_num_tickets(ctx, 0);
  return ctx;
}

}  // namespace

// Upper-case hex pairs joined by colons: bytes 0A FF would print as "0A:FF", and a whole SHA-256
// takes 95 characters.
std::string Sha256Fingerprint(std::span<const uint8_t> bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  std::string out;
  char b[4];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? ":%02X" : "%02X", md[i]);
    out += b;
  }
  return out;
}

// Drops only this object's reference. Each SSL holds its own, so open links outlive a replaced
// identity.
TlsIdentity::~TlsIdentity() {
  if (ctx_) SSL_CTX_free(ctx_);
}

// Checks that the key belongs to the certificate, then hashes the DER form. i2d_X509 runs twice,
// first for the length and then to write; the second call advances its pointer, hence the copy in
// p.
bool TlsIdentity::Finish() {
  X509* cert = SSL_CTX_get0_certificate(ctx_);
  if (!cert || SSL_CTX_check_private_key(ctx_) != 1) return false;
  int n = i2d_X509(cert, nullptr);
  if (n <= 0) return false;
  der_.resize(size_t(n));
  unsigned char* p = der_.data();
  i2d_X509(cert, &p);
  fingerprint_ = Sha256Fingerprint(der_);
  return true;
}

std::shared_ptr<TlsIdentity> TlsIdentity::Generate() {
  std::shared_ptr<TlsIdentity> id(new TlsIdentity);
  id->ctx_ = NewServerContext();
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  bool ok = id->ctx_ && key && x;
  if (ok) {
    // The field counts from zero, so 2 means X.509 version 3, which extensions need.
    X509_set_version(x, 2);
    // The mask keeps the serial non-negative and within a 32-bit long.
    ASN1_INTEGER_set(X509_get_serialNumber(x), long(Clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    // Starting an hour back tolerates a client whose clock runs slow.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 365);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
    // X509_add_ext stores a copy, so the extension is freed here.
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signing comes after every field is set, since the signature covers them. The context takes
    // its own references to certificate and key, so both are freed below on either outcome.
    ok = X509_sign(x, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(id->ctx_, x) == 1 &&
         SSL_CTX_use_PrivateKey(id->ctx_, key) == 1 && id->Finish();
  }
  X509_free(x);
  EVP_PKEY_free(key);
  return ok ? id : nullptr;
}

std::shared_ptr<TlsIdentity> TlsIdentity::Load(const std::string& cert_pem, const std::string& key_pem) {
  std::shared_ptr<TlsIdentity> id(new TlsIdentity);
  id->ctx_ = NewServerContext();
  if (!id->ctx_ || SSL_CTX_use_certificate_file(id->ctx_, cert_pem.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(id->ctx_, key_pem.c_str(), SSL_FILETYPE_PEM) != 1 || !id->Finish())
    return nullptr;
  return id;
}

// Mixing in the connection's id gives links different cuts under one seed, repeatable while the
// ids are the same. The id is read from conn_ because conn has been moved from.
TlsLink::TlsLink(std::shared_ptr<Connection> conn, SSL_CTX* ctx, bool split, uint64_t seed)
    : conn_(std::move(conn)), rng_(seed * 0x9E3779B97F4A7C15ull + conn_->Id()), split_(split) {
  ssl_ = SSL_new(ctx);
  in_ = BIO_new(BIO_s_mem());
  out_ = BIO_new(BIO_s_mem());
  // The SSL now owns both BIOs and SSL_free releases them; in_ and out_ are only borrowed from
  // here on.
  SSL_set_bio(ssl_, in_, out_);
  SSL_set_accept_state(ssl_);
}

TlsLink::~TlsLink() { SSL_free(ssl_); }

// The caller holds mu_. The bytes are copied out before the reset, because data points into the
// BIO's own buffer.
void TlsLink::FlushLocked() {
  char* data = nullptr;
  const long n = BIO_get_mem_data(out_, &data);
  if (n > 0) conn_->Send(Bytes(data, data + n));
  (void)BIO_reset(out_);
}

void TlsLink::WriteLocked(const Bytes& plain) {
  std::vector<size_t> cuts;
  if (split_ && plain.size() > 1) {
    const int pieces = std::uniform_int_distribution<int>(2, 4)(rng_);
    // Cuts lie from 1 to size - 1 and duplicates go, so no piece is empty. With 10 bytes, cuts 7,
    // 3, 7 become 3, 7, and the end added below makes pieces of 3, 4 and 3.
    for (int i = 1; i < pieces; ++i) cuts.push_back(std::uniform_int_distribution<size_t>(1, plain.size() - 1)(rng_));
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  }
  cuts.push_back(plain.size());
  size_t from = 0;
  for (size_t to : cuts) {
    // Each piece is its own TLS record, flushed on its own.
    ERR_clear_error();
    SSL_write(ssl_, plain.data() + from, int(to - from));
    FlushLocked();
    from = to;
  }
}

// Data sent before the handshake is done waits in early_, and Receive writes it in order once it
// is.
void TlsLink::Send(Bytes plain) {
  if (plain.empty()) return;
  std::lock_guard lock(mu_);
  if (!done_)
    early_.push_back(std::move(plain));
  else
    WriteLocked(plain);
}

void TlsLink::CloseAfterSend() {
  {
    std::lock_guard lock(mu_);
    // The close alert must be queued ahead of the TCP close; before the handshake is done none is
    // sent.
    if (done_) {
      ERR_clear_error();
      SSL_shutdown(ssl_);
      FlushLocked();
    }
  }
  conn_->CloseAfterSend();
}

bool TlsLink::Receive(std::span<const uint8_t> cipher, Bytes& plain) {
  std::lock_guard lock(mu_);
  BIO_write(in_, cipher.data(), int(cipher.size()));
  if (!done_) {
    // SSL_get_error also looks at the thread's error queue, where a stale entry could turn "needs
    // more bytes" into a failure.
    ERR_clear_error();
    const int r = SSL_do_handshake(ssl_);
    // Flushed before the result is judged, so that a failed handshake still sends its alert.
    FlushLocked();
    if (r != 1) return SSL_get_error(ssl_, r) == SSL_ERROR_WANT_READ;
    done_ = true;
    // Uses WriteLocked because mu_ is already held. Control then falls through to the read loop,
    // as the same bytes may carry application data behind the handshake.
    for (const Bytes& b : early_) WriteLocked(b);
    early_.clear();
  }
  uint8_t buf[16384];
  for (;;) {
    ERR_clear_error();
    const int r = SSL_read(ssl_, buf, sizeof buf);
    if (r > 0) {
      plain.insert(plain.end(), buf, buf + r);
      continue;
    }
    const int e = SSL_get_error(ssl_, r);
    // Reading can itself produce output, such as an alert or the answer to a key update.
    FlushLocked();
    if (e == SSL_ERROR_WANT_READ) return true;
    // An orderly close counts as success, so Bridge delivers the plaintext gathered so far and
    // doesn't abort.
    if (e == SSL_ERROR_ZERO_RETURN) {
      conn_->CloseAfterSend();  // the client closed its side
      return true;
    }
    return false;
  }
}

// Runs one TLS link on a connection of the TCP server: ciphertext in and out
// there, plaintext to and from the link's handler.
class TlsServer::Bridge : public Handler {
 public:
  Bridge(std::shared_ptr<TlsLink> link, std::unique_ptr<LinkHandler> inner)
      : link_(std::move(link)), inner_(std::move(inner)), born_(Clock::now()) {}

  void OnBytes(Connection& conn, std::span<const uint8_t> bytes) override {
    Bytes plain;
    const bool ok = link_->Receive(bytes, plain);
    // OnStart runs once and ahead of the first plaintext. Receive has released the link's lock by
    // now, so the handler may send from either call.
    if (!started_ && link_->HandshakeDone()) {
      started_ = true;
      inner_->OnStart(*link_);
    }
    if (started_ && !plain.empty()) inner_->OnBytes(*link_, plain);
    // Comes last, so plaintext decrypted before the failure still reaches the handler.
    if (!ok) conn.Abort();
  }

  void OnTick(Connection& conn) override {
    if (started_)
      inner_->OnTick(*link_);
    else if (Clock::now() - born_ > std::chrono::seconds(5))
      conn.Abort();  // no handshake in time
  }

  void OnClosed(Connection&) override {
    // Pairs with OnStart: a link that never finished its handshake reports neither.
    if (started_) inner_->OnClosed(*link_);
  }

 private:
  std::shared_ptr<TlsLink> link_;
  std::unique_ptr<LinkHandler> inner_;
  Clock::time_point born_;
  bool started_ = false;
};

TlsServer::TlsServer(std::string name, Factory factory, EventLog& log)
    : factory_(std::move(factory)),
      log_(log),
      tcp_(std::move(name),
           [this](const std::shared_ptr<Connection>& conn) -> std::unique_ptr<Handler> {
             std::lock_guard lock(mu_);
             auto link = std::make_shared<TlsLink>(conn, ident_->Context(), wopt_.split, wopt_.seed);
             // Expired entries are swept at each new connection, which keeps the list from growing
             // with closed links.
             links_.erase(std::remove_if(links_.begin(), links_.end(), [](auto& w) { return w.expired(); }),
                          links_.end());
             links_.push_back(link);
             return std::make_unique<Bridge>(link, factory_(link));
           },
           log) {}

// Stopped first, because the connection callback uses the lock, the list and the factory of this
// object.
TlsServer::~TlsServer() { tcp_.Stop(); }

bool TlsServer::Start(uint16_t port, std::shared_ptr<TlsIdentity> id) {
  // Set before listening, since the callback dereferences ident_ for the first connection.
  SetIdentity(std::move(id));
  return tcp_.Start(port);
}

// Applies to later connections; existing links keep the context they were created with.
void TlsServer::SetIdentity(std::shared_ptr<TlsIdentity> id) {
  std::lock_guard lock(mu_);
  ident_ = std::move(id);
}

// Live links take over the split setting at once, while a new seed reaches only links made
// afterwards.
void TlsServer::SetWriteOptions(const WriteOptions& w) {
  std::lock_guard lock(mu_);
  wopt_ = w;
  for (auto& weak : links_)
    if (auto l = weak.lock()) l->SetSplit(w.split);
}

// Strong references are collected under the lock and f runs after its release, so f may call back
// into the server and no link is destroyed during the loop.
void TlsServer::ForEach(const std::function<void(TlsLink&)>& f) {
  std::vector<std::shared_ptr<TlsLink>> live;
  {
    std::lock_guard lock(mu_);
    for (auto& weak : links_)
      if (auto l = weak.lock(); l && !l->Closed()) live.push_back(l);
  }
  for (auto& l : live) f(*l);
}

}  // namespace sim::corvord
