/*
 * Turns answers into wire frames and received bytes into requests. An answer is cut into parts,
 * each encoded with the next codec from the picker, and the headers are written once the number of
 * parts is known. In the other direction RequestReader takes one request at a time off the front
 * of its buffer, checking the header before it waits for the body. Both directions share one
 * header layout.
 */
#include "sim/frame.h"

#include <zlib.h>

#include <algorithm>

#include "sim/lzw_encoder.h"

namespace sim {

Bytes EncodeHeader(const FrameHeader& h) {
  Bytes out;
  ByteWriter(out)
      .U8(h.tag)
      .U8(h.code)
      .U16(h.part_count)
      .U16(h.part_index)
      .U16(h.body_length)
      .U8(h.compressed)
      .U8(h.reserved);
  return out;
}

// Must read the fields in the order and widths EncodeHeader writes: ten bytes in all.
FrameHeader DecodeHeader(std::span<const uint8_t> b) {
  FrameHeader h;
  ByteReader r(b);
  h.tag = r.U8();
  h.code = r.U8();
  h.part_count = r.U16();
  h.part_index = r.U16();
  h.body_length = r.U16();
  h.compressed = r.U8();
  h.reserved = r.U8();
  return h;
}

Bytes ZlibCompress(std::span<const uint8_t> in) {
  // compressBound is the worst case, so the buffer is large enough; compress2 then sets n to the
  // real length. An empty result means failure, as even empty input gives a non-empty zlib stream.
  uLongf n = compressBound(uLong(in.size()));
  Bytes out(n);
  if (compress2(out.data(), &n, in.data(), uLong(in.size()), 6) != Z_OK) return {};
  out.resize(n);
  return out;
}

Bytes EncodeBody(std::span<const uint8_t> payload, Codec c) {
  switch (c) {
    case Codec::Lzw:
      return LzwEncode(payload);
    case Codec::Zlib:
      return ZlibCompress(payload);
    case Codec::Plain:
      break;
  }
  return Bytes(payload.begin(), payload.end());
}

Bytes MakeFrame(uint8_t code, std::span<const uint8_t> payload, Codec c, uint16_t part_count, uint16_t part_index,
                uint8_t tag) {
  Bytes body = EncodeBody(payload, c);
  FrameHeader h;
  h.tag = tag;
  h.code = code;
  h.part_count = part_count;
  h.part_index = part_index;
  // The length field has 16 bits and nothing is split here, so the encoded body must fit in it;
  // PackAnswer is for longer data.
  h.body_length = uint16_t(body.size());
  h.compressed = c == Codec::Plain ? 0 : 1;
  Bytes out = EncodeHeader(h);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

namespace {

size_t PayloadLimit(Codec c) {
  switch (c) {
    case Codec::Lzw:
      return kMaxLzwPayload;
    case Codec::Zlib:
      return kMaxZlibPayload;
    case Codec::Plain:
      break;
  }
  return kMaxBody;
}

struct Part {
  Codec codec;
  Bytes body;
};

}  // namespace

std::vector<Bytes> PackAnswer(uint8_t code, const AnswerParts& p, CodecPicker& codecs, uint8_t tag) {
  const size_t unit = std::max<size_t>(p.unit_size, 1);
  const size_t total_units = p.units.size() / unit;
  std::vector<Part> parts;
  size_t done = 0;
  // Runs at least once, so an answer without units still sends its prefix and first extra.
  do {
    const Bytes& extra = parts.empty() ? p.first_extra : p.later_extra;
    Bytes head = p.prefix;
    head.insert(head.end(), extra.begin(), extra.end());
    Codec c = codecs.Next();
    size_t limit = PayloadLimit(c);
    if (p.max_payload && p.max_payload < limit) limit = p.max_payload;
    // Whole units only: a limit of 1000 with a 20-byte head and 32-byte units leaves room for 30.
    size_t room = limit > head.size() ? (limit - head.size()) / unit : 0;
    size_t n = std::min(room, total_units - done);
    if (n == 0 && done < total_units) n = 1;  // a unit that does not fit still goes out whole
    // Comes after the forced single unit, so the first part really is empty of units; done stays 0
    // and the next part starts with unit 0.
    if (parts.empty() && p.first_without_units) n = 0;
    Bytes body;
    for (;;) {
      Bytes payload = head;
      payload.insert(payload.end(), p.units.begin() + std::ptrdiff_t(done * unit),
                     p.units.begin() + std::ptrdiff_t((done + n) * unit));
      body = EncodeBody(payload, c);
      if (body.size() <= kMaxBody) break;
      // Changing c also clears the compressed flag in this part's header later on.
      if (c != Codec::Plain && payload.size() <= kMaxBody) {  // did not shrink enough: plain
        c = Codec::Plain;
        body = std::move(payload);
        break;
      }
      if (n <= 1) break;  // one unit over the limit: the caller's data is at fault
      // Still too long when encoded: try again with half the units; the rest go into later parts.
      n /= 2;
    }
    parts.push_back({c, std::move(body)});
    done += n;
  } while (done < total_units);

  std::vector<Bytes> frames;
  frames.reserve(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    FrameHeader h;
    h.tag = tag;
    h.code = code;
    // Standalone frames each claim to be part 0 of 1, complete in themselves.
    h.part_count = p.standalone ? 1 : uint16_t(parts.size());
    h.part_index = p.standalone ? 0 : uint16_t(i);
    h.body_length = uint16_t(parts[i].body.size());
    h.compressed = parts[i].codec == Codec::Plain ? 0 : 1;
    Bytes f = EncodeHeader(h);
    f.insert(f.end(), parts[i].body.begin(), parts[i].body.end());
    frames.push_back(std::move(f));
  }
  return frames;
}

// No value means either that more bytes are needed or that the stream has failed; error_ tells
// which. Once set, it stops all further reads.
std::optional<RequestReader::Request> RequestReader::Next() {
  if (!error_.empty() || buf_.size() < kHeaderSize) return std::nullopt;
  FrameHeader h = DecodeHeader(buf_);
  if (h.tag != kTagData)
    error_ = "bad tag";
  else if (h.part_index >= h.part_count)
    error_ = "part index not below part count";
  else if (h.compressed != 0)
    error_ = "compressed request";
  else if (h.body_length > kMaxRequestBody)
    error_ = "request body too long";
  if (!error_.empty()) return std::nullopt;
  // An incomplete body leaves the buffer untouched, so the header is decoded again on the next
  // call.
  if (buf_.size() < kHeaderSize + h.body_length) return std::nullopt;
  Request r{h, Bytes(buf_.begin() + kHeaderSize, buf_.begin() + std::ptrdiff_t(kHeaderSize + h.body_length))};
  // Bytes after this request stay for the next call, since several requests may arrive together.
  buf_.erase(buf_.begin(), buf_.begin() + std::ptrdiff_t(kHeaderSize + h.body_length));
  return r;
}

}  // namespace sim
