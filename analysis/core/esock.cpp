#include "analysis/core/esock.h"

#include <mutex>
#include <optional>

#include "platform/clock.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

// The sockets that are open. A private client of a worker thread registers here too, so the
// table is locked; notices are dispatched on the GUI thread only.
struct Registry {
  std::mutex lock;
  ESock* sockets[kMaxSockets] = {};
  int count = 0;

  bool Add(ESock* s) {
    std::lock_guard guard(lock);
    if (count >= kMaxSockets) return false;
    sockets[count++] = s;
    return true;
  }
  void Remove(ESock* s) {
    std::lock_guard guard(lock);
    for (int i = 0; i < count; ++i) {
      if (sockets[i] != s) continue;
      for (int j = i + 1; j < count; ++j) sockets[j - 1] = sockets[j];
      sockets[--count] = nullptr;
      return;
    }
  }
  ESock* Find(plat::SOCKET handle) {
    std::lock_guard guard(lock);
    for (int i = 0; i < count; ++i) {
      if (sockets[i]->Handle() == handle) return sockets[i];
    }
    return nullptr;
  }
};

Registry& Sockets() {
  static Registry registry;
  return registry;
}

ESockWnd* socketWindow = nullptr;
int connectTimeoutMs = kConnectTimeoutMs;
int ioTimeoutMs = kBlockingIoTimeoutMs;   // created once, on the GUI thread, kept for the process

// The notices waiting for dispatch, one entry per socket with the events that arrived for it,
// so the queue can never overflow (at most kMaxSockets entries) and no read or close notice is
// lost. A handler that runs a nested loop drains from the shared cursor: every notice is
// dispatched exactly once.
constexpr int kQueueSize = 32;
constexpr long kEventOrder[] = {plat::FD_READ, plat::FD_WRITE, plat::FD_OOB, plat::FD_ACCEPT, plat::FD_CONNECT,
                                plat::FD_CLOSE};

struct Notice {
  plat::SOCKET socket;
  long events;
  std::uint16_t errors[6];
};

Notice queue[kQueueSize];
int queued = 0;
int cursor = 0;

int EventSlot(long event) {
  for (int i = 0; i < 6; ++i) {
    if (kEventOrder[i] == event) return i;
  }
  return -1;
}

void Enqueue(plat::SOCKET s, long event, std::uint16_t error) {
  const int slot = EventSlot(event);
  if (slot < 0 || !Sockets().Find(s)) return;
  for (int i = cursor; i < queued; ++i) {
    if (queue[i].socket != s) continue;
    queue[i].events |= event;
    queue[i].errors[slot] = error;
    return;
  }
  if (queued == kQueueSize) return;
  Notice& n = queue[queued++];
  n = Notice{s, event, {}};
  n.errors[slot] = error;
}

void Dispatch(const Notice& n) {
  for (int slot = 0; slot < 6; ++slot) {
    const long event = kEventOrder[slot];
    if (!(n.events & event)) continue;
    // Looked up for every event: an earlier handler may have closed the socket.
    ESock* sock = Sockets().Find(n.socket);
    if (!sock) return;
    int error = n.errors[slot];
    switch (event) {
      case plat::FD_READ: {
        unsigned long readable = 0;
        if (!sock->IoCtl(kIoctlBytesReadable, &readable)) error = ESock::GetLastError();
        if (readable > 0 || error != 0) sock->OnReceive(error);
        break;
      }
      case plat::FD_WRITE:
        sock->OnSend(error);
        break;
      case plat::FD_OOB:
        sock->OnOutOfBandData(error);
        break;
      case plat::FD_ACCEPT:
        sock->OnAccept(error);
        break;
      case plat::FD_CONNECT:
        sock->OnConnect(error);
        break;
      case plat::FD_CLOSE:
        sock->OnClose(error);
        break;
    }
  }
}

void Drain() {
  while (cursor < queued) {
    const Notice n = queue[cursor++];
    Dispatch(n);
  }
  queued = cursor = 0;
}

}  // namespace

void SetSocketTimeoutsForTests(int connectMs, int ioMs) {
  connectTimeoutMs = connectMs > 0 ? connectMs : kConnectTimeoutMs;
  ioTimeoutMs = ioMs > 0 ? ioMs : kBlockingIoTimeoutMs;
}

plat::HWND SocketWindow() { return socketWindow ? socketWindow->Handle() : 0; }

