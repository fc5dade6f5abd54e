/*
 * Keeps the open sockets in a bounded registry and turns socket window messages into calls of the
 * socket objects' handlers. A message reaches WndProc, which passes it to Notify; the notice is
 * queued, merged with a waiting one for the same socket, and drained into OnReceive, OnClose and
 * their siblings. On a GUI thread the window must exist before a socket can be created, and
 * AsyncSelect then directs events to it. The registry lock guards the socket table, while each
 * socket's own lock orders Create, Close and Abort.
 */
#include "analysis/core/esock.h"

#include <mutex>
#include <optional>

#include "platform/clock.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

// The index here is also the index into a notice's errors, and the order is the delivery order:
// with read and close pending together, OnReceive runs before OnClose.
constexpr long kEventOrder[] = {plat::FD_READ, plat::FD_WRITE, plat::FD_OOB, plat::FD_ACCEPT, plat::FD_CONNECT,
                                plat::FD_CLOSE};

// Matches one event bit exactly; a combination of bits gives -1, and Enqueue then drops the
// notice.
int EventSlot(long event) {
  for (int i = 0; i < 6; ++i) {
    if (kEventOrder[i] == event) return i;
  }
  return -1;
}

}  // namespace

SocketRegistry::SocketRegistry() = default;
SocketRegistry::~SocketRegistry() = default;

bool SocketRegistry::Add(ESock* s) {
  std::lock_guard guard(lock_);
  if (count_ >= kMaxSockets) return false;
  sockets_[count_++] = s;
  return true;
}

void SocketRegistry::Remove(ESock* s) {
  std::lock_guard guard(lock_);
  for (int i = 0; i < count_; ++i) {
    if (sockets_[i] != s) continue;
    // Closes the gap so that entries 0 to count_ - 1 stay filled, as Find dereferences each of
    // them: A, B, C without A becomes B, C, null.
    for (int j = i + 1; j < count_; ++j) sockets_[j - 1] = sockets_[j];
    sockets_[--count_] = nullptr;
    return;
  }
}

ESock* SocketRegistry::Find(plat::SOCKET handle) {
  std::lock_guard guard(lock_);
  for (int i = 0; i < count_; ++i) {
    if (sockets_[i]->Handle() == handle) return sockets_[i];
  }
  return nullptr;
}

bool SocketRegistry::MakeWindow(ICoreNotices* notices) {
  if (window_) return true;
  auto window = std::make_unique<ESockWnd>(*this);
  if (!window->Create(0, 0, 0, 0, 0, 0, 0)) {
    TellUser(notices, 0, "网络窗口初始化失败。  ", "错误");
    return false;
  }
  // Stored only after Create succeeded, so a failed attempt leaves window_ empty and a later call
  // tries again.
  window_ = std::move(window);
  return true;
}

void SocketRegistry::Notify(plat::SOCKET s, long event, std::uint16_t error) {
  Enqueue(s, event, error);
  Drain();
}

void SocketRegistry::SetTimeouts(int connectMs, int ioMs) {
  connectTimeoutMs_ = connectMs > 0 ? connectMs : kConnectTimeoutMs;
  ioTimeoutMs_ = ioMs > 0 ? ioMs : kBlockingIoTimeoutMs;
}

void SocketRegistry::Enqueue(plat::SOCKET s, long event, std::uint16_t error) {
  const int slot = EventSlot(event);
  if (slot < 0 || !Find(s)) return;
  // The search starts at cursor_ because earlier entries are already taken; merging into one would
  // lose the event. A repeated event keeps only its latest error.
  for (int i = cursor_; i < queued_; ++i) {
    if (queue_[i].socket != s) continue;
    queue_[i].events |= event;
    queue_[i].errors[slot] = error;
    return;
  }
  if (queued_ == kQueueSize) return;
  Notice& n = queue_[queued_++];
  n = Notice{s, event, {}};
  n.errors[slot] = error;
}

