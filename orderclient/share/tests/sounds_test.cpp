/*
 * Checks how a sound file reaches an output: the speaker path reads the wave itself and turns it
 * into beeps, while the sound card is given the file name. Both outputs are replaced by listeners
 * that write down what they receive. The wave files are built in memory with chosen heads and
 * saved to a temporary folder. The names of the events and the byte layout of a stored sound
 * setting are checked as well.
 */
#include "orderclient/share/sounds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/tests/sound_wave.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using testing::MakeWave;
using testing::Tone8;
using testing::WaveShape;

struct Beep {
  int hz, ms;
};

// Listens to the speaker and the sound card for one test.
class SoundOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both listeners write into this fixture, so the former outputs are kept and put back in
    // TearDown.
    prevSpeaker_ = SetSpeaker([this](int hz, int ms) { beeps.push_back({hz, ms}); });
    prevCard_ = SetSoundCard([this](const std::string& f, bool async) { card.emplace_back(f, async); });
  }
  void TearDown() override {
    SetSpeaker(std::move(prevSpeaker_));
    SetSoundCard(std::move(prevCard_));
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    return dir / name;
  }
  plat::testing::TempDir dir;
  std::vector<Beep> beeps;
  std::vector<std::pair<std::string, bool>> card;

 private:
  SpeakerFn prevSpeaker_;
  SoundCardFn prevCard_;
};

// A tenth of a second is 800 samples, in which 440 Hz makes 44 waves, each counted as one
// crossing; 44 * 6 = 264 Hz. The tolerance of 6 allows for one crossing more or less.
TEST_F(SoundOutputs, ASteadyToneBeepsEveryTenthOfASecondAtSixTimesItsCrossings) {
  const std::string file = Write("a.wav", MakeWave({}, Tone8(440, 8000, 8000)));
  PlaySoundFile(file, kPlaySpeaker, true);
  ASSERT_EQ(beeps.size(), 9u);   // one per 800 columns after the first: at 800, 1600 ... 7200
  for (const Beep& b : beeps) {
    EXPECT_EQ(b.ms, 100);
    EXPECT_NEAR(b.hz, 264, 6);   // about 44 crossings
  }
  EXPECT_TRUE(card.empty());
}

TEST_F(SoundOutputs, WhatTheSpeakerPathAccepts) {
  const std::string tone = Tone8(440, 8000, 1600);
  std::string tone16;
  // 8-bit samples are centred on 128 and 16-bit ones on 0: 228 becomes 100 * 256 = 25600 and 28
  // becomes -25600, whose two low bytes are the signed value.
  for (char c : tone) testing::PutLe(tone16, static_cast<std::uint32_t>((static_cast<unsigned char>(c) - 128) * 256), 2);
  // Between fmt and data a single fact chunk is accepted and nothing else; fmt may have 16 or 18
  // bytes, samples 8 or 16 bits, channels 1 or 2. At 5 samples a second a tenth of a second holds
  // no whole sample, so no beep can be made.
  struct Case {
    const char* what;
    WaveShape shape;
    std::string samples;
    bool beeps;
  } cases[] = {
      {"fact chunk", {8, 1, 8000, 16, {{"fact", std::string(4, '\0')}}}, tone, true},
      {"18-byte fmt", {8, 1, 8000, 18, {}}, tone, true},
      {"16-bit mono", {16, 1, 8000, 16, {}}, tone16, true},
      {"8-bit stereo", {8, 2, 2000, 16, {}}, tone, true},
      {"LIST chunk", {8, 1, 8000, 16, {{"LIST", std::string(6, 'x')}}}, tone, false},
      {"fact then LIST", {8, 1, 8000, 16, {{"fact", std::string(4, '\0')}, {"LIST", "ab"}}}, tone, false},
      {"20-byte fmt", {8, 1, 8000, 20, {}}, tone, false},
      {"24-bit", {24, 1, 8000, 16, {}}, tone + tone + tone, false},
      {"4 channels", {8, 4, 8000, 16, {}}, tone, false},
      {"shorter than a column", {16, 1, 8000, 16, {}}, std::string(1, 'x'), false},
      {"rate below 10 Hz", {8, 1, 5, 16, {}}, tone, false},
  };
  for (const Case& c : cases) {
    // The cases share one listener and one file name, so beeps of the case before must go first.
    beeps.clear();
    PlaySoundFile(Write("w.wav", MakeWave(c.shape, c.samples)), kPlaySpeaker, false);
    EXPECT_EQ(!beeps.empty(), c.beeps) << c.what;
  }
}

