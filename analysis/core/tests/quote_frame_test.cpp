/*
 * Exercises the path from received bytes to decoded frame bodies. The decoder is first tested
 * alone, with encoder output and with hand-written code sequences that pin its results at the
 * edges. RecordingSink then owns an assembler and is its callback target: Feed copies bytes in,
 * commits them and runs the assembler, which calls back with tags and bodies. The codec number
 * lives outside the sink, so a choice made on one stream can carry over to the next.
 */
#include "analysis/core/quote_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/lzw_decoder.h"
#include "analysis/core/testing/lzw_test_encoder.h"

namespace zenterm {
namespace {

using testing::FrameBytes;
using testing::LzwCodes;
using testing::LzwEncode;
using testing::PatternBytes;
using testing::ZlibCompress;

struct Decoded {
  int result;
  std::string out;
};

Decoded Decode(const std::string& body, int capacity = kDecodedBodySize) {
  // One decoder serves all calls, so dictionary state left behind by a failed or cut stream would
  // show up in the next case.
  static auto lzw = std::make_unique<LCompressLite>();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(capacity));
  // The decoder has to set n on failure as well: a -1 left here would turn into a huge length when
  // the string is built.
  int n = -1;
  int r = lzw->Decompress(reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<int>(body.size()),
                          out.data(), capacity, n);
  return {r, std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n))};
}

TEST(LzwDecoderTest, RoundTripsAcrossWideningAndBlocks) {
  const std::string repeated(5000, 'a');   // every code after the first is the one being defined
  const std::string text = PatternBytes(8000);
  std::string binary(4000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * i + i / 3) & 0xFF);

  struct Case {
    const char* name;
    std::string data;
    // Number of codes after which the encoder opens a new block; rows that don't test this pass 0.
    int blockCodes;
  };
  const Case cases[] = {
      {"single byte", "x", 0},   {"repeated", repeated, 0},      {"text", text, 0},
      {"binary", binary, 0},     {"text, new block every 100 codes", text, 100},
      {"repeated, new block every 3", repeated, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(LzwEncode(c.data, c.blockCodes));
    EXPECT_EQ(d.result, LCompressLite::kOk);
    EXPECT_EQ(d.out, c.data);
  }
}

TEST(LzwDecoderTest, HandBuiltStreams) {
  struct Case {
    const char* name;
    std::string body;
    int result;
    std::string out;
  };
  // Code 256 ends the data, 257 widens the following codes by one bit, 258 resets the dictionary
  // and 259 is the first free code. In the row with a new dictionary, c and d define 259 as "cd",
  // so the output is ab, c, d, cd. Codes start at 9 bits, so seven widenings reach 16 and the
  // eighth is refused. The cut row keeps three bytes, 24 bits: two whole codes and six bits of a
  // third, which are dropped.
  const Case cases[] = {
      {"end code only", LzwCodes({{256, 9}}), LCompressLite::kOk, ""},
      {"tag only", "WMC15", LCompressLite::kOk, ""},
      {"bad tag", "WMC14" + LzwCodes({{256, 9}}).substr(5), LCompressLite::kBadTag, ""},
      {"short tag", "WMC", LCompressLite::kBadTag, ""},
      // 'a', then 259 (the code being defined): "aa"; then 259 again: "aa".
      {"code equal to the next free code", LzwCodes({{'a', 9}, {259, 9}, {259, 9}, {256, 9}}), LCompressLite::kOk,
       "aaaaa"},
      {"first code after a reset ends the data", LzwCodes({{'a', 9}, {'b', 9}, {258, 9}, {256, 9}, {'c', 9}}),
       LCompressLite::kOk, "ab"},
      {"reset starts a new dictionary", LzwCodes({{'a', 9}, {'b', 9}, {258, 9}, {'c', 9}, {'d', 9}, {259, 9}}),
       LCompressLite::kOk, "abcdcd"},
      {"widened codes", LzwCodes({{'a', 9}, {257, 9}, {'b', 10}, {259, 10}, {256, 10}}), LCompressLite::kOk, "abab"},
      {"code above the next free code", LzwCodes({{'a', 9}, {260, 9}}), LCompressLite::kBadCode, "a"},
      {"block opening with a dictionary code: its low 8 bits", LzwCodes({{300, 9}}), LCompressLite::kOk, ","},
      {"width past 16 bits",
       LzwCodes({{'a', 9}, {257, 9}, {257, 10}, {257, 11}, {257, 12}, {257, 13}, {257, 14}, {257, 15}, {257, 16}}),
       LCompressLite::kBadCode, "a"},
      // Body cut inside a code: what was whole is kept, nothing past the body is read.
      {"cut inside a code", LzwCodes({{'a', 9}, {'b', 9}, {'c', 9}}).substr(0, 5 + 3), LCompressLite::kOk, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.body);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.out, c.out);
  }
}

