// The order terminal's tagged-field package, from the server's side: values
// by field id in one of three groups, the big-endian image with its 15-byte
// header, and the 6-byte frames that carry images on a link.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sim::corvord {

using Bytes = std::vector<uint8_t>;

// A binary cell (only the login's certificate travels as one).
struct Cell {
  Bytes bytes;
  bool operator==(const Cell&) const = default;
};

// Texts are kept as the GBK bytes that travel.
using Value = std::variant<int64_t, double, std::string, Cell>;

constexpr int64_t kMaxFieldInteger = 999'999'999'999'999'999LL;

struct Package {
  uint16_t group = 0;
  uint16_t protocol = 0;
  std::map<uint8_t, Value> fields;

  uint32_t Command() const { return (uint32_t(group) << 16) | protocol; }

  Package& Int(uint8_t fid, int64_t v);
  Package& Float(uint8_t fid, double v);
  Package& Text(uint8_t fid, std::string_view gbk);
  // A UTF-8 text, sent in GBK.
  Package& Utf8(uint8_t fid, std::string_view utf8);
  Package& Char(uint8_t fid, char c) { return Text(fid, std::string_view(&c, 1)); }

  bool Has(uint8_t fid) const { return fields.count(fid) != 0; }
  // The value as text (numbers in decimal); "" when absent.
  std::string Str(uint8_t fid) const;
  // The value as an integer; `def` when absent or not a number.
  int64_t Num(uint8_t fid, int64_t def = 0) const;
  double Dbl(uint8_t fid, double def = 0) const;
  char Chr(uint8_t fid, char def = 0) const;
  const Cell* CellOf(uint8_t fid) const;
};

// A request 0x20NN is answered by 0x30NN and a query 0x00NN by 0x10NN;
// changes of the same kind are pushed as 0x90NN.
inline uint16_t ReplyProtocol(uint16_t request) {
  return uint16_t((request & 0x0FFF) | ((request & 0xF000) == 0x2000 ? 0x3000 : 0x1000));
}
inline uint16_t PushProtocol(uint16_t request) { return uint16_t(0x9000 | (request & 0x0FFF)); }

// The decimals a float field is written with (4 when the field has none of its own).
int FloatDecimals(uint16_t group, uint8_t fid);

// The package image; nullopt when a text is longer than 4095 bytes or a cell
// longer than 4095.
std::optional<Bytes> EncodePackage(const Package& p);

// Parses one package image; the bytes must hold the whole frame. Gives the
// bytes consumed, 0 when they hold no package (a heartbeat or too short), -1
// when the package is malformed. Cells (type 14) are read too: clients send
// them in the login.
int DecodePackage(std::span<const uint8_t> bytes, Package& out);

// Frames: kind, 0, length (big-endian), 0, 0, body.
enum FrameKind : uint8_t { kPlainFrame = 0, kTransformFrame = 1, kKey0Frame = 2, kKey1Frame = 3 };
Bytes MakeFrame(uint8_t kind, std::span<const uint8_t> body);
inline Bytes Heartbeat() { return Bytes(6, 0); }

// Cuts a received byte stream into frames. Bytes stay until a frame is whole.
class FrameCutter {
 public:
  struct Frame {
    uint8_t kind;
    Bytes whole;  // header and body
  };
  void Feed(std::span<const uint8_t> bytes);
  std::optional<Frame> Next();
  size_t Buffered() const { return buf_.size() - pos_; }

 private:
  Bytes buf_;
  size_t pos_ = 0;
};

// Frame bodies of kinds 1-3 are the inner frames as they are: the link is
// enciphered by TLS underneath. Gives the packages of a received frame, in
// order; malformed packages are dropped and counted in `bad`.
std::vector<Package> PackagesOfFrame(const FrameCutter::Frame& f, int& bad, int depth = 0);

// How the server sends a package: a kind-2 frame around its image.
Bytes PackageFrame(const Package& p);

// One line for logs, passwords left out.
std::string Describe(const Package& p);

}  // namespace sim::corvord
