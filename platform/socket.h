// Stands in for WinSock: stream and datagram sockets (socket, connect, send, recv, closesocket, bind,
// listen, accept, ioctlsocket, select, setsockopt), inet_addr/gethostbyname, WSAGetLastError and
// WSAAsyncSelect.
//
// IPv4 addresses are host-order numbers: a.b.c.d is (a << 24) | (b << 16) | (c << 8) | d.
// Every call that fails returns SOCKET_ERROR (or INVALID_SOCKET) and leaves a WinSock error
// number for WSAGetLastError on the calling thread, so the programs' messages show the numbers
// their users know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace plat {

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

enum class SocketKind { Stream, Datagram };

// WinSock error numbers.
enum : int {
  WSAEINTR = 10004,
  WSAEBADF = 10009,
  WSAEACCES = 10013,
  WSAEFAULT = 10014,
  WSAEINVAL = 10022,
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,
  WSAEINPROGRESS = 10036,
  WSAEALREADY = 10037,
  WSAENOTSOCK = 10038,
  WSAEDESTADDRREQ = 10039,
  WSAEMSGSIZE = 10040,
  WSAEPROTOTYPE = 10041,
  WSAENOPROTOOPT = 10042,
  WSAEPROTONOSUPPORT = 10043,
  WSAEOPNOTSUPP = 10045,
  WSAEAFNOSUPPORT = 10047,
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050,
  WSAENETUNREACH = 10051,
  WSAENETRESET = 10052,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,
  WSAENOTCONN = 10057,
  WSAESHUTDOWN = 10058,
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAEHOSTDOWN = 10064,
  WSAEHOSTUNREACH = 10065,
  WSASYSCALLFAILURE = 10107,
  WSAHOST_NOT_FOUND = 11001,
  WSATRY_AGAIN = 11002,
  WSANO_DATA = 11004,
};

int WSAGetLastError();
void WSASetLastError(int error);
// The WinSock number for an errno value.
int WsaErrorFromErrno(int err);

// --- Addresses and names -------------------------------------------------------------------

inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001;   // 127.0.0.1
inline constexpr std::uint32_t kAnyAddress = 0;                  // 0.0.0.0

// A dotted IPv4 address ("a.b.c.d", each part 0-255); nullopt for anything else.
std::optional<std::uint32_t> ParseDottedAddress(std::string_view text);
std::string FormatAddress(std::uint32_t address);
// A dotted address as it stands, else the first IPv4 address of the name. nullopt with
// WSAHOST_NOT_FOUND (or WSATRY_AGAIN) when it does not resolve.
std::optional<std::uint32_t> ResolveHost(std::string_view host);

// --- Sockets -------------------------------------------------------------------------------

// A new IPv4 socket, blocking, closed on exec.
SOCKET SocketOpen(SocketKind kind);
// Closes the socket and cancels its notifications. A socket watched by another thread's event
// loop is shut down at once and closed there.
int SocketClose(SOCKET s);
// shutdown(SD_BOTH): a send, receive or connect blocked on the socket in another thread ends at
// once with an error; the socket stays open until closed.
int SocketShutdown(SOCKET s);

// Blocking connect that gives up after timeoutMs (WSAETIMEDOUT); the socket keeps its
// blocking mode. 0 on success.
int SocketConnect(SOCKET s, std::uint32_t address, std::uint16_t port, int timeoutMs);
// Resolves host (dotted first, then by name) and connects as above.
int SocketConnectHost(SOCKET s, std::string_view host, std::uint16_t port, int timeoutMs);
// Starts a connect on a non-blocking socket: 0 when connected at once, else SOCKET_ERROR with
// WSAEWOULDBLOCK while it is under way (FD_CONNECT then tells the outcome).
int SocketBeginConnect(SOCKET s, std::uint32_t address, std::uint16_t port);

// send/recv. A blocking socket whose time-out (SocketSetTimeouts) passes fails with
// WSAETIMEDOUT, a non-blocking one that cannot go on with WSAEWOULDBLOCK. recv returns 0 when
// the peer has closed.
int SocketSend(SOCKET s, const void* data, int length);
int SocketRecv(SOCKET s, void* buffer, int size);
// Every byte, in as many sends as it takes; false on the first failed send (WSAGetLastError
// tells why).
bool SocketSendAll(SOCKET s, std::string_view bytes);
// Exactly size bytes, over as many receives as the peer splits them into; false when the peer
// closed first (WSAGetLastError 0) or a receive failed.
bool SocketRecvExact(SOCKET s, void* buffer, std::size_t size);
int SocketSendTo(SOCKET s, const void* data, int length, std::uint32_t address, std::uint16_t port);
// One datagram; at most size bytes are stored. fullLength (when given) gets the datagram's
// real length, which is larger than size when it was cut.
int SocketRecvFrom(SOCKET s, void* buffer, int size, std::uint32_t* address = nullptr, std::uint16_t* port = nullptr,
                   int* fullLength = nullptr);

