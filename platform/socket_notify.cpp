// Asynchronous socket notices (WSAAsyncSelect) on the Qt event loop of the selecting thread.
//
// Each watched socket has one Watch object on that thread with a read and a write
// QSocketNotifier. A notifier is switched off as soon as it has produced a notice and on again
// only when the notice has been handled and the WinSock re-enabling call (recv, accept, a
// blocked send) was made, so readiness never spins and no notice is given twice.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/messages.h"
#include "platform/socket_notify.h"

namespace plat {
namespace {

constexpr long kReadSide = FD_READ | FD_ACCEPT | FD_CLOSE;
constexpr long kWriteSide = FD_WRITE | FD_CONNECT;
constexpr long kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

class Watch;

struct SockRecord {
  bool connecting = false;   // a non-blocking connect is under way
  Watch* watch = nullptr;    // lives on its own thread; deleted there
};

struct Table {
  std::mutex m;
  std::unordered_map<SOCKET, SockRecord> socks;
};

Table& Tab() {
  static Table* t = new Table;   // outlives every static that may still close a socket at exit
  return *t;
}

int SockOption(SOCKET s, int name) {
  int v = 0;
  socklen_t len = sizeof v;
  if (::getsockopt(s, SOL_SOCKET, name, &v, &len) != 0) return -1;
  return v;
}

bool IsConnected(SOCKET s) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  return ::getpeername(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
}

bool IsConnecting(SOCKET s) {
  std::lock_guard lock(Tab().m);
  auto it = Tab().socks.find(s);
  return it != Tab().socks.end() && it->second.connecting;
}

void SetConnecting(SOCKET s, bool on) {
  std::lock_guard lock(Tab().m);
  auto it = Tab().socks.find(s);
  if (it != Tab().socks.end()) it->second.connecting = on;
}

class Watch : public QObject {
 public:
  explicit Watch(SOCKET fd) : fd_(fd) {
    stream_ = SockOption(fd, SO_TYPE) == SOCK_STREAM;
    listening_ = stream_ && SockOption(fd, SO_ACCEPTCONN) == 1;
    connected_ = stream_ && !listening_ && IsConnected(fd);
    read_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    write_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    read_->setEnabled(false);
    write_->setEnabled(false);
    connect(read_, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    connect(write_, &QSocketNotifier::activated, this, [this] { OnWritable(); });
  }

  // Takes over what an earlier watcher of the socket (on another thread) had already said.
  void Inherit(bool writeReported, bool closeGiven) {
    writeReported_ = writeReported;
    closeGiven_ = closeGiven;
  }
  bool WriteReported() const { return writeReported_; }
  bool CloseGiven() const { return closeGiven_; }

  void Select(long events, HWND hwnd, UINT msg, SocketNotifyFn fn) {
    events_ = events;
    hwnd_ = hwnd;
    msg_ = msg;
    fn_ = std::move(fn);
    // A new selection re-enables reading, as a WinSock re-selection does.
    readArmed_ = true;
    if (!stream_ && !writeReported_) writeWanted_ = true;
    if (connected_ && !writeReported_) writeWanted_ = true;
    Update();
  }

  void NoteConnected() {
    connected_ = true;
    if (!writeReported_) writeWanted_ = true;
    Update();
  }
  void NoteListening() {
    listening_ = true;
    Update();
  }

  void NoteRecv() {
    if (pending_ & kReadSide) {
      readTouched_ = true;
    } else {
      readArmed_ = true;
      Update();
    }
  }
  void NoteSendBlocked() {
    writeWanted_ = true;
    Update();
  }
  void NoteConnecting() {
    closeGiven_ = false;
    Update();
  }

  // Stops every notice at once; the object goes when control is back in its loop.
  void Shutdown() {
    active_ = false;
    delete read_;
    delete write_;
    read_ = write_ = nullptr;
    deleteLater();
  }

 private:
  void Update() {
    if (!active_) return;
    bool connecting = IsConnecting(fd_);
    // An unconnected stream socket polls as hung up: it is watched only once it listens or is connected.
    bool readable = !stream_ || listening_ || connected_;
    bool wantRead = readable && !closeGiven_ && !connecting && readArmed_ && (events_ & kReadSide) &&
                    !(pending_ & kReadSide);
    // While connecting, writability tells that the connect has ended, whatever was selected.
    bool wantWrite = !(pending_ & kWriteSide) && (connecting || (writeWanted_ && (events_ & FD_WRITE)));
    if (read_->isEnabled() != wantRead) read_->setEnabled(wantRead);
    if (write_->isEnabled() != wantWrite) write_->setEnabled(wantWrite);
  }

  void OnReadable() {
    read_->setEnabled(false);
    readArmed_ = false;
    if (listening_) {
      if (events_ & FD_ACCEPT) Post(FD_ACCEPT, 0);
      return;
    }
    if (!stream_) {
      if (events_ & FD_READ) Post(FD_READ, 0);
      return;
    }
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) == 0 && n > 0) {
      if (events_ & FD_READ) Post(FD_READ, 0);
      return;
    }
    // Nothing to read: an orderly close, an error, or a wake-up without cause.
    char c;
    ssize_t r = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r > 0) {
      if (events_ & FD_READ) Post(FD_READ, 0);
    } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      readArmed_ = true;
      Update();
    } else {
      closeGiven_ = true;
      if (events_ & FD_CLOSE) Post(FD_CLOSE, static_cast<std::uint16_t>(r == 0 ? 0 : WsaErrorFromErrno(errno)));
    }
  }

  void OnWritable() {
    write_->setEnabled(false);
    if (IsConnecting(fd_)) {
      SetConnecting(fd_, false);
      int err = SockOption(fd_, SO_ERROR);
      std::uint16_t wsa = static_cast<std::uint16_t>(err == 0 ? 0 : WsaErrorFromErrno(err < 0 ? errno : err));
      if (events_ & FD_CONNECT) Post(FD_CONNECT, wsa);
      if (wsa == 0) {
        connected_ = true;
        readArmed_ = true;
        if (events_ & FD_WRITE) {
          writeReported_ = true;
          writeWanted_ = false;
          Post(FD_WRITE, 0);
        }
      } else {
        closeGiven_ = true;   // a connection that never was gives no close notice
      }
      Update();
      return;
    }
    writeReported_ = true;
    writeWanted_ = false;
    Post(FD_WRITE, 0);
  }

  void Post(long event, std::uint16_t error) {
    pending_ |= event;
    QMetaObject::invokeMethod(this, [this, event, error] { Deliver(event, error); }, Qt::QueuedConnection);
  }

  void Deliver(long event, std::uint16_t error) {
    if (!active_) return;
    if (events_ & event) {
      QPointer<Watch> self(this);
      if (hwnd_) {
        MSG m;
        m.hwnd = hwnd_;
        m.message = msg_;
        m.wParam = static_cast<WPARAM>(fd_);
        m.lParam = WSAMAKESELECTREPLY(static_cast<std::uint16_t>(event), error);
        DispatchQueuedMessage(m);
      } else if (fn_) {
        SocketNotifyFn fn = fn_;   // the handler may select again or close
        fn(fd_, static_cast<std::uint16_t>(event), error);
      }
      if (!self || !active_) return;
    }
    pending_ &= ~event;
    if ((event & kReadSide) && readTouched_) {
      readTouched_ = false;
      readArmed_ = true;
    }
    Update();
  }

  SOCKET fd_;
  bool stream_ = true;
  bool listening_ = false;
  bool connected_ = false;
  bool active_ = true;
  long events_ = 0;
  HWND hwnd_ = 0;
  UINT msg_ = 0;
  SocketNotifyFn fn_;
  QSocketNotifier* read_ = nullptr;
  QSocketNotifier* write_ = nullptr;
  long pending_ = 0;            // notices posted and not yet handled
  bool readArmed_ = false;      // reading may give the next notice
  bool readTouched_ = false;    // a recv or accept came while a read-side notice was pending
  bool closeGiven_ = false;
  bool writeReported_ = false;  // FD_WRITE given since the socket became writable
  bool writeWanted_ = false;    // FD_WRITE is due when the socket is writable
};

