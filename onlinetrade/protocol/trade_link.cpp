#include "onlinetrade/protocol/trade_link.h"

#include <QCoreApplication>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "platform/proxy_handshake.h"
#include "platform/secret_wipe.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// 0, or the socket's error when a send or receive failed, else WSAECONNREFUSED.
int Handshake(plat::SOCKET s, const plat::ProxyRequest& request, int timeoutMs) {
  plat::SocketSetTimeouts(s, timeoutMs, timeoutMs);
  plat::SocketProxyChannel channel(s);
  switch (plat::ProxyHandshake(channel, request)) {
    case plat::ProxyResult::Connected: return 0;
    case plat::ProxyResult::TooLong: return plat::WSAEINVAL;
    default: return channel.error() ? channel.error() : plat::WSAECONNREFUSED;
  }
}

}  // namespace

int Socks4Connect(plat::SOCKET s, std::uint32_t address, std::uint16_t port, std::string_view user, int timeoutMs) {
  const std::string dotted = plat::FormatAddress(address);
  const plat::ProxyRequest request{.kind = plat::ProxyKind::Socks4, .host = dotted, .port = port, .socks4UserId = user};
  return Handshake(s, request, timeoutMs);
}

int Socks5Connect(plat::SOCKET s, std::string_view host, std::uint16_t port, bool auth, std::string_view user,
                  std::string_view password, int timeoutMs) {
  const plat::ProxyRequest request{.kind = plat::ProxyKind::Socks5, .host = host, .port = port, .sendCredentials = auth,
                                   .user = user, .password = password, .offerNoAuthentication = true};
  return Handshake(s, request, timeoutMs);
}

// The connect and proxy handshake on a fresh blocking socket; 0 or a WinSock error number. The
// socket stays the caller's either way.
int ConnectOn(plat::SOCKET s, const TradeConnectSettings& st) {
  bool proxied = st.useProxy && (st.socksLevel == "4" || st.socksLevel == "5");
  std::string host = proxied ? st.proxyHost : st.address;
  int port = proxied ? st.proxyPort : st.port;
  if (port <= 0 || port > 65535) return plat::WSAEINVAL;
  if (plat::SocketConnectHost(s, host, static_cast<std::uint16_t>(port), st.timeoutMs) != 0)
    return plat::WSAGetLastError() ? plat::WSAGetLastError() : plat::WSAECONNREFUSED;
  if (!proxied) return 0;
  if (st.port <= 0 || st.port > 65535) return plat::WSAEINVAL;
  auto target = static_cast<std::uint16_t>(st.port);
  int e = 0;
  // The proxy checks the bytes the settings file holds: GBK.
  const std::string user = st.proxyAuth ? plat::Utf8ToGbk(st.proxyUser) : std::string();
  if (st.socksLevel == "4") {
    auto ip = plat::ResolveHost(st.address);
    e = ip ? Socks4Connect(s, *ip, target, user, st.timeoutMs) : plat::WSAHOST_NOT_FOUND;
  } else {
    std::string password = st.proxyAuth ? plat::Utf8ToGbk(st.proxyPassword) : std::string();
    e = Socks5Connect(s, st.address, target, st.proxyAuth, user, password, st.timeoutMs);
    plat::WipeSecret(password);
  }
  if (e) return e;
  plat::SocketSetTimeouts(s, 0, 0);
  return 0;
}

// One connect on the worker thread. Close cancels it: the socket is shut down, which ends a
// blocking connect or handshake at once, and the result is dropped.
struct TradeSocket::Attempt {
  ~Attempt() {
    if (socket != plat::INVALID_SOCKET) plat::SocketClose(socket);
  }
  std::mutex mu;
  plat::SOCKET socket = plat::INVALID_SOCKET;   // guarded by mu until the result is handed over
  bool cancelled = false;                       // guarded by mu
  TradeSocket* owner = nullptr;                 // read on the GUI thread while not cancelled
};

TradeSocket::~TradeSocket() { Close(); }

void TradeSocket::EndAttempt() {
  if (attempt_) {
    std::lock_guard<std::mutex> lock(attempt_->mu);
    attempt_->cancelled = true;
    if (attempt_->socket != plat::INVALID_SOCKET) plat::SocketShutdown(attempt_->socket);
  }
  attempt_.reset();
  if (worker_.joinable()) worker_.join();
}

