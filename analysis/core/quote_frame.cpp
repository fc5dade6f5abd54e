/*
 * Cuts the received bytes into frames and hands each decoded body to a sink. Run works in one of
 * two states: waiting for a header, or holding a header and waiting for its body. BodyStep then
 * handles that body and the complete frames behind it, and Run moves the unused rest to the front
 * of the buffer. A sink may reset the assembler during a call, so the reset count is compared
 * after sink calls.
 */
#include "analysis/core/quote_frame.h"

#include <zlib.h>

#include <cstring>
#include <string>

namespace zenterm {

namespace {

void DiscardTrace(std::string_view) {}
QuoteTraceHook traceHook = &DiscardTrace;

enum : int { kCodecUnknown = 0, kCodecLzw = 1, kCodecZlib = 2 };

}  // namespace

void SetQuoteTraceHook(QuoteTraceHook hook) { traceHook = hook ? hook : &DiscardTrace; }
void QuoteTrace(std::string_view text) { traceHook(text); }

FrameHeader MakeRequestHeader(std::uint8_t code, std::uint16_t bodyLength) {
  FrameHeader h{};
  h.FrameTag = kDataTag;
  h.Code = code;
  h.PartCount = 1;
  h.PartIndex = 0;
  h.BodyLength = bodyLength;
  return h;
}

FrameAssembler::FrameAssembler(QuoteLink link, FrameSink& sink, int& codec)
    : link_(link),
      sink_(sink),
      codec_(codec),
      buffer_(new std::uint8_t[kReceiveBufferSize + 2]()),
      decoded_(new std::uint8_t[kDecodedBodySize]()),
      lzw_(new LCompressLite) {}

FrameAssembler::~FrameAssembler() = default;

void FrameAssembler::Reset() {
  state_ = FrameState::WaitHeader;
  fill_ = 0;
  ++resets_;
}

const char* FrameAssembler::Where(bool body) const {
  if (link_ == QuoteLink::Information) return body ? "(AnalyzeInfoBody)" : "(AnalyzeInfoHead)";
  return body ? "(MakeData)" : "(MakeFrame)";
}

bool FrameAssembler::CheckHeader(const FrameHeader& h) const {
  const bool tagOk =
      h.FrameTag == kDataTag || (link_ == QuoteLink::Realtime && h.FrameTag == kSlowNoticeTag);
  // The length limit lets a whole frame fit the receive buffer, so an awaited body has room to
  // arrive. The index test also refuses a part count of 0.
  return tagOk && h.BodyLength <= kMaxBodyLength && h.PartIndex < h.PartCount;
}

bool FrameAssembler::Run() {
  if (state_ == FrameState::WaitHeader) {
    if (fill_ < kFrameHeaderSize) return true;
    std::memcpy(&header_, buffer_.get(), kFrameHeaderSize);
    if (!CheckHeader(header_)) {
      QuoteTrace(std::string("收到错误的包头 ") + Where(false));
      return false;
    }
    const unsigned generation = resets_;
    sink_.OnFrameTag(header_.FrameTag);
    // With fill_ back at 0, available would be -10 and the move below would get a huge size.
    if (generation != resets_) return false;
    const int available = fill_ - kFrameHeaderSize;
    if (available < header_.BodyLength) {
      // header_ keeps the header, so its bytes leave the buffer and the body starts at offset 0 on
      // the next run. With 300 bytes buffered and a 400-byte body, 290 move to the front.
      std::memmove(buffer_.get(), buffer_.get() + kFrameHeaderSize, static_cast<std::size_t>(available));
      fill_ = available;
      state_ = FrameState::WaitBody;
      return true;
    }
    const int consumed = BodyStep(buffer_.get() + kFrameHeaderSize, available);
    if (consumed < 0) return false;
    const int used = kFrameHeaderSize + consumed;
    std::memmove(buffer_.get(), buffer_.get() + used, static_cast<std::size_t>(fill_ - used));
    fill_ -= used;
    return true;
  }
  if (fill_ < header_.BodyLength) return true;
  const int consumed = BodyStep(buffer_.get(), fill_);
  if (consumed < 0) return false;
  std::memmove(buffer_.get(), buffer_.get() + consumed, static_cast<std::size_t>(fill_ - consumed));
  fill_ -= consumed;
  return true;
}

int FrameAssembler::BodyStep(const std::uint8_t* p, int available) {
  const unsigned generation = resets_;
  int pos = 0;
  for (;;) {
    const std::uint8_t* body = nullptr;
    int length = 0;
    if (!DecodeBody(header_, p + pos, body, length)) {
      QuoteTrace(std::string("解压失败1 ") + Where(true));
      return -1;
    }
    // Steps over the raw length, not the decoded one, and before header_ is overwritten by the
    // next header.
    pos += header_.BodyLength;
    if (sink_.OnFrameBody(body, length) < 0 || generation != resets_) return -1;

    if (available - pos < kFrameHeaderSize) {
      state_ = FrameState::WaitHeader;
      return pos;
    }
    std::memcpy(&header_, p + pos, kFrameHeaderSize);
    if (!CheckHeader(header_)) {
      QuoteTrace(std::string("收到错误的包头 ") + Where(true));
      return -1;
    }
    sink_.OnFrameTag(header_.FrameTag);
    if (generation != resets_) return -1;
    pos += kFrameHeaderSize;
    // Of 45 bytes with a 20-byte body and then a header announcing 50, pos goes to 20 and then 30;
    // the 15 left are too few, so 30 are consumed and 15 wait.
    if (available - pos < header_.BodyLength) {
      state_ = FrameState::WaitBody;
      return pos;
    }
  }
}

bool FrameAssembler::DecodeBody(const FrameHeader& header, const std::uint8_t* raw, const std::uint8_t*& body,
                                int& length) {
  if (header.Compressed == 0) {
    // A plain body points into the receive buffer and a decoded one into a buffer the next body
    // reuses, so a sink must copy what it keeps.
    body = raw;
    length = header.BodyLength;
    return true;
  }
  body = decoded_.get();
  if (link_ == QuoteLink::Information) return DecodeLzw(raw, header.BodyLength, length);
  return DecodeRealtime(raw, header.BodyLength, length);
}

bool FrameAssembler::DecodeLzw(const std::uint8_t* raw, int rawLength, int& length) {
  return lzw_->Decompress(raw, rawLength, decoded_.get(), kDecodedBodySize, length) == LCompressLite::kOk;
}

bool FrameAssembler::DecodeZlib(const std::uint8_t* raw, int rawLength, int& length) {
  uLongf destLength = kDecodedBodySize;
  if (uncompress(decoded_.get(), &destLength, raw, static_cast<uLong>(rawLength)) != Z_OK) return false;
  length = static_cast<int>(destLength);
  return true;
}

// The codec that worked last is tried first; the other one is the fallback.
bool FrameAssembler::DecodeRealtime(const std::uint8_t* raw, int rawLength, int& length) {
  const bool zlibFirst = codec_ == kCodecZlib;
  if (zlibFirst ? DecodeZlib(raw, rawLength, length) : DecodeLzw(raw, rawLength, length)) {
    // An unknown codec starts with LZW, so success with 0 stored means LZW. A known one already
    // names the codec that worked.
    if (codec_ == kCodecUnknown) codec_ = kCodecLzw;
    return true;
  }
  if (zlibFirst ? DecodeLzw(raw, rawLength, length) : DecodeZlib(raw, rawLength, length)) {
    codec_ = zlibFirst ? kCodecLzw : kCodecZlib;
    return true;
  }
  return false;
}

}  // namespace zenterm
