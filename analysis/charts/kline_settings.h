// Process-wide chart switches of the K-line views. GUI thread.
#pragma once

#include <cstdint>

namespace zenterm {

// Read from the user's SETTING.INI [PARAMETER] by the first K-line view (KLineMode, MaOnK and
// AntiAlias again on every ApplyColors).
struct ChartSettings {
  bool ReverseSub = true;
  std::int32_t KLineMode = -1;   // -1: not read yet
  std::int32_t MaOnK = 1;
  std::int32_t AntiAlias = 1;
};
ChartSettings& KLineChartSettings();

}  // namespace zenterm
