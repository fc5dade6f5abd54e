// Stands in for the UDP socket components of the Windows socket libraries: a datagram socket
// bound with fallback to the next free port, whose datagrams are announced on the event loop
// or by a receive thread that hands each one to the owning thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/socket.h"

namespace plat {

struct Datagram {
  int length = 0;            // bytes stored
  int fullLength = 0;        // the datagram's real length (larger than the buffer when it was cut)
  std::uint32_t address = 0;
  std::uint16_t port = 0;
};

// The local address the system sends from to reach `remote` (the loopback for a loopback peer),
// so a receiver can listen there alone; nullopt when there is no route.
std::optional<std::uint32_t> LocalAddressToward(std::uint32_t remote);

class UdpSocket {
 public:
  UdpSocket();
  ~UdpSocket();   // stops the receive thread and closes
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds to address:port; when that port is taken, to the next free one up to lastPort
  // (lastPort 0: no fallback). Port 0 lets the system choose. False with WSAGetLastError set.
  bool Open(std::uint32_t address, std::uint16_t port, std::uint16_t lastPort = 0);
  void Close();
  bool IsOpen() const;
  SOCKET Handle() const;
  std::uint16_t Port() const;   // the bound port

  // One datagram to address:port; the bytes sent or SOCKET_ERROR.
  int SendTo(const void* data, int length, std::uint32_t address, std::uint16_t port);
  // Reads one waiting datagram (at most size bytes are stored). False when none could be read.
  bool ReceiveFrom(void* buffer, int size, Datagram* info);

  // Calls handler on this thread's event loop whenever a datagram waits; the handler reads it
  // with ReceiveFrom (one that reads nothing is not called again until a read is made).
  // An empty handler stops it.
  bool SetReadHandler(std::function<void()> handler);

  // A receive thread: waits up to timeoutMs (-1: for ever) for a datagram and then runs onData
  // (or onTimeout after the time-out) on the thread that started it, waiting until it has run;
  // a datagram left unread announces itself again. False when already running or not open.
  bool StartReceiveThread(int timeoutMs, std::function<void()> onData, std::function<void()> onTimeout = {});
  // Ends the receive thread and waits for it. Called from inside onData or onTimeout it only
  // asks the thread to end; the thread is gone once the handler has returned.
  void StopReceiveThread();
  bool ReceiveThreadRunning() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