// ioctlsocket FIONBIO.
int SocketSetBlocking(SOCKET s, bool blocking);
// ioctlsocket FIONREAD: bytes that a recv would return now (the next datagram's size for UDP).
int SocketBytesAvailable(SOCKET s);
// SO_SNDTIMEO and SO_RCVTIMEO in ms (0 = none).
int SocketSetTimeouts(SOCKET s, int sendMs, int recvMs);
// Data sent on a stream socket that the peer has not acknowledged after ms fails the connection
// (TCP_USER_TIMEOUT): a peer that vanished without closing is found by the next send.
int SocketSetUnackedLimit(SOCKET s, int ms);
int SocketSetBufferSize(SOCKET s, bool sendBuffer, int bytes);
int SocketSetBroadcast(SOCKET s, bool on);
int SocketSetReuseAddress(SOCKET s, bool on);
// select for one socket: 1 when readable (or writable), 0 when timeoutMs passed (-1 waits for ever).
int SocketWait(SOCKET s, bool forWrite, int timeoutMs);

int SocketBind(SOCKET s, std::uint32_t address, std::uint16_t port);
// Binds to the first port from firstPort up to lastPort that can be bound; a port that is taken or
// not allowed is skipped; firstPort 0 takes the port the system chooses. 0 with *boundPort set,
// or SOCKET_ERROR (WSAEADDRINUSE when none is free).
int SocketBindFirstFree(SOCKET s, std::uint32_t address, std::uint16_t firstPort, std::uint16_t lastPort,
                        std::uint16_t* boundPort);
int SocketListen(SOCKET s, int backlog);
// A listening stream socket on 127.0.0.1 at the first free port from firstPort up to 65535.
SOCKET ListenLocal(std::uint16_t firstPort, int backlog, std::uint16_t* boundPort);
// accept; the new socket is blocking.
SOCKET SocketAccept(SOCKET listener, std::uint32_t* address = nullptr, std::uint16_t* port = nullptr);

int SocketLocalAddress(SOCKET s, std::uint32_t* address, std::uint16_t* port);
int SocketPeerAddress(SOCKET s, std::uint32_t* address, std::uint16_t* port);

// --- Asynchronous notification -------------------------------------------------------------

enum : long { FD_READ = 1, FD_WRITE = 2, FD_OOB = 4, FD_ACCEPT = 8, FD_CONNECT = 16, FD_CLOSE = 32 };

constexpr std::uint16_t WSAGETSELECTEVENT(LPARAM l) { return LOWORD(static_cast<std::uintptr_t>(l)); }
constexpr std::uint16_t WSAGETSELECTERROR(LPARAM l) { return HIWORD(static_cast<std::uintptr_t>(l)); }
constexpr LPARAM WSAMAKESELECTREPLY(std::uint16_t event, std::uint16_t error) { return MAKELPARAM(event, error); }

// Makes the socket non-blocking and posts msg to hwnd for the chosen events: WPARAM the socket,
// LPARAM the event in the low word and a WinSock error in the high word. events 0 cancels.
// Call it on the thread that owns hwnd; that thread's event loop watches the socket.
//
// How notices are given (the usual WinSock rules, made strict so that a flood never drops one
// and a handler never sees the same notice twice):
// - at most one notice per socket and event is waiting or being handled at a time;
// - FD_READ comes while data waits; after it was handled it comes again only once
//   SocketRecv/SocketRecvFrom has been called on the socket (during or after the handler);
// - FD_CLOSE (error 0 for an orderly close, else e.g. WSAECONNRESET) comes once, after the last
//   FD_READ has been handled and no data waits any more;
// - FD_ACCEPT likewise, re-enabled by SocketAccept;
// - FD_CONNECT (with the connect's error) after SocketBeginConnect, followed on success by FD_WRITE;
// - FD_WRITE once when the socket is first found connected, then again only after a send
//   failed with WSAEWOULDBLOCK and room became free;
// - FD_OOB is never given (no peer of the suite sends urgent data).
// Notices go through the pre-dispatch hook like every posted message.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events);

// The same notices handed to a function on the calling thread's event loop instead of a window.
using SocketNotifyFn = std::function<void(SOCKET s, std::uint16_t event, std::uint16_t error)>;
int SocketNotify(SOCKET s, long events, SocketNotifyFn fn);

}  // namespace plat
