// The price server: clients register the codes they want with
// "\x02client|Login|code,code,|" (and leave with "LogOut|"); every step of the
// random-walk feed moves the contracts' prices (filling orders that cross)
// and sends each registered address a kind '0' record per asked code, and a
// kind '9' record per asked combination ("a&b" or "SP a&b").
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "sim/deltrex/book.h"
#include "sim/deltrex/udp.h"
#include "sim/net.h"

namespace sim::deltrex {

class PriceServer {
 public:
  PriceServer(Book& book, EventLog& log, uint64_t seed);
  ~PriceServer();

  // step_ms 0: the feed moves only with Step().
  bool Start(uint16_t port, int step_ms);
  void Stop();
  uint16_t Port() const { return socket_.Port(); }

  // One feed step: prices move, then every subscriber gets its records.
  void Step();
  // Sends the current records to every subscriber without moving prices.
  void PushAll();
  size_t Subscribers() const;
  bool WaitSubscribers(size_t n, int timeout_ms) const;

 private:
  void OnDatagram(const Datagram& d);
  std::string Record(const Contract& c) const;
  std::string Combination(const std::string& code) const;

  Book& book_;
  EventLog& log_;
  UdpSocket socket_;
  UdpLoop loop_;
  int step_ms_ = 0;
  long long last_step_ms_ = 0;
  mutable std::mutex mu_;
  std::mt19937_64 rng_;                                // guarded by mu_
  std::map<std::string, std::vector<std::string>> subs_;  // address text -> codes; guarded by mu_
  std::map<std::string, sockaddr_in> addresses_;          // guarded by mu_
};

// Kind, five-digit length, the records each ended by '&'.
std::string PriceSegment(char kind, const std::string& records_gbk);

}  // namespace sim::deltrex
