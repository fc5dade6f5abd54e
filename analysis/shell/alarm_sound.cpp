#include "analysis/shell/alarm_sound.h"

#include "platform/files.h"
#include "platform/sound.h"
#include "platform/sync.h"

namespace zenterm {
namespace {

class PlatformSoundPlayer : public AlarmSoundPlayer {
 public:
  void Beep(int frequencyHz, int durationMs) override { plat::Beep(frequencyHz, durationMs); }

  bool PlayWave(const std::string& path) override {
    std::string mapped = plat::MapPath(path);
    auto bytes = plat::ReadFileBytes(mapped, 64u << 20);
    if (!bytes) return false;
    auto format = plat::ParseWave(*bytes);
    if (!format) return false;
    const long long bytesPerSecond =
        static_cast<long long>(format->sampleRate) * format->channels * format->bitsPerSample / 8;
    const long long ms = bytesPerSecond > 0 ? static_cast<long long>(format->dataLength) * 1000 / bytesPerSecond : 0;
    // Played in the background and waited for here, so that stopping the thread can cut a
    // long file short instead of waiting for its end.
    if (!plat::PlaySoundFile(mapped, true)) return false;
    if (stop_.Wait(static_cast<int>(ms > 600000 ? 600000 : ms))) plat::StopSound();
    return true;
  }

  void SetInterrupted(bool interrupted) override {
    if (interrupted) {
      stop_.Set();
    } else {
      stop_.Reset();
    }
  }

 private:
  plat::Event stop_{true, false};
};

}  // namespace

std::unique_ptr<AlarmSoundPlayer> MakePlatformSoundPlayer() { return std::make_unique<PlatformSoundPlayer>(); }

}  // namespace zenterm