// The first code of a block is a literal whatever its value (256 aside),
// and the "more than capacity - 5 written" limit holds only while input bytes remain.
TEST(LzwDecoderTest, BlockStartLiteralsAndTheOutputLimit) {
  // 'a', then codes 259..262 each one longer: 1 + 2 + 3 + 4 + 5 = 15 bytes of 'a'.
  const std::vector<std::pair<std::uint32_t, int>> growing = {{'a', 9}, {259, 9}, {260, 9}, {261, 9}, {262, 9}};
  // Five 9-bit codes take 45 bits, or six bytes. The end code makes 54 bits and needs a seventh
  // byte, which is still unread when the fifteenth output byte is written.
  auto withEnd = growing;
  withEnd.push_back({256, 9});
  const std::string a15(15, 'a');
  struct Case {
    const char* name;
    std::string body;
    int capacity;
    int result;
    std::string out;
  };
  // With 14 bytes of room the limit is 9. After 1 + 2 + 3 + 4 = 10 bytes, four codes have used 36
  // bits, five of the six input bytes, so decoding stops there. With 20 the limit is 15, which 15
  // bytes don't exceed, but the next string of six doesn't fit in the five bytes left and none of
  // it is kept. Wide opening codes keep their low 8 bits: 300 - 256 = 44, a comma, and 0x162 gives
  // 0x62, a "b".
  const Case cases[] = {
      {"fills the buffer exactly and ends without an end code", LzwCodes(growing), 15, LCompressLite::kOk, a15},
      {"fills the buffer exactly, an end code still to read", LzwCodes(withEnd), 15, LCompressLite::kOutputFull, a15},
      {"fills the buffer exactly, a spare byte still to read", LzwCodes(growing) + std::string(1, '\0'), 15,
       LCompressLite::kOutputFull, a15},
      {"over capacity - 5 with input left", LzwCodes(growing), 14, LCompressLite::kOutputFull, std::string(10, 'a')},
      {"a buffer of one byte filled by the block's literal", LzwCodes({{'a', 9}}), 1, LCompressLite::kOk, "a"},
      {"a string longer than the room left",
       LzwCodes({{'a', 9}, {259, 9}, {260, 9}, {261, 9}, {262, 9}, {263, 9}, {256, 9}}), 20,
       LCompressLite::kOutputFull, a15},
      {"block opening with 300", LzwCodes({{300, 9}, {256, 9}}), 64, LCompressLite::kOk, ","},
      {"block opening with 511", LzwCodes({{511, 9}, {'b', 9}}), 64, LCompressLite::kOk, "\xff" "b"},
      {"block opening with 257 does not widen", LzwCodes({{257, 9}, {'b', 9}, {256, 9}}), 64, LCompressLite::kOk,
       "\x01" "b"},
      {"block opening with 258 does not reset", LzwCodes({{258, 9}, {'b', 9}, {256, 9}}), 64, LCompressLite::kOk,
       "\x02" "b"},
      {"after a reset", LzwCodes({{'a', 9}, {258, 9}, {0x162, 9}, {'c', 9}, {259, 9}, {256, 9}}), 64,
       LCompressLite::kOk, "abcbc"},
      // The literal's string is its written byte: the code being defined repeats it.
      {"code being defined after a wide literal", LzwCodes({{300, 9}, {259, 9}, {256, 9}}), 64, LCompressLite::kOk,
       ",,,"},
      {"code above the next free code after a wide literal", LzwCodes({{300, 9}, {260, 9}}), 64,
       LCompressLite::kBadCode, ","},
      {"width past 16 bits after a wide literal",
       LzwCodes({{300, 9}, {257, 9}, {257, 10}, {257, 11}, {257, 12}, {257, 13}, {257, 14}, {257, 15}, {257, 16}}),
       64, LCompressLite::kBadCode, ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.body, c.capacity);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.out, c.out);
  }
}

