// Sounds: wave files parsed and played where a device is, silently nothing elsewhere.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/testing/test_support.h"

namespace {

using namespace plat;

// A wave file's bytes: chunks in the order given.
std::string Chunk(const std::string& id, const std::string& body) {
  // The size is written low byte first and leaves out the padding: "abc" gives size 3, then four
  // bytes with the added zero, twelve in all.
  std::string c = id;
  std::uint32_t n = static_cast<std::uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) c.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  c += body;
  if (body.size() % 2) c.push_back('\0');
  return c;
}
std::string Fmt(int tag, int channels, int rate, int bits) {
  std::string f;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(tag, 2);
  put(channels, 2);
  put(rate, 4);
  // Bytes per second, then bytes per frame: 22050 Hz, two channels and 16 bits give 88200 and 4.
  put(rate * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  return Chunk("fmt ", f);
}
// The outer size covers the WAVE mark as well as the chunks.
std::string Wave(const std::string& chunks) {
  std::string body = "WAVE" + chunks;
  return Chunk("RIFF", body);
}

TEST(Sound, ParsesPcmWaves) {
  std::string samples(400, '\x10');
  struct Case {
    const char* what;
    std::string bytes;
    // Empty where the parser must reject the bytes.
    std::optional<std::size_t> length;
  };
  std::string cut = Wave(Fmt(1, 2, 22050, 16) + Chunk("data", samples));
  // Ten bytes remain, but a 16-bit stereo frame takes four, so the expected length is rounded down
  // to 8.
  cut.resize(cut.size() - 390);   // the data chunk says 400 bytes, 10 are there
  for (const Case& c : {
           Case{"plain", Wave(Fmt(1, 2, 22050, 16) + Chunk("data", samples)), 400},
           Case{"odd chunk before", Wave(Chunk("LIST", "abc") + Fmt(1, 1, 8000, 8) + Chunk("data", samples)), 400},
           Case{"cut data", cut, 8},
           Case{"float samples", Wave(Fmt(3, 1, 8000, 32) + Chunk("data", samples)), std::nullopt},
           Case{"12-bit", Wave(Fmt(1, 1, 8000, 12) + Chunk("data", samples)), std::nullopt},
           Case{"data before format", Wave(Chunk("data", samples) + Fmt(1, 1, 8000, 8)), std::nullopt},
           Case{"no data", Wave(Fmt(1, 1, 8000, 8)), std::nullopt},
           Case{"not a wave", "RIFF\x04\0\0\0AVI ", std::nullopt},
       }) {
    auto f = ParseWave(c.bytes);
    ASSERT_EQ(f.has_value(), c.length.has_value()) << c.what;
    if (f) {
      EXPECT_EQ(f->dataLength, *c.length) << c.what;
      // Shows that the offset lands on the samples themselves, past the chunk header and any chunk
      // before it.
      EXPECT_EQ(c.bytes.substr(f->dataOffset, 4), "\x10\x10\x10\x10") << c.what;
    }
  }
}

TEST(Sound, PlaysWhatItCanAndNothingElse) {
  plat::testing::TempDir dir;
  // 160 zero bytes are 80 mono 16-bit samples, which is 10 ms of silence at 8000 Hz.
  dir.Write("alarm.wav", Wave(Fmt(1, 1, 8000, 16) + Chunk("data", std::string(160, '\0'))));
  dir.Write("bad.wav", "not a wave");
  EXPECT_FALSE(PlaySoundFile(dir / "missing.wav", false));
  EXPECT_FALSE(PlaySoundFile(dir / "bad.wav", true));
  // True is expected even on a machine without a sound device, so the result does not tell whether
  // anything was heard.
  EXPECT_TRUE(PlaySoundFile(dir / "alarm.wav", false));
  EXPECT_TRUE(PlaySoundFile(dir / "alarm.wav", true));
  StopSound();
  // These calls have no checked result; the test needs them only to return, including for a
  // frequency of zero.
  Beep(0, 100);
  Beep(1000, 10);
  MessageBeep();
}

}  // namespace
