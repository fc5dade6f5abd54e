// The markets of the core tests (SH: market 0, divisor 100; SHFE: market 1, futures) with a
// price alarm engine on top whose sounds go to a recording player and whose messages go to a
// recording main frame.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/core/tests/market_fixture.h"
#include "analysis/shell/alarm_engine.h"
#include "platform/sync.h"

namespace zenterm::testing {

// Plays nothing: records "beep <hz> <ms>" and wave paths. A wave takes waveMs unless the
// player is interrupted.
class FakeSoundPlayer : public AlarmSoundPlayer {
 public:
  struct Log {
    std::mutex m;
    std::vector<std::string> played;
    plat::Event interrupted{true, false};
    int waveMs = 0;
    std::vector<std::string> Played() {
      std::lock_guard lock(m);
      return played;
    }
  };
  explicit FakeSoundPlayer(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void Beep(int hz, int ms) override { Record("beep " + std::to_string(hz) + " " + std::to_string(ms)); }
  bool PlayWave(const std::string& path) override {
    Record(path);
    if (log_->waveMs > 0) log_->interrupted.Wait(log_->waveMs);
    return true;
  }
  void SetInterrupted(bool on) override {
    if (on) {
      log_->interrupted.Set();
    } else {
      log_->interrupted.Reset();
    }
  }

 private:
  void Record(const std::string& what) {
    std::lock_guard lock(log_->m);
    log_->played.push_back(what);
  }
  std::shared_ptr<Log> log_;
};

class AlarmFixture : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
  }
  void TearDown() override {
    engine.reset();
    DataRootFixture::TearDown();
  }

  void MakeEngine(AlarmSoundTiming timing = {5, 0}) {
    engine = std::make_unique<TAlarm>(Context().Settings(), Context().Markets(), nullptr, frame.Handle(), std::make_unique<FakeSoundPlayer>(sounds), timing);
  }
  // An alarm on instrument index of market with the conditions that are not NaN.
  static AlarmData Alarm(int market, int index, float upper, float lower = AlarmNotSet()) {
    AlarmData a = AlarmData::For(STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index)));
    a.upper = upper;
    a.lower = lower;
    return a;
  }
  static RealQuote Quote(std::uint32_t last, float lastVolume = 0, float volume = 0, float amount = 0) {
    RealQuote q{};
    q.last = last;
    q.lastVolume = lastVolume;
    q.volume = volume;
    q.amount = amount;
    return q;
  }
  static std::uint32_t Packed(int market, int index) {
    return STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index)).Packed();
  }
  std::vector<plat::UINT> FrameMessages() {
    plat::ProcessMessages();
    std::vector<plat::UINT> out;
    for (const auto& s : frame.seen) out.push_back(s.msg);
    return out;
  }

  MessageLog frame;
  std::shared_ptr<FakeSoundPlayer::Log> sounds = std::make_shared<FakeSoundPlayer::Log>();
  std::unique_ptr<TAlarm> engine;
};

}  // namespace zenterm::testing
