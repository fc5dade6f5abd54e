/*
 * Turns socket events into calls for a serial worker and opens links that reach the server through
 * a SOCKS5 proxy. During a proxy link's Open, received bytes go to a handshake buffer that the
 * socket's thread fills and the opening thread waits on; afterwards the receive function is
 * switched back to the frame loop and TLS is started. The ready flag is set last and decides
 * whether a proxy link counts as connected. The factories wire a socket client to its link, and
 * the proxy factory then changes that wiring so that reaching the proxy alone is not reported as a
 * connection.
 */
#include "orderclient/comm/client_links.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

#include "orderclient/comm/daily_log.h"
#include "platform/clock.h"
#include "platform/proxy_handshake.h"
#include "platform/secret_wipe.h"
#include "platform/socket.h"
#include "platform/text.h"

namespace corvord {

// --- TCommClientE ------------------------------------------------------------------------------

TCommClientE::~TCommClientE() { ReleaseClient(); }

// The event is posted only when a worker is set and the flag for it is on; otherwise nothing
// happens.
void TCommClientE::DoConnected() {
  if (serial_ && (events_ & kEventConnected)) serial_->PostIntCall(kCallConnected, 0, false, this);
}

void TCommClientE::DoDisconnected() {
  if (serial_ && (events_ & kEventDisconnected)) serial_->PostIntCall(kCallDisconnected, 0, false, this);
}

// With a worker the base class handler is skipped, so the receive time is stamped here, before the
// package is handed over. The package must not be touched after the post, as the worker may
// already be using it.
void TCommClientE::ProcessReceivedPackage(TISO8583Package* pkg) {
  if (serial_ && (events_ & kEventPackages)) {
    StampReceive();
    serial_->PostPackageCall(kCallPackage, pkg, false, this);
    return;
  }
  TCommCorvane::ProcessReceivedPackage(pkg);
}

// --- TCommClientProxy --------------------------------------------------------------------------

TCommClientProxy::~TCommClientProxy() { ReleaseClient(); }

// While the handshake or TLS is still running the socket is up but this answers false, so callers
// do not send frames to the proxy.
bool TCommClientProxy::IsConnected() { return TCommClientE::IsConnected() && ready_; }

int TCommClientProxy::OnProxyData(const std::uint8_t* bytes, int length) {
  Lock();
  int taken = 0;
  // A piece is taken whole or not at all: with 4090 bytes buffered, 10 more would make 4100, above
  // 4097, and 0 is returned.
  if (length > 0 && count_ + length <= kProxyBufferSize) {
    std::memcpy(buffer_.data() + count_, bytes, static_cast<std::size_t>(length));
    count_ += length;
    data_.Set();
    taken = length;
  }
  Unlock();
  return taken;
}

void TCommClientProxy::ResetProxyBuffer() {
  // Count and event are cleared under one lock, so bytes arriving at the same moment fall wholly
  // before or wholly after the reset.
  Lock();
  data_.Reset();
  count_ = 0;
  Unlock();
}

bool TCommClientProxy::WaitProxyBytes(int n, int timeoutMs) {
  // The deadline is fixed once, so an answer that trickles in cannot stretch the wait. With 4000
  // ms allowed and a first piece after 1000 ms, the next wait lasts at most 3000 ms.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Lock();
    bool enough = count_ >= n;
    // Test and reset share the lock under which OnProxyData adds bytes and sets the event. Bytes
    // that come after the unlock set it again, so no wake-up is lost before the Wait.
    if (!enough) data_.Reset();   // set again by the next bytes
    Unlock();
    if (enough) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    data_.Wait(static_cast<int>(left));
  }
}

std::string TCommClientProxy::ProxyBytes(int n) {
  Lock();
  // Copies without consuming. A negative n gives an empty string, and an n above the count gives
  // just what is there.
  std::string out(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::size_t>(std::clamp(n, 0, count_)));
  Unlock();
  return out;
}

void TCommClientProxy::SetTarget(std::string host, std::uint16_t port) {
  targetHost_ = std::move(host);
  targetPort_ = port;
}

void TCommClientProxy::SetCredentials(bool auth, std::string user, std::string password) {
  auth_ = auth;
  user_ = std::move(user);
  password_ = std::move(password);
}

// --- TCommClientProxySocks ---------------------------------------------------------------------

