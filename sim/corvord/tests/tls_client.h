// A small client for the back end's tests: TLS 1.3 pinned to the server's
// fingerprint, directly or through a SOCKS5 proxy, sending packages in kind-2
// frames and reading back packages, heartbeats and malformed frames.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "sim/corvord/package.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace corvord_test {

using sim::corvord::Bytes;
using sim::corvord::Package;

class TlsClient {
 public:
  TlsClient() = default;
  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  // False, with Error() saying why, when the link or the pin fails.
  bool Connect(uint16_t port, const std::string& fingerprint, uint16_t socks5_port = 0);
  const std::string& Error() const { return error_; }

  void Send(const Package& p);
  void SendRaw(const Bytes& b);

  // The next package within the time; heartbeats and bad frames are counted.
  std::optional<Package> Next(int timeout_ms = 3000);
  // The next package of that command (group << 16 | protocol); others are kept for Next.
  std::optional<Package> Expect(uint32_t command, int timeout_ms = 3000);
  // Every package of one reply: up to the one whose Chain is '0' or '2'.
  std::vector<Package> Reply(uint32_t command, int timeout_ms = 3000);
  // True once the server closed the link within the time.
  bool WaitClosed(int timeout_ms);
  // Reads for the time, counting heartbeats.
  void Drain(int ms);

  int Heartbeats() const { return heartbeats_; }
  int BadFrames() const { return bad_; }
  // Reads that ended inside a frame.
  int SplitReads() const { return split_reads_; }
  size_t Waiting() const { return queue_.size(); }

 private:
  bool ReadSome(int timeout_ms);

  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  bool closed_ = false;
  std::string error_;
  sim::corvord::FrameCutter cutter_;
  std::deque<Package> queue_;
  int heartbeats_ = 0, bad_ = 0, split_reads_ = 0;
};

// Builds a request with the standard header fields.
Package Request(uint16_t group, uint16_t protocol, const std::string& account);
// The login request of the terminal (group 1, 0x2001).
Package LoginRequest(const std::string& account, const std::string& password);

}  // namespace corvord_test
