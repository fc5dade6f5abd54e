/*
 * Gives IPv4 sockets WinSock's return values and error numbers on top of the POSIX calls. A
 * failing call turns errno into a WSA number, keeps it per thread for WSAGetLastError and returns
 * SOCKET_ERROR or an empty result. Addresses and ports are passed in host order and swapped only
 * at the system calls. Connecting, listening, receiving, accepting and blocked sends are also
 * reported to the socket_notify functions, and SocketClose asks them first, so sockets should be
 * closed through it.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/socket_notify.h"

namespace plat {
namespace {

// One value per thread, so threads do not overwrite each other's errors. Success does not reset
// it: read it only after a failure.
thread_local int t_lastError = 0;

int Fail(int wsaError) {
  t_lastError = wsaError;
  return SOCKET_ERROR;
}
// Must run before any other call that could change errno.
int FailErrno() { return Fail(WsaErrorFromErrno(errno)); }

sockaddr_in MakeAddr(std::uint32_t address, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  return a;
}

bool IsNonBlocking(SOCKET s) {
  int fl = ::fcntl(s, F_GETFL);
  return fl >= 0 && (fl & O_NONBLOCK) != 0;
}

// A would-block on a blocking socket means its time-out passed.
int FailIo(SOCKET s) {
  // Copied first, because the fcntl in IsNonBlocking can change errno.
  int e = errno;
  if (e == EAGAIN || e == EWOULDBLOCK) return Fail(IsNonBlocking(s) ? WSAEWOULDBLOCK : WSAETIMEDOUT);
  return Fail(WsaErrorFromErrno(e));
}

// poll for one descriptor, resumed after signals until the time-out has passed.
int PollOne(int fd, short events, int timeoutMs, short* revents) {
  using Clock = std::chrono::steady_clock;
  // The steady clock keeps the deadline right when the system time is changed. A negative time-out
  // waits without limit and leaves this value unused.
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = timeoutMs;
    if (timeoutMs >= 0) {
      // After a signal only the remainder is waited for: 5000 ms interrupted after 2000 goes on
      // with 3000. With nothing left, poll still looks once without waiting.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0 && revents) *revents = p.revents;
    return r;
  }
}

// Takes one to three decimal digits up to 255. Leading zeros do not mean octal: "010" is 10. The
// limit of three digits also rules out an overflow of v.
bool ParsePart(std::string_view part, std::uint32_t* value) {
  if (part.empty() || part.size() > 3) return false;
  std::uint32_t v = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > 255) return false;
  *value = v;
  return true;
}

// getsockname or getpeername as a host-order address and port.
int AddressOf(int (*query)(int, sockaddr*, socklen_t*), SOCKET s, std::uint32_t* address, std::uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (query(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return FailErrno();
  // Either pointer may be null when the caller does not want that half.
  if (address) *address = ntohl(a.sin_addr.s_addr);
  if (port) *port = ntohs(a.sin_port);
  return 0;
}

}  // namespace

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int error) { t_lastError = error; }

int WsaErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;   // what a non-blocking connect reports on WinSock
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    // Sending on a connection the peer has closed gives EPIPE, which callers see as a reset.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSASYSCALLFAILURE;
  }
}

std::optional<std::uint32_t> ParseDottedAddress(std::string_view text) {
  std::uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    auto dot = text.find('.');
    // True when one of the first three parts lacks its dot or the last part has one, so exactly
    // four parts pass: "1.2.3" fails at i = 2, "1.2.3.4.5" at i = 3.
    if ((i < 3) == (dot == std::string_view::npos)) return std::nullopt;
    std::uint32_t v = 0;
    if (!ParsePart(text.substr(0, dot), &v)) return std::nullopt;
    result = (result << 8) | v;
    text = i < 3 ? text.substr(dot + 1) : std::string_view{};
  }
  return result;
}

std::string FormatAddress(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
         "." + std::to_string(a & 0xFF);
}

std::optional<std::uint32_t> ResolveHost(std::string_view host) {
  if (auto dotted = ParseDottedAddress(host)) return dotted;
  // A zero byte inside the name would cut it short in c_str(), and a different host would be
  // looked up.
  if (host.empty() || host.find('\0') != std::string_view::npos) {
    Fail(WSAHOST_NOT_FOUND);
    return std::nullopt;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string name(host);
  int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (r != 0 || !list) {
    Fail(r == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND);
    return std::nullopt;
  }
  // The hints ask for IPv4 only, which makes the cast valid. Only the first address is used; the
  // others are not tried.
  std::uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(list);
  return a;
}

SOCKET SocketOpen(SocketKind kind) {
  // Close-on-exec keeps programs started by this one from inheriting the socket and holding the
  // connection open.
  int type = (kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
  int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) return FailErrno();
  return fd;
}

int SocketClose(SOCKET s) {
  if (s < 0) return Fail(WSAENOTSOCK);
  // When ForgetSocket returns true the descriptor is not closed here and the call counts as done.
  if (detail::ForgetSocket(s)) return 0;
  if (::close(s) != 0) return FailErrno();
  return 0;
}

// Ends both directions but keeps the descriptor, which still has to go through SocketClose.
int SocketShutdown(SOCKET s) {
  if (s < 0) return Fail(WSAENOTSOCK);
  if (::shutdown(s, SHUT_RDWR) != 0) return FailErrno();
  return 0;
}

// Connects with a time-out, for which the socket is made non-blocking for the duration: the
// attempt is started, waited for with poll, and the old flags are put back whether it worked or
// not. A negative timeoutMs waits as long as the system keeps trying. After a time-out the attempt
// is not cancelled here, so the caller should close the socket.
int SocketConnect(SOCKET s, std::uint32_t address, std::uint16_t port, int timeoutMs) {
  int fl = ::fcntl(s, F_GETFL);
  if (fl < 0) return FailErrno();
  if (!(fl & O_NONBLOCK) && ::fcntl(s, F_SETFL, fl | O_NONBLOCK) != 0) return FailErrno();
  sockaddr_in a = MakeAddr(address, port);
  int err = 0;
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    err = errno;
    // After a signal the attempt goes on in the background, so it is waited for like one in
    // progress instead of being started again.
    if (err == EINPROGRESS || err == EINTR) {
      short rev = 0;
      int r = PollOne(s, POLLOUT, timeoutMs, &rev);
      if (r == 0) {
        err = ETIMEDOUT;
      } else if (r < 0) {
        err = errno;
      } else {
        // Being writable only tells that the attempt has ended. SO_ERROR tells how: 0 for
        // connected, else an errno value such as ECONNREFUSED.
        socklen_t len = sizeof err;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
    }
  }
  ::fcntl(s, F_SETFL, fl);
  if (err != 0) return Fail(WsaErrorFromErrno(err));
  detail::NoteConnected(s);
  return 0;
}

int SocketConnectHost(SOCKET s, std::string_view host, std::uint16_t port, int timeoutMs) {
  auto address = ResolveHost(host);
  // ResolveHost has already set the last error.
  if (!address) return SOCKET_ERROR;
  return SocketConnect(s, *address, port, timeoutMs);
}

// Meant for a non-blocking socket, where the usual outcome is SOCKET_ERROR with WSAEWOULDBLOCK:
// the attempt is under way, not failed. NoteConnecting is called in that case and also when the
// connection is made at once.
int SocketBeginConnect(SOCKET s, std::uint32_t address, std::uint16_t port) {
  sockaddr_in a = MakeAddr(address, port);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    detail::NoteConnecting(s);
    return 0;
  }
  if (errno != EINPROGRESS) return FailErrno();
  detail::NoteConnecting(s);
  return Fail(WSAEWOULDBLOCK);
}

// May take fewer bytes than asked for; SocketSendAll repeats it until all are out. MSG_NOSIGNAL
// turns a closed connection into an error instead of a SIGPIPE that would end the program.
int SocketSend(SOCKET s, const void* data, int length) {
  if (length < 0) return Fail(WSAEINVAL);
  ssize_t n;
  do {
    n = ::send(s, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) detail::NoteSendBlocked(s);
    return FailIo(s);
  }
  return static_cast<int>(n);
}

bool SocketSendAll(SOCKET s, std::string_view bytes) {
  while (!bytes.empty()) {
    // SocketSend takes an int, so longer data goes out in pieces of at most 1 GiB. When a later
    // piece fails, the earlier ones are already sent and the caller is not told how many.
    const int n = SocketSend(s, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30)));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SocketRecvExact(SOCKET s, void* buffer, std::size_t size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    const int got = SocketRecv(s, p, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
    // 0 means that the peer closed the connection, which sets no error. Clearing the old number
    // lets callers tell this from a real failure, as SocketProxyChannel::Receive does.
    if (got == 0) WSASetLastError(0);
    if (got <= 0) return false;
    p += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

int SocketRecv(SOCKET s, void* buffer, int size) {
  if (size < 0) return Fail(WSAEINVAL);
  ssize_t n;
  do {
    n = ::recv(s, buffer, static_cast<std::size_t>(size), 0);
  } while (n < 0 && errno == EINTR);
  // NoteRecv is called after success and failure alike and may change errno, which FailIo still
  // needs.
  int saved = errno;
  detail::NoteRecv(s);
  errno = saved;
  if (n < 0) return FailIo(s);
  return static_cast<int>(n);
}

int SocketSendTo(SOCKET s, const void* data, int length, std::uint32_t address, std::uint16_t port) {
  if (length < 0) return Fail(WSAEINVAL);
  sockaddr_in a = MakeAddr(address, port);
  ssize_t n;
  do {
    n = ::sendto(s, data, static_cast<std::size_t>(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a),
                 sizeof a);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) detail::NoteSendBlocked(s);
    return FailIo(s);
  }
  return static_cast<int>(n);
}

int SocketRecvFrom(SOCKET s, void* buffer, int size, std::uint32_t* address, std::uint16_t* port, int* fullLength) {
  if (size < 0) return Fail(WSAEINVAL);
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ssize_t n;
  // MSG_TRUNC makes a datagram socket report the datagram's real length.
  do {
    n = ::recvfrom(s, buffer, static_cast<std::size_t>(size), MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
  } while (n < 0 && errno == EINTR);
  int saved = errno;
  detail::NoteRecv(s);
  errno = saved;
  if (n < 0) return FailIo(s);
  // The address stays zeroed when the system gives no sender, and the caller then gets 0 for both
  // values.
  if (address) *address = a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
  if (port) *port = a.sin_family == AF_INET ? ntohs(a.sin_port) : 0;
  if (fullLength) *fullLength = static_cast<int>(n);
  // The return value counts only what is in the buffer: a datagram of 1500 bytes read into 512
  // returns 512 with fullLength 1500, which shows that it was cut.
  return static_cast<int>(n < size ? n : size);
}

int SocketSetBlocking(SOCKET s, bool blocking) {
  int fl = ::fcntl(s, F_GETFL);
  if (fl < 0) return FailErrno();
  int want = blocking ? (fl & ~O_NONBLOCK) : (fl | O_NONBLOCK);
  if (want != fl && ::fcntl(s, F_SETFL, want) != 0) return FailErrno();
  return 0;
}

int SocketBytesAvailable(SOCKET s) {
  int n = 0;
  if (::ioctl(s, FIONREAD, &n) != 0) return FailErrno();
  return n;
}

int SocketSetUnackedLimit(SOCKET s, int ms) {
  // 0 leaves the limit to the system's default; negative values are taken as 0.
  const unsigned limit = ms > 0 ? unsigned(ms) : 0u;
  if (::setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, sizeof limit) != 0) return FailErrno();
  return 0;
}

int SocketSetTimeouts(SOCKET s, int sendMs, int recvMs) {
  // 1500 ms becomes 1 s and 500000 µs. Zero or less leaves the timeval at zero, which means no
  // time-out. When a time-out passes on a blocking socket, FailIo reports WSAETIMEDOUT.
  auto tv = [](int ms) {
    timeval t{};
    if (ms > 0) {
      t.tv_sec = ms / 1000;
      t.tv_usec = (ms % 1000) * 1000;
    }
    return t;
  };
  timeval snd = tv(sendMs), rcv = tv(recvMs);
  if (::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd) != 0) return FailErrno();
  if (::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv) != 0) return FailErrno();
  return 0;
}

int SocketSetBufferSize(SOCKET s, bool sendBuffer, int bytes) {
  if (::setsockopt(s, SOL_SOCKET, sendBuffer ? SO_SNDBUF : SO_RCVBUF, &bytes, sizeof bytes) != 0) return FailErrno();
  return 0;
}

int SocketSetBroadcast(SOCKET s, bool on) {
  int v = on ? 1 : 0;
  if (::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) != 0) return FailErrno();
  return 0;
}

int SocketSetReuseAddress(SOCKET s, bool on) {
  int v = on ? 1 : 0;
  if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) != 0) return FailErrno();
  return 0;
}

// Gives 1 when ready, 0 when the time passed and SOCKET_ERROR on failure. A broken or closed
// connection counts as ready too, and the next send or receive then reports it.
int SocketWait(SOCKET s, bool forWrite, int timeoutMs) {
  short rev = 0;
  int r = PollOne(s, forWrite ? POLLOUT : POLLIN, timeoutMs, &rev);
  if (r < 0) return FailErrno();
  // poll reports a descriptor that is not open in revents, not as a failure of its own.
  if (r > 0 && (rev & POLLNVAL)) return Fail(WSAENOTSOCK);
  return r > 0 ? 1 : 0;
}

int SocketBind(SOCKET s, std::uint32_t address, std::uint16_t port) {
  sockaddr_in a = MakeAddr(address, port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return FailErrno();
  return 0;
}

int SocketBindFirstFree(SOCKET s, std::uint32_t address, std::uint16_t firstPort, std::uint16_t lastPort,
                        std::uint16_t* boundPort) {
  if (firstPort == 0) {   // the system's choice
    if (SocketBind(s, address, 0) != 0) return SOCKET_ERROR;
    // The system picked the port, so it has to be asked for.
    return boundPort ? SocketLocalAddress(s, nullptr, boundPort) : 0;
  }
  // The counter is wider than a port: with lastPort 65535 a 16-bit one would wrap to 0 and never
  // exceed the limit. If firstPort is above lastPort nothing is tried and the result is
  // WSAEADDRINUSE.
  for (std::uint32_t port = firstPort; port <= lastPort && port != 0; ++port) {
    sockaddr_in a = MakeAddr(address, static_cast<std::uint16_t>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      if (boundPort) *boundPort = static_cast<std::uint16_t>(port);
      return 0;
    }
    // Taken, or below 1024 for an unprivileged user: try the next one.
    if (errno != EADDRINUSE && errno != EACCES && errno != EPERM) return FailErrno();
  }
  return Fail(WSAEADDRINUSE);
}

int SocketListen(SOCKET s, int backlog) {
  if (::listen(s, backlog) != 0) return FailErrno();
  detail::NoteListening(s);
  return 0;
}

// Returns a loopback socket already listening on the first port from firstPort up that can be had,
// or on one of the system's choice for 0. Each round opens a new socket, since one that is bound
// cannot be bound to another port.
SOCKET ListenLocal(std::uint16_t firstPort, int backlog, std::uint16_t* boundPort) {
  std::uint32_t from = firstPort;
  for (;;) {
    SOCKET s = SocketOpen(SocketKind::Stream);
    if (s == INVALID_SOCKET) return INVALID_SOCKET;
    // Ports held only by connections in TIME_WAIT count as free.
    SocketSetReuseAddress(s, true);
    std::uint16_t port = 0;
    int failed = SocketBindFirstFree(s, kLoopbackAddress, static_cast<std::uint16_t>(from), 65535, &port);
    if (failed == 0) failed = SocketListen(s, backlog);
    if (failed == 0) {
      if (boundPort) *boundPort = port;
      return s;
    }
    // Read before the close.
    const int e = WSAGetLastError();
    ::close(s);
    // Another socket that may reuse the address bound the same port and listened first: the
    // next port, unless the system chose this one.
    if (e == WSAEADDRINUSE && from != 0 && port != 0 && port < 65535) {
      // A port other than 0 shows that the bind worked and the listen failed. If that happened on
      // 5000, the search resumes at 5001.
      from = port + 1u;
      continue;
    }
    WSASetLastError(e);
    return INVALID_SOCKET;
  }
}

SOCKET SocketAccept(SOCKET listener, std::uint32_t* address, std::uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int fd;
  do {
    // The new socket does not inherit the listener's non-blocking mode on Linux, so it starts out
    // blocking.
    fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  int saved = errno;
  detail::NoteRecv(listener);
  errno = saved;
  if (fd < 0) return FailIo(listener);
  if (address) *address = ntohl(a.sin_addr.s_addr);
  if (port) *port = ntohs(a.sin_port);
  return fd;
}

int SocketLocalAddress(SOCKET s, std::uint32_t* address, std::uint16_t* port) {
  return AddressOf(::getsockname, s, address, port);
}

int SocketPeerAddress(SOCKET s, std::uint32_t* address, std::uint16_t* port) {
  return AddressOf(::getpeername, s, address, port);
}

}  // namespace plat
