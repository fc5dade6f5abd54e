/*
 * Builds quote records as flat byte buffers and sends datagrams over one loopback UDP socket. Each
 * builder allocates the record's full size and writes values at fixed offsets, so bytes that no
 * field covers keep the initial fill: zeros in binary records, spaces in text ones. Prices pass
 * through Scaled or Num with a decimal count, which the binary builders take from the caller and
 * the text builder derives from the contract's tick. Send does nothing until SetTarget has given a
 * port.
 */
#include "sim/corvord/udp_quotes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sim::corvord {

namespace {

// Narrows through int32_t, so a value beyond 32 bits keeps only its low half; negatives go out as
// two's complement, -2 as FE FF FF FF.
void PutLe32(Bytes& b, size_t at, int64_t v) {
  const uint32_t u = uint32_t(int32_t(v));
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(u >> (8 * i));
}

void PutBe32(Bytes& b, size_t at, int64_t v) {
  const uint32_t u = uint32_t(int32_t(v));
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(u >> (8 * (3 - i)));
}

// Rounds instead of truncating: 0.29 * 100 comes out just below 29 in binary floating point, and a
// plain cast would give 28.
int64_t Scaled(double price, int decimals) { return std::llround(price * std::pow(10.0, decimals)); }

// A fixed-width decimal text; what does not fit is cut on the right.
void PutText(Bytes& b, size_t at, size_t width, const std::string& s) {
  // Text is left-aligned: a short value leaves the rest of its field at the fill byte, and
  // "123456.78" in a width of 7 becomes "123456.".
  for (size_t i = 0; i < width && i < s.size() && at + i < b.size(); ++i) b[at + i] = uint8_t(s[i]);
}

std::string Num(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

Bytes BinaryHead(char exchange, int decimals, const std::string& code) {
  Bytes b(kBinaryRecordSize, 0);
  b[0] = 'a';
  b[1] = uint8_t(exchange);
  b[2] = uint8_t(decimals);
  // The code may fill bytes 3 to 34. The cap keeps a longer one out of the numbers that start at
  // 36.
  std::memcpy(&b[3], code.data(), std::min<size_t>(code.size(), 32));
  return b;
}

}  // namespace

int TickDecimals(double tick) {
  for (int d = 0; d < 6; ++d) {
    const double scaled = tick * std::pow(10.0, d);
    // The tolerance absorbs binary error. A tick of 0.2 is 0.2 away from an integer at d = 0 and
    // reaches 2 at d = 1, so the result is 1.
    if (std::fabs(scaled - std::round(scaled)) < 1e-6) return d;
  }
  return 6;
}

// d is also stored in byte 2, so a reader can undo the scaling: 3512.4 with d = 1 is written as
// 35124. Lots and volumes are not scaled.
Bytes BinaryQuoteRecord(const Contract& c, const Quote& q, int d) {
  Bytes b = BinaryHead(c.exchange, d, c.code);
  PutLe32(b, 36, Scaled(q.pre_close, d));
  PutLe32(b, 40, Scaled(q.pre_settle, d));
  PutLe32(b, 44, q.pre_open_interest);
  PutLe32(b, 48, Scaled(q.open, d));
  PutLe32(b, 52, Scaled(q.last, d));
  PutLe32(b, 56, Scaled(q.high, d));
  PutLe32(b, 60, Scaled(q.low, d));
  PutLe32(b, 64, Scaled(q.life_high, d));
  PutLe32(b, 68, Scaled(q.life_low, d));
  PutLe32(b, 72, Scaled(q.limit_up, d));
  PutLe32(b, 76, Scaled(q.limit_down, d));
  PutLe32(b, 80, q.volume);
  PutLe32(b, 84, q.open_interest);
  PutLe32(b, 88, Scaled(q.average, d));
  PutLe32(b, 92, Scaled(q.close, d));
  PutLe32(b, 96, Scaled(q.settle, d));
  PutBe32(b, 100, q.last_volume);
  PutLe32(b, 104, Scaled(q.bid[0], d));
  PutLe32(b, 108, q.bid_lot[0]);
  PutLe32(b, 112, Scaled(q.ask[0], d));
  PutLe32(b, 116, q.ask_lot[0]);
  for (int i = 1; i < 5; ++i) {
    // Levels 2 to 5 take 16 bytes each, from 120 up to 184, where the turnover begins.
    const size_t at = 120 + size_t(i - 1) * 16;
    PutLe32(b, at, Scaled(q.bid[i], d));
    PutLe32(b, at + 4, q.bid_lot[i]);
    PutLe32(b, at + 8, Scaled(q.ask[i], d));
    PutLe32(b, at + 12, q.ask_lot[i]);
  }
  // Turnover gets eight bytes because 32 bits are too few: 3,000,000,000 with two decimals is
  // already 300,000,000,000.
  const int64_t turnover = Scaled(q.turnover, d);
  for (int i = 0; i < 8; ++i) b[184 + i] = uint8_t(uint64_t(turnover) >> (8 * i));
  return b;
}

Bytes BinaryCombinationRecord(const Combination& c, const Quote& a, const Quote& b2, int d) {
  Bytes b = BinaryHead(c.exchange, d, c.leg1 + "&" + c.leg2);
  PutLe32(b, 96, 0);
  // Selling the spread sells leg 1 at its bid and buys leg 2 at its ask; buying does the reverse.
  // With leg 1 at 100/101 and leg 2 at 90/92 the spread is 8/11. The lots are the smaller of the
  // two sides used, as both legs must trade.
  PutLe32(b, 104, Scaled(a.bid[0] - b2.ask[0], d));
  PutLe32(b, 108, std::min(a.bid_lot[0], b2.ask_lot[0]));
  PutLe32(b, 112, Scaled(a.ask[0] - b2.bid[0], d));
  PutLe32(b, 116, std::min(a.ask_lot[0], b2.bid_lot[0]));
  PutLe32(b, 184, 0);  // volumes of the spread's implied book
  PutLe32(b, 188, 0);
  return b;
}

Bytes TextQuoteRecord(const Contract& c, const Quote& q, bool full) {
  Bytes b(full ? kTextRecordSize : kShortTextRecordSize, ' ');
  const int d = TickDecimals(c.tick);
  PutText(b, 0, 6, "QUOTE1");
  b[6] = uint8_t(c.exchange);
  PutText(b, 7, 10, "0000000000");
  PutText(b, 17, 7, c.code);
  PutText(b, 24, 7, Num(q.pre_settle, d));
  PutText(b, 31, 7, Num(q.bid[0], d));
  PutText(b, 38, 7, std::to_string(q.bid_lot[0]));
  PutText(b, 45, 7, Num(q.ask[0], d));
  PutText(b, 52, 7, std::to_string(q.ask_lot[0]));
  PutText(b, 59, 7, Num(q.open, d));
  PutText(b, 66, 7, Num(q.high, d));
  PutText(b, 73, 7, Num(q.low, d));
  PutText(b, 80, 7, Num(q.last, d));
  // Last ends at 87 and volume starts at 94, so the seven bytes between stay blank.
  PutText(b, 94, 10, std::to_string(q.volume));
  PutText(b, 104, 10, std::to_string(q.open_interest));
  PutText(b, 114, 7, Num(q.average, d));
  PutText(b, 121, 7, Num(q.pre_close, d));
  PutText(b, 128, 7, Num(q.close, d));
  PutText(b, 135, 7, Num(q.settle, d));
  PutText(b, 142, 7, Num(q.life_high, d));
  PutText(b, 149, 7, Num(q.life_low, d));
  PutText(b, 156, 7, Num(q.limit_up, d));
  PutText(b, 163, 7, Num(q.limit_down, d));
  PutText(b, 170, 7, std::to_string(q.last_volume));
  if (full)
    for (int i = 1; i < 5; ++i) {
      // The first extra level starts at 177, exactly the short record's size, and the fourth ends
      // at 289.
      const size_t at = 177 + size_t(i - 1) * 28;
      PutText(b, at, 7, Num(q.bid[i], d));
      PutText(b, at + 7, 7, std::to_string(q.bid_lot[i]));
      PutText(b, at + 14, 7, Num(q.ask[i], d));
      PutText(b, at + 21, 7, std::to_string(q.ask_lot[i]));
    }
  return b;
}

UdpQuoteSender::UdpQuoteSender() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, which getsockname reads back; local_port_ stays 0 if
  // the bind fails.
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    local_port_ = ntohs(a.sin_port);
  }
}

UdpQuoteSender::~UdpQuoteSender() {
  if (fd_ >= 0) ::close(fd_);
}

void UdpQuoteSender::SetTarget(uint16_t port) {
  std::lock_guard lock(mu_);
  target_ = port;
}

uint16_t UdpQuoteSender::Target() const {
  std::lock_guard lock(mu_);
  return target_;
}

bool UdpQuoteSender::Send(const Bytes& datagram) {
  // Target takes the lock and releases it, so the mutex is not held during sendto.
  const uint16_t port = Target();
  if (fd_ < 0 || port == 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
         ssize_t(datagram.size());
}

}  // namespace sim::corvord