// Runs fn with the socket's watcher on the watcher's thread (at once when that is this thread).
template <class Fn>
void WithWatch(SOCKET s, Fn fn) {
  Watch* w = nullptr;
  {
    std::lock_guard lock(Tab().m);
    auto it = Tab().socks.find(s);
    if (it == Tab().socks.end() || !it->second.watch) return;
    w = it->second.watch;
    if (w->thread() != QThread::currentThread()) {
      QMetaObject::invokeMethod(w, [w, fn] { fn(*w); }, Qt::QueuedConnection);
      return;
    }
  }
  fn(*w);
}

int Select(SOCKET s, long events, HWND hwnd, UINT msg, SocketNotifyFn fn) {
  if (s < 0) {
    WSASetLastError(WSAENOTSOCK);
    return SOCKET_ERROR;
  }
  events &= kAllEvents;
  if (events && SocketSetBlocking(s, false) != 0) return SOCKET_ERROR;
  Watch* old = nullptr;
  Watch* w = nullptr;
  {
    std::lock_guard lock(Tab().m);
    SockRecord& rec = Tab().socks[s];
    if (rec.watch && (events == 0 || rec.watch->thread() != QThread::currentThread())) {
      old = rec.watch;
      rec.watch = nullptr;
    }
    if (events) {
      if (!rec.watch) {
        rec.watch = new Watch(s);
        if (old) rec.watch->Inherit(old->WriteReported(), old->CloseGiven());
      }
      w = rec.watch;
    }
  }
  if (old) {
    if (old->thread() == QThread::currentThread()) {
      old->Shutdown();
    } else {
      QMetaObject::invokeMethod(old, [old] { old->Shutdown(); }, Qt::QueuedConnection);
    }
  }
  if (w) w->Select(events, hwnd, msg, std::move(fn));
  return 0;
}

}  // namespace

