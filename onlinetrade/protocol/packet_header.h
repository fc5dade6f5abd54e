// The 80-byte ASCII header in front of every packet of the trade link, and the request builders
// that fill it, encipher the body and copy both into the send buffer.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/protocol/trade_defs.h"

namespace deltrex {

// Header offsets and widths.
namespace hdr {
inline constexpr int StartByte = 0;
inline constexpr int HeaderVersion = 1;
inline constexpr int CompressFlag = 5;
inline constexpr int MoreFlag = 16;
inline constexpr int CipherFlag = 19;
inline constexpr int FunctionNo = 21;     // 4
inline constexpr int ErrorFlag = 25;
inline constexpr int BodyLength = 26;     // 5
inline constexpr int Count = 31;          // 5
inline constexpr int Message = 36;        // 32
inline constexpr int SequenceNo = 68;     // 4
inline constexpr int Tail = 72;           // 8
}  // namespace hdr

// The send buffer's size: a request packet never exceeds it.
inline constexpr int kSendBufferSize = 8192;

// Next request sequence number: 1, 2, ... 9999, then 1 again; 0 is never sent.
int NextSequenceNo(int& counter);

// Writes the caller's function number into the request header ("5202").
void SetRequestFunction(TROperator& op, TFunctionNumber number);

// Fills op.RequestHeader, enciphers op.RequestBody in place (cipher '2') and returns header and
// body together (80 + body length bytes). The counted form writes `count` left-aligned.
std::string BuildRequestHeader(TROperator& op, int& sequenceCounter,
                               const PacketCipherSettings& cipher = DeploymentCipherSettings());
std::string BuildCountedRequestHeader(TROperator& op, int& sequenceCounter, int count,
                                      const PacketCipherSettings& cipher = DeploymentCipherSettings());

// A header field with blanks trimmed.
std::string HeaderField(const TPacketHeader& h, int offset, int width);
// The function number of a header (blanks trimmed; 0 when it is no number).
TFunctionNumber HeaderFunction(const TPacketHeader& h);

}  // namespace deltrex