TEST_F(SoundOutputs, HeadsThatAreNoWave) {
  // The head takes 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for the head of the
  // data chunk. Offset 36 is therefore where a fact chunk is put in, here with a length far past
  // the end of the file.
  std::string good = MakeWave({}, Tone8(440, 8000, 100));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"short", good.substr(0, 40)},
               {"no RIFF", "RIFX" + good.substr(4)},
               {"no WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
               {"fact past the end", good.substr(0, 36) + "fact" + std::string("\xff\xff\xff\x7f", 4) + good.substr(36)}};
  for (const Case& c : cases) {
    TWave w;
    EXPECT_FALSE(w.OpenBytes(c.bytes)) << c.what;
    // After a refused head the offset stays 0, so nothing can be taken for samples.
    EXPECT_EQ(w.DataOffset(), 0u) << c.what;
  }
  TWave w;
  ASSERT_TRUE(w.OpenBytes(good));
  EXPECT_EQ(w.DataOffset(), 44u);
  EXPECT_EQ(w.DataSize(), 100u);
}

TEST_F(SoundOutputs, TheSoundCardPlaysOtherTypesAndMissingFilesPlayNothing) {
  const std::string file = Write("c.wav", MakeWave({}, Tone8(440, 8000, 10)));
  PlaySoundFile(file, kPlayCard, true);
  // A play type that is not known goes to the card, and the last argument is passed on as it is.
  PlaySoundFile(file, 7, false);
  PlaySoundFile(dir / "missing.wav", kPlayCard, true);
  PlaySoundFile(dir / "missing.wav", kPlaySpeaker, true);
  PlaySoundFile("", kPlayCard, true);
  EXPECT_EQ(card, (std::vector<std::pair<std::string, bool>>{{file, true}, {file, false}}));
  EXPECT_TRUE(beeps.empty());
}

TEST_F(SoundOutputs, BeepTunesGoToTheSpeaker) {
  PlayBeepTune(0);
  ASSERT_EQ(beeps.size(), 11u);
  EXPECT_EQ(beeps.front().hz, 111);
  EXPECT_EQ(beeps.back().hz, 1221);
  EXPECT_EQ(beeps.back().ms, 100);
  beeps.clear();
  PlayBeepTune(1);
  ASSERT_EQ(beeps.size(), 11u);
  EXPECT_EQ(beeps[5].hz, 2000);
  EXPECT_EQ(beeps[5].ms, 200);
  beeps.clear();
  // A tune number without a tune is silent.
  PlayBeepTune(2);
  SpeakerBeep(0, 100);   // no tone at 0 Hz
  EXPECT_TRUE(beeps.empty());
}

TEST(SoundEvents, NamesAndTheStopLossKey) {
  struct Case {
    int event;
    const char* name;
  } cases[] = {{0, "系统开市"}, {11, "退出系统"}, {17, "止损止盈单触发"}, {23, "系统消息"},
               {31, "完全成交"}, {33, "休市结束"}, {34, ""},           {35, ""},
               {-1, ""}};
  // Numbers outside the events give an empty name instead of reading past the table.
  for (const Case& c : cases) EXPECT_EQ(SoundEventName(c.event), c.name) << c.event;
  EXPECT_EQ(SoundKeyOfNodeText("止损止盈触发"), "止损止盈单触发");
  EXPECT_EQ(SoundKeyOfNodeText("委托成功"), "委托成功");
}

// Time is a double and starts at 264, leaving a gap after the single byte at 256. The file is read
// as raw memory, so a moved field would misread every saved setting.
TEST(SoundParamRecord, FieldsSitWhereTheFileHasThem) {
  EXPECT_EQ(offsetof(TSoundParam, PlayType), 256u);
  EXPECT_EQ(offsetof(TSoundParam, Time), 264u);
  EXPECT_EQ(offsetof(TSoundParam, Enabled), 272u);
  EXPECT_EQ(offsetof(TSoundParam, Name), 273u);
  TSoundParam p = EmptySoundParam();
  p.SetName("早盘开市");
  // Four characters of two GBK bytes each; the first byte of the field holds the length.
  EXPECT_EQ(static_cast<int>(p.Name[0]), 8);   // GBK bytes
  EXPECT_EQ(p.NameText(), "早盘开市");
  std::string longName;
  for (int i = 0; i < 30; ++i) longName += "声";
  // One letter and 30 characters of two bytes are 61 bytes. The field holds 49, which is the
  // letter and 24 whole characters.
  p.SetName("a" + longName);   // 61 bytes: cut at 49, not inside a character
  EXPECT_EQ(static_cast<int>(p.Name[0]), 49);
  p.SetFileName("/snd/叮.wav");
  EXPECT_EQ(p.FileNameText(), "/snd/叮.wav");
  p.Name[0] = static_cast<char>(200);   // a length past the field reads only the field
  // The text comes back as UTF-8, where each of these characters takes three bytes.
  EXPECT_EQ(p.NameText().substr(0, 1 + 24 * 3), "a" + longName.substr(0, 24 * 3));
}

}  // namespace
}  // namespace corvord
