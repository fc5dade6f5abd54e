// The back end's UDP returns side: clients register with "LoginIn", keep the
// registration with "KeepConnect" and leave with "LogOut" (each datagram: 0x02,
// the client number, '|', the word). Returns go only to registered clients,
// from this socket: type '3' records for a "2006" back end, type '1' for an
// older one, and '8' notices.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/deltrex/book.h"
#include "sim/deltrex/udp.h"
#include "sim/net.h"

namespace sim::deltrex {

class ReturnsServer {
 public:
  ReturnsServer(Book& book, EventLog& log);
  ~ReturnsServer();

  bool Start(uint16_t port);
  void Stop();
  uint16_t Port() const { return socket_.Port(); }

  // Called by the Book for every return (under the Book's lock).
  void Push(const ReturnEvent& e);
  // A notice for the system page of every registered client.
  void Notice(const std::string& text);
  // Any text as one datagram to a registered client (tests' hand-made segments).
  bool SendRaw(int client, const std::string& bytes);
  // Every return datagram goes out twice (a fault: the client must ignore the copy).
  void SetDuplicate(bool on);

  bool Registered(int client) const;
  int KeepAlives() const;
  // Waits until the client is registered; false on time-out.
  bool WaitRegistered(int client, int timeout_ms) const;

 private:
  void OnDatagram(const Datagram& d);
  void SendTo(const sockaddr_in& to, const std::string& gbk);

  Book& book_;
  EventLog& log_;
  UdpSocket socket_;
  UdpLoop loop_;
  mutable std::mutex mu_;
  std::map<int, sockaddr_in> clients_;  // guarded by mu_
  int keep_alives_ = 0;                 // guarded by mu_
  bool duplicate_ = false;              // guarded by mu_
};

// "3" + the payload length in five digits + the record and '&'.
std::string ReturnSegment(char type, const std::string& record_gbk);

}  // namespace sim::deltrex
