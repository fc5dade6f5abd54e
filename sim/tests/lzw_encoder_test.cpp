#include "sim/lzw_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "sim/tests/raw_client.h"

namespace {

using sim::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Random(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Bytes b(n);
  for (auto& c : b) c = uint8_t(rng());
  return b;
}

// Quote-like data: mostly small integers and zeros, as the servers send.
Bytes Records(size_t n) {
  Bytes b;
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = uint32_t(68000 + (i * 37) % 500);
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0, 0, 0, 0, 0});
  }
  return b;
}

TEST(LzwEncoder, RoundTripsThroughAnIndependentDecoder) {
  struct Case {
    const char* name;
    Bytes input;
    int max_bits;
  };
  const Case cases[] = {
      {"empty", {}, 15},
      {"one byte", Text("A"), 15},
      {"repeat pattern", Text("ABABABABABABABABABA"), 15},
      {"classic", Text("TOBEORNOTTOBEORTOBEORNOT#"), 15},
      {"largest lzw payload of random bytes", Random(sim::kMaxLzwPayload, 7), 15},
      {"zeros", Bytes(16000, 0), 15},
      {"records", Records(2000), 15},
      {"random with 9-bit dictionary", Random(5000, 8), 9},
      {"records with 10-bit dictionary", Records(1500), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes enc = sim::LzwEncode(c.input, c.max_bits);
    ASSERT_GE(enc.size(), 5u);
    EXPECT_EQ(Bytes(enc.begin(), enc.begin() + 5), Text("WMC15"));
    Bytes dec;
    simtest::LzwTrace trace;
    ASSERT_EQ(simtest::LzwDecode(enc, dec, 16384, &trace), 0);
    EXPECT_EQ(dec, c.input);
    ASSERT_FALSE(trace.codes.empty());
    EXPECT_EQ(trace.codes.back(), 256u) << "the data ends with the end code";
  }
}

TEST(LzwEncoder, BitsOfSmallBodies) {
  // 9-bit codes, most significant bit first: 256 alone, then 'A' (65) and 256.
  EXPECT_EQ(sim::LzwEncode({}), (Bytes{'W', 'M', 'C', '1', '5', 0x80, 0x00}));
  EXPECT_EQ(sim::LzwEncode(Text("A")), (Bytes{'W', 'M', 'C', '1', '5', 0x20, 0xC0, 0x00}));
  // "AAA": 'A', then the code being defined (259) for "AA", then the end.
  simtest::LzwTrace trace;
  Bytes dec;
  ASSERT_EQ(simtest::LzwDecode(sim::LzwEncode(Text("AAA")), dec, 16384, &trace), 0);
  EXPECT_EQ(trace.codes, (std::vector<uint32_t>{65, 259, 256}));
}

TEST(LzwEncoder, WidensCodesAndStartsNewBlocksWhenTheDictionaryIsFull) {
  simtest::LzwTrace wide, reset;
  Bytes out1, out2;
  const Bytes data = Random(12000, 3);
  ASSERT_EQ(simtest::LzwDecode(sim::LzwEncode(data, 15), out1, 16384, &wide), 0);
  EXPECT_GE(wide.widenings, 5) << "9 to 14 bits for ~12,000 codes";
  EXPECT_EQ(wide.resets, 0);
  ASSERT_EQ(simtest::LzwDecode(sim::LzwEncode(data, 9), out2, 16384, &reset), 0);
  EXPECT_EQ(reset.widenings, 0);
  EXPECT_GE(reset.resets, 10);
  EXPECT_EQ(out2, data);
}

}  // namespace
