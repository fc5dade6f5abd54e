// A UDP socket on 127.0.0.1 for the simulated back end's pushes, with a
// receive loop on its own thread.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace sim::deltrex {

struct Datagram {
  std::string data;
  sockaddr_in from{};
};

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds 127.0.0.1:port (0 picks one).
  bool Bind(uint16_t port);
  void Close();
  uint16_t Port() const { return port_; }
  bool SendTo(const sockaddr_in& to, std::string_view data) const;
  bool SendTo(uint16_t loopback_port, std::string_view data) const;
  std::optional<Datagram> Receive(int timeout_ms) const;

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Runs `on` for every datagram the socket receives, until stopped; `tick`
// about every 50 ms.
class UdpLoop {
 public:
  ~UdpLoop() { Stop(); }
  void Start(UdpSocket& s, std::function<void(const Datagram&)> on, std::function<void()> tick = {});
  void Stop();

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

sockaddr_in Loopback(uint16_t port);
std::string AddressText(const sockaddr_in& a);

}  // namespace sim::deltrex
