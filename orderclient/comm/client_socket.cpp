/*
 * Passes a secure socket's events to functions that can be replaced at run time, and wraps the
 * socket's own operations for the links. Each event copies its function under a mutex and calls
 * the copy after the mutex is released. Connect picks host, port and time-out from the
 * constructor's values, the ini file or built-in defaults, in that order where they apply, and
 * lets one caller through at a time. Several operations log an exception under their own name
 * before passing it on.
 */
#include "orderclient/comm/client_socket.h"

#include <exception>

#include "orderclient/comm/daily_log.h"
#include "platform/profile.h"

namespace corvord {
namespace {

constexpr char kSection[] = "ClientSocket";

// Logs a failure of a wrapper method under its name and passes it on.
template <class F>
auto Logged(const char* where, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::exception& e) {
    WriteDailyLog(e, where);
    throw;
  }
}

}  // namespace

// A call already under way keeps the copy it took, so a replaced function may still finish once;
// the new one is used from the next receive on.
void TClientNotifyProxy::SetOnReceive(ReceiveFn fn) {
  std::lock_guard<std::mutex> hold(mu_);
  receive_ = std::move(fn);
}
void TClientNotifyProxy::SetOnConnected(SocketEventFn fn) {
  std::lock_guard<std::mutex> hold(mu_);
  connected_ = std::move(fn);
}
void TClientNotifyProxy::SetOnDisconnected(SocketEventFn fn) {
  std::lock_guard<std::mutex> hold(mu_);
  disconnected_ = std::move(fn);
}
void TClientNotifyProxy::SetOnTimer(SocketEventFn fn) {
  std::lock_guard<std::mutex> hold(mu_);
  timer_ = std::move(fn);
}

void TClientNotifyProxy::OnConnected() {
  // The mutex is free again when the function runs, so the function may itself call one of the
  // setters without blocking.
  if (auto fn = Get(connected_)) fn(this);
}

int TClientNotifyProxy::OnReceive(const std::uint8_t* bytes, int length) {
  try {
    auto fn = Get(receive_);
    // Thrown inside the try block so that a missing function takes the same path as a failing one:
    // logged, and the bytes reported as consumed.
    if (!fn) throw std::logic_error("Assertion failure (SocketUnit): no receive function");
    return fn(bytes, length);
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TClientNotifyProxy.OnReceive");
    return length;   // dropped: the same bytes would fail again
  }
}

void TClientNotifyProxy::OnDisconnected() {
  try {
    if (auto fn = Get(disconnected_)) fn(this);
  } catch (const std::exception& e) {
    // The exception ends here, unlike in OnTimer, which logs it and throws it again.
    WriteDailyLog(e, " TClientNotifyProxy.OnDisconnected");
  }
}

void TClientNotifyProxy::OnTimer() {
  Logged("TClientNotifyProxy.OnTimer", [&] {
    if (auto fn = Get(timer_)) fn(this);
  });
}

void TClientNotifyProxy::OnLog(std::string_view text) { WriteDailyLog(text); }

TCommTCPClient::TCommTCPClient(std::string host, int port, std::unique_ptr<plat::SecureClientSocket> socket)
    : socket_(std::move(socket)), host_(std::move(host)), port_(port) {
  // The socket keeps a pointer to this object, so the object must not move, and the socket passed
  // in must not be null.
  socket_->SetNotify(this);
}

TCommTCPClient::~TCommTCPClient() {
  // The socket's threads call into this object: they end before its members do.
  socket_->SetTimer(0);
  socket_->Close();
  socket_->SetNotify(nullptr);
  socket_.reset();
}

void TCommTCPClient::SetIniFile(std::string path) { ini_ = std::move(path); }

bool TCommTCPClient::Connect() {
  bool expected = false;
  // Only the caller that turns the flag from false to true goes on. A second one leaves at once
  // instead of queueing on the lock for the length of a connect.
  if (!connecting_.compare_exchange_strong(expected, true)) return false;
  // Clears the flag on every exit, a refused port or an exception included. It is declared before
  // the lock holder, so the lock is released first.
  struct Reset {
    std::atomic<bool>& flag;
    ~Reset() { flag = false; }
  } reset{connecting_};
  plat::AutoLock hold(lock_);
  if (socket_->Connected()) socket_->Close();
  auto text = [&](const char* key, const char* def) {
    return ini_.empty() ? std::string(def) : plat::IniGetString(ini_, kSection, key, def);
  };
  auto number = [&](const char* key, int def) { return ini_.empty() ? def : plat::IniGetInt(ini_, kSection, key, def); };
  std::string host = host_.empty() ? text("HostIP", "127.0.0.1") : host_;
  int port = port_ != 0 ? port_ : number("Port", 2000);
  // Checked while still an int, because the cast to 16 bits below would silently turn a larger
  // number into another port.
  if (port <= 0 || port > 0xFFFF) {
    WriteDailyLog("TCommTCPClient.Connect: bad port " + std::to_string(port));
    return false;
  }
  // Fingerprint and time-out are read on every Connect and must be set before the socket connects,
  // so an edited ini file counts from the next attempt.
  socket_->SetServerFingerprint(text("ServerCertSHA256", ""));
  socket_->SetConnectTimeout(number("ConnectTimeout", kDefaultConnectTimeoutMs));
  socket_->Connect(host, static_cast<std::uint16_t>(port));
  return socket_->Connected();
}

void TCommTCPClient::Close() {
  Logged("TCommTCPClient.Close", [&] { socket_->Close(); });
}

bool TCommTCPClient::IsConnected() const { return socket_->Connected(); }

bool TCommTCPClient::Send(const std::uint8_t* bytes, int length) {
  return Logged("TCommTCPClient.Send", [&] {
    if (!socket_->Connected()) return false;
    int sent = socket_->Send(bytes, length);
    // After a partial send the peer holds the start of a message without its end, and anything
    // sent later would be read as the rest. With 60 of 100 bytes sent the connection is closed; a
    // negative result ends the same way.
    if (sent < length) {
      socket_->Close();
      return false;
    }
    return true;
  });
}

// An interval of 0 is what the destructor uses to stop the timer.
void TCommTCPClient::SetTimerInterval(int ms) { socket_->SetTimer(ms); }
void TCommTCPClient::SetKey(int index, std::string_view key) { socket_->SetKey(index, key); }
std::string TCommTCPClient::AddressText() const { return socket_->AddressText(); }

bool TCommTCPClient::Transform(const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) {
  return socket_->Transform(in, out, length, outSize);
}
bool TCommTCPClient::Encrypt(int index, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) {
  // The length is passed by reference through to the socket. A failure is logged and thrown on,
  // whereas Transform above lets it pass without a log entry.
  return Logged("TCommTCPClient.Encrypt", [&] { return socket_->Encrypt(index, in, out, length, outSize); });
}
bool TCommTCPClient::Decrypt(int index, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) {
  return Logged("TCommTCPClient.Decrypt", [&] { return socket_->Decrypt(index, in, out, length, outSize); });
}

// Has to be chosen before Connect; with it off, StartSecure makes the switch on the open
// connection.
void TCommTCPClient::SetSecureOnConnect(bool on) { socket_->SetSecureOnConnect(on); }
bool TCommTCPClient::StartSecure() { return socket_->StartSecure(); }

}  // namespace corvord
