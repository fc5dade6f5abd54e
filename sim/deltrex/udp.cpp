/*
 * Sends and receives datagrams on an IPv4 loopback socket, and can run a receive loop on a thread.
 * UdpLoop polls the socket through Receive() and hands each datagram to the callback on that
 * thread. It keeps only a reference, so the socket must stay open and alive until the loop is
 * stopped.
 */
#include "sim/deltrex/udp.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim::deltrex {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

std::string AddressText(const sockaddr_in& a) {
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Bind(uint16_t port) {
  Close();
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in a = Loopback(port);
  socklen_t len = sizeof a;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    Close();
    return false;
  }
  port_ = ntohs(a.sin_port);
  return true;
}

void UdpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool UdpSocket::SendTo(const sockaddr_in& to, std::string_view data) const {
  return fd_ >= 0 &&
         ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
             ssize_t(data.size());
}

bool UdpSocket::SendTo(uint16_t loopback_port, std::string_view data) const {
  return SendTo(Loopback(loopback_port), data);
}

std::optional<Datagram> UdpSocket::Receive(int timeout_ms) const {
  if (fd_ < 0) return std::nullopt;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
  Datagram d;
  // Larger than any UDP payload over IPv4, so nothing is cut off. An empty datagram still counts
  // as received.
  char buf[65536];
  socklen_t len = sizeof d.from;
  const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&d.from), &len);
  if (n < 0) return std::nullopt;
  d.data.assign(buf, size_t(n));
  return d;
}

void UdpLoop::Start(UdpSocket& s, std::function<void(const Datagram&)> on, std::function<void()> tick) {
  Stop();
  stop_ = false;
  thread_ = std::thread([this, &s, on = std::move(on), tick = std::move(tick)] {
    while (!stop_) {
      // The 50 ms limit bounds how long Stop() waits for an idle loop. tick also runs after each
      // datagram, so more often under traffic.
      if (auto d = s.Receive(50)) on(*d);
      if (tick) tick();
    }
  });
}

void UdpLoop::Stop() {
  // Must not be called from on or tick, as the thread would then join itself.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace sim::deltrex