bool TCommClientProxySocks::SendBytes(const std::string& bytes) {
  return Client()->Send(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

namespace {

// The handshake's side of a link whose bytes arrive in the handshake buffer: every request
// starts with the buffer empty, and every answer is waited for with the link's time-out.
class BufferChannel final : public plat::ProxyChannel {
 public:
  BufferChannel(std::function<void()> reset, std::function<bool(const std::string&)> send,
                std::function<bool(int)> wait, std::function<std::string(int)> bytes)
      : reset_(std::move(reset)), send_(std::move(send)), wait_(std::move(wait)), bytes_(std::move(bytes)) {}
  bool Send(std::string_view bytes) override {
    // The buffer is emptied before the request goes out; doing it afterwards could wipe an answer
    // that came quickly.
    reset_();
    read_ = 0;
    std::string copy(bytes);  // may hold the password
    const bool sent = send_(copy);
    plat::WipeSecret(copy);
    return sent;
  }
  bool Receive(char* out, std::size_t size) override {
    // Received bytes stay in the buffer and read_ marks how far they were used. A read of 4 and
    // then one of 6 wait for 4 and 10 bytes, and the second copies bytes 4 to 9.
    const int until = read_ + static_cast<int>(size);
    if (!wait_(until)) return false;
    std::memcpy(out, bytes_(until).data() + read_, size);
    read_ = until;
    return true;
  }

 private:
  std::function<void()> reset_;
  std::function<bool(const std::string&)> send_;
  std::function<bool(int)> wait_;
  std::function<std::string(int)> bytes_;
  int read_ = 0;
};

}  // namespace

bool TCommClientProxySocks::Socks5Handshake() {
  // The request carries an IPv4 address: a host name is resolved here.
  auto address = plat::ResolveHost(targetHost_);
  // An unknown host ends the attempt before anything is sent to the proxy.
  if (!address) return false;
  const std::string dotted = plat::FormatAddress(*address);
  // The proxy checks the bytes the settings file holds: GBK.
  const std::string user = auth_ ? plat::Utf8ToGbk(user_) : std::string();
  // Not const, unlike the user name, so that the converted copy can be wiped after the handshake
  // whether the proxy connected the link or refused.
  std::string password = auth_ ? plat::Utf8ToGbk(password_) : std::string();
  const plat::ProxyRequest request{.kind = plat::ProxyKind::Socks5, .host = dotted, .port = targetPort_,
                                   .sendCredentials = auth_, .user = user, .password = password,
                                   .offerNoAuthentication = true};
  BufferChannel channel([this] { ResetProxyBuffer(); }, [this](const std::string& b) { return SendBytes(b); },
                        [this](int n) { return WaitProxyBytes(n, proxyWaitMs_); }, [this](int n) { return ProxyBytes(n); });
  const bool ok = plat::ProxyHandshake(channel, request) == plat::ProxyResult::Connected;
  plat::WipeSecret(password);
  return ok;
}

bool TCommClientProxySocks::Open() {
  // Readiness and heartbeat are withdrawn first, so a reopened link does not pass for connected
  // while it is being set up again.
  ready_ = false;
  TCommTCPClient* client = Client();
  if (!client) return false;
  SetHeartbeat(false);
  try {
    // The heartbeat timer runs as on a direct link; it sends once the link is ready.
    ReadTimerInterval();
    StartHeartbeatTimer();
    if (client->IsConnected()) client->Close();
    if (!client->Connect()) return false;
    if (targetHost_.empty() || targetPort_ == 0) {
      DoConnected();
      return false;
    }
    // In SOCKS5 the client speaks first, so nothing is due from the proxy before the first
    // request, and switching after Connect is early enough.
    client->SetOnReceive([this](const std::uint8_t* b, int n) { return OnProxyData(b, n); });
    bool ok = Socks5Handshake();
    // Back to the frame loop before TLS starts, so that the server's first bytes find it.
    client->SetOnReceive([this](const std::uint8_t* b, int n) { return OnReceiveBuffer(b, n); });
    if (ok) ok = client->StartSecure();
    if (!ok) return false;
    ResetReceiveState();
    SetHeartbeat(true);
    // Set before the event is posted, because the worker may handle it at once on its own thread
    // and ask IsConnected.
    ready_ = true;
    DoConnected();
    return true;
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TCommCorvane.Open");
    // The exception may have come while the handshake function was installed, so the frame loop is
    // put back before the error is passed on.
    client->SetOnReceive([this](const std::uint8_t* b, int n) { return OnReceiveBuffer(b, n); });
    throw;
  }
}

// --- Factories ---------------------------------------------------------------------------------

namespace {

// The callbacks hold a reference to the link, which receives the client at the end, so the link
// object must stay at its address and outlive the client. Without a given socket a new secure one
// is made.
void MakeDirect(TCommClientE& link, const std::string& host, int port, std::unique_ptr<plat::SecureClientSocket> socket) {
  auto client = std::make_unique<TCommTCPClient>(host, port, socket ? std::move(socket) : plat::CreateSecureClient());
  client->SetOnConnected([&link](TClientNotifyProxy*) { link.DoConnected(); });
  client->SetOnDisconnected([&link](TClientNotifyProxy*) { link.DoDisconnected(); });
  link.SetEventFlags(TCommClientE::kEventConnected | TCommClientE::kEventDisconnected | TCommClientE::kEventPackages);
  link.SetClient(std::move(client));
}

}  // namespace

std::unique_ptr<TCommClientE> CreateDirectLink(const std::string& host, int port, std::unique_ptr<TCommClientE> link,
                                               std::unique_ptr<plat::SecureClientSocket> socket) {
  if (!link) link = std::make_unique<TCommClientE>();
  MakeDirect(*link, host, port, std::move(socket));
  return link;
}

std::unique_ptr<TCommClientProxySocks> CreateSocksLink(const std::string& targetHost, int targetPort,
                                                       const std::string& proxyHost, int proxyPort, bool auth,
                                                       const std::string& user, const std::string& password,
                                                       std::unique_ptr<plat::SecureClientSocket> socket) {
  auto link = std::make_unique<TCommClientProxySocks>();
  MakeDirect(*link, proxyHost, proxyPort, std::move(socket));
  // Reaching the proxy is not yet reaching the server. Open reports the connection itself, once
  // TLS is up.
  link->Client()->SetOnConnected(nullptr);
  // The talk with the proxy is in plain bytes; TLS on connect would start it with the proxy
  // instead of the server.
  link->Client()->SetSecureOnConnect(false);
  link->SetHeartbeat(false);
  // A port outside 1 to 65535 becomes 0, which Open treats as no target. A bare cast would turn
  // 70000 into 4464.
  link->SetTarget(targetHost, static_cast<std::uint16_t>(targetPort > 0 && targetPort <= 0xFFFF ? targetPort : 0));
  link->SetCredentials(auth, user, password);
  return link;
}

}  // namespace corvord
