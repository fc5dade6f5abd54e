/*
 * Decides whether an event may sound and which player starts it. An event passes the switch, then
 * the gap since the last accepted event, then the source; the ending of its path picks the wave or
 * the media player, and a file that does not play gives way to the default sound. The play and
 * stop buttons share the path rule but skip switch and gap, and hand back error text instead of a
 * substitute sound. Settings come in with each call, so the time of the last sound is what one
 * event leaves for the next.
 */
#include "onlinetrade/main/sounds.h"

#include <cctype>
#include <charconv>

#include "onlinetrade/main/client_settings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/sound.h"

namespace deltrex {

namespace {
constexpr int kDefaultBeepHz = 800;
constexpr int kDefaultBeepMs = 120;
}  // namespace

bool PlatformSoundDevice::PlayWave(const std::string& path) { return plat::PlaySoundFile(path, true); }
void PlatformSoundDevice::StopWave() { plat::StopSound(); }

bool PlatformSoundDevice::PlayMedia(const std::string& path) {
  if (!plat::FileExists(path)) return false;
  // Only PCM waves can be played here; other media stay silent.
  plat::PlaySoundFile(path, true);
  mediaOpen_ = true;
  return true;
}

std::string PlatformSoundDevice::StopMedia() {
  if (!mediaOpen_) return "no media file is open";
  plat::StopSound();
  mediaOpen_ = false;
  return {};
}
void PlatformSoundDevice::PlayDefault() { plat::Beep(kDefaultBeepHz, kDefaultBeepMs); }

bool IsWavePlayerFile(std::string_view path) {
  return path.size() >= 4 && path.substr(path.size() - 4) == ".WAV";
}

int SoundGapSeconds(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be a number: " 3 " gives 3, while "3s" stops at the s and gives 1,
  // as does a number too large for int.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 1;
  return value;
}

SoundEvents::SoundEvents(SoundDevice& device, std::function<double()> nowSeconds)
    : device_(&device),
      now_(nowSeconds ? std::move(nowSeconds) : std::function<double()>([] { return plat::TickCount() / 1000.0; })) {}

bool SoundEvents::PlayPath(const std::string& path) {
  return IsWavePlayerFile(path) ? device_->PlayWave(path) : device_->PlayMedia(path);
}

bool SoundEvents::PlayEvent(int kind, const SoundSettingsState& s) {
  if (s.Switch == 1) return false;
  double now = now_();
  // The first event has no earlier time and passes. With the last one at 10.0 and a gap of 2, an
  // event at 11.5 is dropped and one at 12.0 goes on. A dropped event leaves the time alone, so it
  // does not lengthen the wait.
  if (LastSoundTime && now - *LastSoundTime < SoundGapSeconds(s.GapText)) return false;
  LastSoundTime = now;
  if (s.Source == 1) {
    device_->PlayDefault();
    return true;
  }
  if (kind < 0 || kind >= kSoundEventCount) return false;
  if (!PlayPath(s.Files[kind])) device_->PlayDefault();
  return true;
}

std::string SoundEvents::PlayFile(const std::string& path) {
  if (PlayPath(path)) return {};
  return "播放媒体文件出错：" + (path.empty() ? std::string("no file") : "cannot play " + path);
}

std::string SoundEvents::StopFile(const std::string& path) {
  if (IsWavePlayerFile(path)) {
    device_->StopWave();
    return {};
  }
  std::string why = device_->StopMedia();
  return why.empty() ? why : "停止播放媒体文件出错：" + why;
}

bool SaveSoundSettings(const std::string& clientIni, const SoundSettingsState& s) {
  plat::IniFile ini(clientIni);
  ini.SetInt("Sound", "声音来源", s.Source);
  ini.SetInt("Sound", "声音开关", s.Switch);
  for (int i = 0; i < kSoundEventCount; ++i) ini.SetString("Sound", kSoundKeys[i], s.Files[i]);
  return ini.Save();
}

}  // namespace deltrex
