// A small TLS 1.3 server on 127.0.0.1 for the tests of secure client links: a self-signed
// certificate made at start, one connection at a time, what the client sent kept for the test,
// bytes sent back on demand.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plat::testing {

class TlsTestServer {
 public:
  TlsTestServer();
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  // The SHA-256 fingerprint of its certificate, upper-case hex with colons.
  const std::string& fingerprint() const { return fingerprint_; }

  // Waits until a client has finished the handshake (count of such clients so far >= n).
  bool WaitHandshakes(int n, int timeoutMs = 5000);
  int handshakes();
  // Waits until the current client has sent at least n bytes in all.
  bool WaitReceived(std::size_t n, int timeoutMs = 5000);
  // Everything the clients sent so far, in order.
  std::string received();
  // Sends to the current client; false when none is connected.
  bool Send(const std::string& bytes);
  // Ends the current client's connection.
  void DropClient();

 private:
  void Run();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
  std::string fingerprint_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::string received_;
  int handshakes_ = 0;
  std::thread thread_;
};

}  // namespace plat::testing
