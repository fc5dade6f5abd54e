// ESock: the foundation's thin stream socket, connected with blocking calls (with a time-out)
// and then switched to window-message notification. The notices of all sockets go to one
// hidden window, ESockWnd, which calls the virtual handler of the socket that owns the handle.
// The open sockets, their notices and the window are the SocketRegistry of the application
// context (AppContext); a socket belongs to the registry it is made with.
//
// Threads: the quote clients use their sockets on the GUI thread; a short-lived private client
// may live on a worker thread as long as it stays blocking (no AsyncSelect).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "analysis/core/core_notices.h"
#include "analysis/core/ewnd.h"
#include "analysis/core/zen_messages.h"
#include "platform/socket.h"

namespace zenterm {

// At most this many sockets are open at once.
inline constexpr int kMaxSockets = 8;
// A blocking connect gives up after this long, and blocking sends and receives of a connected
// socket after the second, so a dead or silent server cannot freeze the caller.
inline constexpr int kConnectTimeoutMs = 10000;
inline constexpr int kBlockingIoTimeoutMs = 15000;

class ESock;
class ESockWnd;

// The sockets that are open, the notices waiting for dispatch and the window they arrive at.
// A private client of a worker thread registers here too, so the table is locked; notices are
// dispatched on the GUI thread only.
class SocketRegistry {
 public:
  SocketRegistry();
  ~SocketRegistry();
  SocketRegistry(const SocketRegistry&) = delete;
  SocketRegistry& operator=(const SocketRegistry&) = delete;

  bool Add(ESock* s);
  void Remove(ESock* s);
  ESock* Find(plat::SOCKET handle);

  // Made by the first socket of the GUI thread; false (the user told) when it cannot be.
  bool MakeWindow(ICoreNotices* notices);
  ESockWnd* Window() const { return window_.get(); }
  // A notice of the socket window: queued, then every waiting notice dispatched.
  void Notify(plat::SOCKET s, long event, std::uint16_t error);

  // The waits of its blocking connects and of sends and receives; 0 restores the default.
  void SetTimeouts(int connectMs, int ioMs);
  int ConnectTimeoutMs() const { return connectTimeoutMs_; }
  int IoTimeoutMs() const { return ioTimeoutMs_; }

 private:
  // One entry per socket with the events that arrived for it, so the queue can never overflow
  // (at most kMaxSockets entries) and no read or close notice is lost.
  struct Notice {
    plat::SOCKET socket;
    long events;
    std::uint16_t errors[6];
  };
  static constexpr int kQueueSize = 32;

  void Enqueue(plat::SOCKET s, long event, std::uint16_t error);
  void Dispatch(const Notice& n);
  void Drain();

  std::mutex lock_;
  ESock* sockets_[kMaxSockets] = {};
  int count_ = 0;
  std::unique_ptr<ESockWnd> window_;
  std::atomic<int> connectTimeoutMs_{kConnectTimeoutMs};
  std::atomic<int> ioTimeoutMs_{kBlockingIoTimeoutMs};
  // A handler that runs a nested loop drains from the shared cursor: every notice is
  // dispatched exactly once.
  Notice queue_[kQueueSize];
  int queued_ = 0;
  int cursor_ = 0;
};

// ioctlsocket commands of IoCtl (FIONBIO, FIONREAD).
enum : long { kIoctlNonBlocking = 1, kIoctlBytesReadable = 2 };

class ESock {
 public:
  // The first socket of the GUI thread makes the registry's socket window; failures the user
  // must hear of go to notices (borrowed; it outlives the socket). The socket registers with
  // sockets (borrowed; it outlives the socket).
  explicit ESock(SocketRegistry& sockets, ICoreNotices* notices = nullptr);
  virtual ~ESock();
  ESock(const ESock&) = delete;
  ESock& operator=(const ESock&) = delete;

  // Accepts a connection on this listening socket into into; true on success (the error is
  // left for GetLastError otherwise).
  virtual bool Accept(ESock& into);
  // Unregisters and closes the socket; nothing when none is open.
  virtual void Close();
  virtual int Receive(void* buffer, int size, int flags = 0);
  virtual int Send(const void* data, int length, int flags = 0);

  virtual void OnReceive(int error) = 0;
  virtual void OnSend(int error) = 0;
  virtual void OnOutOfBandData(int error) = 0;
  virtual void OnAccept(int error) = 0;
  virtual void OnConnect(int error) = 0;
  virtual void OnClose(int error) = 0;

  // Opens and registers a socket: 1, or 0 when the socket window is missing, kMaxSockets are
  // open or the system refuses.
  int Create(plat::SocketKind kind = plat::SocketKind::Stream);
  // Blocking IPv4 connect: a dotted address as it stands, else the name resolved (3 tries,
  // 500 ms apart; WSAEINVAL when it does not resolve). 1 connected, else 0. Blocking sends and
  // receives then time out after kBlockingIoTimeoutMs (WSAETIMEDOUT).
  int Connect(const char* host, std::uint16_t port);
  // Notices of the events go to the socket window; 1 on success.
  int AsyncSelect(long events);
  int IoCtl(long command, unsigned long* argument);
  static int GetLastError();
  // From any thread: gives the socket up. A connect, send or receive blocked on it ends at once
  // with an error, and it cannot be created again, so a login that is given up returns at once.
  void Abort();
  bool Aborted() const { return aborted_; }

  plat::SOCKET Handle() const { return handle_; }
  bool IsOpen() const { return handle_ != plat::INVALID_SOCKET; }

 protected:
  plat::SOCKET handle_ = plat::INVALID_SOCKET;
  ICoreNotices* notices_ = nullptr;

 private:
  SocketRegistry& sockets_;
  std::mutex handleLock_;   // the handle between Create/Close and Abort from another thread
  std::atomic<bool> aborted_{false};
};

// The hidden window that receives every socket notice of its registry.
class ESockWnd : public EWnd {
 public:
  explicit ESockWnd(SocketRegistry& sockets) : sockets_(sockets) {}
  plat::LRESULT WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  SocketRegistry& sockets_;
};

}  // namespace zenterm
