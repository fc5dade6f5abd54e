// Frames of the quote links, from the server's side: the 10-byte header,
// body compression (LZW "WMC15" or zlib), answers split into parts, and the
// reader that cuts a client's byte stream into request frames.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "sim/bytes.h"

namespace sim {

constexpr size_t kHeaderSize = 10;
constexpr size_t kMaxBody = 8192;
// A compressed body may expand to at most this many bytes at the client; the
// LZW decoder stops five bytes short of its 16,384-byte buffer.
constexpr size_t kMaxLzwPayload = 16379;
constexpr size_t kMaxZlibPayload = 16384;
// Requests are at most 1024 bytes with their header.
constexpr size_t kMaxRequestBody = 1014;

constexpr uint8_t kTagData = '@';
constexpr uint8_t kTagSlow = '#';

struct FrameHeader {
  uint8_t tag = kTagData;
  uint8_t code = 0;
  uint16_t part_count = 1;
  uint16_t part_index = 0;
  uint16_t body_length = 0;
  uint8_t compressed = 0;
  uint8_t reserved = 0;
};

Bytes EncodeHeader(const FrameHeader& h);
FrameHeader DecodeHeader(std::span<const uint8_t> b);  // b holds at least 10 bytes

enum class Codec { Plain, Lzw, Zlib };

// zlib stream (RFC 1950) of `in`, compress2 at level 6.
Bytes ZlibCompress(std::span<const uint8_t> in);
Bytes EncodeBody(std::span<const uint8_t> payload, Codec c);

// Picks the codec of each frame a session sends. `allowed` lists the codecs
// the link's client decodes; with more than one the choice per frame is
// random (seeded), so plain and compressed frames mix.
class CodecPicker {
 public:
  CodecPicker(std::vector<Codec> allowed, uint64_t seed) : allowed_(std::move(allowed)), rng_(seed) {
    if (allowed_.empty()) allowed_.push_back(Codec::Plain);
  }
  Codec Next() {
    if (allowed_.size() == 1) return allowed_[0];
    return allowed_[std::uniform_int_distribution<size_t>(0, allowed_.size() - 1)(rng_)];
  }

 private:
  std::vector<Codec> allowed_;
  std::mt19937_64 rng_;
};

// One whole frame: header and (encoded) body.
Bytes MakeFrame(uint8_t code, std::span<const uint8_t> payload, Codec c = Codec::Plain, uint16_t part_count = 1,
                uint16_t part_index = 0, uint8_t tag = kTagData);

// The frames of one answer. Each frame's payload is the prefix, the extra of
// that frame (first or later), then as many whole units (records, or single
// bytes of a text) as fit: 8192 bytes plain, or up to the codec's payload
// limit as long as the compressed body stays within 8192 bytes. An answer
// without units is one frame of prefix and first extra.
struct AnswerParts {
  Bytes prefix;
  Bytes first_extra, later_extra;
  Bytes units;
  size_t unit_size = 1;
  // Cap on the payload of one frame (tests use it to force many parts).
  size_t max_payload = 0;
  // The first frame carries no units (a news text starts in the second frame).
  bool first_without_units = false;
  // Every frame stands alone (part count 1): pushes, not one answer in parts.
  bool standalone = false;
};
std::vector<Bytes> PackAnswer(uint8_t code, const AnswerParts& parts, CodecPicker& codecs, uint8_t tag = kTagData);

// Cuts a client's stream into request frames. A header with another tag than
// '@', a part index not below the part count, a compressed request, or a body
// over kMaxRequestBody is a protocol error.
class RequestReader {
 public:
  struct Request {
    FrameHeader header;
    Bytes body;
  };
  void Feed(std::span<const uint8_t> bytes) { buf_.insert(buf_.end(), bytes.begin(), bytes.end()); }
  // The next complete request; nullopt when more bytes are needed or on error.
  std::optional<Request> Next();
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  Bytes buf_;
  std::string error_;
};

}  // namespace sim
