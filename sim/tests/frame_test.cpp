/*
 * Pins down the wire format in both directions. MakeFrame is compared byte by byte, PackAnswer's
 * frames are decoded again and joined to see that no record is lost or moved, and RequestReader is
 * fed whole, fragmented and malformed input. Code and part fields are read back through
 * DecodeHeader, so the exact bytes in the first test anchor the others.
 */
#include "sim/frame.h"

#include <gtest/gtest.h>

#include "sim/tests/raw_client.h"

namespace {

using sim::Bytes;
using sim::Codec;

TEST(Frame, HeaderBytes) {
  const Bytes body{'a', 'b', 'c'};
  // After the tag and the code come part count, part index and body length, each two bytes with
  // the low byte first, then the compressed flag and a last byte that is 0 here.
  EXPECT_EQ(sim::MakeFrame(8, body), (Bytes{'@', 8, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}));
  Bytes slow = sim::MakeFrame(8, body, Codec::Plain, 3, 2, '#');
  EXPECT_EQ(Bytes(slow.begin(), slow.begin() + 10), (Bytes{'#', 8, 3, 0, 2, 0, 3, 0, 0, 0}));
  Bytes z = sim::MakeFrame(8, Bytes(1000, 7), Codec::Zlib);
  EXPECT_EQ(z[8], 1) << "compressed flag";
  EXPECT_EQ(sim::GetU16(z, 6), z.size() - 10);
  EXPECT_EQ(simtest::Inflate(std::span(z).subspan(10)), Bytes(1000, 7));
}

// An answer of 2000 32-byte records after a 14-byte echo, in every codec: each
// part repeats the echo, carries whole records within the limits, and the
// parts together carry every record once, in order.
TEST(Frame, AnswersSplitIntoPartsWithinTheLimits) {
  Bytes records;
  // The pattern repeats every 977 words, which is no multiple of the 8 words in a record, so
  // neighbouring records differ and a swap would show.
  for (uint32_t i = 0; i < 2000 * 8; ++i) sim::ByteWriter(records).U32(i % 977);
  sim::AnswerParts p;
  p.prefix = Bytes(14, 0x5A);
  p.first_extra = Bytes(16, 0xEE);
  p.units = records;
  p.unit_size = 32;
  for (auto codecs : {std::vector{Codec::Plain}, std::vector{Codec::Lzw}, std::vector{Codec::Zlib},
                      std::vector{Codec::Plain, Codec::Lzw, Codec::Zlib}}) {
    sim::CodecPicker picker(codecs, 5);
    auto frames = sim::PackAnswer(12, p, picker);
    ASSERT_GE(frames.size(), 2u);
    Bytes joined;
    for (size_t i = 0; i < frames.size(); ++i) {
      sim::FrameHeader h = sim::DecodeHeader(frames[i]);
      EXPECT_EQ(h.code, 12);
      EXPECT_EQ(h.part_count, frames.size());
      EXPECT_EQ(h.part_index, i);
      EXPECT_LE(h.body_length, sim::kMaxBody);
      EXPECT_EQ(frames[i].size(), 10u + h.body_length);
      auto payload = simtest::DecodePayload(h, std::span(frames[i]).subspan(10));
      ASSERT_TRUE(payload);
      const bool lzw = h.compressed && frames[i][10] == 'W';
      // A compressed part has two limits: its body, checked above, and the payload it unpacks to,
      // which depends on the codec. A leading 'W' marks LZW.
      EXPECT_LE(payload->size(), !h.compressed ? sim::kMaxBody : lzw ? sim::kMaxLzwPayload : sim::kMaxZlibPayload);
      // The first part carries the 14-byte echo and the 16 extra bytes, later parts the echo
      // alone.
      const size_t head = i == 0 ? 30 : 14;
      ASSERT_EQ((payload->size() - head) % 32, 0u);
      EXPECT_EQ(Bytes(payload->begin(), payload->begin() + 14), p.prefix);
      joined.insert(joined.end(), payload->begin() + std::ptrdiff_t(head), payload->end());
    }
    EXPECT_EQ(joined, records);
  }
}

TEST(Frame, AnswerShapes) {
  sim::CodecPicker plain({Codec::Plain}, 1);
  sim::AnswerParts empty;
  empty.prefix = {1, 2};
  auto one = sim::PackAnswer(15, empty, plain);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (Bytes{'@', 15, 1, 0, 0, 0, 2, 0, 0, 0, 1, 2}));

  sim::AnswerParts text;
  text.prefix = {2, 1};
  text.units = Bytes(10000, 'x');
  text.first_without_units = true;
  auto news = sim::PackAnswer(15, text, plain);
  ASSERT_EQ(news.size(), 3u);
  EXPECT_EQ(news[0].size(), 12u) << "the first part carries no text";
  // Each of the two text parts adds 12 bytes, a 10-byte header and the 2-byte prefix.
  EXPECT_EQ(news[1].size() + news[2].size() - 24, 10000u);

  sim::AnswerParts pushes;
  pushes.units = Bytes(128 * 100, 3);
  pushes.unit_size = 128;
  pushes.standalone = true;
  // Standalone frames must each read as a complete answer, part 0 of 1, however many there are.
  for (const auto& f : sim::PackAnswer(8, pushes, plain)) {
    EXPECT_EQ(sim::DecodeHeader(f).part_count, 1);
    EXPECT_EQ(sim::DecodeHeader(f).part_index, 0);
  }
}

TEST(RequestReader, CutsRequestsAndRejectsBadHeaders) {
  sim::RequestReader r;
  Bytes two = sim::MakeFrame(1, {});
  Bytes sub = sim::MakeFrame(100, Bytes(774, 0));
  two.insert(two.end(), sub.begin(), sub.end());
  for (uint8_t b : two) r.Feed(std::span(&b, 1));  // byte by byte
  auto a = r.Next();
  auto b = r.Next();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->header.code, 1);
  EXPECT_EQ(b->body.size(), 774u);
  EXPECT_FALSE(r.Next());
  EXPECT_FALSE(r.Failed());

  const Bytes bad[] = {
      {'#', 1, 1, 0, 0, 0, 0, 0, 0, 0},        // tag
      {'@', 1, 1, 0, 1, 0, 0, 0, 0, 0},        // part index = part count
      {'@', 1, 1, 0, 0, 0, 0, 0, 1, 0},        // compressed request
      {'@', 1, 1, 0, 0, 0, 0xF7, 0x03, 0, 0},  // 1015-byte body
  };
  // Each case gets a fresh reader, because a failed one would spoil the next. The last header must
  // fail without any body bytes having arrived.
  for (const auto& h : bad) {
    sim::RequestReader rr;
    rr.Feed(h);
    EXPECT_FALSE(rr.Next());
    EXPECT_TRUE(rr.Failed());
  }
}

}  // namespace