namespace detail {

void NoteRecv(SOCKET s) {
  WithWatch(s, [](Watch& w) { w.NoteRecv(); });
}

void NoteSendBlocked(SOCKET s) {
  WithWatch(s, [](Watch& w) { w.NoteSendBlocked(); });
}

void NoteConnecting(SOCKET s) {
  {
    std::lock_guard lock(Tab().m);
    Tab().socks[s].connecting = true;
  }
  WithWatch(s, [](Watch& w) { w.NoteConnecting(); });
}

void NoteConnected(SOCKET s) {
  WithWatch(s, [](Watch& w) { w.NoteConnected(); });
}

void NoteListening(SOCKET s) {
  WithWatch(s, [](Watch& w) { w.NoteListening(); });
}

bool ForgetSocket(SOCKET s) {
  Watch* w = nullptr;
  {
    std::lock_guard lock(Tab().m);
    auto it = Tab().socks.find(s);
    if (it == Tab().socks.end()) return false;
    w = it->second.watch;
    Tab().socks.erase(it);
  }
  if (!w) return false;
  if (w->thread() == QThread::currentThread()) {
    w->Shutdown();
    return false;
  }
  // The notifiers belong to the other thread: the peer learns of the close now, and the
  // descriptor is closed there once its notifiers are gone (so its number is not reused before).
  ::shutdown(s, SHUT_RDWR);
  QMetaObject::invokeMethod(
      w,
      [w, s] {
        w->Shutdown();
        ::close(s);
      },
      Qt::QueuedConnection);
  return true;
}

}  // namespace detail

int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events) {
  if (events && !hwnd) {
    WSASetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  return Select(s, events, hwnd, msg, {});
}

int SocketNotify(SOCKET s, long events, SocketNotifyFn fn) {
  if (events && !fn) {
    WSASetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  return Select(s, events, 0, 0, std::move(fn));
}

}  // namespace plat