TEST(LzwDecoderTest, OutputFullIsReportedNotOverrun) {
  const std::string data = PatternBytes(300);
  Decoded d = Decode(LzwEncode(data), 64);
  EXPECT_EQ(d.result, LCompressLite::kOutputFull);
  EXPECT_LE(d.out.size(), 64u);
  // How much is written before the stop is left open, but whatever comes out must be a true
  // beginning of the data.
  EXPECT_EQ(d.out, data.substr(0, d.out.size()));
}

// Records what the assembler hands over.
class RecordingSink : public FrameSink {
 public:
  // The assembler receives this object while it is still being built, and framer is declared ahead
  // of the vectors, so its constructor must not call back. The codec variable belongs to the
  // caller and has to outlive the sink.
  RecordingSink(QuoteLink link, int& codec) : framer(link, *this, codec) {}
  void OnFrameTag(std::uint8_t tag) override { tags.push_back(tag); }
  int OnFrameBody(const std::uint8_t* body, int length) override {
    // Relies on the assembler still holding the current frame's header while it hands over the
    // body.
    codes.push_back(framer.Header().Code);
    bodies.emplace_back(reinterpret_cast<const char*>(body), static_cast<std::size_t>(length));
    // A nonzero result refuses the body and makes Run fail. The body has been recorded by then, so
    // a refused one still counts in bodies.
    return failOn == framer.Header().Code ? -1 : 0;
  }
  // Feeds bytes in pieces as a receive loop would; false as soon as the assembler fails.
  bool Feed(const std::string& bytes, const std::vector<std::size_t>& cuts = {}) {
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    // The remainder forms the last piece. Cuts must be ascending positions within bytes; two equal
    // cuts give an empty piece, the same as a receive that brought nothing.
    ends.push_back(bytes.size());
    for (std::size_t end : ends) {
      std::string piece = bytes.substr(from, end - from);
      from = end;
      if (static_cast<int>(piece.size()) > framer.FreeBytes()) return false;
      std::memcpy(framer.FreeSpace(), piece.data(), piece.size());
      // The bytes must be in place before Commit counts them as received, and Run comes after each
      // piece so that frames already complete are handed over before more data arrives.
      framer.Commit(static_cast<int>(piece.size()));
      if (!framer.Run()) return false;
    }
    return true;
  }

  FrameAssembler framer;
  std::vector<std::uint8_t> tags;
  std::vector<std::uint8_t> codes;
  std::vector<std::string> bodies;
  // Frame code whose body is refused. Codes are unsigned bytes, so -1 matches none.
  int failOn = -1;
};

TEST(FrameAssemblerTest, FramesSplitAtEveryBytePositionAreReassembled) {
  // Shared by all the runs below. Each stream ends its compressed frames with zlib, so the next
  // run meets its LZW frame with the other codec remembered.
  int codec = 0;
  const std::string plain = PatternBytes(300, 7);
  const std::string packed = PatternBytes(2000, 9);
  // The stream mixes a plain body, an empty one, both codecs as parts 0 and 1 of a two-part
  // message, and a slow-notice tag in the middle.
  const std::string stream = FrameBytes(8, plain) + FrameBytes(9, "") + FrameBytes(8, LzwEncode(packed), 1, 2, 0) +
                             FrameBytes(8, ZlibCompress(plain), 1, 2, 1, '#') + FrameBytes(1, "x");
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    // The first choice makes the middle piece empty. The second puts another boundary 13 bytes on,
    // more than the ten-byte header, so one header can arrive whole in a piece of its own with
    // some body; the minimum keeps it inside the stream.
    for (std::size_t second : {cut, std::min(stream.size(), cut + 13)}) {
      RecordingSink sink(QuoteLink::Realtime, codec);
      ASSERT_TRUE(sink.Feed(stream, {cut, second})) << cut;
      ASSERT_EQ(sink.bodies.size(), 5u) << cut;
      EXPECT_EQ(sink.codes, (std::vector<std::uint8_t>{8, 9, 8, 8, 1}));
      EXPECT_EQ(sink.bodies[0], plain);
      EXPECT_EQ(sink.bodies[1], "");
      EXPECT_EQ(sink.bodies[2], packed);
      EXPECT_EQ(sink.bodies[3], plain);
      EXPECT_EQ(sink.bodies[4], "x");
      EXPECT_EQ(sink.tags, (std::vector<std::uint8_t>{'@', '@', '@', '#', '@'}));
      // Leftover bytes here would be taken for the start of the next header.
      EXPECT_EQ(sink.framer.Buffered(), 0);
      EXPECT_EQ(sink.framer.State(), FrameState::WaitHeader);
    }
  }
}

