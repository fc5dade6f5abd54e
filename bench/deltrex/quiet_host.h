// A main window that answers every box with OK and shows nothing, for the Deltrex benchmarks.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/protocol/session_model.h"

namespace deltrex::bench {

struct QuietHost : SessionHost {
  int CenteredMessageBox(std::string_view, BoxType, unsigned) override { return kAnswerOk; }
  void PlaySoundEvent(int) override {}
  void Beep(int, int) override {}
  void Log(std::string_view) override {}
  double TimeOfDay() override { return 0.5; }
  std::string FileVersion() override { return {}; }
};

}  // namespace deltrex::bench
