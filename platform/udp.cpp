/*
 * Wraps one IPv4 datagram socket that can be read directly, through a readiness handler, or with a
 * worker thread that waits for data. Open binds the socket, and sending, receiving and both ways
 * of waiting refuse to work before that. The worker only polls: it hands each event to a hook
 * through Synchronize, and the hook does the reading. An eventfd shared with the worker cuts its
 * wait short, so Close can stop the thread before it closes the descriptor being polled.
 */
#include "platform/udp.h"

#include <cerrno>
#include <cstdint>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/sync.h"

namespace plat {

struct UdpSocket::Impl {
  SOCKET fd = INVALID_SOCKET;
  std::uint16_t port = 0;
  int wake = -1;   // eventfd that ends the receive thread's wait
  std::unique_ptr<WorkerThread> worker;

  void Wake() const {
    std::uint64_t one = 1;
    if (wake >= 0 && ::write(wake, &one, sizeof one) < 0) {
      // Already woken: the counter is full.
    }
  }
};

UdpSocket::UdpSocket() : impl_(std::make_unique<Impl>()) {
  impl_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// The worker goes before the eventfd, because its loop polls that descriptor.
UdpSocket::~UdpSocket() {
  Close();
  impl_->worker.reset();
  if (impl_->wake >= 0) ::close(impl_->wake);
}

std::optional<std::uint32_t> LocalAddressToward(std::uint32_t remote) {
  if ((remote >> 24) == 127) return kLoopbackAddress;
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return std::nullopt;
  // Connecting a datagram socket sends nothing; it only picks the route and its source address.
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);
  to.sin_addr.s_addr = htonl(remote);
  sockaddr_in local{};
  socklen_t length = sizeof local;
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                  ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  ::close(s);
  if (!ok || local.sin_addr.s_addr == 0) return std::nullopt;
  return ntohl(local.sin_addr.s_addr);
}

bool UdpSocket::Open(std::uint32_t address, std::uint16_t port, std::uint16_t lastPort) {
  Close();
  SOCKET s = SocketOpen(SocketKind::Datagram);
  if (s == INVALID_SOCKET) return false;
  // Ports 5000 to 5010 search the range; port 0, or a lastPort not above port, makes a single
  // bind.
  int r = (lastPort > port && port != 0) ? SocketBindFirstFree(s, address, port, lastPort, nullptr)
                                         : SocketBind(s, address, port);
  std::uint16_t bound = 0;
  if (r != 0 || SocketLocalAddress(s, nullptr, &bound) != 0) {
    // Saved first, since closing the socket may overwrite the error the caller is to see.
    int e = WSAGetLastError();
    SocketClose(s);
    WSASetLastError(e);
    return false;
  }
  impl_->fd = s;
  impl_->port = bound;
  return true;
}

void UdpSocket::Close() {
  StopReceiveThread();
  if (impl_->fd != INVALID_SOCKET) SocketClose(impl_->fd);
  impl_->fd = INVALID_SOCKET;
  impl_->port = 0;
}

bool UdpSocket::IsOpen() const { return impl_->fd != INVALID_SOCKET; }
SOCKET UdpSocket::Handle() const { return impl_->fd; }
std::uint16_t UdpSocket::Port() const { return impl_->port; }

int UdpSocket::SendTo(const void* data, int length, std::uint32_t address, std::uint16_t port) {
  if (!IsOpen()) {
    WSASetLastError(WSAENOTSOCK);
    return SOCKET_ERROR;
  }
  return SocketSendTo(impl_->fd, data, length, address, port);
}

bool UdpSocket::ReceiveFrom(void* buffer, int size, Datagram* info) {
  if (!IsOpen()) {
    WSASetLastError(WSAENOTSOCK);
    return false;
  }
  Datagram d;
  // A socket announced as readable must not block the GUI thread if the datagram is gone.
  if (SocketWait(impl_->fd, false, 0) != 1) {
    WSASetLastError(WSAEWOULDBLOCK);
    return false;
  }
  d.length = SocketRecvFrom(impl_->fd, buffer, size, &d.address, &d.port, &d.fullLength);
  // Only a negative length fails; an empty datagram is a successful receive of 0 bytes.
  if (d.length < 0) return false;
  if (info) *info = d;
  return true;
}

bool UdpSocket::SetReadHandler(std::function<void()> handler) {
  if (!IsOpen()) {
    WSASetLastError(WSAENOTSOCK);
    return false;
  }
  if (!handler) return SocketNotify(impl_->fd, 0, {}) == 0;
  return SocketNotify(impl_->fd, FD_READ, [handler = std::move(handler)](SOCKET, std::uint16_t, std::uint16_t) {
           handler();
         }) == 0;
}

bool UdpSocket::StartReceiveThread(int timeoutMs, std::function<void()> onData, std::function<void()> onTimeout) {
  if (!IsOpen() || !onData || ReceiveThreadRunning()) return false;
  if (!impl_->worker) impl_->worker = std::make_unique<WorkerThread>("zen-udp-recv");
  // The loop never reads the eventfd, so a count left by an earlier stop would make every poll
  // return at once and no hook would run.
  std::uint64_t drained;
  while (::read(impl_->wake, &drained, sizeof drained) > 0) {
  }
  SOCKET fd = impl_->fd;
  int wake = impl_->wake;
  return impl_->worker->Start([fd, wake, timeoutMs, onData = std::move(onData),
                               onTimeout = std::move(onTimeout)](WorkerThread& self) {
    while (!self.Terminated()) {
      pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
      int r = ::poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || self.Terminated() || (p[0].revents & POLLNVAL)) break;
      // A wake-up carries no data; the loop condition decides whether to go on.
      if (p[1].revents) continue;
      if (r == 0) {
        if (onTimeout) self.Synchronize(onTimeout);
      } else {
        // onData has to take the datagram, or the next poll reports the same one again at once.
        self.Synchronize(onData);
      }
    }
  });
}

void UdpSocket::StopReceiveThread() {
  if (!impl_->worker || !impl_->worker->Running()) return;
  // The flag is set before the wake-up so that the woken thread finds it. Inside a synchronized
  // hook the wait is skipped, as the worker is itself waiting for that hook to return.
  impl_->worker->Terminate();
  impl_->Wake();
  if (!impl_->worker->InSynchronize()) impl_->worker->WaitFor(-1);
}

bool UdpSocket::ReceiveThreadRunning() const {
  return impl_->worker && impl_->worker->Running() && !impl_->worker->Terminated();
}

}  // namespace plat