plat::LRESULT ESockWnd::WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg != WM_SOCKET_NOTIFY) return DefWndProc(msg, wParam, lParam);
  Enqueue(static_cast<plat::SOCKET>(wParam), plat::WSAGETSELECTEVENT(lParam), plat::WSAGETSELECTERROR(lParam));
  Drain();
  return 0;
}

ESock::ESock(ICoreNotices* notices) : notices_(notices) {
  // A worker thread's private socket stays blocking and needs no window of its own.
  if (socketWindow || !plat::IsGuiThread()) return;
  auto* window = new ESockWnd;
  if (!window->Create(0, 0, 0, 0, 0, 0, 0)) {
    TellUser(notices_, 0, "网络窗口初始化失败。  ", "错误");
    delete window;
    return;
  }
  socketWindow = window;
}

ESock::~ESock() {
  if (IsOpen()) ESock::Close();
}

bool ESock::Accept(ESock& into) {
  plat::SOCKET s = plat::SocketAccept(handle_);
  if (s == plat::INVALID_SOCKET) return false;
  if (into.IsOpen()) into.Close();
  into.handle_ = s;
  if (!Sockets().Add(&into)) {
    plat::SocketClose(s);
    into.handle_ = plat::INVALID_SOCKET;
    plat::WSASetLastError(plat::WSAEMFILE);
    return false;
  }
  return true;
}

void ESock::Close() {
  if (!IsOpen()) return;
  Sockets().Remove(this);
  std::lock_guard guard(handleLock_);
  plat::SocketClose(handle_);
  handle_ = plat::INVALID_SOCKET;
}

void ESock::Abort() {
  std::lock_guard guard(handleLock_);
  aborted_ = true;
  if (IsOpen()) plat::SocketShutdown(handle_);
}

int ESock::Receive(void* buffer, int size, int) { return plat::SocketRecv(handle_, buffer, size); }

int ESock::Send(const void* data, int length, int) { return plat::SocketSend(handle_, data, length); }

int ESock::Create(plat::SocketKind kind) {
  if (!socketWindow && plat::IsGuiThread()) return 0;
  if (IsOpen()) Close();
  std::unique_lock guard(handleLock_);
  if (aborted_) {
    plat::WSASetLastError(plat::WSAECONNABORTED);
    return 0;
  }
  plat::SOCKET s = plat::SocketOpen(kind);
  if (s == plat::INVALID_SOCKET) return 0;
  handle_ = s;
  if (!Sockets().Add(this)) {
    plat::SocketClose(s);
    handle_ = plat::INVALID_SOCKET;
    return 0;
  }
  return 1;
}

int ESock::Connect(const char* host, std::uint16_t port) {
  std::optional<std::uint32_t> address = plat::ParseDottedAddress(host ? host : "");
  for (int attempt = 0; !address && host && *host && attempt < 3 && !aborted_; ++attempt) {
    if (attempt > 0) plat::SleepMs(500);
    address = plat::ResolveHost(host);
  }
  if (!address) {
    plat::WSASetLastError(plat::WSAEINVAL);
    return 0;
  }
  if (aborted_) {
    plat::WSASetLastError(plat::WSAECONNABORTED);
    return 0;
  }
  if (plat::SocketConnect(handle_, *address, port, connectTimeoutMs) != 0) return 0;
  plat::SocketSetTimeouts(handle_, ioTimeoutMs, ioTimeoutMs);
  return 1;
}

int ESock::AsyncSelect(long events) {
  if (!socketWindow || !plat::IsGuiThread()) {
    plat::WSASetLastError(plat::WSAEINVAL);
    return 0;
  }
  return plat::WSAAsyncSelect(handle_, socketWindow->Handle(), WM_SOCKET_NOTIFY, events) == 0 ? 1 : 0;
}

int ESock::IoCtl(long command, unsigned long* argument) {
  if (!argument) {
    plat::WSASetLastError(plat::WSAEFAULT);
    return 0;
  }
  if (command == kIoctlBytesReadable) {
    int n = plat::SocketBytesAvailable(handle_);
    if (n < 0) return 0;
    *argument = static_cast<unsigned long>(n);
    return 1;
  }
  if (command == kIoctlNonBlocking) return plat::SocketSetBlocking(handle_, *argument == 0) == 0 ? 1 : 0;
  plat::WSASetLastError(plat::WSAEINVAL);
  return 0;
}

int ESock::GetLastError() { return plat::WSAGetLastError(); }

}  // namespace zenterm
