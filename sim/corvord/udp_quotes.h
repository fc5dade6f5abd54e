// The UDP quote feed: fixed-size datagrams sent from the back end's own
// socket to a port on 127.0.0.1. Three layouts: the 193-byte binary record
// (first byte 'a'), and the 289- and 177-byte text records of fixed-width
// decimal fields (the short one without levels 2-5).
#pragma once

#include <cstdint>
#include <mutex>

#include "sim/corvord/market.h"
#include "sim/corvord/package.h"

namespace sim::corvord {

constexpr size_t kBinaryRecordSize = 193;
constexpr size_t kTextRecordSize = 289;
constexpr size_t kShortTextRecordSize = 177;

// Prices scaled by 10^decimals; little-endian integers except the last volume (big-endian).
Bytes BinaryQuoteRecord(const Contract& c, const Quote& q, int decimals);
// A combination's record: the code "leg1&leg2" and the spread book.
Bytes BinaryCombinationRecord(const Combination& c, const Quote& leg1, const Quote& leg2, int decimals);
// `full` gives the 289-byte record with five levels, else the 177-byte one.
Bytes TextQuoteRecord(const Contract& c, const Quote& q, bool full);

// Decimals that show a contract's tick exactly (0.2 -> 1, 0.02 -> 2, 1 -> 0).
int TickDecimals(double tick);

// One UDP socket bound to 127.0.0.1 that sends to 127.0.0.1:port.
class UdpQuoteSender {
 public:
  UdpQuoteSender();
  ~UdpQuoteSender();
  UdpQuoteSender(const UdpQuoteSender&) = delete;
  UdpQuoteSender& operator=(const UdpQuoteSender&) = delete;

  // The port the datagrams come from.
  uint16_t LocalPort() const { return local_port_; }
  void SetTarget(uint16_t port);
  uint16_t Target() const;
  // False without a target or when the send failed.
  bool Send(const Bytes& datagram);

 private:
  int fd_ = -1;
  uint16_t local_port_ = 0;
  mutable std::mutex mu_;
  uint16_t target_ = 0;  // guarded by mu_
};

}  // namespace sim::corvord