void TradeSocket::Close() {
  EndAttempt();
  if (socket_ == plat::INVALID_SOCKET) return;
  plat::SocketClose(socket_);
  socket_ = plat::INVALID_SOCKET;
}

void TradeSocket::Adopt(plat::SOCKET s) {
  socket_ = s;
  ++generation_;
  plat::SocketNotify(s, plat::FD_READ | plat::FD_CLOSE,
                     [this](plat::SOCKET, std::uint16_t event, std::uint16_t error) { Notice(event, error); });
}

int TradeSocket::Connect(const TradeConnectSettings& st) {
  Close();
  plat::SOCKET s = plat::SocketOpen(plat::SocketKind::Stream);
  if (s == plat::INVALID_SOCKET) return plat::WSAGetLastError();
  if (int e = ConnectOn(s, st)) {
    plat::SocketClose(s);
    return e;
  }
  Adopt(s);
  return 0;
}

void TradeSocket::BeginConnect(const TradeConnectSettings& st, std::function<void(int error)> done) {
  Close();
  auto attempt = std::make_shared<Attempt>();
  attempt->owner = this;
  attempt_ = attempt;
  worker_ = std::thread([attempt, st, done = std::move(done)]() mutable {
    plat::SOCKET s = plat::SocketOpen(plat::SocketKind::Stream);
    int error = s == plat::INVALID_SOCKET ? plat::WSAGetLastError() : 0;
    if (s != plat::INVALID_SOCKET) {
      bool cancelled = false;
      {
        std::lock_guard<std::mutex> lock(attempt->mu);
        cancelled = attempt->cancelled;
        attempt->socket = s;
      }
      error = cancelled ? plat::WSAECONNABORTED : ConnectOn(s, st);
    }
    if (error == 0 && s == plat::INVALID_SOCKET) error = plat::WSAECONNREFUSED;
    plat::RunOnGuiThread(
        [attempt, error, done = std::move(done)] {
          plat::SOCKET s = plat::INVALID_SOCKET;
          {
            std::lock_guard<std::mutex> lock(attempt->mu);
            if (attempt->cancelled) return;   // the attempt's end closes its socket
            s = std::exchange(attempt->socket, plat::INVALID_SOCKET);
          }
          TradeSocket& owner = *attempt->owner;
          owner.attempt_.reset();
          if (owner.worker_.joinable()) owner.worker_.join();
          if (error == 0)
            owner.Adopt(s);
          else if (s != plat::INVALID_SOCKET)
            plat::SocketClose(s);
          done(error);
        },
        false);
  });
}

int TradeSocket::Send(std::string_view packet) {
  if (socket_ == plat::INVALID_SOCKET) return 0;
  std::size_t done = 0;
  while (done < packet.size()) {
    int n = plat::SocketSend(socket_, packet.data() + done, static_cast<int>(packet.size() - done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // The socket watches for events and does not block: wait a little for room.
    if (plat::WSAGetLastError() != plat::WSAEWOULDBLOCK || plat::SocketWait(socket_, true, 5000) != 1) break;
  }
  return static_cast<int>(done);
}

void TradeSocket::Notice(std::uint16_t event, std::uint16_t error) {
  if (event == plat::FD_READ) {
    std::string bytes;
    char chunk[65536];
    bool ended = false;
    int endError = 0;
    for (;;) {
      int n = plat::SocketRecv(socket_, chunk, sizeof chunk);
      if (n > 0) {
        bytes.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      int e = n < 0 ? plat::WSAGetLastError() : 0;
      ended = n == 0 || e != plat::WSAEWOULDBLOCK;
      endError = ended && e != plat::WSAEWOULDBLOCK ? e : 0;
      break;
    }
    if (!ended) {
      if (OnDataAvailable) OnDataAvailable(bytes, error);
      return;
    }
    // The peer closed right behind its last bytes: the link is down from now on, and the close
    // is told at once after the data, even while the data's handler has a box open.
    Close();
    if (bytes.empty()) {
      if (OnSessionClosed) OnSessionClosed(endError);
      return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<bool>(alive_), link = generation_, endError] {
          if (alive.lock() && link == generation_ && !Connected() && !Connecting() && OnSessionClosed)
            OnSessionClosed(endError);
        },
        Qt::QueuedConnection);
    if (OnDataAvailable) OnDataAvailable(bytes, error);
  } else if (event == plat::FD_CLOSE) {
    Close();
    if (OnSessionClosed) OnSessionClosed(error);
  }
}

}  // namespace deltrex
