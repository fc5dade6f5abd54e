// A scripted stand-in for the secure client socket: records what is written, sends at most a
// given number of bytes per call, keeps what the receive callback did not consume, and can hold
// a connect until the test lets it go.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sync.h"
#include "platform/tls_socket.h"

namespace corvord::testing {

// The test owns the Shared block and the socket only refers to it, so Shared has to outlive the
// socket; counts and recorded bytes can then still be read once the socket is gone.
class FakeSocket : public plat::SecureClientSocket {
 public:
  struct Shared {
    // Send takes this lock around writes only; the plain fields beside it are set and read without
    // it.
    std::mutex mu;
    std::vector<std::string> writes;
    std::string host;
    std::uint16_t port = 0;
    std::string pin;
    // With a limit of 5, a 12-byte Send records 5 bytes and returns 5, which leaves the sender to
    // offer the other 7 again.
    int sendLimit = -1;         // bytes a send gets out; -1 all
    bool connectResult = true;
    bool pinRefused = false;
    std::atomic<int> connects{0}, closes{0};
    std::atomic<bool> holdConnect{false};
    plat::Event connectEntered{true, false};
    plat::Event releaseConnect{true, false};
    int timerMs = -1;
    std::string keys[2];
  };

  explicit FakeSocket(Shared& s) : s_(s) {}

  void SetNotify(plat::SecureSocketNotify* n) override { notify_ = n; }
  void SetServerFingerprint(std::string_view hex) override { s_.pin = std::string(hex); }
  void SetConnectTimeout(int) override {}
  void SetSecureOnConnect(bool) override {}
  bool Connect(std::string_view host, std::uint16_t port) override {
    ++s_.connects;
    s_.connectEntered.Set();
    // The result of the wait is ignored, so a connect that is never released still goes on once
    // the wait ends.
    if (s_.holdConnect) s_.releaseConnect.Wait(5000);
    s_.host = std::string(host);
    s_.port = port;
    // Set before OnConnected runs, so the callback can already call Send.
    connected_ = s_.connectResult;
    if (connected_ && notify_) notify_->OnConnected();
    return connected_;
  }
  bool StartSecure() override { return connected_; }
  bool PinRefused() const override { return s_.pinRefused; }
  int Send(const std::uint8_t* data, int length) override {
    if (!connected_) return 0;
    int n = s_.sendLimit < 0 ? length : std::min(length, s_.sendLimit);
    std::lock_guard<std::mutex> hold(s_.mu);
    s_.writes.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
  }
  void Close() override {
    ++s_.closes;
    // The exchange lets OnDisconnected fire once per connection even if Close is called twice,
    // while closes counts both calls.
    if (connected_.exchange(false) && notify_) notify_->OnDisconnected();
  }
  bool Connected() const override { return connected_; }
  void SetTimer(int ms) override { s_.timerMs = ms; }
  std::string AddressText() const override { return connected_ ? "127.0.0.1" : ""; }
  void SetKey(int index, std::string_view key) override {
    if (index == 0 || index == 1) s_.keys[index] = std::string(key);
  }
  bool Transform(const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) override {
    return Copy(in, out, length, outSize);
  }
  bool Encrypt(int, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) override {
    return Copy(in, out, length, outSize);
  }
  bool Decrypt(int, const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) override {
    return Copy(in, out, length, outSize);
  }

  // Bytes from the server, as the receive thread hands them on (what is not consumed stays).
  void Deliver(const std::string& bytes) {
    // If "AB" is left over and "CD" arrives, the callback sees "ABCD"; when it reports 3 bytes
    // used, "D" stays in front of the next delivery. SetNotify must have been called first.
    pending_ += bytes;
    int used = notify_->OnReceive(reinterpret_cast<const std::uint8_t*>(pending_.data()), static_cast<int>(pending_.size()));
    pending_.erase(0, static_cast<std::size_t>(used));
  }
  const std::string& pending() const { return pending_; }

 private:
  // Output equals input and length is left as it was, so tests can compare the written bytes
  // directly. A buffer that is too small is refused before anything is copied.
  static bool Copy(const std::uint8_t* in, std::uint8_t* out, int& length, int outSize) {
    if (length > outSize) return false;
    std::copy(in, in + length, out);
    return true;
  }

  Shared& s_;
  plat::SecureSocketNotify* notify_ = nullptr;
  std::atomic<bool> connected_{false};
  std::string pending_;
};

}  // namespace corvord::testing