void SocketRegistry::Dispatch(const Notice& n) {
  for (int slot = 0; slot < 6; ++slot) {
    const long event = kEventOrder[slot];
    if (!(n.events & event)) continue;
    // Looked up for every event: an earlier handler may have closed the socket.
    ESock* sock = Find(n.socket);
    if (!sock) return;
    int error = n.errors[slot];
    switch (event) {
      case plat::FD_READ: {
        unsigned long readable = 0;
        if (!sock->IoCtl(kIoctlBytesReadable, &readable)) error = ESock::GetLastError();
        // A read notice with no bytes left and no error is swallowed, for instance when an earlier
        // handler call already took the data.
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

void SocketRegistry::Drain() {
  while (cursor_ < queued_) {
    // Copied, since a handler may re-enter Notify; that inner Drain empties the queue and resets
    // both indexes, so the slot can be reused while this notice is still being dispatched.
    const Notice n = queue_[cursor_++];
    Dispatch(n);
  }
  queued_ = cursor_ = 0;
}

plat::LRESULT ESockWnd::WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg != WM_SOCKET_NOTIFY) return DefWndProc(msg, wParam, lParam);
  sockets_.Notify(static_cast<plat::SOCKET>(wParam), plat::WSAGETSELECTEVENT(lParam), plat::WSAGETSELECTERROR(lParam));
  return 0;
}

ESock::ESock(SocketRegistry& sockets, ICoreNotices* notices) : notices_(notices), sockets_(sockets) {
  // A worker thread's private socket stays blocking and needs no window of its own.
  if (plat::IsGuiThread()) sockets_.MakeWindow(notices_);
}

ESock::~ESock() {
  if (IsOpen()) ESock::Close();
}

bool ESock::Accept(ESock& into) {
  plat::SOCKET s = plat::SocketAccept(handle_);
  if (s == plat::INVALID_SOCKET) return false;
  if (into.IsOpen()) into.Close();
  into.handle_ = s;
  if (!sockets_.Add(&into)) {
    plat::SocketClose(s);
    into.handle_ = plat::INVALID_SOCKET;
    plat::WSASetLastError(plat::WSAEMFILE);
    return false;
  }
  return true;
}

void ESock::Close() {
  if (!IsOpen()) return;
  // Deregistered before the handle is closed, so a queued notice no longer finds this object once
  // the system may reuse the handle value.
  sockets_.Remove(this);
  std::lock_guard guard(handleLock_);
  plat::SocketClose(handle_);
  handle_ = plat::INVALID_SOCKET;
}

// Shuts the connection down but leaves the handle open for Close to release. Sharing handleLock_
// with Create means that either Create sees aborted_ or this call sees the new handle.
void ESock::Abort() {
  std::lock_guard guard(handleLock_);
  aborted_ = true;
  if (IsOpen()) plat::SocketShutdown(handle_);
}

int ESock::Receive(void* buffer, int size, int) { return plat::SocketRecv(handle_, buffer, size); }

int ESock::Send(const void* data, int length, int) { return plat::SocketSend(handle_, data, length); }

int ESock::Create(plat::SocketKind kind) {
  if (!sockets_.Window() && plat::IsGuiThread()) return 0;
  if (IsOpen()) Close();
  std::unique_lock guard(handleLock_);
  if (aborted_) {
    plat::WSASetLastError(plat::WSAECONNABORTED);
    return 0;
  }
  plat::SOCKET s = plat::SocketOpen(kind);
  if (s == plat::INVALID_SOCKET) return 0;
  handle_ = s;
  if (!sockets_.Add(this)) {
    plat::SocketClose(s);
    handle_ = plat::INVALID_SOCKET;
    return 0;
  }
  return 1;
}

int ESock::Connect(const char* host, std::uint16_t port) {
  std::optional<std::uint32_t> address = plat::ParseDottedAddress(host ? host : "");
  // A dotted address skips this loop. Otherwise up to three lookups run, with 500 ms before the
  // second and third, so at most 1000 ms of pauses; an abort ends the retries.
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
  if (plat::SocketConnect(handle_, *address, port, sockets_.ConnectTimeoutMs()) != 0) return 0;
  plat::SocketSetTimeouts(handle_, sockets_.IoTimeoutMs(), sockets_.IoTimeoutMs());
  return 1;
}

int ESock::AsyncSelect(long events) {
  if (!sockets_.Window() || !plat::IsGuiThread()) {
    plat::WSASetLastError(plat::WSAEINVAL);
    return 0;
  }
  return plat::WSAAsyncSelect(handle_, sockets_.Window()->Handle(), WM_SOCKET_NOTIFY, events) == 0 ? 1 : 0;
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
  // A nonzero argument asks for non-blocking mode, hence the inverted test: 1 passes false to
  // SocketSetBlocking.
  if (command == kIoctlNonBlocking) return plat::SocketSetBlocking(handle_, *argument == 0) == 0 ? 1 : 0;
  plat::WSASetLastError(plat::WSAEINVAL);
  return 0;
}

int ESock::GetLastError() { return plat::WSAGetLastError(); }

}  // namespace zenterm
