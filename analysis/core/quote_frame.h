// The framing both quote-server links speak: a 10-byte header before every request and answer,
// bodies of at most 8192 bytes, plain or compressed (LZW "WMC15" on both links, zlib on the
// real-time link), and the assembler that cuts the received byte stream into frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "analysis/core/lzw_decoder.h"

namespace zenterm {

#pragma pack(push, 1)
struct FrameHeader {
  std::uint8_t FrameTag;     // '@' data, '#' slow-network notice (real-time server only)
  std::uint8_t Code;         // request or answer code
  std::uint16_t PartCount;   // frames of this answer; requests send 1
  std::uint16_t PartIndex;   // 0-based, below PartCount
  std::uint16_t BodyLength;  // at most kMaxBodyLength
  std::uint8_t Compressed;   // 0 plain, else compressed
  std::uint8_t Reserved;

  bool IsFirstPart() const { return PartIndex == 0; }
  bool IsLastPart() const { return PartIndex + 1 == PartCount; }
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == 10);

inline constexpr std::uint8_t kDataTag = '@';
inline constexpr std::uint8_t kSlowNoticeTag = '#';
inline constexpr int kFrameHeaderSize = 10;
inline constexpr int kMaxBodyLength = 8192;
inline constexpr int kReceiveBufferSize = kFrameHeaderSize + kMaxBodyLength;   // one largest frame
inline constexpr int kDecodedBodySize = 16384;
inline constexpr int kSendBufferSize = 2048;
inline constexpr int kMaxRequestFrame = 1024;

// A request header: '@', the code, one part, the body length, plain.
FrameHeader MakeRequestHeader(std::uint8_t code, std::uint16_t bodyLength);

enum class QuoteLink { Information, Realtime };

enum class FrameState : std::uint32_t { WaitHeader, WaitBody };

// Trace texts of failed frames ("收到错误的包头 (MakeFrame)"). The default hook discards them.
using QuoteTraceHook = void (*)(std::string_view text);
void SetQuoteTraceHook(QuoteTraceHook hook);
void QuoteTrace(std::string_view text);

// What a client does with the frames the assembler cuts out.
class FrameSink {
 public:
  // Every accepted header, before its body is handled (the real-time client's slow-network notice).
  virtual void OnFrameTag(std::uint8_t tag) = 0;
  // A decoded body; the assembler's Header() is the frame's header. Negative: bad stream.
  virtual int OnFrameBody(const std::uint8_t* body, int length) = 0;

 protected:
  ~FrameSink() = default;
};

// The framing state of one client: receive buffer, stored header, state, decoded-body buffer
// and LZW decoder. GUI thread.
//
// codec: which codec last decoded a compressed real-time body (0 not known yet, 1 LZW, 2 zlib),
// tried first on the next; its owner keeps it across reconnections. The information link, LZW
// only, leaves it alone.
class FrameAssembler {
 public:
  FrameAssembler(QuoteLink link, FrameSink& sink, int& codec);
  ~FrameAssembler();
  FrameAssembler(const FrameAssembler&) = delete;
  FrameAssembler& operator=(const FrameAssembler&) = delete;

  // The receive side: bytes are received into FreeSpace() and counted with Commit.
  std::uint8_t* FreeSpace() { return buffer_.get() + fill_; }
  int FreeBytes() const { return kReceiveBufferSize - fill_; }
  void Commit(int n) { fill_ += n; }
  int Buffered() const { return fill_; }

  // Consumes every complete frame buffered. False when the stream is bad (the client then
  // closes the link); true when more bytes are awaited.
  bool Run();
  // The body step: handles the body that starts at p and every complete frame after it.
  // Bytes consumed, or -1 for a bad stream.
  int BodyStep(const std::uint8_t* p, int available);
  // Forgets buffered bytes and any half-assembled frame.
  void Reset();

  // Tag, body length and part index of a header as this link accepts them.
  bool CheckHeader(const FrameHeader& header) const;
  // Decodes the body of header by the link's rule. body/length are the raw bytes or the
  // decoded buffer; false when no codec could decode it.
  bool DecodeBody(const FrameHeader& header, const std::uint8_t* raw, const std::uint8_t*& body, int& length);

  const FrameHeader& Header() const { return header_; }
  void SetHeader(const FrameHeader& header) { header_ = header; }
  FrameState State() const { return state_; }

 private:
  bool DecodeRealtime(const std::uint8_t* raw, int rawLength, int& length);
  bool DecodeLzw(const std::uint8_t* raw, int rawLength, int& length);
  bool DecodeZlib(const std::uint8_t* raw, int rawLength, int& length);
  const char* Where(bool body) const;

  QuoteLink link_;
  FrameSink& sink_;
  int& codec_;
  FrameHeader header_{};
  FrameState state_ = FrameState::WaitHeader;
  std::unique_ptr<std::uint8_t[]> buffer_;
  int fill_ = 0;
  std::unique_ptr<std::uint8_t[]> decoded_;
  std::unique_ptr<LCompressLite> lzw_;
  unsigned resets_ = 0;   // a sink that closes its client mid-frame resets the assembler
};

}  // namespace zenterm
