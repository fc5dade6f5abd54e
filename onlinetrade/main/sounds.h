// The client's audible signals: the seven sound events with their switch, source and minimum
// gap, the play and stop buttons of the sound page, and the [Sound] section they store. The
// devices sit behind `SoundDevice` so that the rules run without audio.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace deltrex {

// Event kinds 0-6: order accepted, order rejected, cancel ok, cancel failed, fill, bank transfer
// request, operation failed.
inline constexpr int kSoundEventCount = 7;

// The sound page's controls as the rules read them.
struct SoundSettingsState {
  int Source = 0;   // 0 sound files, 1 "PC喇叭"
  int Switch = 0;   // 0 "打开", 1 "关闭"
  std::string GapText = "1";                            // seconds between two sounds
  std::array<std::string, kSoundEventCount> Files;      // full paths
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // The wave player: false when the file is missing or not a PCM wave.
  virtual bool PlayWave(const std::string& path) = 0;
  virtual void StopWave() = 0;
  // The media player: false when the file cannot be opened.
  virtual bool PlayMedia(const std::string& path) = 0;
  // Stops and closes the media player; empty, or why it could not (nothing was open).
  virtual std::string StopMedia() = 0;
  // The system's default sound.
  virtual void PlayDefault() = 0;
};

// Through the platform: waves with plat::PlaySoundFile, the default sound as a short Beep;
// media files play when they are PCM waves and stay silent otherwise.
class PlatformSoundDevice : public SoundDevice {
 public:
  bool PlayWave(const std::string& path) override;
  void StopWave() override;
  bool PlayMedia(const std::string& path) override;
  std::string StopMedia() override;
  void PlayDefault() override;

 private:
  bool mediaOpen_ = false;
};

// True when the file goes to the wave player: its extension is exactly ".WAV".
bool IsWavePlayerFile(std::string_view path);

// The event sounds with their gap; seconds come from `now` (a monotonic clock).
class SoundEvents {
 public:
  SoundEvents(SoundDevice& device, std::function<double()> nowSeconds = {});
  // Plays event `kind` under the switch, gap and source; true when a sound was started.
  bool PlayEvent(int kind, const SoundSettingsState& s);
  // The play button: the file by the event rule, without switch and gap. Empty, or the error
  // text to show ("播放媒体文件出错：" and why).
  std::string PlayFile(const std::string& path);
  // The stop button; empty, or the error text to show.
  std::string StopFile(const std::string& path);
  void SetDevice(SoundDevice& device) { device_ = &device; }
  std::optional<double> LastSoundTime;

 private:
  bool PlayPath(const std::string& path);
  SoundDevice* device_;
  std::function<double()> now_;
};

// The gap in seconds: the trimmed text as an integer, 1 when it is not one.
int SoundGapSeconds(std::string_view text);

// Writes [Sound] of the client's HalvixNormal.ini: 声音来源, 声音开关 and the seven files.
bool SaveSoundSettings(const std::string& clientIni, const SoundSettingsState& s);

}  // namespace deltrex
