/*
 * Turns a TROperator's request into one wire packet: the two public builders differ only in the
 * count text they hand to Build, which fills the header, enciphers the body and joins both. Build
 * leaves the function number alone, so SetRequestFunction has to run first. HeaderField and
 * HeaderFunction go the other way and read fields back from a header.
 */
#include "onlinetrade/protocol/packet_header.h"

#include <cstring>

#include "onlinetrade/protocol/new_function.h"

namespace deltrex {
namespace {

// Copies exactly text.size() bytes and no terminator, so the text must already have its field's
// width.
void Put(TPacketHeader& h, int offset, std::string_view text) { std::memcpy(h.data() + offset, text.data(), text.size()); }

std::string Build(TROperator& op, int& counter, const std::string& count, const PacketCipherSettings& cipher) {
  TPacketHeader& h = op.RequestHeader;
  h[hdr::StartByte] = 0x01;
  Put(h, hdr::HeaderVersion, "0001");
  h[hdr::CompressFlag] = '0';
  h[6] = '0';
  h[15] = '0';
  h[hdr::MoreFlag] = ' ';
  Put(h, 17, "11");
  h[hdr::CipherFlag] = '2';
  h[20] = '3';
  h[hdr::ErrorFlag] = '0';
  Put(h, hdr::Count, count);
  Put(h, hdr::Message, std::string(32, ' '));
  Put(h, hdr::SequenceNo, PadRightStr(std::to_string(NextSequenceNo(counter)), " ", 4));
  Put(h, hdr::Tail, std::string(8, ' '));
  // The cipher runs before the length is written, because cipher '1' fills the last block with
  // blanks and the length must count the bytes really sent.
  if (h[hdr::CipherFlag] == '1')
    op.RequestBody = DesCipherText(op.RequestBody, cipher.key, 1);
  else if (h[hdr::CipherFlag] == '2')
    op.RequestBody = TableDesCipherText(op.RequestBody, 1, cipher);
  // The field holds five digits; a longer body never fits the send buffer anyway.
  Put(h, hdr::BodyLength, PadLeftStr(std::to_string(op.RequestBody.size()), " ", 5).substr(0, 5));
  std::string packet(h.data(), h.size());
  packet += op.RequestBody;
  return packet;
}

}  // namespace

int NextSequenceNo(int& counter) {
  // The wrap keeps the number within the header field's four characters.
  if (++counter > 9999) counter = 1;
  return counter;
}

void SetRequestFunction(TROperator& op, TFunctionNumber number) {
  Put(op.RequestHeader, hdr::FunctionNo, PadLeftStr(std::to_string(number), "0", 4).substr(0, 4));
}

std::string BuildRequestHeader(TROperator& op, int& sequenceCounter, const PacketCipherSettings& cipher) {
  return Build(op, sequenceCounter, "   50", cipher);
}

std::string BuildCountedRequestHeader(TROperator& op, int& sequenceCounter, int count,
                                      const PacketCipherSettings& cipher) {
  return Build(op, sequenceCounter, PadRightStr(std::to_string(count), " ", 5), cipher);
}

std::string HeaderField(const TPacketHeader& h, int offset, int width) {
  std::string_view s(h.data() + offset, width);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

TFunctionNumber HeaderFunction(const TPacketHeader& h) {
  std::string f = HeaderField(h, hdr::FunctionNo, 4);
  // Blank and non-digit fields are answered here, since std::stoi would throw on them.
  if (f.empty() || f.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(f);
}

}  // namespace deltrex
