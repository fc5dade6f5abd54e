// What the alarm engine's sound thread plays through: the built-in beep and wave files.
// One player serves one engine; Beep and PlayWave run on the sound thread, SetInterrupted on
// the GUI thread when the thread is started or stopped.
#pragma once

#include <memory>
#include <string>

namespace zenterm {

class AlarmSoundPlayer {
 public:
  virtual ~AlarmSoundPlayer() = default;
  // A tone played to its end.
  virtual void Beep(int frequencyHz, int durationMs) = 0;
  // Plays a wave file (UTF-8 path, relative paths from the current folder) and returns when
  // it has ended or the player is interrupted; false when it cannot be played.
  virtual bool PlayWave(const std::string& path) = 0;
  // While interrupted, a PlayWave in progress and every later one end at once.
  virtual void SetInterrupted(bool interrupted) = 0;
};

// The platform's sound service: silent where no audio device exists.
std::unique_ptr<AlarmSoundPlayer> MakePlatformSoundPlayer();

}  // namespace zenterm
