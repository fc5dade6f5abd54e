// Test side of the quote links: a raw loopback client that reads frames byte
// for byte, and an LZW "WMC15" decoder written from the decoding rules alone,
// so that the servers' encoders are checked against something they share
// nothing with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/bytes.h"
#include "sim/frame.h"

namespace simtest {

using sim::Bytes;

struct LzwTrace {
  int widenings = 0;
  int resets = 0;
  std::vector<uint32_t> codes;
};
// 0 success, 201 output full, 203 no "WMC15", 206 a code that cannot be expanded.
int LzwDecode(std::span<const uint8_t> in, Bytes& out, size_t capacity = 16384, LzwTrace* trace = nullptr);
// zlib inflate into at most 16,384 bytes; nullopt on failure.
std::optional<Bytes> Inflate(std::span<const uint8_t> in);

struct Frame {
  sim::FrameHeader header;
  Bytes body;     // as received
  Bytes payload;  // decoded
};
// Decodes a received body: plain, or LZW with a zlib retry (the client's order).
std::optional<Bytes> DecodePayload(const sim::FrameHeader& h, std::span<const uint8_t> body);

class RawClient {
 public:
  RawClient() = default;
  explicit RawClient(uint16_t port) { Connect(port); }
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connect(uint16_t port);
  bool Send(std::span<const uint8_t> bytes);
  bool Send(const std::string& text);
  bool SendFrame(uint8_t code, std::span<const uint8_t> body);
  // Exactly n bytes within the time-out, or nullopt.
  std::optional<Bytes> Read(size_t n, int timeout_ms = 3000);
  // Whatever arrives in one receive (at most n bytes).
  std::optional<Bytes> ReadSome(size_t n, int timeout_ms = 3000);
  // Up to and including "\r\n\r\n".
  std::optional<std::string> ReadHttpHead(int timeout_ms = 3000);
  std::optional<Frame> ReadFrame(int timeout_ms = 3000);
  // The frames of one answer, up to the part whose index is count - 1.
  std::vector<Frame> ReadAnswer(int timeout_ms = 3000);
  // The next frame with this code, skipping others (clock pushes, say).
  std::optional<Frame> ReadFrameWithCode(uint8_t code, int timeout_ms = 3000);
  // True when the server closed the link (end of stream) within the time-out.
  bool WaitClosed(int timeout_ms = 3000);
  // Sizes of the receives that produced the bytes read so far.
  const std::vector<size_t>& ReceiveSizes() const { return receives_; }
  int Fd() const { return fd_; }

 private:
  bool Fill(size_t n, int timeout_ms);
  int fd_ = -1;
  Bytes buf_;
  std::vector<size_t> receives_;
};

}  // namespace simtest
