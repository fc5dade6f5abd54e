// Stands in for the platform's sounds: sndPlaySound/PlaySound of a wave file, MessageBeep and
// Beep. Best effort: played through ALSA when the machine has it, silently nothing when no audio
// device exists.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace plat {

struct WaveFormat {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;         // 8, 16, 24 or 32
  std::size_t dataOffset = 0;    // where the samples start in the file's bytes
  std::size_t dataLength = 0;    // whole frames only; a cut file gives what is there
};

// The PCM format and samples of a RIFF wave file's bytes; nullopt for anything else.
std::optional<WaveFormat> ParseWave(std::string_view bytes);

// Plays a PCM wave file, either in the background (returns at once; the next sound stops it)
// or to its end. False when the file is missing or not a PCM wave.
bool PlaySoundFile(std::string_view path, bool async);
// Stops a sound playing in the background.
void StopSound();
// The desktop's alert sound.
void MessageBeep();
// A tone of the frequency for the duration, played to its end; frequency 0 plays nothing.
void Beep(int frequencyHz, int durationMs);

}  // namespace plat
