// The order terminal's sounds: the numbered sound events, the record of a sound setting
// (SoundParam.dat), playing a sound file through the sound card or, for machines without one, as
// a run of speaker beeps that follows the wave (TWave), and the speaker itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "orderclient/share/sound_events.h"

class QPainter;
class QRect;

namespace corvord {

// The name an event's setting is stored under; empty for none.
std::string_view SoundEventName(int event);
// The key a settings-tree text stands for: the tree shows "止损止盈触发" for the event named
// "止损止盈单触发"; every other text is its own key.
std::string_view SoundKeyOfNodeText(std::string_view text);

// Play types of a sound setting.
enum : std::uint8_t { kPlayCard = 0, kPlaySpeaker = 1 };

#pragma pack(push, 1)
// One record of SoundParam.dat: short strings in GBK (a length byte, then the characters).
struct TSoundParam {
  char FileName[256];
  std::uint8_t PlayType;
  char Reserved1[7];
  double Time;            // a timed reminder's time of day as a day fraction; 0 for other settings
  std::uint8_t Enabled;   // the setting's check box
  char Name[51];
  char Reserved2[4];

  std::string FileNameText() const;   // UTF-8
  void SetFileName(std::string_view utf8);
  std::string NameText() const;
  void SetName(std::string_view utf8);
};
#pragma pack(pop)
static_assert(sizeof(TSoundParam) == 328);
// A zeroed record.
TSoundParam EmptySoundParam();

// The speaker: a tone of the frequency for the duration, played to its end; 0 Hz plays nothing.
void SpeakerBeep(int frequencyHz, int durationMs);
// Tests listen to the speaker and the sound card instead; each setter returns the previous one.
using SpeakerFn = std::function<void(int frequencyHz, int durationMs)>;
SpeakerFn SetSpeaker(SpeakerFn speaker);
using SoundCardFn = std::function<void(const std::string& file, bool async)>;
SoundCardFn SetSoundCard(SoundCardFn card);

// A RIFF/WAVE file read sample column by column; it can draw its waveform and, with Beep set,
// turns it into speaker beeps: every tenth of a second of columns one beep of six times the
// upward crossings of the wave's middle line.
class TWave {
 public:
  bool Beep = false;

  // Reads the file's head: true when it is a usable wave (RIFF, WAVE, a 16- or 18-byte fmt chunk,
  // at most a fact chunk, then the data chunk).
  bool Open(std::string_view file);
  bool OpenBytes(std::string bytes);
  std::uint32_t DataOffset() const { return dataOffset_; }   // 0: not a usable wave
  std::uint32_t DataSize() const { return dataSize_; }
  int Channels() const { return channels_; }
  int BitsPerSample() const { return bits_; }
  int SamplesPerSec() const { return samplesPerSec_; }

  // Walks length bytes of samples from start into the rectangle (8- or 16-bit, mono or stereo;
  // any other format renders nothing). With a canvas the waveform is drawn, the first channel in
  // firstColor and the second in secondColor (0x00BBGGRR).
  void Render(QPainter* canvas, const QRect& rect, bool scale, std::int64_t length, std::int64_t start,
              std::uint32_t secondColor, std::uint32_t firstColor);

 private:
  struct Columns;
  void RenderColumns(QPainter* canvas, const QRect& rect, bool scale, std::int64_t length, std::int64_t start,
                     int bytesPerColumn, int channel, int step, bool wide);
  std::string bytes_;
  std::uint32_t dataOffset_ = 0;
  std::uint32_t dataSize_ = 0;
  int channels_ = 0;
  int bits_ = 0;
  int samplesPerSec_ = 0;
};

// Plays a sound file: nothing when it does not exist; play type 1 beeps the wave on the speaker
// (always to its end); any other through the sound card, in the background when async is set.
void PlaySoundFile(std::string_view file, int playType, bool async);

}  // namespace corvord