TEST(FrameAssemblerTest, BadHeadersAndBodiesEndTheStream) {
  int codec = 0;
  // Builds a header with no body behind it, so a failing row shows that the header alone was
  // refused, without waiting for the bytes it announces.
  auto header = [](std::uint8_t tag, std::uint16_t count, std::uint16_t index, std::uint16_t length) {
    FrameHeader h{tag, 8, count, index, length, 0, 0};
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
  };
  struct Case {
    const char* name;
    QuoteLink link;
    std::string bytes;
    bool ok;
    // Bodies handed over before the stream ended; the frame ahead of a bad header still counts.
    std::size_t handled;
  };
  const std::string largest(kMaxBodyLength, 'q');
  // The length limit is inclusive: 8192 passes and 8193 fails. A part index must be below its
  // count, so 2 of 2 fails, and a count of 0 leaves no valid index at all.
  const Case cases[] = {
      {"body of 8192 bytes", QuoteLink::Information, FrameBytes(8, largest), true, 1},
      {"body of 8193 bytes", QuoteLink::Information, header('@', 1, 0, kMaxBodyLength + 1), false, 0},
      {"part index equal to the count", QuoteLink::Realtime, header('@', 2, 2, 0), false, 0},
      {"part count 0", QuoteLink::Realtime, header('@', 0, 0, 0), false, 0},
      {"slow notice on the information link", QuoteLink::Information, FrameBytes(8, "a", 0, 1, 0, '#'), false, 0},
      {"unknown tag", QuoteLink::Realtime, FrameBytes(8, "a", 0, 1, 0, '$'), false, 0},
      {"bad second header in the same receive", QuoteLink::Realtime, FrameBytes(8, "a") + header('@', 1, 1, 0), false,
       1},
      {"undecodable body", QuoteLink::Realtime, FrameBytes(8, "not compressed", 1), false, 0},
      {"LZW only on the information link", QuoteLink::Information, FrameBytes(8, ZlibCompress("abc"), 1), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink(c.link, codec);
    EXPECT_EQ(sink.Feed(c.bytes), c.ok);
    EXPECT_EQ(sink.bodies.size(), c.handled);
  }

  RecordingSink failing(QuoteLink::Information, codec);
  // The body with code 9 is recorded and then refused, so two bodies remain and the frame behind
  // them is never handed over, though it came in the same piece.
  failing.failOn = 9;
  EXPECT_FALSE(failing.Feed(FrameBytes(8, "a") + FrameBytes(9, "b") + FrameBytes(8, "c")));
  EXPECT_EQ(failing.bodies.size(), 2u);   // nothing after the refused body
}

TEST(FrameAssemblerTest, RealtimeCodecFollowsWhatWorkedLast) {
  const std::string data = PatternBytes(500, 3);
  const std::string lzw = LzwEncode(data);
  const std::string zlib = ZlibCompress(data);
  struct Step {
    // 0 means no codec has worked yet, 1 is LZW and 2 is zlib.
    int before;
    const std::string* body;
    bool ok;
    int after;
  };
  const std::string garbage = "neither codec";
  // The remembered codec is no more than a first guess: with 2 stored, an LZW body still decodes
  // and moves the value to 1. A body neither codec can read ends the stream and leaves the value
  // as it was.
  const Step steps[] = {
      {0, &lzw, true, 1},  {0, &zlib, true, 2},  {1, &lzw, true, 1},      {1, &zlib, true, 2},
      {2, &zlib, true, 2}, {2, &lzw, true, 1},   {2, &garbage, false, 2}, {1, &garbage, false, 1},
      {0, &garbage, false, 0},
  };
  for (const Step& s : steps) {
    int codec = s.before;
    RecordingSink sink(QuoteLink::Realtime, codec);
    EXPECT_EQ(sink.Feed(FrameBytes(8, *s.body, 1)), s.ok);
    // Checked for failed steps too, since a failed attempt must not overwrite the remembered
    // codec.
    EXPECT_EQ(codec, s.after) << s.before;
    if (s.ok) {
      EXPECT_EQ(sink.bodies.at(0), data);
    }
  }
}

}  // namespace
}  // namespace zenterm
