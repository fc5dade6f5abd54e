// The test's own small client of the trade link: it writes request headers by
// the field table, reads answer packets byte for byte, joins continued packets,
// deciphers and inflates them, and keeps every header for the tests to look at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/deltrex/packet.h"

namespace deltrextest {

struct Packet {
  std::string header;  // the 80 bytes as received
  std::string body;    // deciphered
  char Flag(size_t at) const { return header[at]; }
  std::string Text(size_t at, size_t n) const { return header.substr(at, n); }
};

struct Reply {
  std::vector<Packet> packets;
  std::string body;  // joined, inflated when the last packet says so; GBK
  char error = '0';
  std::string message;  // UTF-8, trimmed
  std::vector<std::string> Rows() const;
  std::vector<std::string> Fields(size_t row = 0) const;
};

class TradeClient {
 public:
  explicit TradeClient(uint16_t port, sim::deltrex::CipherSettings cipher = {});
  ~TradeClient();
  bool Connected() const { return fd_ >= 0; }

  bool SendRaw(const std::string& bytes);
  // Builds and sends a request with cipher '2'; the body is UTF-8 and goes out as GBK.
  bool Send(int function, const std::string& body);
  std::optional<Packet> ReadPacket(int timeout_ms = 3000);
  std::optional<Reply> ReadReply(int timeout_ms = 3000);
  std::optional<Reply> Call(int function, const std::string& body, int timeout_ms = 3000);
  // Raw bytes as they come (for broken answers).
  std::optional<std::string> ReadBytes(size_t n, int timeout_ms = 3000);
  bool WaitClosed(int timeout_ms = 3000);

  // The session prefix of most requests: operator, its password, client, password.
  std::string Prefix() const { return "0||" + std::to_string(client_) + "|" + password_ + "|"; }
  std::optional<Reply> Login(int client, const std::string& password, const std::string& kind = "1");

 private:
  int fd_ = -1;
  int sequence_ = 0;
  sim::deltrex::CipherSettings cipher_;
  int client_ = 0;
  std::string password_;
};

}  // namespace deltrextest
